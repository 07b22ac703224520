// One frame of the action manager with 10 000 running actions, and one frame of the scheduler
// with 10 000 schedules. The goal for either is well under a millisecond per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "action/ActionManager.h"
#include "action/Builders.h"
#include "action/Scheduler.h"
#include "base/AutoreleasePool.h"
#include "base/FrameClock.h"
#include "core/Director.h"
#include "scene/Node.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60;

// 10 000 running nodes under one parent, each given the action make(i).
template <class Make>
RefPtr<Node> buildNodes(Make make) {
    Director::reset();
    RefPtr<Node> root = Node::create();
    for (int i = 0; i < kCount; ++i) {
        Node* n = Node::create();
        n->setPosition(float(i % 100), float(i / 100));
        root->addChild(n);
        n->runAction(make(i));
    }
    root->onEnter();
    AutoreleasePool::instance().drain();
    return root;
}

void stepFrames(benchmark::State& state) {
    ActionManager& actions = Stage::get().actionManager();
    for (auto _ : state) {
        FrameClock::advance();
        actions.update(kFrame);
    }
    state.counters["actions"] = double(actions.getNumberOfRunningActions());
}

// The mix of a busy scene: a moving loop, a scale then a pause, a fade. The sequence and the fade
// are made to outlast any run, so every frame steps all 10 000.
void BM_ActionFrame_TenThousandLongActions(benchmark::State& state) {
    RefPtr<Node> root = buildNodes([](int i) -> Action* {
        switch (i % 3) {
        case 0: return forever(moveBy(1, {10, 0}));
        case 1: return seq(scaleTo(3600, 2), delay(3600));
        default: return fadeTo(3600, 0);
        }
    });
    stepFrames(state);
    root->onExit();
    root.reset();
    Director::reset();
}
BENCHMARK(BM_ActionFrame_TenThousandLongActions)->Unit(benchmark::kMicrosecond);

// The same mix in short cycles, so parts are finished, stopped and restarted all the time.
void BM_ActionFrame_TenThousandCyclingActions(benchmark::State& state) {
    RefPtr<Node> root = buildNodes([](int i) -> Action* {
        switch (i % 3) {
        case 0: return forever(moveBy(0.5f, {10, 0}));
        case 1: return forever(seq(scaleTo(0.25f, 2), delay(0.25f), scaleTo(0.25f, 1)));
        default: return forever(seq(fadeTo(0.5f, 0), fadeTo(0.5f, 255)));
        }
    });
    stepFrames(state);
    root->onExit();
    root.reset();
    Director::reset();
}
BENCHMARK(BM_ActionFrame_TenThousandCyclingActions)->Unit(benchmark::kMicrosecond);

// 10 000 schedules on 10 000 targets, half every frame and half every 0.5 s.
void BM_SchedulerFrame_TenThousandSchedules(benchmark::State& state) {
    FrameClock::reset();
    Scheduler scheduler;
    std::vector<int> targets(kCount);
    long calls = 0;
    for (int i = 0; i < kCount; ++i)
        scheduler.schedule([&calls](float) { ++calls; }, &targets[size_t(i)], "tick", i % 2 ? 0.5f : 0.0f,
                           Scheduler::kRepeatForever, 0, false);
    for (auto _ : state) {
        FrameClock::advance();
        scheduler.update(kFrame);
    }
    benchmark::DoNotOptimize(calls);
    state.counters["schedules"] = double(scheduler.scheduleCount());
}
BENCHMARK(BM_SchedulerFrame_TenThousandSchedules)->Unit(benchmark::kMicrosecond);

}  // namespace
