#include "drawing/MagicViewKit.h"

#include "kit/NumberedNames.h"

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "action/Builders.h"
#include "core/Director.h"
#include "kit/HitDetectHelper.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"

using namespace engine;
using namespace engine::act;

namespace MagicViewKit {

namespace {

constexpr const char* kColourSound = "fill_color.mp3";
constexpr const char* kClapSound = "effect_clap.mp3";
constexpr const char* kStarBurst = "StarColor.plist";
constexpr const char* kBubbles = "Bubble_1.plist";
constexpr const char* kExitPicture = "Main_Exit.png";

constexpr Vec2 kExitPosition{70, 700};  // x less iphonePos
constexpr Vec2 kFirstButtonHidden{820, 1710}, kSecondButtonHidden{950, 1710};
constexpr Vec2 kFirstButtonShown{820, 710}, kSecondButtonShown{950, 710};  // x plus iphonePos
constexpr int kButtonZ = 20;
constexpr int kBurstZ = 50;
constexpr Vec2 kBubblesPosition{512, 200};
constexpr float kColourFadeIn = 0.2f;
constexpr float kButtonFade = 0.1f;  // between two pictures
constexpr float kButtonReshow = 0.1f;

// A button to another picture: the cue, then the picture behind a short fade.
constexpr SceneExit::Steps kToPicture{.cue = kColourSound, .fade = kButtonFade};


}  // namespace

void Board::build(Node* scene, const Picture& description) {
    layer = scene;
    picture = &description;
    if (picture->fullScreenAdOnCreation) mHelper::showFullScreenAd();

    const float ip = float(iphonePos);
    exitButton = NodeRows::addSprite(layer, {kExitPicture, {kExitPosition.x - ip, kExitPosition.y},
                                             NodeRows::Scale::fit(), picture->exitZ});
    exitButton->setFlippedX(true);
    firstButton = NodeRows::addSprite(layer, {picture->first.picture, kFirstButtonHidden, NodeRows::Scale::fit(),
                                              kButtonZ, {.visible = false}});
    secondButton = NodeRows::addSprite(layer, {picture->second.picture, kSecondButtonHidden, NodeRows::Scale::fit(),
                                               kButtonZ, {.visible = false}});

    // All line parts come before all colour parts, so that at an equal z a colour part draws
    // over its line part.
    const size_t n = picture->parts.size();
    lineParts.resize(n);
    colourParts.resize(n);
    for (auto [parts, format, visible] : {std::tuple{&lineParts, picture->linePictures, true},
                                          std::tuple{&colourParts, picture->colourPictures, false}}) {
        for (size_t i = 0; i < n; ++i) {
            const std::string file = numbered(format, int(i + 1));
            const Part& part = picture->parts[i];
            (*parts)[i] = NodeRows::addSprite(layer, {file.c_str(), part.position, NodeRows::Scale::fit(), part.z,
                                                      {.visible = visible}});
        }
    }
}

void Board::touchBegan(Vec2 location, Vec2 point) {
    if (picture->buttonsOnTouchBegan) followButtons(point);
    colourAt(location, point);
}

void Board::touchEnded(Vec2 point) {
    if (!picture->buttonsOnTouchBegan) followButtons(point);
    leaveExit(point);
}

// The topmost part first: a part whose line drawing is under the touch is coloured; a touch on
// a part already coloured only plays its sound. Transparent pixels of both fall through.
bool Board::colourAt(Vec2 location, Vec2 point) {
    for (int k = partCount(); k >= 1; --k) {
        Sprite* line = linePart(k);
        if (HitDetectHelper::hitTest(line, line->convertToNodeSpace(location))) {
            colour(k, point);
            return true;
        }
        Sprite* coloured = colourPart(k);
        if (HitDetectHelper::hitTest(coloured, coloured->convertToNodeSpace(location))) {
            if (patterns::markedByTag(coloured, kColouredTag)) SceneFrame::playEffect(kColourSound);
            return true;
        }
    }
    return false;
}

void Board::colour(int k, Vec2 point) {
    patterns::burstAt(layer, kStarBurst, point)->setLocalZOrder(kBurstZ);
    SceneFrame::playEffect(kColourSound);
    Sprite* coloured = colourPart(k);
    coloured->runAction(seq(show(), fadeIn(kColourFadeIn)));
    coloured->setTag(kColouredTag);
    linePart(k)->setVisible(false);
    if (++colouredCount == partCount() - 1) celebrate();
}

// All parts but one are coloured: the buttons to the other pictures come on screen.
void Board::celebrate() {
    const float ip = float(iphonePos);
    firstButton->setVisible(true);
    secondButton->setVisible(true);
    firstButton->setPosition(kFirstButtonShown + Vec2(ip, 0));
    secondButton->setPosition(kSecondButtonShown + Vec2(ip, 0));
    SceneFrame::playEffect(kClapSound);
    patterns::burstAt(layer, kBubbles, kBubblesPosition)->setLocalZOrder(kBurstZ);
}

// The buttons lie off-screen until the celebration, so their boxes only meet a touch then.
void Board::followButtons(Vec2 point) {
    for (auto [button, target] : {std::pair{firstButton, picture->first.opens},
                                  std::pair{secondButton, picture->second.opens}}) {
        if (!patterns::hits(button, point)) continue;
        SceneExit::pressAndLeave(layer, button, target, kToPicture);
        button->runAction(seq(delay(kButtonReshow), show()));
    }
}

void Board::leaveExit(Vec2 point) {
    if (patterns::hits(exitButton, point))
        SceneExit::pressAndLeave(layer, exitButton, scenes::DrawPage, SceneExit::kHomeAtOnce);
}

}  // namespace MagicViewKit
