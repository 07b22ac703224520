// The milk bottle, played headless on the generated asset pack. Touches go where the nodes are
// drawn (their boxes on screen); the activity's progress is read from the markers the scene
// keeps on its nodes (opacity and visibility) and from the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KitchenTest.h"
#include "scene/ProgressTimer.h"
#include "scene/SkeletonAnimation.h"

using namespace engine;

namespace {

// Positions in the layer's own coordinates. The homes are where the draggable parts rest and glide
// back to; the targets are where a drop counts. Gestures need screen points, so a target goes
// through onScreen() before it is used in a drag, while EXPECT_AT takes the constants as they are.
constexpr Vec2 kGlassHome{770, 227};
constexpr Vec2 kBoxHome{512, 210};
constexpr Vec2 kTopHome{336, 150};
constexpr Vec2 kBottleHome{226, 239};
constexpr Vec2 kMouthTarget{262, 314};
constexpr Vec2 kTopTarget{227, 314};
constexpr Vec2 kBabyTarget{508.5f, 337};

class MilkMakeTest : public KitchenTest {
protected:
    // Pointers into the open scene, borrowed from it. They are filled by openMilk() and hold only
    // until the next openMilk(), so a test that loops over screens must read them again through n
    // in each round.
    struct Nodes {
        Node *background, *backButton, *glassBack, *glassFront, *waterInGlass, *bottleBack, *bottleFront,
            *powderStream, *powderInBottle, *waterStream, *fittedTop, *bottleTop, *dropHint, *boxLid, *box, *packet,
            *hand, *next;
        ProgressTimer *waterLevel, *milkLevel;
        SkeletonAnimation* baby;
        std::vector<Node*> thumbs;
    };
    Nodes n{};

    // Opens the scene afresh and looks up the nodes the tests use. Two images occur twice,
    // Sugar_Anim_1.png and Milk_Bottle_Top.png: once under the layer and once under the bottle's
    // front. The parent passed to only() tells them apart, so glassFront and bottleFront must be
    // found before their children.
    void openMilk(const Screen& screen = kScreens[0]) {
        open("MilkMake", screen.width, screen.height);
        Node* l = layer();
        // Empties thumbs as well as the pointers. Without it the second screen's round would hold
        // sixteen thumbnails, the first eight of them from the scene before.
        n = {};
        n.background = only(l, "Birthday_Bg.png");
        n.backButton = only(l, "Main_Level.png");
        n.glassBack = only(l, "Juice_Glass_Back.png");
        n.glassFront = only(l, "Juice_Glass_Front.png");
        n.waterInGlass = only(n.glassFront, "Water11.png");
        n.bottleBack = only(l, "Milk_Bottle_Back.png");
        n.bottleFront = only(l, "Milk_Bottle_Front.png");
        n.powderStream = only(l, "Sugar_Anim_1.png");
        n.powderInBottle = only(n.bottleFront, "Sugar_Anim_1.png");
        n.waterStream = only(n.bottleFront, "Water_Flow_1.png");
        // The casts to ProgressTimer and SkeletonAnimation are unchecked, so the node found under
        // each of these names has to be of that type.
        n.waterLevel = static_cast<ProgressTimer*>(only(n.bottleFront, "Milk_Bottle_Water.png"));
        n.milkLevel = static_cast<ProgressTimer*>(only(n.bottleFront, "Milk_Bottle_Flavour3.png"));
        n.fittedTop = only(n.bottleFront, "Milk_Bottle_Top.png");
        n.bottleTop = only(l, "Milk_Bottle_Top.png");
        n.dropHint = only(l, "PutHint.plist");
        n.boxLid = only(l, "MilkFlavourBox1_2.png");
        n.box = only(l, "MilkFlavourBox1_1.png");
        n.packet = only(l, "MilkPackate1_3.png");
        n.hand = only(l, "Hand_indication.png");
        n.next = only(l, "Main_Next.png");
        n.baby = static_cast<SkeletonAnimation*>(only(l, "baby.json"));
        // Pushed in flavour order: thumbs[0] is flavour 1. chooseFlavour() relies on this, and so
        // does the check of the row from left to right.
        for (int i = 1; i <= 8; ++i) n.thumbs.push_back(only(l, "Milk_Bottle_FlavourThumb" + std::to_string(i) + ".png"));
        watch(n.baby, n.hand);
    }


    // ---- the stages, as the child plays them
    std::vector<std::string> pourWater() { return dragOnto(n.glassFront, n.dropHint); }
    // Flavours count from 1 to 8, as in the asset names; there is no range check.
    std::vector<std::string> chooseFlavour(int i) { return tapOn(n.thumbs[i - 1]); }
    std::vector<std::string> openPacket() { return tapOn(n.packet); }
    std::vector<std::string> pourPowder() { return dragOnto(n.box, n.dropHint); }
    // Aims at a fixed point rather than at the drop hint, because the hint still lies at the
    // bottle's mouth until the top is taken and only then moves to the top's target.
    std::vector<std::string> closeBottle() { return dragOn(n.bottleTop, onScreen(kTopTarget)); }
    std::vector<std::string> shake() { return tapOn(n.bottleFront); }
    // The back of the bottle is what is grabbed; the front, with the water, the milk and the
    // fitted top as its children, is a separate node that has to come along.
    std::vector<std::string> feed() { return dragOn(n.bottleBack, onScreen(kBabyTarget)); }

    // Plays stages `first` to `last` (1 to 7), each with the wait the scene needs after it.
    void play(int first, int last, int flavour = 3) {
        // Stage 1 is the water and stage 7 the feeding. The waits outlast what the next stage
        // depends on: 3.7 s brings the flavours into view, 1.7 s frees the top, and 3.7 s after
        // the shake makes the bottle draggable. Only stage 2 uses the flavour.
        playStages({{[&] { pourWater(); }, 3.7},
                    {[&] { chooseFlavour(flavour); }, 0.5},
                    {[&] { openPacket(); }, 0.4},
                    {[&] { pourPowder(); }, 1.7},
                    {[&] { closeBottle(); }, 0.1},
                    {[&] { shake(); }, 3.7},
                    {[&] { feed(); }, 6}},
                   first, last);
    }
    // Stops just before `stage`, leaving it ready to be played. For stage 1 the range is 1 to 0,
    // so nothing is played; the water glass case depends on that.
    void playUpTo(int stage, int flavour = 3) { play(1, stage - 1, flavour); }
};

}  // namespace

TEST_F(MilkMakeTest, StartsWithEveryMarkerAtItsFirstValueAndTheFlavoursAboveTheScreen) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        openMilk(screen);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), screen.wide ? 0.75f : 1);
        // On the wide screen the buttons move outwards to make up for the squeezed layer. 65 - 167
        // is -102, left of the layer's origin, so the position alone does not show whether the
        // button can be seen; the screen boxes below do.
        EXPECT_FLOAT_EQ(n.backButton->getPositionX(), screen.wide ? 65 - 167 : 65);
        EXPECT_FLOAT_EQ(n.next->getPositionX(), screen.wide ? 968 + 167 : 968);
        // Both buttons stay on screen after the squeeze.
        for (const Node* button : {n.backButton, n.next}) {
            const Rect box = probe::screenBox(button);
            EXPECT_GE(box.getMinX(), 0);
            EXPECT_LE(box.getMaxX(), 1024);
        }

        // 255 is the first value of each opacity marker and 254 its other one, a difference too
        // small to see. On the glass and the box 254 means already poured; on the loose top, that
        // it may be taken; on the bottle's front, that it may be shaken; on its back, that it may
        // be fed to the baby.
        EXPECT_EQ(n.glassFront->getOpacity(), 255);
        EXPECT_EQ(n.box->getOpacity(), 255);
        EXPECT_EQ(n.bottleTop->getOpacity(), 255);
        EXPECT_EQ(n.bottleFront->getOpacity(), 255);
        EXPECT_EQ(n.bottleBack->getOpacity(), 255);
        EXPECT_TRUE(n.bottleTop->isVisible());
        for (const Node* hidden : {n.dropHint, n.fittedTop, n.packet, n.boxLid, n.box, n.hand})
            EXPECT_FALSE(hidden->isVisible()) << hidden->assetFile();
        EXPECT_FLOAT_EQ(n.next->getScaleX(), 0);

        // The thumbnails: a row from x 185, each the width of the one before plus 2 further on,
        // all waiting above the screen.
        float x = 185;
        for (const Node* thumb : n.thumbs) {
            EXPECT_FLOAT_EQ(thumb->getPositionX(), x);
            EXPECT_FLOAT_EQ(thumb->getPositionY(), 980);
            EXPECT_GT(probe::screenBox(thumb).getMinY(), 768);
            x += thumb->getContentSize().width + 2;
        }
        EXPECT_LE(probe::screenBox(n.thumbs.back()).getMaxX(), 1024) << "the row fits on the screen";

        // Both levels fill upwards; the water is empty, the milk full but not yet seen.
        for (const ProgressTimer* bar : {n.waterLevel, n.milkLevel}) {
            EXPECT_EQ(bar->getType(), ProgressTimer::Type::Bar);
            // Midpoint (0, 0) ties the bar to its bottom edge, and change rate (0, 1) lets the
            // percentage alter only the height, leaving the full width.
            EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0));
            EXPECT_EQ(bar->getBarChangeRate(), Vec2(0, 1));
        }
        EXPECT_FLOAT_EQ(n.waterLevel->getPercentage(), 0);
        EXPECT_FLOAT_EQ(n.milkLevel->getPercentage(), 100);
        // The milk is hidden by its opacity, not its level: shaking fades it in at 100 percent,
        // and feeding then drains the percentage to 0.
        EXPECT_EQ(n.milkLevel->getOpacity(), 0);
        EXPECT_FLOAT_EQ(n.waterStream->getScaleY(), 0);
        EXPECT_FLOAT_EQ(n.powderStream->getScaleX(), 0);
        EXPECT_EQ(n.powderInBottle->getOpacity(), 0);

        // The next button has no box yet: a tap where it will grow does nothing.
        const std::vector<std::string> e = tapAt(onScreen(n.next->getPosition()));
        // The trace also records the touch itself, so the test counts sounds and scene changes
        // instead of expecting no events.
        EXPECT_EQ(countStarting(e, "sfx"), 0u);
        EXPECT_EQ(countStarting(e, "scene"), 0u);
        expectOtherKeysIgnored();
    }
}

// Each step's hint, in the order the child meets them: drag hints rest hidden at their start
// before they show and travel in the step's own time; tap hints pulse in place.
TEST_F(MilkMakeTest, TheHandShowsEveryStepInTurn) {
    openMilk();
    {
        SCOPED_TRACE("step 0: the water glass to the bottle");
        expectDragHint(watchHand(150), kGlassHome, kMouthTarget, 0.83f, HintReveal::WaitThenShow);
    }
    pourWater();
    {
        SCOPED_TRACE("no hint while the water runs, then: tap a flavour");
        // The two waits bracket the hint's arrival: still hidden after 3.3 s, and showing by 3.7
        // s, the same wait play() gives this stage.
        session->wait(3.3);
        EXPECT_FALSE(n.hand->isVisible());
        session->wait(0.4);
        expectTapHint(watchHand(60), {455, 650});
    }
    chooseFlavour(2);
    {
        SCOPED_TRACE("step 2: tap the packet");
        expectTapHint(watchHand(60), {542, 210});
        // Another flavour while the packet hint runs: the hint goes on as it was.
        const size_t actions = n.hand->getNumberOfRunningActions();
        // The packet is still closed here, so a new flavour must leave the hint alone. A hint
        // started a second time on top of the first would show up as a higher count of running
        // actions.
        chooseFlavour(6);
        EXPECT_EQ(n.hand->getNumberOfRunningActions(), actions);
        expectTapHint(watchHand(30), {542, 210});
    }
    openPacket();
    {
        SCOPED_TRACE("step 3: the box to the bottle");
        // Hints start beside a part's home, not on it: (542, 210) is kBoxHome plus (30, 0), (366,
        // 160) is kTopHome plus (30, 10) and (246, 209) is kBottleHome plus (20, -30). Whoever
        // moves a home has to look at these literals too.
        expectDragHint(watchHand(170), {542, 210}, kMouthTarget, 0.7f, HintReveal::WaitThenShow);
    }
    pourPowder();
    {
        SCOPED_TRACE("no hint until the top may be taken, then: the top to the bottle");
        session->wait(1.3);
        EXPECT_FALSE(n.hand->isVisible());
        // Still 255 at 1.3 s and 254 by 1.7 s: the top becomes draggable in the same interval in
        // which its hint is due.
        EXPECT_EQ(n.bottleTop->getOpacity(), 255);
        session->wait(0.4);
        EXPECT_EQ(n.bottleTop->getOpacity(), 254);
        expectDragHint(watchHand(100), {366, 160}, kMouthTarget, 0.4f, HintReveal::WaitThenShow);
    }
    closeBottle();
    {
        SCOPED_TRACE("step 5: tap the bottle");
        expectTapHint(watchHand(60), {246, 209});
    }
    shake();
    {
        SCOPED_TRACE("no hint while it shakes, then: the bottle to the baby");
        // This hint comes later than the moment the bottle may be taken. The gap between the two
        // is used in TheShakingBottleTakesNoTapsAndIsReadyAfterThreeSeconds.
        session->wait(3.5);
        EXPECT_FALSE(n.hand->isVisible());
        session->wait(0.15);
        EXPECT_AT(n.dropHint, kBabyTarget);
        expectDragHint(watchHand(150), {246, 209}, kBabyTarget, 0.8f, HintReveal::WaitThenShow);
    }
    feed();
    session->wait(7);
    EXPECT_FALSE(n.hand->isVisible());
    EXPECT_EQ(n.hand->getNumberOfRunningActions(), 0u);
}

// The whole activity on both screens, stage by stage: what is heard, the markers each stage
// leaves, and the way back to the milk pipes.
TEST_F(MilkMakeTest, PlaysFromTheWaterToTheBabyDrinking) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        openMilk(screen);

        // The mark is set before the drag because most of the sounds come during the wait; the
        // events returned by the gesture alone would miss them.
        size_t from = mark();
        pourWater();
        session->wait(3.7);
        std::vector<std::string> e = since(from);
        EXPECT_TRUE(inOrder(e, {"touch began", "sfx play \"ObjTap.mp3\"", "sfx play \"MilkFlow.mp3\"", "sfx stop",
                                "sfx play \"MilkFlow.mp3\"", "sfx stop"}));
        // The order check is paired with a count, so that a third pouring sound would be noticed
        // as well.
        EXPECT_EQ(countStarting(e, "sfx play \"MilkFlow.mp3\""), 2u);
        EXPECT_EQ(n.glassFront->getOpacity(), 254);
        EXPECT_AT(n.glassFront, kGlassHome);
        EXPECT_AT(n.glassBack, kGlassHome);
        EXPECT_FLOAT_EQ(n.glassFront->getRotation(), 0);
        EXPECT_FLOAT_EQ(n.waterLevel->getPercentage(), 100);
        EXPECT_EQ(n.waterInGlass->getOpacity(), 0);
        EXPECT_FLOAT_EQ(n.waterStream->getScaleY(), 0);
        for (const Node* thumb : n.thumbs) {
            EXPECT_FLOAT_EQ(thumb->getPositionY(), 700);
            EXPECT_LT(probe::screenBox(thumb).getMaxY(), 768) << "in view";
        }

        e = chooseFlavour(4);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\""}));
        EXPECT_TRUE(n.packet->isVisible());
        EXPECT_EQ(n.packet->assetFile(), "MilkPackate4_3.png");
        session->wait(0.5);

        e = openPacket();
        EXPECT_TRUE(inOrder(e, {"sfx play \"PackOpen.mp3\""}));
        EXPECT_FALSE(n.packet->isVisible());
        EXPECT_TRUE(n.box->isVisible());
        EXPECT_TRUE(n.boxLid->isVisible());
        EXPECT_EQ(n.box->assetFile(), "MilkFlavourBox4_1.png");
        EXPECT_EQ(n.boxLid->assetFile(), "MilkFlavourBox4_2.png");
        session->wait(0.4);
        EXPECT_FLOAT_EQ(n.boxLid->getRotation(), 180);
        // The lid turns upside down and comes to rest to the right of the box and a little below
        // it, at (582, 180).
        EXPECT_AT(n.boxLid, kBoxHome + Vec2(70, -30));

        from = mark();
        pourPowder();
        session->wait(1.7);
        e = since(from);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"Flor_Pouring.mp3\"", "sfx stop"}));
        EXPECT_EQ(n.box->getOpacity(), 254);
        EXPECT_LT(probe::screenBox(n.box).getMaxY(), 0) << "the emptied box leaves downwards";
        // The row goes back up to 950, not to the 980 it started from. That is still above the
        // screen, which WaterPowderAndFeedingEachHappenOnce checks.
        for (const Node* thumb : n.thumbs) EXPECT_FLOAT_EQ(thumb->getPositionY(), 950);
        EXPECT_EQ(n.powderStream->getColor(), (Color3B{178, 101, 65}));
        EXPECT_EQ(n.powderInBottle->getColor(), (Color3B{178, 101, 65}));
        EXPECT_EQ(n.powderInBottle->getOpacity(), 255);
        // The stream ends flat in height, whereas at the start it was the width that was zero.
        // Either one hides it, so a check has to read the right axis for the moment.
        EXPECT_FLOAT_EQ(n.powderStream->getScaleY(), 0);
        EXPECT_EQ(n.bottleTop->getOpacity(), 254);

        e = closeBottle();
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\""}));
        EXPECT_FALSE(n.bottleTop->isVisible());
        EXPECT_TRUE(n.fittedTop->isVisible());
        EXPECT_FALSE(n.dropHint->isVisible());
        EXPECT_EQ(n.bottleFront->getOpacity(), 254);

        from = mark();
        shake();
        // Read straight after the tap: the marker goes back to 255 as the shake begins, not when
        // it ends, and a second tap meanwhile finds the bottle not ready.
        EXPECT_EQ(n.bottleFront->getOpacity(), 255);
        EXPECT_EQ(n.milkLevel->assetFile(), "Milk_Bottle_Flavour4.png");
        session->wait(3.7);
        e = since(from);
        EXPECT_EQ(countStarting(e, "sfx play \"BottalShake.mp3\""), 7u);
        EXPECT_EQ(countStarting(e, "sfx stop"), 7u);
        EXPECT_EQ(n.bottleBack->getOpacity(), 254);
        // A steady fade over 4 s stands at about 255 x 3.7 / 4 = 236 by now, hence a lower bound
        // here; the full 255 is checked during the feeding.
        EXPECT_GT(n.milkLevel->getOpacity(), 200) << "the milk takes its colour over 4 s";
        EXPECT_EQ(n.waterLevel->getOpacity(), 0);
        EXPECT_EQ(n.powderInBottle->getOpacity(), 0);
        EXPECT_FLOAT_EQ(n.bottleFront->getRotation(), 0);
        EXPECT_AT(n.bottleFront, kBottleHome);

        from = mark();
        feed();
        EXPECT_EQ(playing(), "Drink");
        // The scene places the bottle itself: it was let go at kBabyTarget, (508.5, 337), and now
        // sits 1.5 to the right of that and 5.5 above.
        EXPECT_AT(n.bottleBack, Vec2(510, 342.5f));
        EXPECT_EQ(n.bottleBack->getOpacity(), 255);
        session->wait(5);
        EXPECT_FLOAT_EQ(n.next->getScaleX(), 0) << "the next button waits for the drink";
        EXPECT_EQ(n.milkLevel->getOpacity(), 255);
        session->wait(1);
        e = since(from);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "sfx play \"JuiceDrink.mp3\"", "sfx stop",
                                "sfx play \"JuiceDrink.mp3\"", "sfx stop", "sfx play \"JuiceDrink.mp3\"", "sfx stop",
                                "sfx play \"happay.mp3\"", "sfx stop"}));
        EXPECT_FLOAT_EQ(n.milkLevel->getPercentage(), 0);
        EXPECT_AT(n.bottleBack, kBottleHome);
        EXPECT_AT(n.bottleFront, kBottleHome);
        // The button's scale keeps changing while it pulses, so only a lower bound can be tested.
        EXPECT_GT(n.next->getScaleX(), 0.7f);
        EXPECT_GT(n.next->getNumberOfRunningActions(), 0u) << "it keeps pulsing";

        session->wait(1.5);
        EXPECT_TRUE(inOrder(since(from), {"sfx play \"babyTlk.mp3\""}));
        EXPECT_EQ(countStarting(events(), "log asset"), 0u);

        e = tapOn(n.next);
        EXPECT_TRUE(inOrder(e, {"sfx play \"ObjTap.mp3\"", "scene replace MilkFlowLevel fade=0.4"}));
        // The prefix matches "sfx stopall" too: leaving by the next button must not cut off any
        // sound, unlike leaving by the back button.
        EXPECT_EQ(countStarting(e, "sfx stop"), 0u);
    }
}

// Every object let go short of its target glides home in |distance x 0.1 / 130| s, and no touch
// is taken while it does.
TEST_F(MilkMakeTest, AnObjectLetGoShortOfItsTargetGlidesHomeAndTouchesWaitForIt) {
    // The nodes are named by pointers to members, not by node pointers, because the table is built
    // before any scene is open and each case opens its own. They are applied to n only after
    // openMilk() has filled it.
    struct Case {
        const char* what;
        int stage;  // the stage that makes it draggable
        Node* Nodes::*grab;
        // What has to arrive home together: the glass and the bottle are each drawn as a front and
        // a back node, though only one of them is grabbed.
        std::vector<Node* Nodes::*> parts;
        Vec2 letGo, home;
        bool (*dropped)(const Nodes&);  // the stage's mark, once the object is dropped on its target
    };
    // Each letGo point is well away from the part's target. The bottle, let go at (226, 600), is
    // 361 above its home, so by the rule above it glides for 361 x 0.1 / 130, about 0.28 s.
    const Case cases[] = {
        {"water glass", 1, &Nodes::glassFront, {&Nodes::glassFront, &Nodes::glassBack}, {700, 500}, kGlassHome,
         [](const Nodes& n) { return n.glassFront->getOpacity() == 254; }},
        {"flavour box", 4, &Nodes::box, {&Nodes::box}, {800, 300}, kBoxHome,
         [](const Nodes& n) { return n.box->getOpacity() == 254; }},
        {"bottle top", 5, &Nodes::bottleTop, {&Nodes::bottleTop}, {600, 150}, kTopHome,
         [](const Nodes& n) { return n.fittedTop->isVisible(); }},
        {"milk bottle", 7, &Nodes::bottleBack, {&Nodes::bottleBack, &Nodes::bottleFront}, {226, 600}, kBottleHome,
         [](const Nodes& n) { return n.milkLevel->getPercentage() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openMilk();
        playUpTo(c.stage);
        std::vector<Node*> parts;
        for (Node* Nodes::*part : c.parts) parts.push_back(n.*part);
        // Then it can be taken again, and dropped where it belongs.
        const std::vector<std::string> taken = expectGlidesHome(n.*c.grab, parts, c.letGo, c.home, n.background, n.dropHint);
        EXPECT_EQ(countStarting(taken, "sfx play \"ObjTap.mp3\""), 1u);
        session->wait(2);
        // The mark is read both before and after a proper drop, so a mark that was set from the
        // start, or by the failed drop, would not pass.
        EXPECT_FALSE(c.dropped(n));
        play(c.stage, c.stage);
        EXPECT_TRUE(c.dropped(n));
    }
}

TEST_F(MilkMakeTest, TheTopMustCoverItsOwnTargetNotTheBottlesMouth) {
    openMilk();
    playUpTo(5);
    EXPECT_AT(n.dropHint, kMouthTarget);
    // Taking the top moves the drop hint to the top's own target.
    session->down(probe::screenCentre(n.bottleTop));
    // The finger is still down here; the hint has to be read in the middle of the drag, before the
    // release.
    EXPECT_AT(n.dropHint, kTopTarget);
    EXPECT_TRUE(n.dropHint->isVisible());
    // A top over the mouth but not over its target is not put on.
    const float reach = n.bottleTop->getContentSize().width / 2;
    // The point lies reach + 5 from the top's target, just too far, but only |reach - 30| from the
    // mouth, which is 35 further right. With a reach of 40, x is 272: 45 from the target and 10
    // from the mouth. The assertion below makes sure that the top's real width still gives such a
    // point.
    const Vec2 overMouthOnly{kTopTarget.x + reach + 5, kMouthTarget.y};
    ASSERT_LE(std::fabs(overMouthOnly.x - kMouthTarget.x), reach);
    session->move(onScreen(overMouthOnly));
    session->up(onScreen(overMouthOnly));
    EXPECT_TRUE(n.bottleTop->isVisible());
    EXPECT_FALSE(n.fittedTop->isVisible());
    EXPECT_EQ(n.bottleFront->getOpacity(), 255);
    session->wait(1);
    EXPECT_AT(n.bottleTop, kTopHome);
}

TEST_F(MilkMakeTest, AnotherFlavourClosesTheOpenedBoxAndShowsItsPacket) {
    openMilk();
    playUpTo(2);
    chooseFlavour(1);
    session->wait(0.5);
    openPacket();
    session->wait(0.4);
    ASSERT_TRUE(n.box->isVisible());

    const std::vector<std::string> e = chooseFlavour(8);
    EXPECT_EQ(countStarting(e, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_TRUE(n.packet->isVisible());
    EXPECT_EQ(n.packet->assetFile(), "MilkPackate8_3.png");
    EXPECT_FALSE(n.box->isVisible());
    EXPECT_FALSE(n.boxLid->isVisible());
    // Opening had turned the lid by 180 degrees and moved it aside; both must be undone, or the
    // next box would appear with its lid already off.
    EXPECT_FLOAT_EQ(n.boxLid->getRotation(), 0);
    EXPECT_AT(n.boxLid, kBoxHome);
    // Back to the packet's hint, since the box was open.
    expectTapHint(watchHand(30), {542, 210});
    // A box that is hidden cannot be dragged.
    EXPECT_EQ(countStarting(dragOn(n.box, onScreen(kMouthTarget)), "sfx play \"ObjTap.mp3\""), 0u);

    // The last choice is the one poured and shaken.
    session->wait(0.5);
    openPacket();
    session->wait(0.4);
    EXPECT_EQ(n.box->assetFile(), "MilkFlavourBox8_1.png");
    // Stage 2 is left out, so play()'s default flavour is not tapped and flavour 8 stands.
    play(4, 6);
    EXPECT_EQ(n.powderInBottle->getColor(), (Color3B{254, 71, 156}));
    EXPECT_EQ(n.milkLevel->assetFile(), "Milk_Bottle_Flavour8.png");
}

TEST_F(MilkMakeTest, TheShakingBottleTakesNoTapsAndIsReadyAfterThreeSeconds) {
    openMilk();
    playUpTo(6);
    shake();
    session->wait(1);
    EXPECT_EQ(countStarting(shake(), "sfx play \"ObjTap.mp3\""), 0u) << "no second shake";
    // The waits up to the ready mark add up to 2.6 s, and the gestures between them take up the
    // rest of the three seconds. If a tap or a drag came to last longer or shorter, these waits
    // would need adjusting.
    session->wait(1.4);
    EXPECT_EQ(countStarting(feed(), "sfx play \"ObjTap.mp3\""), 0u) << "not draggable before 3 s";
    EXPECT_EQ(n.bottleBack->getOpacity(), 255);
    EXPECT_NE(playing(), "Drink");
    session->wait(0.2);
    ASSERT_EQ(n.bottleBack->getOpacity(), 254);

    // Taken as soon as it may be, before its hint appears: the baby drinks, and no hint comes
    // afterwards.
    EXPECT_EQ(countStarting(feed(), "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(playing(), "Drink");
    // Long enough to pass the moment, about 3.6 s after the shake, at which the hint would have
    // appeared had the bottle been left alone.
    session->wait(1.5);
    EXPECT_FALSE(n.hand->isVisible());
    EXPECT_EQ(n.hand->getNumberOfRunningActions(), 0u);
    session->wait(5);
    EXPECT_AT(n.bottleBack, kBottleHome);
    EXPECT_AT(n.bottleFront, kBottleHome);
}

TEST_F(MilkMakeTest, WaterPowderAndFeedingEachHappenOnce) {
    openMilk();
    pourWater();
    // Longer than the pouring lasts, so the second try fails because the glass is used up and not
    // because the scene is still busy.
    session->wait(4);
    EXPECT_EQ(countStarting(pourWater(), "sfx play \"ObjTap.mp3\""), 0u) << "the glass is poured once";

    play(2, 4);
    EXPECT_EQ(countStarting(pourPowder(), "sfx play"), 0u) << "the emptied box is gone";
    // The thumbnails are out of reach now.
    EXPECT_GT(probe::screenBox(n.thumbs[0]).getMinY(), 768);

    play(5, 6);
    const size_t from = mark();
    feed();
    session->wait(7);
    // Any sound counts here, not just the tap's, so the drag must be refused outright. The count
    // of JuiceDrink below also spans this second try: three in all means that the baby drank once.
    EXPECT_EQ(countStarting(feed(), "sfx play"), 0u) << "the bottle is not draggable after feeding";
    EXPECT_EQ(countStarting(shake(), "sfx play"), 0u);
    EXPECT_EQ(countStarting(since(from), "sfx play \"JuiceDrink.mp3\""), 3u);
    EXPECT_AT(n.bottleBack, kBottleHome);
}

TEST_F(MilkMakeTest, TheBabyIdlesThenDrinksAndIdlesAgain) {
    openMilk();
    // Idling is a long list of clips queued in advance; the one now playing is added to those
    // behind it.
    EXPECT_GE(n.baby->getState()->getCurrent(0)->queued + 1, 500u);
    // 1800 frames, half a minute at 60 frames a second. Looking at every frame catches a wrong
    // clip however briefly it plays.
    for (int i = 0; i < 30 * 60; ++i) {
        session->frames(1);
        const std::string clip = playing();
        ASSERT_TRUE(clip == "Idle" || clip == "Random" || clip == "Idle_EB") << clip;
    }
    playUpTo(7);
    feed();
    EXPECT_EQ(clipsOver(12), (std::vector<std::string>{"Drink", "Full_Happy", "Random2", "Idle_EB"}));
    // The last clip loops with nothing queued behind it, so what was left of the first idle list
    // is gone and the baby stays in this clip.
    EXPECT_TRUE(n.baby->getState()->getCurrent(0)->loop);
    EXPECT_EQ(n.baby->getState()->getCurrent(0)->queued, 0u);
}

TEST_F(MilkMakeTest, TheBackButtonLeadsToTheKitchenMidActivity) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(name(screen));
        openMilk(screen);
        playUpTo(7);  // the bottle is shaken
        std::vector<std::string> e = tapOn(n.backButton);
        EXPECT_TRUE(inOrder(e, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                "scene replace Food_Level fade=0.8"}));
        // The burst is looked for among the button's siblings, as it is added to the button's
        // parent and not to the button.
        EXPECT_EQ(probe::childrenShowing(n.backButton->getParent(), "Blast_Creck.plist").size(), 1u);
        // The back key, from the scene's start: in the navigation table.
    }
}
