/*
 * Turns taps on the family buttons into choices for the cake and carries them to the party.
 * Releasing a touch on a family button starts a press animation, and the end of that press calls
 * SetCake, which moves the family's cake global on and swaps the picture on the top layer. Tags on
 * the decorations remember which families have been tapped; once all are marked, the next button
 * takes the back button's place. The choices live in globals that outlast the scene, so nothing is
 * passed along when it changes.
 */
#include "party/CakeDecoration.h"

#include <cstdio>

#include "action/Builders.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "party/CakeGlobals.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

constexpr const char* kTapSound = "ObjTap.mp3";
constexpr const char* kSparkleSound = "object_tap_sparkle.mp3";

// ---- the kitchen, as the baking scene left it
constexpr Vec2 kBowlAt{748.5f, 447.5f};
constexpr float kBowlScale = 0.8f;
constexpr Vec2 kBlenderAt{180, 450};
constexpr float kBlenderTurn = -90, kBlenderScale = 0.85f;
constexpr float kJarShiftX = -28, kJarY = -60;
constexpr Vec2 kKnifeAt{270, 190};
constexpr float kPlateY = 190;
constexpr float kBottomLayerY = 210, kLayerStep = 40;
// The layers stand at y 210, 250 and 290; the one at index 2 carries the decorations.
constexpr int kTopLayer = CakeDecoration::kLayerCount - 1;
constexpr int kMiddleLayer = 1;
constexpr float kBackButtonX = 70, kBackButtonY = 700;
constexpr float kBackButtonGoneY = 2700;

// ---- the decorations on the top layer, in the order they are made
struct Decoration {
    int family;
    // Used for the opening picture alone. With ToppingNo1 at 0, family 1 opens on item 3 and its
    // first tap shows item 1.
    int firstItem;     // whatever the globals hold
    Vec2 fromMiddle;   // from the middle of the top layer
};
constexpr Decoration kDecorations[CakeDecoration::kFamilyCount] = {
    {3, 2, {0, 50}},
    {1, 3, {40, 120}},
    {2, 1, {0, -80}},
};
// Where the confetti bursts when a family changes, from the middle layer, for families 1..3.
constexpr Vec2 kBlastFromMiddleLayer[CakeDecoration::kFamilyCount] = {{30, 50}, {0, 0}, {0, 40}};

// ---- the family buttons slide in from the right, one after another
constexpr float kButtonsStartX = 1440, kButtonsX = 940;
constexpr float kFirstButtonY = 590, kButtonGap = 20;
constexpr float kButtonStagger = 0.2f, kButtonSlides = 0.2f;
constexpr float kPressHalf = 0.2f, kPressDepth = 0.8f;  // SetCake follows the press
constexpr float kDecTapFlies = 0.15f;

// ---- the next button grows where the back button was
constexpr float kNextGrows = 0.2f;
constexpr SceneExit::Steps kToPartyWithCake{.fullScreenAd = true, .cue = kTapSound, .fade = 0.4f};

// The longest name in use, such as CakeDec3Item5.png, has 17 characters, which fits the buffer
// with its closing zero.
std::string itemFile(int family, int item) {
    char name[32];
    std::snprintf(name, sizeof name, "CakeDec%dItem%d.png", family, item);
    return name;
}

// Gives a reference, so that SetCake writes straight into the global. Every number other than 1
// and 2 lands on ToppingNo3, so the caller must check the range first.
int& toppingOf(int family) { return family == 1 ? ToppingNo1 : family == 2 ? ToppingNo2 : ToppingNo3; }

}  // namespace

void CakeDecoration::buildScene() {
    buildKitchen();
    buildCake();
    buildButtons();
}

void CakeDecoration::buildKitchen() {
    const Size win = Stage::get().designSize();
    NodeRows::addRows(this, {
        {&CakeDecoration::background, {"Cake_Bg.png", {win.width / 2, win.height / 2}}},
        {&CakeDecoration::backButton, {"Main_Level.png", {kBackButtonX - float(iphonePos), kBackButtonY}, Scale::fit(), 10}},
    });
    for (const char* bowl : {"Boul_Back_1.png", "Boul_Top_1.png"}) {
        NodeRows::addSprite(this, {bowl, kBowlAt, Scale::fitTimes(kBowlScale)});
    }
    Sprite* blender = NodeRows::addSprite(this, {"Blander_Main.png", kBlenderAt, Scale::by(kBlenderScale)});
    blender->setRotation(kBlenderTurn);
    NodeRows::addDecorations(blender, {{"Blander_Anim_1.png", {blender->getContentSize().width / 2 + kJarShiftX, kJarY}, Scale::fit(), -1}});
    NodeRows::addDecorations(this, {
        {"Knif.png", kKnifeAt},
        {"Butter_Dish.png", {win.width / 2, kPlateY}},
    });
}

void CakeDecoration::buildCake() {
    const float middleX = Stage::get().designSize().width / 2;
    for (int j = 0; j < kLayerCount; ++j) {
        cakeLayers[j] = NodeRows::addSprite(this, {"Owan_Boul_Cake_2.png", {middleX, kBottomLayerY + kLayerStep * float(j)}, Scale::by(1)});
        const Size layer = cakeLayers[j]->getContentSize();
        NodeRows::addDecorations(cakeLayers[j], {{"Cake_Buter_Top.png", {layer.width / 2, layer.height / 2}, Scale::by(1)}});
    }
    Sprite* top = cakeLayers[kTopLayer];
    const Vec2 middle(top->getContentSize().width / 2, top->getContentSize().height / 2);
    // They are made in table order but stored by family, so decorations[0] is family 1 although
    // family 3 is made first.
    for (const Decoration& d : kDecorations)
        decorations[d.family - 1] = NodeRows::addSprite(top, {itemFile(d.family, d.firstItem).c_str(), middle + d.fromMiddle,
                                                              Scale::by(1), 0, {.tag = kUntapped}});
}

void CakeDecoration::buildButtons() {
    float y = kFirstButtonY;
    for (int k = 1; k <= kFamilyCount; ++k) {
        char file[16];
        std::snprintf(file, sizeof file, "CakeDec%d.png", k);
        Sprite* button = NodeRows::addSprite(this, {file, {kButtonsStartX, y}, Scale::by(1)});
        button->runAction(seq(delay(kButtonStagger * float(k)), ease(EaseCurve::BackOut, moveTo(kButtonSlides, {kButtonsX, y}))));
        familyButtons[k - 1] = button;
        // Each button sits lower by the scaled height of the one above plus the gap: after a
        // button 100 high at y 590, the next stands at 470.
        y -= button->getContentSize().height * button->getScaleY() + kButtonGap;
    }
    // At scale 0 its box has no size, so no tap meets it until it has grown.
    nextButton = NodeRows::addSprite(this, {"Main_Next.png", {kBackButtonX - float(iphonePos), kBackButtonY}, Scale::by(0), 0,
                                            {.tag = kHidden}});
    nextButton->setFlippedX(true);
}

void CakeDecoration::onTouchEnded(Touch*, Event*) {
    for (int k = 1; k <= kFamilyCount; ++k) {
        Sprite* button = familyButtons[k - 1];
        // Tested before the new press starts, so a button still busy with its slide or its last
        // press is passed over.
        if (!patterns::hits(button, touchPoint) || !patterns::isIdle(button)) continue;
        playEffect(kTapSound);
        // A little burst flies from the button to the cake.
        patterns::burstAt(this, "DecTap.plist", button->getPosition())
            ->runAction(moveTo(kDecTapFlies, cakeLayers[kTopLayer]->getPosition()));
        // SetCake runs 0.4 s after the release, once both halves of the press are done. The family
        // number is captured by value because the loop has moved on by then.
        button->runAction(seq(scaleTo(kPressHalf, kPressDepth), scaleTo(kPressHalf, 1), call([this, k] { SetCake(k); })));
    }
    if (patterns::hits(nextButton, touchPoint)) {
        // Set before leaving, because the party room looks at it to decide whether a cake stands
        // on the table.
        CakeOpen = true;
        SceneExit::pressAndLeave(this, nextButton, scenes::BirthdayScreen, kToPartyWithCake);
    }
    if (patterns::hits(backButton, touchPoint))
        SceneExit::pressAndLeave(this, backButton, scenes::BirthdayScreen, SceneExit::kHomeAtOnce);
}

// The range check guards both the array index and toppingOf. The decoration is tagged before the
// tags are counted, so the tap that completes the set already brings up the next button.
void CakeDecoration::SetCake(int family) {
    if (family < 1 || family > kFamilyCount) return;
    Sprite* decoration = decorations[family - 1];
    playEffect(kSparkleSound);
    decoration->setTag(kTapped);

    bool everyFamilyTapped = true;
    for (const Sprite* d : decorations) everyFamilyTapped = everyFamilyTapped && patterns::markedByTag(d, kTapped);
    // The kShown tag lets this happen once; later taps still change items but do not start the
    // growth again.
    if (everyFamilyTapped && !patterns::markedByTag(nextButton, kShown)) {
        // Both buttons have the same place, so the back button goes far above the screen;
        // otherwise one touch would hit both.
        backButton->setPosition(kBackButtonX - float(iphonePos), kBackButtonGoneY);
        nextButton->setTag(kShown);
        nextButton->runAction(scaleTo(kNextGrows, 1));
    }

    int& topping = toppingOf(family);
    // Counts 1 to 5 and wraps: 0 becomes 1, 4 becomes 5, and 5 becomes 1 again.
    topping = topping < kItemsPerFamily ? topping + 1 : 1;
    patterns::burstAt(this, "Level_Blast1.plist", cakeLayers[kMiddleLayer]->getPosition() + kBlastFromMiddleLayer[family - 1]);
    decoration->setTexture(itemFile(family, topping));
}
