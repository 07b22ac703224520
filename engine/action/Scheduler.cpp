#include "action/Scheduler.h"

#include <algorithm>

#include "action/Action.h"
#include "action/ActionManager.h"
#include "base/FrameClock.h"

namespace engine {

namespace {
constexpr double kEpsilon = ActionInterval::kTimeEpsilon;
}

Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (Timer* t : it->second)
        if (!t->dead && t->key == key) return t;
    return nullptr;
}

void Scheduler::arm(Timer& t, float interval, unsigned repeat, float delay) {
    t.interval = std::max(0.0f, interval);
    t.repeat = repeat;
    t.delay = std::max(0.0f, delay);
    t.useDelay = delay > 0;
    t.elapsed = 0;
    t.timesRun = 0;
    t.armedFrame = FrameClock::now();
}

void Scheduler::schedule(Callback fn, const void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!fn) return;
    if (paused) pausedTargets_[target] = true;
    if (Timer* t = find(key, target)) {
        t->fn = std::move(fn);
        arm(*t, interval, repeat, delay);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->fn = std::move(fn);
    timer->target = target;
    timer->key = key;
    arm(*timer, interval, repeat, delay);
    byTarget_[target].push_back(timer.get());
    timers_.push_back(std::move(timer));
}

void Scheduler::kill(Timer& t) {
    if (t.dead) return;
    t.dead = true;
    t.fn = nullptr;  // releases whatever the call-back captured, now rather than at compaction
    auto it = byTarget_.find(t.target);
    if (it != byTarget_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), &t), v.end());
        if (v.empty()) byTarget_.erase(it);
    }
    dirty_ = true;
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = find(key, target)) kill(*t);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        const std::vector<Timer*> doomed = it->second;
        for (Timer* t : doomed) kill(*t);
    }
    pausedTargets_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) kill(*t);
    pausedTargets_.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

size_t Scheduler::scheduleCount() const {
    return size_t(std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; }));
}

void Scheduler::pauseTarget(const void* target) { pausedTargets_[target] = true; }

void Scheduler::resumeTarget(const void* target) { pausedTargets_.erase(target); }

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = pausedTargets_.find(target);
    return it != pausedTargets_.end() && it->second;
}

void Scheduler::run(Timer& t, float dt) {
    if (t.armedFrame == FrameClock::now()) dt = 0;
    t.elapsed += dt;
    const double due = t.useDelay ? t.delay : t.interval;
    if (t.elapsed + kEpsilon < due) return;
    // Copy the call-back: it may unschedule or re-arm its own timer.
    Callback fn = t.fn;
    // The overshoot carries into the next interval, so intervals that are not a whole number of
    // frames keep their average period; a long frame catches up one call per frame.
    t.elapsed = t.interval > 0 ? std::min(t.elapsed - due, t.interval) : 0;
    t.useDelay = false;
    ++t.timesRun;
    const bool last = t.repeat != kRepeatForever && t.timesRun > t.repeat;
    if (last) kill(t);
    fn(float(due > 0 ? due : dt));
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    if (actions_) actions_->update(dt);
    updating_ = true;
    // Timers added during the loop run from this frame on (with no time step yet).
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = *timers_[i];
        if (t.dead || isTargetPaused(t.target)) continue;
        run(t, dt);
    }
    updating_ = false;
    compact();
}

void Scheduler::compact() {
    // Dead timers are already gone from the per-target lists; only the run list keeps them.
    if (!dirty_ || updating_) return;
    dirty_ = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }),
                  timers_.end());
}

}  // namespace engine
