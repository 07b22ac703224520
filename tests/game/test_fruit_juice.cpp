// The juice bar, played headless on the generated asset pack. Touches go where the nodes are
// drawn (their boxes on screen); the activity's progress is read from the markers the scene
// keeps on its nodes (opacity and tag) and from the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "KitchenTest.h"
#include "scene/Button.h"
#include "scene/ProgressTimer.h"
#include "scene/ScrollView.h"
#include "scene/SkeletonAnimation.h"

using namespace engine;

namespace {

// Shared resting place: the water glass starts here, the plate takes the place over once the water
// is poured, and the juice glass comes back here. Its value is also the start of the hand's drags
// in steps 0, 1 and 7.
constexpr Vec2 kGlassHome{780, 207.5f};
constexpr Vec2 kJarOnCounter{456, 231};
constexpr Vec2 kJarOnMixer{239, 525};
// Aim point for bringing the jar back. With the spot's lower-left corner at (456, 230), this
// middle puts its half-size at 90 by 20.
constexpr Vec2 kCounterSpotMiddle{546, 250};

// Fixture for the ten stages of the activity. openJuice() must run first, because the stage
// helpers touch the nodes it stores in n. A stage helper performs one touch and returns the trace
// lines of that touch; sounds and movements that follow later need a wait and then events() or
// since().
class FruitJuiceTest : public KitchenTest {
protected:
    // Plain pointers into the running scene, owned by the scene graph and replaced on each
    // openJuice(). They are kept rather than looked up again because several nodes change their
    // image during play: the jar goes from up.png to Front.png and back, and the juice level from
    // 1Juice.png to 4Juice.png for fruit 4.
    struct Nodes {
        Node *background, *backButton, *glassBack, *glassFront, *waterInGlass, *lid, *fittedLid, *plate, *jar, *base,
            *pourTarget, *mixerSwitch, *dropHint, *hand, *faceZone, *straw, *mixerLight, *juiceStream, *juiceInJar;
        ProgressTimer *waterLevel, *juiceLevel;
        ui::ScrollView* strip;
        SkeletonAnimation* baby;
    };
    Nodes n{};

    // Opens the scene and finds the nodes by their starting images, so it has to run before a
    // stage changes one of them. A failed ASSERT leaves only this function, not the test that
    // called it.
    void openJuice(const Screen& screen = kScreens[0]) {
        open("fruit_juice", screen.width, screen.height);
        Node* l = layer();
        n.background = only(l, "Bg2.png");
        n.backButton = only(l, "Main_Level.png");
        n.glassBack = only(l, "Juice_Glass_Back.png");
        n.glassFront = only(l, "Juice_Glass_Front.png");
        n.waterInGlass = only(l, "Water11.png");
        n.lid = only(l, "top.png");
        n.plate = only(l, "plate.png");
        n.jar = only(l, "up.png");
        n.base = only(l, "Down.png");
        // The fitted lid has the same image as the loose one; the parent passed to the lookup
        // tells them apart.
        n.fittedLid = only(n.jar, "top.png");
        n.juiceInJar = only(n.jar, "Juice_Jar_1.png");
        n.mixerSwitch = only(l, "brush.png");
        n.dropHint = only(l, "PutHint.plist");
        n.faceZone = only(l, "BirthdayGift_2.png");
        n.straw = only(n.glassFront, "BabyStraw.png");
        n.mixerLight = only(l, "Mixchar_Off.png");
        n.juiceStream = only(l, "JuiceFlow.png");
        // These casts are unchecked, so an asset that moves to another node type must be changed
        // here too; otherwise the calls on it are undefined behaviour.
        n.waterLevel = static_cast<ProgressTimer*>(only(n.jar, "Water_Jar.png"));
        n.juiceLevel = static_cast<ProgressTimer*>(only(n.glassFront, "1Juice.png"));
        n.baby = static_cast<SkeletonAnimation*>(only(l, "baby.json"));
        // The pour target lies behind the background; the hand is in front of everything.
        const std::vector<Node*> hands = probe::childrenShowing(l, "Hand_indication.png");
        // Both nodes show the same hand image, so only their order separates them. With a single
        // match, front() and back() would name the same node and the drags would aim at the moving
        // hand.
        ASSERT_EQ(hands.size(), 2u);
        n.pourTarget = hands.front();
        n.hand = hands.back();
        for (Node* child : l->getChildren())
            if (auto* strip = dynamic_cast<ui::ScrollView*>(child)) n.strip = strip;
        ASSERT_TRUE(n.strip);
        watch(n.baby, n.hand);
    }

    // The strip's buttons carry the tags 201 to 210 for k from 1 to 10. The same number turns up
    // in the trace, so fruit 4 logs "tag 204".
    Node* fruitButton(int k) const { return n.strip->getChildByTag(200 + k); }

    // ---- the stages, as the child plays them
    std::vector<std::string> pourWater() { return dragOnto(n.glassFront, n.pourTarget); }
    // Needs the strip on screen, which happens during the wait after pourWater(); before that the
    // buttons lie left of the screen.
    std::vector<std::string> chooseFruit(int k) { return tapOn(fruitButton(k)); }
    std::vector<std::string> emptyPlate() { return dragOnto(n.plate, n.pourTarget); }
    std::vector<std::string> closeJar() { return dragOnto(n.lid, n.dropHint); }
    std::vector<std::string> jarToMixer() { return dragOnto(n.jar, n.dropHint); }
    // Serves two stages: the first tap starts the mixer, and the second, once the mixing time is
    // over, stops it.
    std::vector<std::string> tapSwitch() { return tapOn(n.mixerSwitch); }
    // The jar is taken by its base on the way back, while jarToMixer() takes it by the jar itself.
    // The aim is a fixed point instead of a node.
    std::vector<std::string> jarToCounter() { return dragOn(n.base, onScreen(kCounterSpotMiddle)); }
    std::vector<std::string> pourJuice() { return tapOn(n.jar); }
    // The juice glass is grabbed by its back part, the water glass by its front part; the two
    // stages start from different nodes although it is one glass on screen.
    std::vector<std::string> feedBaby() { return dragOnto(n.glassBack, n.dropHint); }

    // Plays stages `first` to `last` (1 to 10), each with the wait the scene needs after it.
    void play(int first, int last, int fruit = 1) {
        // The position in this list is the stage number: 1 water, 2 fruit, 3 plate, 4 lid, 5 jar
        // to mixer, 6 switch on, 7 switch off, 8 jar back, 9 juice, 10 feeding. The long waits
        // cover timed steps, such as 6.1 s for six seconds of mixing. Cutting one short makes the
        // next touch arrive while the scene is still busy.
        playStages({{[&] { pourWater(); }, 5.6},
                    {[&] { chooseFruit(fruit); }, 0.5},
                    {[&] { emptyPlate(); }, 0.5},
                    {[&] { closeJar(); }, 0.1},
                    {[&] { jarToMixer(); }, 0.1},
                    {[&] { tapSwitch(); }, 6.1},
                    {[&] { tapSwitch(); }, 0.1},
                    {[&] { jarToCounter(); }, 0.1},
                    {[&] { pourJuice(); }, 4},
                    {[&] { feedBaby(); }, 3}},
                   first, last);
    }
    // Plays the stages before `stage`.
    void playUpTo(int stage) { play(1, stage - 1); }
};

}  // namespace

// Opacity and tag double as progress markers: 255 falls to 254 or 253 as a stage opens or ends, a
// change too small to notice in the picture. This test pins the starting values that the later
// stages count down from.
TEST_F(FruitJuiceTest, StartsWithEveryMarkerAtItsFirstValueAndTheFruitOutOfSight) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        openJuice(screen);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), screen.wide ? 0.75f : 1);
        // On a wide screen the button moves 167 layer units outward, to x -97, as the layer is
        // squeezed to 0.75 of its width.
        EXPECT_FLOAT_EQ(n.backButton->getPositionX(), screen.wide ? 70 - 167 : 70);

        EXPECT_EQ(n.glassFront->getOpacity(), 255);
        EXPECT_EQ(n.glassBack->getOpacity(), 255);
        EXPECT_EQ(n.lid->getOpacity(), 255);
        EXPECT_EQ(n.plate->getOpacity(), 255);
        EXPECT_EQ(n.plate->getTag(), 0);
        EXPECT_EQ(n.jar->getOpacity(), 255);
        EXPECT_EQ(n.jar->getTag(), 0);
        EXPECT_EQ(n.base->getOpacity(), 255);
        EXPECT_EQ(n.mixerSwitch->getOpacity(), 255);
        // Only 5 has a meaning for the switch, the value it gets when the jar is put on the mixer,
        // so the test leaves its starting tag open.
        EXPECT_NE(n.mixerSwitch->getTag(), 5);

        // The plate and the ten fruit buttons wait off screen; the hit areas hide behind the
        // background; the face zone, the fitted lid, the straw and the drop hint are hidden.
        EXPECT_GT(probe::screenBox(n.plate).getMinX(), 1024);
        // Positions here are inside the strip: 70 for button 1 up to 1150 for button 10. They are
        // final from the start, so it is the strip, not the buttons, that has to move for them to
        // come on screen.
        for (int k = 1; k <= 10; ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(fruitButton(k));
            EXPECT_EQ(fruitButton(k)->getPosition(), Vec2(70 + 120.f * float(k - 1), 115));
            EXPECT_LT(probe::screenBox(fruitButton(k)).getMaxX(), 0);
        }
        EXPECT_LT(n.pourTarget->getLocalZOrder(), 0);
        EXPECT_LT(n.mixerSwitch->getLocalZOrder(), 0);
        for (const Node* hidden : {n.faceZone, n.fittedLid, n.straw, n.dropHint}) EXPECT_FALSE(hidden->isVisible());
        EXPECT_TRUE(n.hand->isVisible());

        // Both timers fill upwards from empty.
        for (const ProgressTimer* bar : {n.waterLevel, n.juiceLevel}) {
            EXPECT_EQ(bar->getPercentage(), 0);
            // The midpoint holds the bottom edge in place, and the change rate lets only the
            // height follow the percentage.
            EXPECT_EQ(bar->getMidpoint(), Vec2(0.5f, 0));
            EXPECT_EQ(bar->getBarChangeRate(), Vec2(0, 1));
        }

        // The baby wears dress 5 without underwear and none of the props.
        for (const char* shown : {"Dress_5", "Dress_5_l_arm", "Dress_5_r_arm"})
            EXPECT_EQ(mHelper::GetItemOpacity(n.baby, shown), 1) << shown;
        // Slot opacities are compared on a scale of 0 to 1, unlike the 0 to 255 of getOpacity().
        EXPECT_EQ(mHelper::GetItemOpacity(n.baby, "U_wear_5"), 0);
        for (const char* prop : BabyRig::kPropSlots) EXPECT_EQ(mHelper::GetItemOpacity(n.baby, prop), 0) << prop;
        EXPECT_FLOAT_EQ(n.baby->getScaleX(), 0.8f);

        // No music of its own.
        EXPECT_EQ(countStarting(events(), "music play"), 0u);
    }
}

// One scene is played through, and the hand is read between the stages. The time spent watching
// counts as play time too, so the order of the blocks matters.
TEST_F(FruitJuiceTest, TheHandShowsEveryStepOfTheGuide) {
    openJuice();
    SCOPED_TRACE("step 0: the water glass into the blender");
    expectDragHint(watchHand(120), {780, 207.5f}, {538, 350}, 0.8f, HintReveal::ShowThenWait);

    // Plays the water and the fruit. The plate now stands where the glass stood and goes to the
    // same target, hence the same hint as in step 0.
    playUpTo(3);
    {
        SCOPED_TRACE("step 1: the plate into the blender");
        expectDragHint(watchHand(120), {780, 207.5f}, {538, 350}, 0.8f, HintReveal::ShowThenWait);
    }
    emptyPlate();
    session->wait(0.3);
    {
        SCOPED_TRACE("step 2: the lid to the drop hint beside the pour target");
        // The drop hint stands 80 units left of the pour target at (538, 350), so the lid has a
        // different goal from the glass and the plate.
        EXPECT_AT(n.dropHint, Vec2(458, 350));
        // The hand starts 60 units above the lid's resting place at (630, 126.5).
        expectDragHint(watchHand(120), {630, 186.5f}, {458, 350}, 0.8f, HintReveal::ShowThenWait);
    }
    closeJar();
    {
        SCOPED_TRACE("step 3: the jar onto the mixer");
        // This is where to let the jar go, not where it ends up: once dropped it settles at
        // kJarOnMixer, (239, 525).
        EXPECT_AT(n.dropHint, Vec2(242.5f, 416));
        expectDragHint(watchHand(120), {456, 231}, {242.5f, 416}, 0.8f, HintReveal::ShowThenWait);
    }
    jarToMixer();
    {
        SCOPED_TRACE("step 4: tap the switch");
        expectTapHint(watchHand(60), {260, 205});
    }
    tapSwitch();
    {
        SCOPED_TRACE("while mixing the hand hides, and shows again at the switch 6 s later");
        // The two readings lie on either side of the six-second mark: still hidden after 5.9 s,
        // shown again after 6.1 s.
        session->wait(5.9);
        EXPECT_FALSE(n.hand->isVisible());
        session->wait(0.2);
        expectTapHint(watchHand(60), {260, 205});
    }
    tapSwitch();
    {
        SCOPED_TRACE("step 5: the jar back to the counter");
        EXPECT_AT(n.dropHint, Vec2(456, 231));
        expectDragHint(watchHand(120), kJarOnMixer, {456, 231}, 0.8f, HintReveal::ShowThenWait);
    }
    jarToCounter();
    {
        SCOPED_TRACE("step 6: tap the jar");
        // The tap point is 30 units right of and 30 below the jar's position at (456, 231).
        expectTapHint(watchHand(60), {486, 201});
    }
    pourJuice();
    session->wait(3.9);
    {
        SCOPED_TRACE("step 7: the juice glass to the baby");
        EXPECT_AT(n.dropHint, Vec2(512.5f, 324.5f));
        // The hand stops 20 units to the right of the drop hint, so the two positions are checked
        // separately.
        expectDragHint(watchHand(120), kGlassHome, {532.5f, 324.5f}, 0.8f, HintReveal::ShowThenWait);
    }
    feedBaby();
    session->wait(6);
    EXPECT_FALSE(n.hand->isVisible());
    // A hidden hand could still be running its loop; a count of zero shows that the guide has
    // really ended.
    EXPECT_EQ(n.hand->getNumberOfRunningActions(), 0u);
}

// The whole activity on both screens, stage by stage: what is heard and logged, and the markers
// each stage leaves.
TEST_F(FruitJuiceTest, PlaysFromTheWaterToTheBabyDrinking) {
    // The same numbers are expected on each screen, because the squeeze belongs to the layer and
    // the positions are read in layer units.
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        openJuice(screen);

        auto e = pourWater();
        session->wait(5.6);
        // The pour goes on long after the drag returns, so the lines from pourWater() are replaced
        // by the whole trace, which also holds the scene's start.
        e = events();
        EXPECT_TRUE(inOrder(e, {"scene run fruit_juice", "touch began", "sfx play \"ObjTap.mp3\"",
                                "sfx play \"juice_pauring.mp3\"", "sfx stop", "sfx play \"juice_pauring.mp3\"",
                                "sfx stop"}));
        // One pour plays its sound twice; the count rules out a third start that the order check
        // would let pass.
        EXPECT_EQ(countStarting(e, "sfx play \"juice_pauring.mp3\""), 2u);
        EXPECT_EQ(n.glassFront->getOpacity(), 254);
        EXPECT_EQ(n.strip->getPosition(), Vec2(0, 590));
        EXPECT_AT(n.plate, kGlassHome);
        EXPECT_FLOAT_EQ(n.plate->getScaleY(), 1);
        EXPECT_FLOAT_EQ(n.waterLevel->getPercentage(), 100);
        // The emptied glass stays up here, which leaves kGlassHome free for the plate.
        EXPECT_AT(n.glassFront, Vec2(725, 500));

        // Fruit 4 is followed through to the end by its number in the images: Pics_4_2 on the
        // plate, Pics_4_3 in the jar, Juice_Mixing_4, Juice_Jar_4 and 4Juice. A stage that lost
        // the choice would show another number.
        e = chooseFruit(4);
        EXPECT_TRUE(inOrder(e, {"log tag 204", "log tag 204", "sfx play \"ObjTap.mp3\""}));
        EXPECT_EQ(n.plate->getOpacity(), 254);
        EXPECT_EQ(n.plate->getTag(), 5);
        EXPECT_EQ(probe::childrenShowing(n.plate, "Pics_4_2.png").size(), 5u);

        e = emptyPlate();
        session->wait(0.5);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"Put.mp3\""}));
        EXPECT_EQ(n.plate->getOpacity(), 253);
        EXPECT_FLOAT_EQ(n.strip->getPositionY(), 1800);
        // 254 marks the lid as the next thing to drag; it returns to 255 once the jar is closed.
        EXPECT_EQ(n.lid->getOpacity(), 254);
        const std::vector<Node*> bits = probe::childrenShowing(n.jar, "Pics_4_3.png");
        ASSERT_EQ(bits.size(), 5u);
        for (const Node* bit : bits) EXPECT_EQ(bit->getOpacity(), 190);

        e = closeJar();
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"Put.mp3\""}));
        // Tag 5 means the jar answers a touch. It changes with the stages: 5 with the lid on, 0 on
        // the mixer, 5 back on the counter, 0 after pouring.
        EXPECT_EQ(n.jar->getTag(), 5);
        EXPECT_EQ(n.lid->getOpacity(), 255);
        EXPECT_TRUE(n.fittedLid->isVisible());

        e = jarToMixer();
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"Put.mp3\""}));
        EXPECT_EQ(n.mixerSwitch->getTag(), 5);
        EXPECT_EQ(n.jar->getTag(), 0);
        EXPECT_AT(n.jar, kJarOnMixer);
        EXPECT_AT(n.base, kJarOnMixer);
        EXPECT_EQ(n.jar->assetFile(), "Front.png");
        EXPECT_EQ(n.base->assetFile(), "Back.png");
        EXPECT_EQ(n.juiceInJar->assetFile(), "Juice_Mixing_4.png");

        e = tapSwitch();
        EXPECT_TRUE(inOrder(e, {"sfx play \"Put.mp3\"", "sfx play \"mixer.mp3\" loop=true pitch=1 pan=0 gain=1"}));
        // Takes everything after "id=", so the mixer line must be the last event and the id its
        // last field. With "id=7" the later check looks for "sfx stop 7", which proves that this
        // very loop was stopped.
        const std::string mixer = e.back().substr(e.back().find("id=") + 3);
        EXPECT_EQ(n.mixerLight->assetFile(), "Mixchar_On.png");
        session->wait(6.1);
        // The switch counts down: 255 before and during mixing, 254 when it may be switched off,
        // 253 when it is finished.
        EXPECT_EQ(n.mixerSwitch->getOpacity(), 254);
        EXPECT_EQ(n.juiceInJar->getOpacity(), 255);

        e = tapSwitch();
        EXPECT_TRUE(inOrder(e, {"sfx stop " + mixer, "sfx play \"Put.mp3\""}));
        // This marker lets the base be dragged; it is 255 again as soon as the jar is back on the
        // counter.
        EXPECT_EQ(n.base->getOpacity(), 254);
        EXPECT_EQ(n.mixerSwitch->getOpacity(), 253);
        EXPECT_EQ(n.mixerLight->assetFile(), "Mixchar_Off.png");

        e = jarToCounter();
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "log Select_Fruit 204"}));
        EXPECT_EQ(n.jar->getTag(), 5);
        // Tag 5 was also set before the trip to the mixer, when the opacity was 255. The 254 tells
        // the two visits to the counter apart: now a tap pours.
        EXPECT_EQ(n.jar->getOpacity(), 254);
        EXPECT_EQ(n.base->getOpacity(), 255);
        EXPECT_AT(n.jar, kJarOnCounter);
        EXPECT_EQ(n.jar->assetFile(), "up.png");
        EXPECT_EQ(n.juiceInJar->assetFile(), "Juice_Jar_4.png");

        const size_t pour = mark();
        pourJuice();
        session->wait(4);
        e = since(pour);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"juice_pauring.mp3\"", "sfx stop",
                                "sfx play \"juice_pauring.mp3\"", "sfx stop"}));
        EXPECT_EQ(n.jar->getTag(), 0);
        EXPECT_EQ(n.jar->getOpacity(), 253);
        EXPECT_EQ(n.glassBack->getOpacity(), 254);
        EXPECT_EQ(n.juiceLevel->assetFile(), "4Juice.png");
        EXPECT_FLOAT_EQ(n.juiceLevel->getPercentage(), 100);
        EXPECT_EQ(n.juiceStream->getColor(), (Color3B{90, 50, 182}));
        // The glass has come back from (725, 500) to be filled, the plate having left the place.
        EXPECT_AT(n.glassBack, kGlassHome);

        const size_t drink = mark();
        feedBaby();
        // Read at once, because the wait below runs past the end of the drinking clip.
        EXPECT_EQ(playing(), "Drink");
        session->wait(6);
        e = since(drink);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"JuiceDrink.mp3\"", "sfx stop",
                                "sfx play \"JuiceDrink.mp3\"", "sfx stop", "sfx play \"happay.mp3\"", "sfx stop",
                                "sfx play \"babyTlk.mp3\""}));
        // Back at 255 with an empty level, the glass is no longer ready to be dragged to the baby.
        EXPECT_EQ(n.glassBack->getOpacity(), 255);
        EXPECT_FLOAT_EQ(n.juiceLevel->getPercentage(), 0);
        EXPECT_AT(n.glassBack, kGlassHome);
        EXPECT_FALSE(n.straw->isVisible());
        // Finishing does not leave the scene; the child goes on by the back button.
        EXPECT_EQ(countStarting(events(), "scene replace Food_Level"), 0u);
        EXPECT_EQ(countStarting(events(), "log asset"), 0u);
    }
}

// Every object let go short of its target glides home in |distance x 0.1 / 130| s, and no touch
// is taken while it does.
TEST_F(FruitJuiceTest, AnObjectLetGoShortOfItsTargetGlidesHomeAndTouchesWaitForIt) {
    // The nodes are given as pointers to members because openJuice() makes new ones for each case;
    // n.*grab is resolved only after the scene is open.
    struct Case {
        const char* what;
        int stage;  // the stage that makes it draggable
        Node* Nodes::*grab;
        std::vector<Node* Nodes::*> parts;
        Vec2 letGo, home;
    };
    // Each letGo point misses the target. The water glass falls back from y 400 to 207.5, so its
    // 192.5 units take 192.5 x 0.1 / 130, about 0.15 s. Parts lists what has to travel together:
    // three nodes for the water glass, two for the juice glass.
    const Case cases[] = {
        {"water glass", 1, &Nodes::glassFront, {&Nodes::glassBack, &Nodes::glassFront, &Nodes::waterInGlass},
         {780, 400}, kGlassHome},
        {"plate", 3, &Nodes::plate, {&Nodes::plate}, {900, 400}, kGlassHome},
        {"lid", 4, &Nodes::lid, {&Nodes::lid}, {800, 126.5f}, {630, 126.5f}},
        {"jar to the mixer", 5, &Nodes::jar, {&Nodes::base, &Nodes::jar}, {700, 231}, kJarOnCounter},
        {"jar back to the counter", 8, &Nodes::base, {&Nodes::base, &Nodes::jar}, {239, 300}, kJarOnMixer},
        {"juice glass", 10, &Nodes::glassBack, {&Nodes::glassBack, &Nodes::glassFront}, {780, 450}, kGlassHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openJuice();
        playUpTo(c.stage);
        std::vector<Node*> parts;
        for (Node* Nodes::*part : c.parts) parts.push_back(n.*part);
        // Then it can be taken again.
        const std::vector<std::string> taken = expectGlidesHome(n.*c.grab, parts, c.letGo, c.home, n.background, n.dropHint);
        // The sound of picking up, heard once, shows that the object is free again after the
        // glide.
        EXPECT_EQ(countStarting(taken, "sfx play \"ObjTap.mp3\""), 1u);
    }
}

TEST_F(FruitJuiceTest, TheJarComesBackOnlyWhenItsBaseTouchesTheCounterSpot) {
    // The spot's lower-left corner is (456, 230); the base is 150 wide, so a base centred at
    // x 380 ends one unit short of it and one centred at x 382 overlaps it by one.
    for (auto [x, setDown] : {std::pair{380.f, false}, std::pair{382.f, true}}) {
        SCOPED_TRACE(x);
        openJuice();
        playUpTo(8);
        // The two x values are worked out from this width: half of it is 75, which puts the right
        // edges at 455 and 457.
        ASSERT_EQ(n.base->getContentSize().width, 150);
        // y 250 is the middle of the spot in height, so x alone decides the outcome.
        dragOn(n.base, onScreen({x, 250}));
        // Enough for the longer way home: from (380, 250) to (239, 525) is about 309 units, or
        // 0.24 s.
        session->wait(0.5);
        EXPECT_AT(n.base, setDown ? kJarOnCounter : kJarOnMixer);
        EXPECT_EQ(n.jar->getTag(), setDown ? 5 : 0);
    }
}

TEST_F(FruitJuiceTest, ASecondFruitReplacesThePiecesAndShowsNoNewHint) {
    openJuice();
    playUpTo(2);
    chooseFruit(1);
    const std::vector<Node*> first = probe::childrenShowing(n.plate, "Pics_1_2.png");
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[3]->getPosition(), Vec2(100, 70));
    EXPECT_EQ(first[4]->getPosition(), Vec2(205, 70));
    // Taken after the first choice, as a new hint would start further actions on the hand.
    const size_t handActions = n.hand->getNumberOfRunningActions();

    // Fruits 3, 4 and 9 lay their last two pieces closer together.
    const std::vector<std::string> e = chooseFruit(3);
    EXPECT_TRUE(inOrder(e, {"log tag 203", "log tag 203", "sfx play \"ObjTap.mp3\""}));
    // Five children, not ten: the first fruit's pieces are gone, so the pointers in first must not
    // be used from here on.
    EXPECT_EQ(n.plate->getChildrenCount(), 5u);
    const std::vector<Node*> second = probe::childrenShowing(n.plate, "Pics_3_2.png");
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second[3]->getPosition(), Vec2(115, 70));
    EXPECT_EQ(second[4]->getPosition(), Vec2(185, 80));
    EXPECT_EQ(n.hand->getNumberOfRunningActions(), handActions);
    expectDragHint(watchHand(120), {780, 207.5f}, {538, 350}, 0.8f, HintReveal::ShowThenWait);

    // The last choice is the one that is mixed and poured.
    emptyPlate();
    session->wait(0.5);
    EXPECT_EQ(probe::childrenShowing(n.jar, "Pics_3_3.png").size(), 5u);
}

TEST_F(FruitJuiceTest, TheSwitchIsBusyForSixSecondsThenSwitchesOffOnce) {
    openJuice();
    playUpTo(6);
    const std::vector<std::string> on = tapSwitch();
    ASSERT_EQ(countStarting(on, "sfx play \"mixer.mp3\""), 1u);

    // 5.5 s is still inside the mixing time; the 0.6 s further down carries the clock past six
    // seconds.
    session->wait(5.5);
    // The prefix "sfx" covers both starts and stops, so the early tap neither clicks nor silences
    // the mixer.
    EXPECT_EQ(countStarting(tapSwitch(), "sfx"), 0u) << "busy while it mixes";
    EXPECT_EQ(n.base->getOpacity(), 255);

    session->wait(0.6);
    const std::vector<std::string> off = tapSwitch();
    EXPECT_EQ(countStarting(off, "sfx stop"), 1u);
    EXPECT_FALSE(probe::childrenShowing(n.jar, "Juice_Mixing_Effect_1.png").front()->isVisible());

    session->wait(0.5);
    EXPECT_EQ(countStarting(tapSwitch(), "sfx"), 0u) << "switched off for good";
}

// After the switch is off, something let go over it still glides home.
TEST_F(FruitJuiceTest, ADragLetGoOverTheSwitchedOffSwitchStillGoesHome) {
    openJuice();
    playUpTo(8);
    dragOn(n.base, probe::screenCentre(n.mixerSwitch));
    // The background carries an action while an object glides home, so this shows the glide has
    // started even though the drop was over the switch.
    EXPECT_GT(n.background->getNumberOfRunningActions(), 0u);
    session->wait(0.5);
    EXPECT_AT(n.base, kJarOnMixer);
    // The jar is now really brought back and poured, to try the same drop with the juice glass.
    jarToCounter();
    pourJuice();
    session->wait(4);
    dragOn(n.glassBack, probe::screenCentre(n.mixerSwitch));
    session->wait(0.5);
    EXPECT_AT(n.glassBack, kGlassHome);
    EXPECT_AT(n.glassFront, kGlassHome);
}

TEST_F(FruitJuiceTest, WaterJuiceAndDrinkEachHappenOnce) {
    openJuice();
    pourWater();
    session->wait(0.5);
    EXPECT_EQ(countStarting(dragOn(n.glassFront, onScreen({538, 350})), "sfx play \"ObjTap.mp3\""), 0u)
        << "the water glass is poured once";

    // Together with the 0.5 s above this makes the 5.6 s that stage 1 needs before a fruit can be
    // chosen.
    session->wait(5.1);
    play(2, 8);
    const size_t from = mark();
    pourJuice();
    // One second into the pour; the 3 s wait below completes the 4 s of stage 9.
    session->wait(1);
    // The juice glass cannot be taken while the juice runs, nor the jar tapped again.
    EXPECT_EQ(countStarting(dragOn(n.glassBack, onScreen({512.5f, 324.5f})), "sfx play"), 0u);
    EXPECT_EQ(countStarting(pourJuice(), "sfx play"), 0u);
    session->wait(3);
    // Two starts are one pour, so the extra tap and drag added nothing.
    EXPECT_EQ(countStarting(since(from), "sfx play \"juice_pauring.mp3\""), 2u);

    feedBaby();
    session->wait(3.5);
    EXPECT_EQ(countStarting(feedBaby(), "sfx play"), 0u) << "the glass is not draggable after drinking";
    // The baby drinks, is happy, plays "Random2" and then idles on "Idle".
    std::vector<std::string> clips{playing()};
    // Looks at each frame for 8 s and notes a clip only when it changes, so a short clip is not
    // missed and a repeated one counts once.
    for (int i = 0; i < 8 * 60; ++i) {
        session->frames(1);
        if (playing() != clips.back()) clips.push_back(playing());
    }
    EXPECT_EQ(clips, (std::vector<std::string>{"Happy", "Random2", "Idle"}));
    // The last clip loops, so the baby does not freeze when the list above ends.
    EXPECT_TRUE(n.baby->getState()->getCurrent(0)->loop);
}

TEST_F(FruitJuiceTest, TheFaceReactsOnceAtATimeAndTheBabyIdlesAgain) {
    openJuice();
    // Its own idle: "Idle_EB" and "Random" only, more than 500 entries queued.
    EXPECT_GE(n.baby->getState()->getCurrent(0)->queued + 1, 500u);
    // Thirty seconds, frame by frame. The ASSERT stops at the first wrong clip instead of
    // reporting it up to 1800 times.
    for (int i = 0; i < 30 * 60; ++i) {
        session->frames(1);
        const std::string clip = playing();
        ASSERT_TRUE(clip == "Idle_EB" || clip == "Random") << clip;
    }

    // The face zone is invisible but still takes the touch.
    std::vector<std::string> e = tapOn(n.faceZone);
    EXPECT_EQ(countStarting(e, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(playing(), "Face_Touch");
    session->wait(1.3);
    EXPECT_EQ(countStarting(tapOn(n.faceZone), "sfx"), 0u) << "busy for 1.67 s";
    EXPECT_EQ(playing(), "Face_Touch");
    // 1.3 s and 0.4 s make 1.7 s, just past the 1.67 s of the reaction.
    session->wait(0.4);
    EXPECT_NE(playing(), "Face_Touch");
    // The reaction replaced the idle clips, so the long queue must have been built anew.
    EXPECT_GE(n.baby->getState()->getCurrent(0)->queued + 1, 500u);
    EXPECT_EQ(countStarting(tapOn(n.faceZone), "sfx play \"ObjTap.mp3\""), 1u);
}

TEST_F(FruitJuiceTest, FaceTapsWaitWhileTheBabyDrinks) {
    openJuice();
    playUpTo(10);
    feedBaby();
    // Feeding blocks the face for about five seconds: 4.5 s is still too early, and 5.1 s is late
    // enough.
    session->wait(4.5);
    EXPECT_EQ(countStarting(tapOn(n.faceZone), "sfx play \"ObjTap.mp3\""), 0u);
    session->wait(0.6);
    EXPECT_EQ(countStarting(tapOn(n.faceZone), "sfx play \"ObjTap.mp3\""), 1u);
}

TEST_F(FruitJuiceTest, TheBackButtonLeadsToTheKitchenMidActivity) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        openJuice(screen);
        playUpTo(7);  // the mixer is running
        std::vector<std::string> e = tapOn(n.backButton);
        // The mixer's loop is still sounding at this stage, so all sound has to stop before the
        // button's own sound plays and the scene changes.
        EXPECT_TRUE(inOrder(e, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                "scene replace Food_Level fade=0.8"}));
        EXPECT_EQ(probe::childrenShowing(n.backButton->getParent(), "Blast_Creck.plist").size(), 1u);
        // The back key, from the scene's start: in the navigation table.
    }
}
