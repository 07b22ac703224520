#include "drawing/DrawPage.h"

#include "kit/NumberedNames.h"

#include <cstdio>
#include <string>

#include "action/Builders.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kTapSound = "ObjTap.mp3";
constexpr const char* kSavedImage = "Image_Save.png";
constexpr const char* kBrush = "Brush_1.png";
constexpr const char* kFramePicture = "Draw_Bg.png";

// Pencil n paints with entry n - 1.
constexpr Color3B kPencilColours[DrawPage::kPencils] = {
    {122, 82, 177}, {214, 42, 133}, {145, 211, 76}, {250, 231, 136}, {34, 127, 197},
    {27, 184, 197}, {170, 36, 57},  {255, 255, 255}, {13, 7, 21},
};

// The selected pencil and a disabled arrow are tinted grey; white is the normal tint.
constexpr Color3B kGrey{166, 166, 166};
constexpr Color3B kWhite{255, 255, 255};
// An arrow's opacity says whether it pages.
constexpr uint8_t kArrowEnabled = 255;
constexpr uint8_t kArrowDisabled = 254;

// ---- layout
constexpr float kLineDrawingRaise = 50;
constexpr float kSidePanelX = 963, kSidePanelRaise = 51;
constexpr float kNextArrowY = 183, kBackArrowY = 687;
constexpr float kPencilX = 1065, kFirstPencilY = 717;
constexpr float kToolX = 60, kHomeButtonY = 690, kSecondToolY = 575;
constexpr float kColumnGap = 7;  // between stacked pencils and tool buttons

// ---- motion
constexpr float kArrowPulseHalf = 0.12f;
constexpr float kArrowStretchY = 1.1f;
constexpr float kToolPulseHalf = 0.2f;
constexpr float kToolPressDepth = 0.8f;
constexpr float kLeaveFade = 0.5f;

constexpr float kEraserScale = 1.5f;


void setArrowEnabled(Sprite* arrow, bool enabled) {
    arrow->setOpacity(enabled ? kArrowEnabled : kArrowDisabled);
    arrow->setColor(enabled ? kWhite : kGrey);
}

// A tool button pressed: down to 0.8 and back, 0.2 s each.
void toolPulse(Node* button) {
    button->runAction(seq(scaleTo(kToolPulseHalf, kToolPressDepth), scaleTo(kToolPulseHalf, {1, 1})));
}

}  // namespace

void DrawPage::buildScene() {
    const Size win = Stage::get().designSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {{&DrawPage::paper, {"Draw_white_p.png", centre}}});

    paintLayer = RenderTexture::create(int(win.width), int(win.height));
    paintLayer->setPosition(centre);
    addChild(paintLayer);

    NodeRows::addRows(this, {
        {&DrawPage::lineDrawing, {"DrawPage_4.png", centre + Vec2(0, kLineDrawingRaise)}},
        {&DrawPage::frame, {kFramePicture, centre}},
        {&DrawPage::sidePanel, {"Draw_Side_Panel.png", {ip + kSidePanelX, centre.y + kSidePanelRaise}}},
        {&DrawPage::nextArrow, {"Draw_Next.png", {centre.x, kNextArrowY}}},
        {&DrawPage::backArrow, {"Draw_Back.png", {centre.x, kBackArrowY}}},
    });
    nextArrow->setAnchorPoint(Vec2(0.5f, 1));
    backArrow->setAnchorPoint(Vec2(0.5f, 0));
    setArrowEnabled(backArrow, false);

    buildPencils(ip);
    buildToolButtons(ip);
    pencils[0]->setColor(kGrey);

    if (isIphone5) addWideScreenFrames();
}

// Stacked from the top, each under the last with a 7-unit gap.
void DrawPage::buildPencils(float ip) {
    float y = kFirstPencilY;
    for (int i = 0; i < kPencils; ++i) {
        const std::string file = numbered("Draw_Pencil%d.png", i + 1);
        pencils[i] = NodeRows::addSprite(this, {file.c_str(), {ip + kPencilX, y}, Scale::by(1)});
        y -= pencils[i]->getContentSize().height + kColumnGap;
    }
}

// The home button apart at the top, the other four stacked below it.
void DrawPage::buildToolButtons(float ip) {
    float y = kSecondToolY;
    for (int k = 0; k < kTools; ++k) {
        const Vec2 at(kToolX - ip, k == 0 ? kHomeButtonY : y);
        const std::string file = numbered("ColorBtn%d.png", k + 1);
        toolButtons[k] = NodeRows::addSprite(this, {file.c_str(), at, Scale::by(1)});
        if (k > 0) y -= toolButtons[k]->getContentSize().height + kColumnGap;
    }
}

// The frame again on either side, behind everything, to fill the squeezed layer's sides.
void DrawPage::addWideScreenFrames() {
    const Size win = Stage::get().designSize();
    const float w = frame->getContentSize().width;
    NodeRows::addDecorations(this, {
        {kFramePicture, {win.width / 2 + w, win.height / 2}, Scale::fit(), -1},
        {kFramePicture, {win.width / 2 - w, win.height / 2}, Scale::fit(), -1},
    });
}

// ---- painting

void DrawPage::onTouchMoved(Touch* touch, Event*) {
    const Vec2 to = convertToNodeSpace(touch->getLocation());
    const Vec2 from = convertToNodeSpace(touch->getPreviousLocation());
    paintStroke(from, to);
}

void DrawPage::paintStroke(Vec2 from, Vec2 to) {
    const float distance = from.distance(to);
    if (!(distance > 0) || !paintLayer) return;  // no movement, no paint (and no division by 0)

    // One stamp, moved along the stroke: each visit queues the brush where it stands then.
    RefPtr<Sprite> stamp = Sprite::create(kBrush);
    stamp->setColor(kPencilColours[selectedPencil - 1]);
    if (eraserOn) {
        stamp->setScale(kEraserScale);
        stamp->setBlendFunc(BlendFunc::ERASE);
    }
    Renderer& renderer = Stage::get().renderer();
    paintLayer->begin();
    for (int k = 0; float(k) <= distance; ++k) {
        stamp->setPosition(to + (from - to) * (float(k) / distance));
        stamp->visit(renderer, AffineTransform::identity());
    }
    paintLayer->end();
}

// ---- buttons

void DrawPage::onTouchEnded(Touch*, Event*) {
    if (!turnPage(nextArrow, +1)) turnPage(backArrow, -1);
    for (int number = 1; number <= kTools; ++number)
        if (number != currentTool && patterns::hits(toolButtons[number - 1], touchPoint)) useTool(number);
    pickPencil();
    if (patterns::hits(toolButtons[kMagic - 1], touchPoint)) {
        mHelper::showFullScreenAd();
        playEffect(kTapSound);
        toolPulse(toolButtons[kMagic - 1]);
        changeScene(scenes::Magic_View, kLeaveFade);
    }
    if (patterns::hits(toolButtons[kHome - 1], touchPoint)) {
        playEffect(kTapSound);
        toolPulse(toolButtons[kHome - 1]);
        changeScene(scenes::Main_Level, kLeaveFade);
    }
}

// An enabled, idle arrow under the touch empties the page and shows the next (step +1) or the
// previous (step -1) drawing; the arrows stay enabled only while there is a page to go to.
bool DrawPage::turnPage(Sprite* arrow, int step) {
    if (!patterns::hits(arrow, touchPoint) || !patterns::isIdle(arrow) || !patterns::markedByOpacity(arrow, kArrowEnabled))
        return false;
    paintLayer->clear(0, 0, 0, 0);
    arrow->runAction(seq(scaleTo(kArrowPulseHalf, {1, kArrowStretchY}), scaleTo(kArrowPulseHalf, {1, 1})));
    playEffect(kTapSound);
    pageNumber += step;
    lineDrawing->setTexture(numbered("DrawPage_%d.png", pageNumber));
    Sprite* other = step > 0 ? backArrow : nextArrow;
    setArrowEnabled(other, true);
    if (pageNumber == (step > 0 ? kPages : 1)) setArrowEnabled(arrow, false);
    return true;
}

void DrawPage::useTool(int number) {
    Sprite* button = toolButtons[number - 1];
    playEffect(kTapSound);
    toolPulse(button);
    switch (number) {
        case kMagic: changeScene(scenes::Magic_View, kLeaveFade); break;
        case kEraser:
            currentTool = kEraser;
            selectedPencil = 1;
            eraserOn = true;
            parkPencilColumn();
            for (Sprite* pencil : pencils) pencil->setColor(kWhite);
            break;
        case kSave: saveImage(); break;
        case kClear: clearPage(); break;
        case kHome: break;  // leaves below, whatever the current tool
    }
}

// The first pencil under the touch becomes the one painting.
bool DrawPage::pickPencil() {
    for (int i = 0; i < kPencils; ++i) {
        if (!patterns::hits(pencils[i], touchPoint) || !patterns::isIdle(pencils[i])) continue;
        eraserOn = false;
        showSelected(false);
        selectedPencil = i + 1;
        playEffect(kTapSound);
        showSelected(true);
        return true;
    }
    return false;
}

// The whole layer as it stands, drawn into a picture of the window's size, written into the
// writable directory and handed to the host's photo album.
void DrawPage::saveImage() {
    const Size win = Stage::get().designSize();
    RenderTexture* picture = RenderTexture::create(int(win.width), int(win.height));
    picture->setPosition(win.width / 2, win.height / 2);
    picture->begin();
    visit(Stage::get().renderer(), AffineTransform::identity());
    picture->end();
    // Saving executes the queue, so the file is written now. A picture that could not be
    // written (the engine logs why) is not handed on: the album would get an old one, or none.
    if (picture->saveToFile(kSavedImage)) mHelper::saveImageToCameraRoll();
}

void DrawPage::clearPage() {
    paintLayer->clear(0, 0, 0, 0);
    showSelected(false);
    currentTool = kHome;
    eraserOn = false;
    selectedPencil = 1;
    parkPencilColumn();
    showSelected(true);
}

void DrawPage::parkPencilColumn() {
    const Size win = Stage::get().designSize();
    const float ip = float(iphonePos);
    sidePanel->setPosition(ip + kSidePanelX, win.height / 2 + kSidePanelRaise);
    for (Sprite* pencil : pencils) pencil->setPositionX(ip + kPencilX);
}

void DrawPage::showSelected(bool selected) { pencils[selectedPencil - 1]->setColor(selected ? kGrey : kWhite); }
