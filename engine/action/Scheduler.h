#pragma once
// Per-target schedules, keyed by name. Every frame the scheduler first steps the action manager,
// then runs the due schedules in the order they were registered.
//
//   Scheduler& scheduler = Stage::get().scheduler();  // the nodes' one (Node::schedule wraps it)
//   // After 1 s, then 3 more times every 0.5 s; the target is only a key, never dereferenced.
//   scheduler.schedule([](float dt) { blink(dt); }, this, "blink", 0.5f, 3, 1, false);
//   scheduler.isScheduled("blink", this);   // true until its last run
//   scheduler.pauseTarget(this);            // its timers keep their time until resumed
//   scheduler.resumeTarget(this);
//   scheduler.unscheduleAllForTarget(this);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ActionManager;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    explicit Scheduler(ActionManager* actions = nullptr) : actions_(actions) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `fn` after `delay`, then every `interval` (0: every frame), `repeat` more times after
    // the first (kRepeatForever: until unscheduled). Scheduling a key that is already pending
    // for the target re-arms it: its time starts again with the new settings.
    void schedule(Callback fn, const void* target, const std::string& key, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    size_t scheduleCount() const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies the dt handed to actions and schedules (1 = real time).
    void setTimeScale(float s) { timeScale_ = s; }
    void update(float dt);

private:
    struct Timer {
        Callback fn;
        const void* target;
        std::string key;
        double interval, delay;
        unsigned repeat;
        double elapsed = 0;
        unsigned timesRun = 0;
        bool useDelay = false;
        uint64_t armedFrame = 0;  // no time passes for a timer in the frame it was armed in
        bool dead = false;
    };
    Timer* find(const std::string& key, const void* target) const;
    static void arm(Timer& t, float interval, unsigned repeat, float delay);
    void run(Timer& t, float dt);
    void kill(Timer& t);
    void compact();

    ActionManager* actions_;
    std::vector<std::unique_ptr<Timer>> timers_;  // registration order
    std::unordered_map<const void*, std::vector<Timer*>> byTarget_;
    std::unordered_map<const void*, bool> pausedTargets_;  // remembered even with no timers
    float timeScale_ = 1;
    bool updating_ = false;
    bool dirty_ = false;  // timers died since the last compaction
};

}  // namespace engine
