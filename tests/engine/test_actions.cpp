/*
 * Checks the action system by stepping it one frame at a time and looking at the node or at a log
 * of events. A test gives an action to a node, calls tick, which advances the frame clock and then
 * the action manager, and compares the result with values worked out from the durations. Recorder
 * writes start, end and stop events into the fixture's log, Gadget takes the changes that special
 * actions make, and Probe reports its own destruction. The tests go from single actions through
 * composites, removal, eases and frame animation to cloning, reversing and rejected arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "EngineFixture.h"
#include "action/ActionManager.h"
#include "action/Builders.h"
#include "base/FrameClock.h"
#include "scene/Node.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;

namespace {

// Durations turn into ticks through this step: 0.1 s is 6 ticks, 0.25 s is 15, 0.5 s is 30 and 1 s
// is 60. The frame numbers expected in the logs depend on it.
constexpr float kFrame = 1.0f / 60;

// Lists, as "name event@frame", when each recorder is started, reaches its end (update(1))
// and is stopped; frames count from the fixture's start.
class Recorder : public ActionInterval {
public:
    // The result belongs to the autorelease pool, so whoever wants to keep it past the next drain
    // must hold a reference.
    static Recorder* create(std::string name, float duration, std::vector<std::string>& log) {
        return autoreleased(new Recorder(std::move(name), duration, log));
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        note("start");
    }
    void stop() override {
        note("stop");
        ActionInterval::stop();
    }
    // Notes "end" on each call with t at 1 or above, so an action that is finished twice shows up
    // as a second "end" line.
    void update(float t) override {
        lastT = t;
        if (t >= 1) note("end");
    }
    // The copy writes to the same log under the same name, so its lines cannot be told from those
    // of the original.
    Recorder* clone() const override { return create(name_, duration_, log_); }
    Recorder* reverse() const override { return clone(); }

    float lastT = -1;

private:
    Recorder(std::string name, float duration, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {
        initWithDuration(duration);
    }
    // An event with "@0" happened inside runAction, before any tick, because tick advances the
    // clock before it updates the actions.
    void note(const char* what) {
        log_.push_back(name_ + " " + what + "@" + std::to_string(FrameClock::now()));
    }
    std::string name_;
    // Held by reference, so the vector has to outlive the recorder and its clones.
    std::vector<std::string>& log_;
};

// A node with everything the special actions look for.
class Gadget : public Node, public Flippable, public FrameDisplay, public PercentageDisplay {
public:
    static Gadget* create() { return makeAutoreleased<Gadget>(); }
    void setFlippedX(bool f) override { flippedX = f; }
    void setFlippedY(bool f) override { flippedY = f; }
    bool isFlippedX() const override { return flippedX; }
    bool isFlippedY() const override { return flippedY; }
    // Keeps every call in order, including the one that puts the original frame back, so a frame
    // shown twice or restored late is visible in the list.
    void showAnimationFrame(const std::string& file) override {
        frame = file;
        shown.push_back(file + "@" + std::to_string(FrameClock::now()));
    }
    std::string currentFrameFile() const override { return frame; }
    float getPercentage() const override { return percentage; }
    void setPercentage(float p) override { percentage = p; }

    bool flippedX = false, flippedY = false;
    // This is the frame that a restoring animation finds at its start and has to show again at its
    // end.
    std::string frame = "idle.png";
    std::vector<std::string> shown;
    float percentage = 0;
};

// The curve of an ease; nothing for another action or none.
std::optional<EaseCurve> curveOf(const Action* a) {
    // The cast gives null both for a null pointer and for an action of another type, so callers
    // may pass the result of a failed factory or reverse.
    auto* e = dynamic_cast<const ActionEase*>(a);
    if (!e) return std::nullopt;
    return e->getCurve();
}

// Tells when it dies.
class Probe : public Node {
public:
    static Probe* create(bool& dead) { return makeAutoreleased<Probe>(dead); }
    // Keeps a reference to the caller's flag and writes it in the destructor, so the flag has to
    // live longer than the probe.
    explicit Probe(bool& dead) : dead_(dead) {}
    ~Probe() override { dead_ = true; }

private:
    bool& dead_;
};

class ActionsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Gadget::create();
        node->onEnter();  // a bare node runs its actions only while running
        // Drops the pool's reference to the new gadget, which leaves it to the fixture's own
        // RefPtr.
        AutoreleasePool::instance().drain();
    }
    // Undoes SetUp in the opposite order: the node leaves the running state and is released before
    // the base fixture is torn down.
    void TearDown() override {
        node->onExit();
        node.reset();
        log.clear();
        EngineFixture::TearDown();
    }
    // One frame of the action manager, as the director steps it.
    void tick(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            // The clock has to move before the update, or events of the n-th tick would be logged
            // with frame n - 1.
            FrameClock::advance();
            Stage::get().actionManager().update(dt);
        }
    }
    Recorder* rec(const std::string& name, float duration) { return Recorder::create(name, duration, log); }

    RefPtr<Gadget> node;
    std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

}  // namespace

// ---- single actions

struct EndStateCase {
    const char* name;
    // Runs before the action is given to the node, because that is when a "to" action reads its
    // starting values.
    std::function<void(Gadget&)> before;
    std::function<Action*()> make;  // lasts 1 s
    // Called after 30 and after 60 ticks, which is t = 0.5 and t = 1 for an action of one second.
    std::function<void(Gadget&)> atHalf, atEnd;
};

// Half-way values allow for rounding where the arithmetic needs it, while most end values are
// compared exactly: an action has to land on its target and not merely close to it.
TEST_F(ActionsTest, IntervalActionsReachTheirMidpointAndEndState) {
    // Some midpoints need working out. A fade from 255 to 0 is at 127.5, cut to 127, and a green
    // tint from 255 to 128 is at 191.5, cut to 191. The single hop to y = 50 is at 25 on its line
    // plus the full height 30, so 55. Two hops touch the ground at half time, so y is back at 10.
    // Turning from 190 to 10 is a tie of 180 both ways and goes up, through 280.
    const EndStateCase cases[] = {
        {"MoveTo", [](Gadget& n) { n.setPosition(0, 0); }, [] { return moveTo(1, {100, 50}); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(50, 25)); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 50)); }},
        {"MoveBy", [](Gadget& n) { n.setPosition(5, 5); }, [] { return moveBy(1, {10, -20}); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(10, -5)); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(15, -15)); }},
        {"ScaleTo uniform", [](Gadget&) {}, [] { return scaleTo(1, 3); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 2); EXPECT_FLOAT_EQ(n.getScaleY(), 2); },
         [](Gadget& n) { EXPECT_EQ(n.getScaleX(), 3); EXPECT_EQ(n.getScaleY(), 3); }},
        {"ScaleTo per axis", [](Gadget&) {}, [] { return scaleTo(1, {2, 0.5f}); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 1.5f); EXPECT_FLOAT_EQ(n.getScaleY(), 0.75f); },
         [](Gadget& n) { EXPECT_EQ(n.getScaleX(), 2); EXPECT_EQ(n.getScaleY(), 0.5f); }},
        {"ScaleBy", [](Gadget& n) { n.setScale(1.5f); }, [] { return scaleBy(1, {2, 0.5f}); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 2.25f); EXPECT_FLOAT_EQ(n.getScaleY(), 1.125f); },
         [](Gadget& n) { EXPECT_EQ(n.getScaleX(), 3); EXPECT_EQ(n.getScaleY(), 0.75f); }},
        {"RotateTo", [](Gadget&) {}, [] { return rotateTo(1, 90); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.getRotation(), 45); },
         [](Gadget& n) { EXPECT_EQ(n.getRotation(), 90); EXPECT_EQ(n.getRotationSkewY(), 90); }},
        {"RotateTo the short way over 0", [](Gadget& n) { n.setRotation(350); }, [] { return rotateTo(1, 10); },
         [](Gadget& n) { EXPECT_NEAR(std::fmod(n.getRotation() + 360, 360), 0, 1e-3); },
         [](Gadget& n) { EXPECT_EQ(n.getRotation(), 10); }},
        {"RotateTo a half turn goes clockwise", [](Gadget& n) { n.setRotation(190); },
         [] { return rotateTo(1, 10); },
         [](Gadget& n) { EXPECT_NEAR(std::fmod(n.getRotation() + 360, 360), 280, 1e-3); },
         [](Gadget& n) { EXPECT_EQ(n.getRotation(), 10); }},
        {"RotateBy", [](Gadget& n) { n.setRotation(30); }, [] { return rotateBy(1, -50); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.getRotation(), 5); },
         [](Gadget& n) { EXPECT_EQ(n.getRotation(), -20); }},
        {"SkewTo", [](Gadget&) {}, [] { return skewTo(1, 20, -20); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.getSkewX(), 10); EXPECT_FLOAT_EQ(n.getSkewY(), -10); },
         [](Gadget& n) { EXPECT_EQ(n.getSkewX(), 20); EXPECT_EQ(n.getSkewY(), -20); }},
        {"JumpTo", [](Gadget& n) { n.setPosition(0, 0); }, [] { return jumpTo(1, {100, 50}, 30, 1); },
         [](Gadget& n) { EXPECT_NEAR(n.getPositionX(), 50, 1e-4); EXPECT_NEAR(n.getPositionY(), 55, 1e-4); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 50)); }},
        {"JumpBy lands between hops", [](Gadget& n) { n.setPosition(10, 10); },
         [] { return jumpBy(1, {100, 0}, 40, 2); },
         [](Gadget& n) { EXPECT_NEAR(n.getPositionX(), 60, 1e-4); EXPECT_NEAR(n.getPositionY(), 10, 1e-3); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(110, 10)); }},
        {"FadeTo truncates", [](Gadget&) {}, [] { return fadeTo(1, 0); },
         [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 127); }, [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"FadeTo a marker state", [](Gadget& n) { n.setOpacity(0); }, [] { return fadeTo(1, 254); },
         [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 127); }, [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 254); }},
        {"FadeIn", [](Gadget& n) { n.setOpacity(55); }, [] { return fadeIn(1); },
         [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 155); }, [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 255); }},
        {"FadeOut", [](Gadget& n) { n.setOpacity(200); }, [] { return fadeOut(1); },
         [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 100); }, [](Gadget& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"TintTo", [](Gadget&) {}, [] { return tintTo(1, {0, 128, 255}); },
         [](Gadget& n) { EXPECT_EQ(n.getColor(), (Color3B{127, 191, 255})); },
         [](Gadget& n) { EXPECT_EQ(n.getColor(), (Color3B{0, 128, 255})); }},
        {"DelayTime changes nothing", [](Gadget& n) { n.setPosition(3, 4); }, [] { return delay(1); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(3, 4)); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(3, 4)); }},
        {"ProgressTo", [](Gadget& n) { n.percentage = 20; }, [] { return progressTo(1, 100); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.percentage, 60); }, [](Gadget& n) { EXPECT_EQ(n.percentage, 100); }},
        {"ProgressFromTo", [](Gadget& n) { n.percentage = 20; }, [] { return progressFromTo(1, 100, 0); },
         [](Gadget& n) { EXPECT_FLOAT_EQ(n.percentage, 50); }, [](Gadget& n) { EXPECT_EQ(n.percentage, 0); }},
        {"Eased MoveTo", [](Gadget& n) { n.setPosition(0, 0); }, [] { return ease(EaseCurve::SineOut, moveTo(1, {100, 0})); },
         [](Gadget& n) { EXPECT_NEAR(n.getPositionX(), 100 * std::sin(kPi / 4), 1e-3); },
         [](Gadget& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gadget for each case keeps the changes of one action out of the next one's start.
        RefPtr<Gadget> n = Gadget::create();
        n->onEnter();
        c.before(*n);
        Action* a = c.make();
        ASSERT_NE(a, nullptr);
        n->runAction(a);
        tick(30);
        c.atHalf(*n);
        tick(30);
        c.atEnd(*n);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->onExit();
    }
}

// The node moves one unit per frame. It must still be short of 60 after 59 ticks, and the 60th
// must both set the exact target and drop the action, so rounding in the summed steps may not cost
// or save a frame.
TEST_F(ActionsTest, ALoneActionLastsExactlyItsDuration) {
    node->setPosition(0, 0);
    node->runAction(moveTo(1, {60, 0}));
    tick(59);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_LT(node->getPositionX(), 60);
    tick();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
}

// The delay lasts 30 frames and the call takes no time, so it fires in the very tick that ends the
// delay. The ten further ticks show that it does not fire again.
TEST_F(ActionsTest, DelayThenCallFiresOnTheThirtiethStep) {
    int calls = 0;
    node->runAction(seq(delay(0.5f), call([&] { ++calls; })));
    tick(29);
    EXPECT_EQ(calls, 0);
    tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    tick(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, InstantActionsActOnTheirFirstStep) {
    node->setVisible(true);
    node->runAction(seq(hide(), place({7, 8}), flipX(true), flipY(true)));
    tick();
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_TRUE(node->flippedX);
    EXPECT_TRUE(node->flippedY);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Two toggles cancel out, so the node ends as show() left it. If one were skipped or run
    // twice, it would end hidden.
    node->runAction(seq(show(), toggleVisibility(), toggleVisibility(), flipX(false)));
    tick();
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(node->flippedX);

    // A node that cannot flip is left alone.
    RefPtr<Node> plain = Node::create();
    plain->onEnter();
    // A plain Node has none of the interfaces that these four actions look for. The sequence still
    // has to run its full length, 6 frames for the one animation frame, and finish within the 10
    // ticks.
    plain->runAction(seq(flipX(true), flipY(true), progressTo(0, 50), animate({"a.png"}, 0.1f)));
    tick(10);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    plain->onExit();
}

TEST_F(ActionsTest, CallFuncNGetsTheTarget) {
    Node* seen = nullptr;
    node->runAction(callN([&](Node* n) { seen = n; }));
    tick();
    EXPECT_EQ(seen, node.get());
}

// Two relative moves run at once and neither may overwrite the other, so each has to add its share
// to the current position. Writing start plus share would lose the second move, and also the 1000
// units that the test adds half-way.
TEST_F(ActionsTest, MoveByIsAdditive) {
    node->setPosition(0, 0);
    node->runAction(moveBy(1, {100, 0}));
    node->runAction(moveBy(1, {0, 50}));
    tick(30);
    EXPECT_EQ(node->getPosition(), Vec2(50, 25));
    node->setPosition(node->getPosition() + Vec2(1000, 0));  // something else moves it too
    tick(30);
    EXPECT_EQ(node->getPosition(), Vec2(1100, 50));

    // Jumps stack the same way.
    node->setPosition(0, 0);
    // The hop adds up to 40 to y and gives it all back by the end, so the final y holds only the
    // 10 units of the other move.
    node->runAction(jumpBy(1, {100, 0}, 40, 1));
    node->runAction(moveBy(1, {0, 10}));
    tick(60);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4);
}

// The turn is the difference brought into the range above -180 up to and including 180. From 100
// to -100 is -200, which becomes 160 after adding 360; from 0 to 540 is 180 after taking 360 off.
// The tie at a half turn goes to the positive side, even for 0 to -180.
TEST_F(ActionsTest, RotateToTakesTheShortestTurn) {
    struct Case { float from, to, turn; };
    const Case cases[] = {{0, 90, 90},     {350, 10, 20},   {10, 350, -20}, {0, 180, 180},
                          {0, -180, 180},  {190, 10, 180},  {720, 0, 0},    {0, 540, 180},
                          {-45, 45, 90},   {100, -100, 160}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(RotateTo::shortestTurn(c.from, c.to), c.turn) << c.from << " -> " << c.to;
}

// ---- the stop rule

TEST_F(ActionsTest, SequenceStopsEachPartWhenItMovesPastIt) {
    // At frame 30 four things happen in a fixed order: A reaches its end, A is stopped, the call
    // runs and B starts. A part is stopped before anything after it begins, so a part may rely on
    // its predecessor having let go.
    node->runAction(seq(rec("A", 0.5f), call([&] { log.push_back("call@" + std::to_string(FrameClock::now())); }),
                        rec("B", 0.25f)));
    tick(60);
    EXPECT_EQ(log, (Strings{"A start@0", "A end@30", "A stop@30", "call@30", "B start@30", "B end@45",
                            "B stop@45"}));
}

// One repetition is 15 frames. At frames 15 and 30 the old run is stopped before the new one
// starts, and at frame 45 there is a stop but no fourth start.
TEST_F(ActionsTest, RepeatStartsAndStopsTheInnerActionOncePerRepetition) {
    node->runAction(repeat(rec("S", 0.25f), 3));
    tick(60);
    EXPECT_EQ(log, (Strings{"S start@0", "S end@15", "S stop@15", "S start@15", "S end@30", "S stop@30",
                            "S start@30", "S end@45", "S stop@45"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnStopsAShorterPartAtItsOwnEnd) {
    // As if padded with a delay: a sound-like part is cut at the end of its own duration, not
    // when the longest part ends.
    node->runAction(spawn(rec("short", 0.25f), rec("long", 0.5f)));
    tick(60);
    EXPECT_EQ(log, (Strings{"short start@0", "long start@0", "short end@15", "short stop@15", "long end@30",
                            "long stop@30"}));
}

// Cycles end at frames 15 and 30. The third would end at 45, so after 40 ticks it has only its
// start in the log and the action still counts as running.
TEST_F(ActionsTest, RepeatForeverStopsAndRestartsEveryCycle) {
    node->runAction(forever(rec("F", 0.25f)));
    tick(40);
    EXPECT_EQ(log, (Strings{"F start@0", "F end@15", "F stop@15", "F start@15", "F end@30", "F stop@30",
                            "F start@30"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, NestedCompositesPassTheStopRuleOn) {
    // Like a scene's pouring step: a sound inside a delayed sequence, beside a longer sequence.
    node->runAction(spawn(seq(delay(0.1f), rec("sound", 2)),
                          seq(rotateBy(0.1f, -50), delay(2), rotateTo(0.1f, 0), rec("tail", 0.5f))));
    tick(6);
    EXPECT_EQ(log, (Strings{"sound start@6"}));
    // The first branch is 6 frames of delay plus 120 of sound, so it ends at frame 126. The second
    // spends 6 + 120 + 6 = 132 frames before "tail", which then lasts 30 and ends at 162. The
    // sound is stopped 36 frames before the spawn as a whole is over.
    tick(120);
    EXPECT_EQ(log, (Strings{"sound start@6", "sound end@126", "sound stop@126"}));
    tick(36);
    EXPECT_EQ(log, (Strings{"sound start@6", "sound end@126", "sound stop@126", "tail start@132", "tail end@162",
                            "tail stop@162"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Only reaching an end calls stop(). An action taken away half-way gets no stop, so anything that
// must be undone on removal cannot be left to it. The log therefore has to finish with the start
// of B.
TEST_F(ActionsTest, RemovingActionsOrTheNodeStopsNothing) {
    struct Case {
        const char* name;
        std::function<void(Node& child)> remove;
    };
    const Case cases[] = {
        {"stopAllActions", [](Node& c) { c.stopAllActions(); }},
        {"stopActionByTag", [](Node& c) { c.stopActionByTag(7); }},
        {"removeFromParent", [](Node& c) { c.removeFromParent(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        RefPtr<Node> parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->onEnter();
        // A ends after 6 frames, so at the removal after 10 ticks B is 4 frames into the first of
        // its three runs.
        Action* a = child->runAction(seq(rec("A", 0.1f), repeat(rec("B", 1), 3)));
        a->setTag(7);
        AutoreleasePool::instance().drain();
        tick(10);
        // The child may be destroyed here when it leaves its parent, so the raw pointer is not
        // used again after this call.
        c.remove(*child);
        tick(200);
        // The clock runs on from case to case, so the frames are counted back from now: 10 + 200 =
        // 210 ticks since the start, and 204 since A ended after 6 of them.
        EXPECT_EQ(log, (Strings{"A start@" + std::to_string(FrameClock::now() - 210),
                                "A end@" + std::to_string(FrameClock::now() - 204),
                                "A stop@" + std::to_string(FrameClock::now() - 204),
                                "B start@" + std::to_string(FrameClock::now() - 204)}));
        parent->onExit();
    }
}

// One step of 0.35 s passes over A, B, C, D and the empty delay and ends 0.05 s into E. Each
// skipped part still gets its start, its final update and its stop, all logged at frame 1; only A
// started earlier, when the action was given to the node.
TEST_F(ActionsTest, ALargeStepStartsUpdatesAndStopsEverySkippedPartInOrder) {
    node->runAction(seq(rec("A", 0.1f), rec("B", 0.1f), call([&] { log.push_back("C"); }), rec("D", 0.1f),
                        delay(0), rec("E", 0.5f)));
    tick(1, 0.35f);
    EXPECT_EQ(log, (Strings{"A start@0", "A end@1", "A stop@1", "B start@1", "B end@1", "B stop@1", "C",
                            "D start@1", "D end@1", "D stop@1", "E start@1"}));
    tick(1, 10);
    EXPECT_EQ(log.back(), "E stop@2");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // The same through a repeat: each skipped repetition is played out.
    log.clear();
    node->runAction(repeat(rec("R", 0.1f), 5));
    tick(1, 0.35f);
    // In 0.35 s three runs of 0.1 s are complete and a fourth has begun, which makes 4 starts and
    // 3 stops. The long step that follows has to play out the rest and stop at 5, however much
    // time is left over.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("R start"); }), 4);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("R stop"); }), 3);
    tick(1, 10);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("R end"); }), 5);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.starts_with("R stop"); }), 5);
}

// A step of 0.3 s is one cycle of 0.25 s plus 0.05 s, a fifth of the next, so x is 10 + 2 = 12.
// Dropping the remainder at each restart would leave it at 10 and make long loops run slow.
TEST_F(ActionsTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    node->setPosition(0, 0);
    node->runAction(forever(moveBy(0.25f, {10, 0})));
    tick(1, 0.3f);  // one cycle and a fifth
    EXPECT_NEAR(node->getPositionX(), 12, 1e-4);
    tick(1, 0.7f);  // to 1 s: four cycles in all
    EXPECT_NEAR(node->getPositionX(), 40, 1e-4);

    // An instant cycle runs once per frame.
    int calls = 0;
    // A cycle without length uses up no time, so the elapsed time cannot tell how many cycles are
    // due. The rule is one run for each update.
    node->runAction(forever(call([&] { ++calls; })));
    tick(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionsTest, PartsOfLengthZeroActOnceAtTheirMoment) {
    int a = 0, b = 0;
    node->setPosition(0, 0);
    node->runAction(seq(call([&] { ++a; }), delay(0), moveTo(0, {5, 5}), call([&] { ++b; })));
    tick();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A sequence of one, a repeat of instants, a zero-length action at the end of a spawn.
    node->runAction(seq(call([&] { ++a; })));
    // The count applies to actions of no length as well: b goes from 1 to 4. Meanwhile a gets one
    // call from the single-part sequence and one from the spawn, and goes from 1 to 3.
    node->runAction(repeat(call([&] { ++b; }), 3));
    node->runAction(spawn(delay(0.1f), call([&] { ++a; })));
    tick(10);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The delay takes 30 frames and the pop 15, so the scale is 1 after 29 + 16 = 45 ticks and the
// pulse begins. A pulse is 120 frames: 0.97 after 60, 0.985 after 90 and back at 1 after 120. The
// last wait adds ten more pulses, to show that the phase does not drift.
TEST_F(ActionsTest, PulseForeverAfterADelayedPop) {
    node->setScale(0);
    node->runAction(seq(delay(0.5f), scaleTo(0.25f, 1), forever(seq(scaleTo(1, {1, 0.97f}), scaleTo(1, {1, 1})))));
    tick(29);
    EXPECT_EQ(node->getScale(), 0);
    tick(16);
    EXPECT_EQ(node->getScaleX(), 1);
    EXPECT_EQ(node->getScaleY(), 1);
    tick(60);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.97f);
    tick(30);
    EXPECT_NEAR(node->getScaleY(), 0.985f, 1e-5);
    tick(30 + 60 * 20);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// The count is the largest a 32-bit unsigned number can hold. A cycle is 12 + 30 = 42 frames, and
// over 50 cycles, 2100 frames, each switch has to fall on its own frame, so rounding may not build
// up. The 42nd tick ends the hidden time and already runs show() of the next repetition.
TEST_F(ActionsTest, ARepeatOfTheLargestCountRunsOnAndOn) {
    node->runAction(repeat(seq(show(), delay(0.2f), hide(), delay(0.5f)), 4294967295u));
    // Shown for 12 frames, hidden for 30.
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        tick(11);
        EXPECT_TRUE(node->isVisible());
        tick();
        EXPECT_FALSE(node->isVisible());
        tick(29);
        EXPECT_FALSE(node->isVisible());
        tick();
        EXPECT_TRUE(node->isVisible());
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A composite counts as one action, whatever it holds. The lone delay goes after 6 ticks and the
// sequence after 12, which leaves the endless one, and the manager's own total agrees as no other
// node has actions.
TEST_F(ActionsTest, GetNumberOfRunningActionsCountsUntilEachEnds) {
    node->runAction(delay(0.1f));
    node->runAction(seq(delay(0.2f), call([] {})));
    node->runAction(forever(delay(1)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    tick(6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    tick(6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(Stage::get().actionManager().getNumberOfRunningActions(), 1u);
}

// ---- removal from inside an action

TEST_F(ActionsTest, RemoveSelfInsideASequenceLeavesNothingDangling) {
    bool dead = false;
    int after = 0;
    RefPtr<Node> parent = Node::create();
    parent->onEnter();
    Probe* child = Probe::create(dead);
    parent->addChild(child);
    AutoreleasePool::instance().drain();  // the parent holds the only reference
    // The sixth tick ends the delay, detaches the node and still runs the call, which adds 1 only
    // if the parent is gone. The node has to stay alive until that step is over although its
    // parent has let go of it, and must be destroyed by the time tick returns.
    child->runAction(seq(delay(0.1f), removeSelf(), callN([&](Node* n) { after += n->getParent() == nullptr; }),
                         moveBy(1, {10, 0})));
    tick(5);
    EXPECT_FALSE(dead);
    tick();
    EXPECT_TRUE(dead);
    EXPECT_EQ(after, 1);  // parts due in the same frame still ran, on the detached node
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(Stage::get().actionManager().getNumberOfRunningActions(), 0u);
    tick(60);

    // The same with a call-back that removes the node, and with a lone RemoveSelf.
    for (auto* make : {+[]() -> Action* { return seq(callN([](Node* n) { n->removeFromParent(); }), place({1, 1})); },
                       +[]() -> Action* { return removeSelf(); },
                       +[]() -> Action* { return spawn(removeSelf(false), moveBy(1, {1, 1})); }}) {
        // The previous probe has set the flag, so it has to be cleared before the next one is
        // made.
        dead = false;
        child = Probe::create(dead);
        parent->addChild(child);
        AutoreleasePool::instance().drain();
        // Each maker is a plain function pointer, as the unary plus turns a lambda without
        // captures into one; that gives the three a common type to loop over. Making the action
        // only now, after the drain, ties it to the new probe.
        child->runAction(make());
        AutoreleasePool::instance().drain();
        tick(2);
        EXPECT_TRUE(dead);
        EXPECT_EQ(parent->getChildrenCount(), 0u);
    }
    tick(60);
    EXPECT_EQ(Stage::get().actionManager().getNumberOfRunningActions(), 0u);
    parent->onExit();
}

// ---- eases

TEST_F(ActionsTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it counts on the values running without gaps from 0 to
    // CubicInOut. A curve placed after that one would not be tested.
    for (int i = 0; i <= int(EaseCurve::CubicInOut); ++i) {
        const auto curve = EaseCurve(i);
        const float p = usesRate(curve) ? 2.5f : 0.3f;
        SCOPED_TRACE(i);
        EXPECT_EQ(easeValue(curve, 0, p), 0);
        EXPECT_EQ(easeValue(curve, 1, p), 1);
        // The ends themselves are exact, and a point just beside each has to be near them too, so
        // a curve cannot jump at its start or finish by more than 0.05.
        EXPECT_NEAR(easeValue(curve, 1e-4f, p), 0, 0.05);
        EXPECT_NEAR(easeValue(curve, 1 - 1e-4f, p), 1, 0.05);
        // An out curve is its in curve played backwards; in-out curves are symmetric about 1/2.
        const auto mirror = mirroredCurve(curve);
        // Rate curves leave the loop here, so only the checks of their ends above apply to them.
        if (usesRate(curve)) continue;
        for (float t = 0.05f; t < 1; t += 0.05f)
            EXPECT_NEAR(easeValue(mirror, t, p), 1 - easeValue(curve, 1 - t, p), 1e-4) << t;
    }
}

TEST_F(ActionsTest, BackAndElasticOvershootWhileTheOthersStayInRange) {
    auto range = [](EaseCurve c, float p) {
        // The bounds start at the end values 0 and 1, so a curve that stays inside gives exactly
        // that pair, and anything beyond it is overshoot from one of the 999 points in between.
        float lo = 0, hi = 1;
        for (int i = 1; i < 1000; ++i) {
            const float v = easeValue(c, float(i) / 1000, p);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair(lo, hi);
    };
    EXPECT_GT(range(EaseCurve::BackOut, 0).second, 1.05f);
    EXPECT_LT(range(EaseCurve::BackIn, 0).first, -0.05f);
    EXPECT_GT(range(EaseCurve::ElasticOut, 0.3f).second, 1.05f);
    for (auto c : {EaseCurve::SineInOut, EaseCurve::QuadraticOut, EaseCurve::CubicIn, EaseCurve::ExponentialInOut,
                   EaseCurve::BounceOut, EaseCurve::RateInOut}) {
        auto [lo, hi] = range(c, 2);
        EXPECT_GE(lo, 0);
        EXPECT_LE(hi, 1);
    }
    // A back-out scale pops past its size before settling.
    node->setScale(0);
    node->runAction(ease(EaseCurve::BackOut, scaleTo(0.5f, 1)));
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        tick();
        // The highest scale has to be caught frame by frame, because after the 30 ticks the node
        // is back at exactly 1 and the overshoot has left no trace.
        peak = std::max(peak, node->getScale());
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(node->getScale(), 1);
}

// The bounce curve starts as 7.5625 t², which reaches one half at t = 0.257, about 7.7 of its 30
// frames. So the inner sequence moves from a to b at frame 30 + 8 = 38 instead of 45. Later dips
// of the curve go no lower than 0.75, so the sequence never falls back into a.
TEST_F(ActionsTest, AnEaseStartsAndStopsTheActionInside) {
    node->runAction(seq(ease(EaseCurve::RateIn, rec("in", 0.5f), 2),
                        ease(EaseCurve::BounceOut, seq(rec("a", 0.25f), rec("b", 0.25f)))));
    tick(60);
    EXPECT_EQ(log, (Strings{"in start@0", "in end@30", "in stop@30", "a start@30", "a end@38", "a stop@38",
                            "b start@38", "b end@60", "b stop@60"}));
}

// ---- frame animation

TEST_F(ActionsTest, AnimateShowsEachFrameOnceAtItsTimeAndRestoresTheOriginal) {
    Animation* anim = Animation::create({"a.png", "b.png", "c.png"}, 0.1f, 2);
    ASSERT_NE(anim, nullptr);
    anim->setRestoreOriginalFrame(true);
    // The frame time is a float, so the expected product widens 0.1f to double first; a plain 0.1
    // would differ in the last digits.
    EXPECT_DOUBLE_EQ(anim->getDuration(), 3 * double(0.1f) * 2);
    node->runAction(animate(anim));
    tick(40);
    // The first frame appears with the first tick, not when the action is given to the node. After
    // that a frame lasts 6 ticks, the second loop begins at 18, and the original comes back at 36,
    // when the last frame has had its full time.
    EXPECT_EQ(node->shown, (Strings{"a.png@1", "b.png@6", "c.png@12", "a.png@18", "b.png@24", "c.png@30",
                                    "idle.png@36"}));

    // Without restoring, the last frame stays; a one-frame loop is shown once.
    node->shown.clear();
    // Starting after tick 40, x first shows at 41 and its three loops of 6 frames end at 58
    // without showing it again. y follows in that same tick, and z comes 3 frames later, at 61.
    node->runAction(seq(animate({"x.png"}, 0.1f, 3), animate({"y.png", "z.png"}, 0.05f)));
    tick(40);
    EXPECT_EQ(node->shown, (Strings{"x.png@41", "y.png@58", "z.png@61"}));
    EXPECT_EQ(node->frame, "z.png");
}

// ---- clone, reverse and bad arguments

TEST_F(ActionsTest, AClonedToActionIsTheSameAction) {
    struct Case {
        std::function<ActionInterval*()> make;
        bool reversible;  // only a relative action knows its way back before it starts
    };
    const Case cases[] = {
        {[] { return moveTo(1, {100, 50}); }, false}, {[] { return scaleTo(1, {2, 0.5f}); }, false},
        {[] { return scaleBy(1, {2, 0.5f}); }, true}, {[] { return rotateTo(1, 190); }, false},
        {[] { return skewTo(1, 20, -20); }, false},   {[] { return fadeTo(1, 7); }, false},
        {[] { return fadeOut(1); }, true},            {[] { return tintTo(1, {0, 128, 255}); }, false},
    };
    // Everything a "to" action may change, from a start that none of them leaves as it is.
    auto state = [](const Node& n) {
        // Puts every property into one vector of floats, so two nodes can be compared in a single
        // check and an action that touches a property it should not is noticed as well.
        return std::vector<float>{n.getPositionX(), n.getPositionY(), n.getScaleX(),       n.getScaleY(),
                                  n.getRotationSkewX(), n.getRotationSkewY(), n.getSkewX(), n.getSkewY(),
                                  float(n.getOpacity()), float(n.getColor().r), float(n.getColor().g),
                                  float(n.getColor().b)};
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        RefPtr<ActionInterval> original(c.make());
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(original->reverse() != nullptr, c.reversible);
        RefPtr<ActionInterval> copy(original->clone());
        // A derived action whose clone() was inherited would come back as its base class;
        // comparing the dynamic types catches that.
        EXPECT_EQ(typeid(*copy), typeid(*original));
        RefPtr<Gadget> a = Gadget::create(), b = Gadget::create();
        for (Gadget* n : {a.get(), b.get()}) {
            n->setPosition(3, 4);
            n->setScale(1.5f);
            // -170 and 190 are the same direction a full turn apart, so the rotateTo case has a
            // shortest turn of 0 and differs only in the number it has to end on.
            n->setRotation(-170);
            n->setSkewX(5);
            n->setOpacity(200);
            n->setColor({10, 20, 30});
            n->onEnter();
        }
        a->runAction(original.get());
        b->runAction(copy.get());
        tick(30);
        // The comparison is exact, without a tolerance: the copy has to hold the same values and
        // do the same arithmetic as the original.
        EXPECT_EQ(state(*a), state(*b));
        tick(30);
        EXPECT_EQ(state(*a), state(*b));
        EXPECT_NE(state(*a), state(*Gadget::create())) << "the action changed nothing";
        a->onExit();
        b->onExit();
    }
}

TEST_F(ActionsTest, ReversePlaysBackToTheStart) {
    node->setPosition(10, 10);
    node->setScale(2);
    // The four parts take 1.5 s, or 90 ticks. From (10, 10) the move and the jump lead to (10 + 30
    // + 5, 10 - 10 + 5) = (45, 5), while the scale halves from 2 to 1 and the rotation reaches 90.
    auto* there = seq(moveBy(0.5f, {30, -10}), scaleBy(0.5f, 0.5f), rotateBy(0.25f, 90),
                      jumpBy(0.25f, {5, 5}, 10, 2));
    RefPtr<Sequence> keep(there);
    // Runs a clone, so the kept sequence itself never starts; its reverse is built from the
    // arguments and not from anything recorded during a run.
    node->runAction(there->clone());
    tick(90);
    EXPECT_EQ(node->getPosition(), Vec2(45, 5));
    node->runAction(there->reverse());
    tick(90);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4);
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_NEAR(node->getRotation(), 0, 1e-4);

    // A spawn played backwards starts its shorter parts late, so they end together.
    node->setPosition(0, 0);
    node->setRotation(0);
    // Forwards the turn would fill the first half, so backwards it has to fill the second. After
    // 30 ticks the move is at -30 with no turn yet, and after 60 both are done, at -60 and -90.
    RefPtr<Spawn> both(spawn(moveBy(1, {60, 0}), rotateBy(0.5f, 90)));
    node->runAction(both->reverse());
    tick(30);
    EXPECT_NEAR(node->getPositionX(), -30, 1e-4);
    EXPECT_NEAR(node->getRotation(), 0, 1e-3);  // the turn starts only now
    tick(30);
    EXPECT_NEAR(node->getPositionX(), -60, 1e-4);
    EXPECT_EQ(node->getRotation(), -90);

    EXPECT_NE(dynamic_cast<FadeOut*>(fadeIn(1)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Hide*>(show()->reverse()), nullptr);
    EXPECT_EQ(curveOf(ease(EaseCurve::BackOut, moveBy(1, {1, 1}))->reverse()), EaseCurve::BackIn);
    EXPECT_EQ(moveTo(1, {1, 1})->reverse(), nullptr);  // an absolute action has no reverse
    // One part without a reverse makes the whole sequence irreversible, so the result is null and
    // not a sequence with that part left out.
    EXPECT_EQ(seq(moveBy(1, {1, 1}), fadeTo(1, 0))->reverse(), nullptr);
    // A factor of 0 has no inverse to scale back by.
    EXPECT_EQ(scaleBy(1, 0)->reverse(), nullptr);
    ActionEase* elastic = ease(EaseCurve::ElasticOut, delay(1), 0.4f)->clone();
    EXPECT_EQ(curveOf(elastic), EaseCurve::ElasticOut);
    EXPECT_EQ(elastic->getParam(), 0.4f);
    // Left out, the elastic period is the default one.
    EXPECT_EQ(ease(EaseCurve::ElasticInOut, delay(1))->getParam(), ActionEase::kDefaultElasticPeriod);
}

// A factory answers bad input with null, and callers have to check for it. Composites pass this
// on: a null part, an empty list or an endless action inside something that needs a finite length
// gives null too.
TEST_F(ActionsTest, BadArgumentsMakeNoAction) {
    // NaN compares false with every number, so a simple test for a negative duration would let it
    // through; it needs a check of its own, for coordinates and percentages as well as for times.
    const float nan = std::nanf("");
    const std::function<Action*()> cases[] = {
        [] { return moveTo(-1, {0, 0}); },
        [=] { return moveBy(nan, {0, 0}); },
        [=] { return moveTo(1, {nan, 0}); },
        [] { return delay(INFINITY); },
        [] { return seq(delay(1), static_cast<DelayTime*>(nullptr)); },
        [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); },
        [] { return Spawn::create(std::vector<FiniteTimeAction*>{}); },
        [] { return repeat(delay(1), 0); },
        [] { return repeat(call([] {}), 4294967295u); },  // could never be played out
        [] { return repeat(forever(delay(1)), 2); },
        [] { return forever(forever(delay(1))); },
        [] { return forever(nullptr); },
        [] { return ease(EaseCurve::SineIn, forever(delay(1))); },
        [] { return ease(EaseCurve::RateIn, delay(1), 0); },
        [] { return ease(EaseCurve::RateIn, delay(1)); },  // a rate curve needs its rate
        [] { return ease(EaseCurve(99), delay(1)); },
        [] { return ease(EaseCurve::ElasticOut, delay(1), -1); },
        [] { return call(nullptr); },
        [] { return animate(nullptr); },
        [] { return animate({}, 0.1f); },
        [] { return animate({"a.png"}, 0.1f, 0); },
        [] { return animate({"a.png"}, -0.1f); },
        [=] { return progressTo(1, nan); },
    };
    int i = 0;
    for (const auto& make : cases) EXPECT_EQ(make(), nullptr) << "case " << i++;
    node->runAction(nullptr);  // and running none is harmless
    tick();
}
