/*
 * Checks on which frame scheduled callbacks run, at 60 frames a second. A probe keeps a node
 * running and notes the fixture's frame counter whenever its callback fires. Each test registers
 * schedules, steps the fixture forward and compares the recorded frames or calls with the expected
 * ones.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "action/Scheduler.h"
#include "scene/Node.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

// A running node whose schedule calls are recorded by frame number.
struct Probe {
    RefPtr<Node> node = Node::create();
    std::vector<uint64_t> calls;
    Probe() { node->onEnter(); }
    ~Probe() { node->onExit(); }
    // The counter is held by reference, so it is read when the callback fires. The probe is
    // captured by address and must outlive the schedule without moving.
    Node::ScheduleCallback recorder(const uint64_t& frame) {
        return [this, &frame](float) { calls.push_back(frame); };
    }
};

}  // namespace

using SchedulerTest = EngineFixture;

TEST_F(SchedulerTest, OnceAfterDelayFiresExactlyOnTime) {
    Probe p;
    p.node->scheduleOnce(p.recorder(frames), "once", 0.5f);
    step(60);
    EXPECT_EQ(p.calls, std::vector<uint64_t>{30});
    EXPECT_FALSE(p.node->isScheduled("once"));
}

TEST_F(SchedulerTest, RepeatingWithIntervalRepeatAndDelay) {
    struct Case { float interval; unsigned repeat; float delay; std::vector<uint64_t> expected; };
    const Case cases[] = {
        {0.25f, 2, 0, {15, 30, 45}},    // the first run after one interval, then two repeats
        {0.25f, 2, 1, {60, 75, 90}},    // the delay replaces the first interval
        {0, 3, 0, {1, 2, 3, 4}},        // interval 0: every frame
    };
    for (const Case& c : cases) {
        // The expected frames count from 1 in each case, so the fixture starts afresh instead of
        // going on from frame 120.
        SetUp();
        Probe p;
        p.node->schedule(p.recorder(frames), "r", c.interval, c.repeat, c.delay);
        step(120);
        EXPECT_EQ(p.calls, c.expected) << "interval " << c.interval << " delay " << c.delay;
    }
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyRearmsIt) {
    Probe p;
    p.node->scheduleOnce(p.recorder(frames), "k", 1.0f);
    step(45);
    p.node->scheduleOnce(p.recorder(frames), "k", 1.0f);  // time starts again from frame 45
    step(120);
    // 45 + 60 frames; the first arming, due at frame 60, is gone.
    EXPECT_EQ(p.calls, std::vector<uint64_t>{105});
}

TEST_F(SchedulerTest, PausedWhileTheNodeIsNotRunning) {
    Probe p;
    p.node->schedule(p.recorder(frames), "tick", 0.5f);
    step(30);
    p.node->onExit();
    step(60);
    p.node->onEnter();
    step(30);
    // The 60 frames spent outside do not count: 30 + 60 + 30 = 120.
    EXPECT_EQ(p.calls, (std::vector<uint64_t>{30, 120}));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    Probe p;
    int a = 0, b = 0;
    // Registered first, so it runs first and removes "b" before its turn in the same frame.
    p.node->schedule([&](float) { ++a; p.node->unschedule("a"); p.node->unschedule("b"); }, "a");
    p.node->schedule([&](float) { ++b; }, "b");
    step(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(Stage::get().scheduler().scheduleCount(), 0u);
}

TEST_F(SchedulerTest, SchedulesRunInOrderOfRegistrationAfterActions) {
    Probe p1, p2;
    std::vector<std::string> order;
    // p1 entered first, but p2 registers first and so is called first.
    p2.node->schedule([&](float) { order.push_back("second"); }, "x");
    p1.node->schedule([&](float) { order.push_back("first"); }, "x");
    step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}
