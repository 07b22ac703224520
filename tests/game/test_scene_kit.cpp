// The scene kit, each piece in a small probe scene of its own, driven headless on the asset pack.
#include <gtest/gtest.h>

#include <cmath>

#include "action/Builders.h"
#include "kit/BabyRig.h"
#include "kit/BabyStage.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/SceneExit.h"
#include "kit/SceneRegistry.h"
#include "scene/ParticleSystem.h"
#include "SceneTest.h"

using namespace engine;

namespace {

// An empty scene on the frame: the kit's calls are made on it by the tests.
class KitProbe : public FramedScene<KitProbe> {
public:
    static constexpr const char* kClassName = "KitProbe";
};
// Where the probe leaves to.
class KitTarget : public FramedScene<KitTarget> {
public:
    static constexpr const char* kClassName = "KitTarget";
};

class SceneKitTest : public SceneTest {
protected:
    void SetUp() override {
        // Both scenes must be registered before use, because the tests open the probe and leave
        // for the target by class name.
        SceneRegistry::add(KitProbe::kClassName, &KitProbe::createScene);
        SceneRegistry::add(KitTarget::kClassName, &KitTarget::createScene);
    }
    void openProbe(int width = 1024, int height = 768) { open(KitProbe::kClassName, width, height); }
    // A plain 100 x 100 node centred at `at` in the probe's layer.
    static Node* box(Vec2 at) {
        Node* node = Node::create();
        node->setContentSize(Size(100, 100));
        // The middle anchor makes `at` the centre, so the box reaches 50 units to each side of it;
        // the overlap and glide tests count on that.
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(at);
        layer()->addChild(node);
        return node;
    }
    static size_t bursts() {
        size_t n = 0;
        // Looks only at direct children of the layer, so a burst nested deeper would not be
        // counted.
        for (const Node* child : layer()->getChildren())
            if (child->assetFile() == SceneExit::kBurst) ++n;
        return n;
    }
};

}  // namespace

// ---- leaving a scene

TEST_F(SceneKitTest, PressAndLeaveTakesTheChosenStepsInTheirOrder) {
    struct Case {
        const char* name;
        SceneExit::Steps steps;
        std::vector<std::string> events;  // the trace lines, each a prefix
        bool burst, pulse;
    };
    // Steps left out of a row keep their defaults. The last row sets none and so shows that the
    // defaults change the scene without a fade, a sound or a pulse.
    const Case cases[] = {
        {"back button", SceneExit::kBackButton,
         {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace KitTarget fade=0.8"}, true, true},
        {"thumbnail", SceneExit::kThumbnail,
         {"host showFullAd", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace KitTarget fade=0.8"},
         true, true},
        {"home at once", SceneExit::kHomeAtOnce,
         {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace KitTarget fade=0"}, false, true},
        {"music only, own cue and fade", {.stopMusic = true, .cue = "ObjTap.mp3", .fade = 0.4f},
         {"music stop", "sfx play \"ObjTap.mp3\"", "scene replace KitTarget fade=0.4"}, false, false},
        {"nothing but the change", {}, {"scene replace KitTarget fade=0"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so bursts and running actions left by the one before cannot
        // be counted.
        openProbe();
        Node* button = box({200, 300});
        const size_t from = mark();
        SceneExit::pressAndLeave(layer(), button, KitTarget::kClassName, c.steps);
        // No frame runs between the call and this line, so the trace holds just what the call
        // itself did.
        std::vector<std::string> got = since(from);
        // Equal sizes rule out extra steps and also keep the index into c.events within range
        // below.
        ASSERT_EQ(got.size(), c.events.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(startsWith(got[i], c.events[i])) << got[i];
        EXPECT_EQ(bursts(), c.burst ? 1u : 0u);
        EXPECT_EQ(button->getNumberOfRunningActions(), c.pulse ? 1u : 0u);
    }
}

TEST_F(SceneKitTest, ThePressPulseAndTheBurstSitOnThePressedNode) {
    openProbe();
    Node* button = box({200, 300});
    SceneExit::pressAndLeave(layer(), button, KitTarget::kClassName, SceneExit::kBackButton);
    const Node* burst = findAll(SceneExit::kBurst).at(0);
    EXPECT_EQ(burst->getPosition(), Vec2(200, 300));
    // The pulse shrinks the button for 0.3 s and grows it back for another 0.3 s, which is 18
    // frames each way at 60 a second.
    session->frames(18);  // 0.3 s: the bottom of the pulse
    EXPECT_NEAR(button->getScale(), 0.8f, 1e-4);
    session->frames(18);
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-4);
}

// ---- node rows

TEST_F(SceneKitTest, RowsPlaceScaleStackAndStartTheirNodes) {
    openProbe();
    Node* parent = box({500, 400});
    // Row positions are in the parent's coordinates: the parent stands at (500, 400), yet the
    // first row is expected at (10, 20).
    NodeRows::addDecorations(parent, {
        {"Face_Tuch.png", {10, 20}},
        {"Face_Tuch.png", {30, 40}, NodeRows::Scale::by(0.5f), 3, {.opacity = 254, .visible = false, .tag = 100}},
        {"Face_Tuch.png", {50, 60}, NodeRows::Scale::wideFit(), -1},
    });
    // Children come sorted by z order, not in the order of the table: the third row, at -1, is
    // first, then the first row at the default 0, then the second at 3.
    const std::vector<Node*>& rows = parent->getChildren();  // in drawing order
    ASSERT_EQ(rows.size(), 3u);
    const Node* behind = rows[0];
    const Node* plain = rows[1];
    const Node* marked = rows[2];
    EXPECT_EQ(behind->getLocalZOrder(), -1);
    // The wide fit stretches the width only; the height keeps its scale of 1.
    EXPECT_FLOAT_EQ(behind->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(behind->getScaleY(), 1);
    EXPECT_EQ(plain->getPosition(), Vec2(10, 20));
    // The first row gives only a file and a position, so these lines pin the defaults: no tag,
    // full opacity, visible.
    EXPECT_EQ(plain->getTag(), Node::kInvalidTag);
    EXPECT_EQ(plain->getOpacity(), 255);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(marked->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(marked->getScale(), 0.5f);
    EXPECT_EQ(marked->getLocalZOrder(), 3);
    EXPECT_EQ(marked->getOpacity(), 254);
    EXPECT_FALSE(marked->isVisible());
    EXPECT_EQ(parent->getChildByTag(100), marked);
}

// ---- the baby on stage

TEST_F(SceneKitTest, TheBabyIsPlacedDressedAndIdlesAsStaged) {
    openProbe();
    SkeletonAnimation* baby = BabyStage::place(layer(), {.position = {500, 90},
                                                         .scale = 0.8f,
                                                         .z = 2,
                                                         .outfit = BabyStage::Outfit::dress(5, false),
                                                         .props = BabyStage::Props::allExcept({"u_wear"}),
                                                         .idleLoops = 2});
    EXPECT_EQ(baby->getPosition(), Vec2(500, 90));
    EXPECT_FLOAT_EQ(baby->getScale(), 0.8f);
    EXPECT_EQ(baby->getLocalZOrder(), 2);
    EXPECT_EQ(mHelper::GetItemOpacity(baby, "Dress_5"), 1);
    EXPECT_EQ(mHelper::GetItemOpacity(baby, "U_wear_5"), 0);
    EXPECT_EQ(mHelper::GetItemOpacity(baby, "Bed"), 0);
    const auto current = baby->getState()->getCurrent(0);
    // Stops the test if no animation plays on track 0, since current is dereferenced next.
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animation, "Idle_EB");
    // Two idle loops are one playing and one queued behind it.
    EXPECT_EQ(current->queued, 1u);

    // Only the listed props go; nothing is queued when the scene starts its own animation.
    SkeletonAnimation* bather = BabyStage::place(layer(), {.position = {0, 0}, .props = BabyStage::Props::only({"Bed"})});
    EXPECT_EQ(mHelper::GetItemOpacity(bather, "Bed"), 0);
    // An unstaged rig is the reference: a prop that was not listed must have the same opacity as
    // on a rig nobody has touched.
    SkeletonAnimation* fresh = BabyRig::create();
    for (const char* prop : {"Pillow", "Eating", "u_wear"})
        EXPECT_EQ(mHelper::GetItemOpacity(bather, prop), mHelper::GetItemOpacity(fresh, prop)) << prop;
    // No idleLoops was given above, so track 0 stays empty and the scene can start its own
    // animation.
    EXPECT_FALSE(bather->getState()->getCurrent(0));
}

TEST_F(SceneKitTest, ZonesReactFirstMatchWithTheirCooldown) {
    for (float shift : {0.0f, 210.0f}) {
        SCOPED_TRACE(shift);
        openProbe();
        SkeletonAnimation* baby = BabyStage::place(layer(), {.position = {512, 0}, .logAnimations = false});
        const BabyStage::Zones zones = BabyStage::addZones(layer(), shift);
        // The shift is added to the x of the zone: the face is at 509.83 without it and at 719.83
        // with 210.
        EXPECT_NEAR(zones.face->getPositionX(), 509.83f + shift, 1e-3);
        EXPECT_FLOAT_EQ(zones.leftLeg->getScale(), 0.5f);

        // Touches a zone at its own position and returns whether the baby reacted, along with the
        // trace lines that touch added.
        auto react = [&](const Node* zone) {
            const size_t from = mark();
            const bool acted = BabyStage::reactToZones(zones, zone->getPosition(), baby);
            return std::pair{acted, since(from)};
        };
        auto [acted, events] = react(zones.face);
        EXPECT_TRUE(acted);
        EXPECT_TRUE(inOrder(events, {"sfx play \"Front_No.mp3\""}));
        EXPECT_EQ(baby->getState()->getCurrent(0)->animation, "No");
        EXPECT_FALSE(react(zones.face).first) << "cooling down";
        // The face is still cooling down here, yet the right hand reacts: one zone's cooldown does
        // not hold back another.
        EXPECT_TRUE(inOrder(react(zones.rightHand).second, {"sfx play \"babylaugh1.mp3\""}));
        EXPECT_FALSE(react(zones.leftHand).first) << "the left hand has no reaction";
        // Long enough for the cooldown of the face to run out, so the same touch works again.
        session->wait(2.34);
        EXPECT_TRUE(react(zones.face).first);
    }
}

// ---- drag and glide home

TEST_F(SceneKitTest, GlideTimeIsTheDistanceAtThirteenHundredUnitsASecond) {
    // 0.1 / 130 seconds a unit makes 1000 units take about 0.77 s.
    EXPECT_NEAR(DragHome::glideSeconds({0, 0}, {1000, 0}), 1000 * 0.1 / 130, 1e-6);
    // The sides 300 and 400 give a distance of 500, so the time follows the straight line and not
    // the sum of both axes.
    EXPECT_NEAR(DragHome::glideSeconds({300, 400}, {0, 0}), 500 * 0.1 / 130, 1e-6);
    EXPECT_EQ(DragHome::glideSeconds({7, 7}, {7, 7}), 0);
}

TEST_F(SceneKitTest, AnUndroppedObjectGlidesHomeWhileTouchesAreRefused) {
    openProbe();
    Node* background = box({512, 384});
    Node* back = box({900, 400});
    Node* front = box({910, 400});
    const Vec2 home(100, 400), frontHome(110, 400);
    EXPECT_FALSE(DragHome::touchesRefused(background));
    // One time serves all the objects, taken from the distance between the two points passed, here
    // 910 to 110. Both boxes have 800 units to go and so arrive together.
    const float seconds = DragHome::returnHome(background, front->getPosition(), frontHome, {{back, home}, {front, frontHome}});
    EXPECT_NEAR(seconds, 800 * 0.1 / 130, 1e-5);  // about 0.62 s
    // 0.615 s is 36.9 frames, rounded up to 37. After 36 frames the glide is still under way and
    // touches are refused; the 37th both lands the boxes and accepts touches again.
    const long frames = long(std::ceil(seconds * 60));
    session->frames(frames - 1);
    EXPECT_TRUE(DragHome::touchesRefused(background));
    EXPECT_GT(back->getPositionX(), home.x);
    session->frames(1);
    EXPECT_FALSE(DragHome::touchesRefused(background));
    EXPECT_EQ(back->getPosition(), home);
    EXPECT_EQ(front->getPosition(), frontHome);
}

TEST_F(SceneKitTest, AGlideCanEndWithTheCallersAction) {
    openProbe();
    Node* held = box({400, 400});
    DragHome::glide({{held, {100, 400}}}, 0.5f, [] { return act::seq(act::hide(), act::place({-500, -500})); });
    session->frames(29);
    // 29 of the 30 frames have passed, so 290 of the 300 units are covered: 400 - 290 = 110.
    EXPECT_NEAR(held->getPositionX(), 110, 1);
    EXPECT_TRUE(held->isVisible());
    session->frames(1);  // it arrives, and what follows runs in the same frame
    EXPECT_FALSE(held->isVisible());
    EXPECT_EQ(held->getPosition(), Vec2(-500, -500));
}

TEST_F(SceneKitTest, FollowingMeetingAndReaching) {
    openProbe();
    Node* a = box({100, 100});
    Node* b = box({300, 100});
    EXPECT_FALSE(DragHome::boxesMeet(a, b));
    // At first the boxes span x 50 to 150 and 250 to 350, with a gap between them. Moved to 210,
    // the first spans 160 to 260 and overlaps the other by 10.
    DragHome::follow({a}, {210, 100});
    EXPECT_EQ(a->getPosition(), Vec2(210, 100));
    EXPECT_TRUE(DragHome::boxesMeet(a, b));
    // A missing node counts as not meeting, so a caller may pass null as the second box.
    EXPECT_FALSE(DragHome::boxesMeet(a, nullptr));
    EXPECT_TRUE(DragHome::within({0, 0}, {30, 40}, 50));  // exactly at the reach counts
    EXPECT_FALSE(DragHome::within({0, 0}, {30, 40.01f}, 50));
}

// ---- hand hints

TEST_F(SceneKitTest, ATapHintPulsesTheHandWhereItPoints) {
    for (HandHint::Loop loop : {HandHint::Loop::Repeat, HandHint::Loop::Forever}) {
        openProbe();
        Node* hand = box({0, 0});
        // Hidden beforehand, so the hint itself has to show the hand.
        hand->setVisible(false);
        HandHint::tap(hand, {300, 200}, loop);
        EXPECT_EQ(hand->getPosition(), Vec2(300, 200));
        EXPECT_TRUE(hand->isVisible());
        session->frames(12);  // 0.2 s
        EXPECT_NEAR(hand->getScaleY(), 0.9f, 1e-4);
        EXPECT_FLOAT_EQ(hand->getScaleX(), 1);
        // A cycle is 24 frames, 12 down and 12 up. Together with the 12 above this makes 264
        // frames, exactly 11 cycles, so the hand is back at full height.
        session->frames(12 + 24 * 10);  // back up, then ten more cycles: it keeps pulsing
        EXPECT_NEAR(hand->getScaleY(), 1.0f, 1e-4);
        // However many cycles have run, the pulse remains a single action on the hand.
        EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
        HandHint::stop(hand);
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(SceneKitTest, ADragHintTravelsFromStartToEndEachCycle) {
    struct Case {
        HandHint::Reveal reveal;
        bool shownDuringFirstRest;
    };
    for (const Case& c : {Case{HandHint::Reveal::ShowThenWait, true}, Case{HandHint::Reveal::WaitThenShow, false}}) {
        openProbe();
        Node* hand = box({900, 700});
        // Starts hidden and away from the path, so both its place and its visibility after the
        // first frame come from the hint.
        hand->setVisible(false);
        HandHint::drag(hand, {{100, 100}, {400, 100}, 0.5f, c.reveal});
        session->frames(1);
        EXPECT_EQ(hand->getPosition(), Vec2(100, 100));
        EXPECT_EQ(hand->isVisible(), c.shownDuringFirstRest);
        // 22 frames have run by now: 6 of rest and 16 of the 30 of travel. At 10 units a frame the
        // hand is near 260, which the tolerance of 11 around the midpoint allows.
        session->frames(6 + 15);  // the rest, then half the travel
        EXPECT_TRUE(hand->isVisible());
        EXPECT_NEAR(hand->getPositionX(), 250, 11);
        // Frame 37 falls just after the travel ends at frame 36, within the second rest of 6
        // frames.
        session->frames(15);  // at the end, resting there
        EXPECT_EQ(hand->getPosition(), Vec2(400, 100));
        EXPECT_TRUE(hand->isVisible());
        session->frames(5);  // 0.7 s: the cycle ends hiding the hand, and the next one starts over at once
        // This is frame 42, the full 0.7 s. The hand is already back at the start, and its
        // visibility is again that of the first rest.
        EXPECT_EQ(hand->getPosition(), Vec2(100, 100));
        EXPECT_EQ(hand->isVisible(), c.shownDuringFirstRest);
    }
}

TEST_F(SceneKitTest, HandsParkFarAwayAndDropHintsStartHidden) {
    openProbe();
    Node* hand = box({100, 100});
    HandHint::tap(hand, {100, 100});
    // Parking must also end the pulse started above, or it would go on running on the hand out of
    // sight.
    HandHint::park(hand, {12345, 12345});
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(hand->getPosition(), Vec2(12345, 12345));

    ParticleSystem* hint = HandHint::addDropHint(layer(), {512.5f, 324.5f}, 30, ParticleSystem::PositionType::Grouped);
    EXPECT_EQ(hint->assetFile(), "PutHint.plist");
    // The hint is added hidden, so the caller has to show it when it is wanted.
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(hint->getLocalZOrder(), 30);
    EXPECT_EQ(hint->getPosition(), Vec2(512.5f, 324.5f));
    EXPECT_EQ(hint->getPositionType(), ParticleSystem::PositionType::Grouped);
}
