/*
 * Builds the dressing room and turns touches into changes on the baby's skeleton. Touch-began
 * opens or closes the side panel, while the thumbnails answer through their own button callback,
 * which reads the item number from the sender's tag and the family from openCategory, set by the
 * last opening. Item numbers start at 1 and tie together thumbnail file, tag and slot or animation
 * name. While the panel is open, the category buttons are blocked by their tags, and the home
 * button and face target by being moved off-screen, so closePanel has to undo both.
 */
#include "bath/DressUP.h"

#include <string>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "kit/BabyRig.h"
#include "kit/BabyStage.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/NumberedNames.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kMusic = "bg_dark cartoon.mp3";
constexpr float kMusicVolume = 0.01f;
constexpr const char* kGreeting = "babylaugh.mp3";
constexpr const char* kTapCue = SceneExit::kTapCue;
constexpr const char* kSparkleSound = "object_tap_sparkle.mp3";
constexpr const char* kSparkles = "bl.plist";

// The clouds drift to the left and back for ever.
struct CloudDrift {
    Vec2 left, right;
    float legSeconds;
};
constexpr CloudDrift kCloud1Drift{{541, 753}, {1100, 753}, 5};
constexpr CloudDrift kCloud2Drift{{606, 733}, {1100, 733}, 8};

constexpr Vec2 kFacePlace{547.82f, 560.13f};
constexpr Vec2 kFaceParked{547.82f, 2560.13f};  // off-screen while the panel is open
constexpr float kHomeY = 700;
constexpr Vec2 kHomeParked{-930, 700};
constexpr float kBabyX = 26;  // right of the middle
constexpr float kBabyY = 45;

// The panel, its close button and the lists: where they wait off-screen and where they slide
// to (plus the wide-screen offset).
constexpr Vec2 kPanelOut{1400, 420.5f}, kPanelIn{919.5f, 420.5f};
constexpr Vec2 kCloseOut{1400, 714.5f}, kCloseIn{833.5f, 714.5f};
constexpr Vec2 kListOut{1400, 140}, kListIn{790, 140};
// All parts take the same time over different distances, so they arrive together: without a
// wide-screen offset the panel covers 480.5 units, the close button 566.5 and a list coming from
// kListOut 610.
constexpr float kSlideSeconds = 0.5f;
constexpr int kListZ = 10;

// A category button folds away (0.8 in 0.2 s, hidden) and comes back (0.8, then 1, 0.2 s each).
constexpr float kButtonFoldScale = 0.8f;
constexpr float kButtonFoldSeconds = 0.2f;
// A chosen thumbnail nods: 0.8 and back to 1, 0.2 s each.
constexpr float kThumbnailNodScale = 0.8f;
constexpr float kThumbnailNodSeconds = 0.2f;

// The four thumbnail lists, in category order.
struct ListRow {
    // For caps and goggles the same number names the slot: Cap_Thumb_3.png stands for slot
    // Cap_Thumb_3, so renumbering the pictures changes what a tap puts on.
    const char* thumbnailFormat;
    float innerHeight;
    float itemStep;    // item i stands at y = itemStep × i in the inner container
    float lineOffset;  // the line sprite sits this far above the thumbnail's middle
    float startX;      // where the list waits at first
};
// The view shows 568 units of a taller inner container, so the toys scroll by up to 700 - 568 =
// 132 units and the dresses by 932.
constexpr Size kListViewSize{200, 568};
constexpr float kListInnerWidth = 800;
constexpr float kItemX = kListViewSize.width * 0.5f + 30;
constexpr const char* kLineFile = "Dreessup_Thumb_line.png";
// Row k belongs to category k + 1, and itemCounts and lists follow the same order: kDresses is 4
// and uses index 3. Each inner height must hold the last thumbnail: ten dresses reach 10 × 143 =
// 1430 of 1500, so an eleventh, at 1573, would need a taller container.
constexpr ListRow kListRows[DressUP::kCategoryCount] = {
    {"Toy_Thumb_%d.png", 700, 93, 22, 1300},
    {"Cap_Thumb_%d.png", 800, 93, 22, 1300},
    {"Goggle_Thumb_%d.png", 800, 93, 22, 1300},
    {"Dreesup_Thumb_%d.png", 1500, 143, -3, 1400},
};

// Where each choice's sparkles burst, over the part of the baby that changes.
constexpr Vec2 kCapSparkles{532, 634};
constexpr Vec2 kGogglesSparkles{532, 534};
constexpr Vec2 kDressSparkles{532, 334};
// These must not fall below the matching itemCounts, because the loops that take off old items run
// up to them. With kCapKinds at 7, cap 8 would stay on beside the next cap chosen. They also set
// how many sparkle bursts one choice starts.
constexpr int kCapKinds = 8, kGoggleKinds = 8, kDressKinds = 10;
constexpr const char* kGogglesSound = "wow_goggles.mp3";
constexpr const char* kDressSound = "babylaugh.mp3";
// The effect volume a dress choice leaves behind; nothing here restores it.
constexpr float kDressEffectsVolume = 0.1f;
// The parts of the baby's own clothes a dress replaces.
constexpr const char* kClothesUnderADress[] = {"Dress_d", "u_wear", "flower1", "flower2", "flower3", "flower4"};
// The slots of one dress set, "%d" for its number.
constexpr const char* kDressSetSlots[] = {"Dress_%d", "Dress_%d_l_arm", "Dress_%d_r_arm", "U_wear_%d"};

// With "Cap_Thumb_%d" and 3 this hides slot Cap_Thumb_3. The temporary string lives until the call
// returns, and the pointer from c_str is valid no longer than that.
void hideNumbered(SkeletonAnimation* baby, const char* format, int n) {
    mHelper::hideSlot(baby, numbered(format, n).c_str());
}
void showNumbered(SkeletonAnimation* baby, const char* format, int n) {
    mHelper::showSlot(baby, numbered(format, n).c_str());
}

// Only the ends are given, so the first leg starts where buildRoom put the cloud: cloud 1 goes
// from 841 to 541 in 5 seconds, then covers the longer way from 541 to 1100 in the same time.
Action* drift(const CloudDrift& d) {
    return forever(seq(moveTo(d.legSeconds, d.left), moveTo(d.legSeconds, d.right)));
}

}  // namespace

void DressUP::buildScene() {
    changeMusic(kMusic, kMusicVolume);
    playEffect(kGreeting);
    buildRoom();
    buildBaby();
    buildPanel();
    // This comes last because it needs the baby that buildBaby creates.
    BabyRig::playReaction(baby, "Full_Happy");
}

void DressUP::buildRoom() {
    const Size win = Stage::get().designSize();
    // The home button stands further left by iphonePos; closePanel repeats this position when it
    // brings the button back, so the two must change together.
    NodeRows::addRows(this, {
        {&DressUP::skyStrip, {"Rectangle_2.png", {919.5f, 663.5f}}},
        {&DressUP::cloud1, {"cloud_1.png", {841, 753}}},
        {&DressUP::cloud2, {"cloud_2.png", {986, 733}}},
        {&DressUP::background, {"bg.png", {win.width * 0.5f, win.height * 0.5f}}},
        {&DressUP::homeButton, {"Main_Level.png", {70.0f - float(iphonePos), kHomeY}, Scale::fit(), 10}},
        {&DressUP::faceTarget, {"Face_Tuch.png", kFacePlace}},
    });
    cloud1->runAction(drift(kCloud1Drift));
    cloud2->runAction(drift(kCloud2Drift));
}

void DressUP::buildBaby() {
    const Size win = Stage::get().designSize();
    // The clothes slots excepted here are also the ones in kClothesUnderADress, which putOnDress
    // hides, so a renamed slot has to change in both lists.
    baby = BabyStage::place(this, {.position = {win.width * 0.5f + kBabyX, kBabyY},
                                   .outfit = BabyStage::Outfit::none(),
                                   .props = BabyStage::Props::allExcept({"1_1", "Toy_Thumb_handle", "Dress_d", "u_wear",
                                                                         "flower1", "flower2", "flower3", "flower4"})});
}

void DressUP::buildPanel() {
    // Touch-began opens a panel only for a button with this tag, so a button built without it
    // would not respond.
    const NodeRows::StartState available{.tag = kButtonAvailable};
    NodeRows::addRows(this, {
        {&DressUP::dressButton, {"Cloth_Buttons.png", {860, 280.5f}, Scale::fit(), 0, available}},
        {&DressUP::gogglesButton, {"Goggle_Buttons.png", {251, 286.5f}, Scale::fit(), 0, available}},
        {&DressUP::toyButton, {"Toy_Buttons.png", {182, 532}, Scale::fit(), 0, available}},
        {&DressUP::capButton, {"Cap_Buttons.png", {872, 566.5f}, Scale::fit(), 0, available}},
        {&DressUP::panel, {"Penal.png", kPanelOut}},
    });
    for (int i = 0; i < kCategoryCount; ++i) lists[i] = buildList(i);
    NodeRows::addRows(this, {{&DressUP::closeButton, {"Penal_Close_Button.png", kCloseOut, Scale::fit(), 10}}});
}

// Fills one list from its row and its item count. Thumbnail 1 stands lowest and higher numbers
// above it: toy 1 at y = 93, toy 7 at 651 of 700.
ui::ScrollView* DressUP::buildList(int listIndex) {
    const ListRow& row = kListRows[listIndex];
    ui::ScrollView* list = ui::ScrollView::create();
    list->setContentSize(kListViewSize);
    list->setInnerContainerSize({kListInnerWidth, row.innerHeight});
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setScrollBarEnabled(false);
    list->setDirection(ui::ScrollView::Direction::Vertical);
    // startX counts only until the first closePanel, which sends every list to kListOut.
    list->setPosition(row.startX, kListOut.y);
    addChild(list, kListZ);

    for (int i = 1; i <= itemCounts[listIndex]; ++i) {
        const std::string file = numbered(row.thumbnailFormat, i);
        ui::Button* thumbnail = ui::Button::create(file, file);
        thumbnail->setPosition(kItemX, row.itemStep * float(i));
        // penclPressed subtracts the base again, so thumbnail 3 carries tag 203 and comes back as
        // item 3.
        thumbnail->setTag(kThumbnailTagBase + i);
        thumbnail->addTouchEventListener([this](Ref* sender, ui::TouchEventType type) { penclPressed(sender, type); });
        list->addChild(thumbnail);

        // The line is a child of the thumbnail, so its place is measured within the thumbnail and
        // it shrinks along with it during the nod.
        const Size size = thumbnail->getContentSize();
        NodeRows::addSprite(thumbnail, {kLineFile, {size.width * 0.5f, size.height * 0.5f + row.lineOffset},
                                        Scale::by(1), 0, {.tag = kLineTag}});
    }
    return list;
}

std::array<Sprite*, DressUP::kCategoryCount> DressUP::categoryButtons() const {
    return {toyButton, gogglesButton, dressButton, capButton};
}

bool DressUP::onTouchBegan(Touch*, Event*) {
    // Each test stands on its own: one touch may satisfy several.
    if (patterns::hits(faceTarget, touchPoint)) {
        BabyRig::playReaction(baby, "No");
        playEffect("Front_No.mp3");
        playEffect(kTapCue);
    }
    if (patterns::hits(closeButton, touchPoint)) closePanel();

    struct Opens {
        Sprite* button;
        Category category;
    };
    const Opens order[] = {{toyButton, kToys}, {gogglesButton, kGoggles}, {dressButton, kDresses}, {capButton, kCaps}};
    // openPanel marks all four buttons hidden, so once one has opened its panel the rest of the
    // loop finds none available, and a touch opens at most one.
    for (const Opens& o : order)
        if (patterns::hits(o.button, touchPoint) && patterns::markedByTag(o.button, kButtonAvailable)) openPanel(o.category);
    return true;
}

void DressUP::openPanel(Category category) {
    playEffect(kTapCue);
    openCategory = category;
    for (Sprite* button : categoryButtons()) {
        // The tag changes at once, while the button stays visible for the 0.2 second fold, so a
        // quick second touch cannot open another panel over this one.
        button->setTag(kButtonHidden);
        button->runAction(seq(scaleTo(kButtonFoldSeconds, kButtonFoldScale), hide()));
    }
    const Vec2 shift(float(iphonePos), 0);
    closeButton->runAction(moveTo(kSlideSeconds, kCloseIn + shift));
    panel->runAction(moveTo(kSlideSeconds, kPanelIn + shift));
    listOf(category)->runAction(moveTo(kSlideSeconds, kListIn + shift));
    // Parked off-screen, so that neither can be hit while the panel is open.
    faceTarget->setPosition(kFaceParked);
    homeButton->setPosition(kHomeParked);
}

// Reverses openPanel but leaves openCategory as it is, so a thumbnail tapped while its list slides
// away still acts on the right family.
void DressUP::closePanel() {
    playEffect(kTapCue);
    closeButton->runAction(moveTo(kSlideSeconds, kCloseOut));
    panel->runAction(moveTo(kSlideSeconds, kPanelOut));
    // Sending every list out saves finding the open one; the others only move between waiting
    // places.
    for (ui::ScrollView* list : lists) list->runAction(moveTo(kSlideSeconds, kListOut));
    for (Sprite* button : categoryButtons()) {
        button->setTag(kButtonAvailable);
        // A folded button is still at 0.8, so the first scaleTo changes nothing and just holds it
        // there for 0.2 seconds before it grows to 1.
        button->runAction(seq(show(), scaleTo(kButtonFoldSeconds, kButtonFoldScale), scaleTo(kButtonFoldSeconds, 1)));
    }
    faceTarget->setPosition(kFacePlace);
    homeButton->setPosition(70.0f - float(iphonePos), kHomeY);
}

void DressUP::penclPressed(Ref* sender, ui::TouchEventType type) {
    auto* thumbnail = static_cast<ui::Button*>(sender);
    log("tag %d", thumbnail->getTag());
    // Only a completed tap chooses: a scroll cancels the button instead of ending it.
    if (type != ui::TouchEventType::ENDED) return;
    const int n = thumbnail->getTag() - kThumbnailTagBase;
    playEffect(kSparkleSound);
    // Stopping the old nod keeps two scale actions from running on one thumbnail after quick taps.
    // The test protects listOf, which would index lists at -1 for kNoCategory.
    if (openCategory != kNoCategory)
        for (Node* other : listOf(Category(openCategory))->getChildren()) other->stopAllActions();
    // Both scales are absolute, so a nod restarted halfway still ends at 1.
    thumbnail->runAction(seq(scaleTo(kThumbnailNodSeconds, kThumbnailNodScale), scaleTo(kThumbnailNodSeconds, 1)));
    switch (openCategory) {
        case kToys: playWithToy(n); break;
        case kCaps: putOnCap(n); break;
        case kGoggles: putOnGoggles(n); break;
        case kDresses: putOnDress(n); break;
        default: break;
    }
}

// Changes no slot here, unlike the other choices: item 3 only plays the animation Toy3.
void DressUP::playWithToy(int n) {
    BabyRig::play(baby, {}, numbered("Toy%d", n).c_str());
}

// Hides every cap, then shows the chosen one; the order matters because the loop hides slot n too.
// The hair band stays off afterwards, since nothing here shows it again.
void DressUP::putOnCap(int n) {
    mHelper::hideSlot(baby, "Hair_band");
    for (int k = 1; k <= kCapKinds; ++k) {
        patterns::burstAt(this, kSparkles, kCapSparkles);
        hideNumbered(baby, "Cap_Thumb_%d", k);
    }
    // With the tracks empty, the idle loop queued below starts at once instead of waiting for the
    // running animation.
    baby->clearTracks();
    showNumbered(baby, "Cap_Thumb_%d", n);
    baby->addAnimation(0, "Idle_EB", true);
}

// Follows the order used for caps, so choosing the pair already worn hides it and shows it again.
void DressUP::putOnGoggles(int n) {
    for (int k = 1; k <= kGoggleKinds; ++k) {
        playEffect(kGogglesSound);
        patterns::burstAt(this, kSparkles, kGogglesSparkles);
        hideNumbered(baby, "Goggle_Thumb_%d", k);
    }
    showNumbered(baby, "Goggle_Thumb_%d", n);
    BabyRig::playReaction(baby, "Goggle_Apply");
}

// A dress is four slots that have to change together: for n = 3 they are Dress_3, Dress_3_l_arm,
// Dress_3_r_arm and U_wear_3. The loop hides the forty slots of all ten sets before these four are
// shown.
void DressUP::putOnDress(int n) {
    for (const char* slot : kClothesUnderADress) mHelper::hideSlot(baby, slot);
    for (int k = 1; k <= kDressKinds; ++k) {
        playEffect(kDressSound);
        AudioEngine::getInstance()->setEffectsVolume(kDressEffectsVolume);
        patterns::burstAt(this, kSparkles, kDressSparkles);
        for (const char* slot : kDressSetSlots) hideNumbered(baby, slot, k);
    }
    for (const char* slot : kDressSetSlots) showNumbered(baby, slot, n);
    BabyRig::playReaction(baby, "Dress_Apply");
}

void DressUP::onTouchEnded(Touch*, Event*) {
    if (patterns::hits(homeButton, touchPoint))
        SceneExit::pressAndLeave(this, homeButton, scenes::Main_Level, SceneExit::kHomeAtOnce);
}
