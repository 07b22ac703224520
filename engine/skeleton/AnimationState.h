#pragma once
// Plays animations on numbered tracks and poses a skeleton from them.
//
// Each track has a current entry and a queue behind it.
// - setAnimation replaces whatever the track plays (and drops its queue) at once.
// - addAnimation queues an entry. On an empty track it starts at once (after `delay` seconds
//   when delay > 0). Behind another entry, with delay <= 0 it takes over when the entry in front
//   finishes the cycle it is playing at the moment the new entry is queued (or, when the front
//   entry only became current with entries already waiting, its first cycle); a non-looping
//   entry finishes at its end. A negative delay starts it that much earlier. With delay > 0 it
//   takes over once the entry in front has played for `delay` seconds.
//   So a chain of queued entries plays in order, each once; a looping entry loops until
//   something is queued behind it, then finishes its current cycle; the last looping entry
//   loops for ever.
// - A non-looping entry with nothing behind it holds its last pose. getCurrent keeps reporting
//   it, with `finished` set, and its track time keeps counting, until the track is cleared or
//   something new is set or queued (which then starts at the next update).
// - clearTrack / clearTracks stop tracks at once; the skeleton keeps the pose it has.
// - The hand-over is exact: when an update crosses the moment an entry ends, the next entry
//   starts with the rest of that update already played, and entries shorter than one update are
//   passed through in order.
// - There is no cross-fade unless a mix duration is set for the pair (or a default mix): then
//   the next entry starts that much before the hand-over point and fades in over the old one.
//
// Lower-numbered tracks are applied first; higher tracks override the properties they key.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skeleton/SkeletonData.h"

namespace engine::skeleton {

class Skeleton;

struct TrackEntryInfo {
    std::string_view animation;
    bool loop = false;
    double trackTime = 0;     // seconds since the entry started
    float animationTime = 0;  // where in the animation it stands (wrapped when looping)
    float duration = 0;
    size_t queued = 0;        // entries waiting behind it
    bool finished = false;    // a non-looping entry past its end, holding its last pose
};

enum class StateEventType {
    Start,     // an entry became the one playing on its track
    Complete,  // an entry reached the end of its animation (each cycle, when looping)
    End,       // an entry stopped playing: handed over, replaced or cleared
    Event,     // an event key was passed
};

struct StateEvent {
    StateEventType type;
    int track;
    std::string_view animation;
    const EventData* event = nullptr;  // Event only: the event and the key's values
    const EventKey* key = nullptr;
};

using StateListener = std::function<void(const StateEvent&)>;

class AnimationState {
public:
    // `data` must not be null.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // False, and nothing changed, for an unknown animation name (logged once per name) or a
    // negative track.
    bool setAnimation(int track, std::string_view animation, bool loop);
    bool addAnimation(int track, std::string_view animation, bool loop, float delay = 0);
    void clearTrack(int track);
    void clearTracks();

    // Advances every track by dt seconds (times the time scale), firing listener events.
    void update(float dt);
    // Poses the skeleton from the tracks. Only properties the playing animations key change.
    void apply(Skeleton& skeleton) const;

    std::optional<TrackEntryInfo> getCurrent(int track) const;

    // Cross-fade durations in seconds; 0 (the default) switches at once.
    bool setMix(std::string_view from, std::string_view to, float duration);
    void setDefaultMix(float duration) { defaultMix_ = duration; }
    float getMix(const Animation* from, const Animation* to) const;

    // Called after the call that caused them returns (update, set, add, clear); the listener
    // may itself set, queue or clear, but must not destroy this state.
    void setListener(StateListener listener) { listener_ = std::move(listener); }

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    const SkeletonData& getData() const { return *data_; }

private:
    struct Entry {
        const Animation* animation = nullptr;
        bool loop = false;
        float delay = 0;
        double trackTime = 0;
        double delayLeft = 0;   // an entry added to an empty track with a delay waits this long
        double handOver = -1;   // when (in trackTime) the first queued entry takes over; -1 unset
        float mixDuration = 0;  // fading in over the previous entry
        double mixTime = 0;
    };
    struct Track {
        std::optional<Entry> current;
        std::optional<Entry> mixingFrom;
        std::deque<Entry> queue;
    };
    struct Pending {
        StateEventType type;
        int track;
        const Animation* animation;
        const EventKey* key;
    };

    const Animation* findOrReport(std::string_view name);
    void scheduleHandOver(Track& track) const;
    void handOver(int index, Track& track);
    void updateTrack(int index, Track& track, double dt);
    void advance(int index, Entry& entry, double delta, bool fireEvents);
    void stopTrack(int index, Track& track);
    void push(StateEventType type, int track, const Animation* animation, const EventKey* key = nullptr);
    void dispatch();
    static float animationTime(const Entry& entry);

    std::shared_ptr<const SkeletonData> data_;
    std::map<int, Track> tracks_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
    float defaultMix_ = 0;
    float timeScale_ = 1;
    StateListener listener_;
    std::vector<Pending> pending_;
    std::vector<const EventKey*> eventScratch_;
    bool dispatching_ = false;
    std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace engine::skeleton
