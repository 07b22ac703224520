/*
 * Plays animations on numbered tracks, with delays, queues and cross-fades, and tells a listener
 * what started, ended, completed or passed an event key. A track has a current entry, perhaps an
 * older one fading out beneath it, and a queue of entries to follow. update moves the entries'
 * times on and hands over to queued ones; apply then poses a skeleton from those times without
 * changing them. Notifications are collected in pending_ while tracks are being changed and sent
 * by dispatch afterwards, so a listener can call back in without disturbing a loop over tracks_.
 */
#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {
// Looping animations far shorter than one update would otherwise fire events for every cycle
// passed; beyond this many cycles in one update the ones in between are skipped.
constexpr int kMaxCyclesPerUpdate = 64;
}  // namespace

// Entries, mixes and pending notifications hold plain pointers to animations in this data, so the
// shared pointer must keep it alive as long as they exist.
AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

const Animation* AnimationState::findOrReport(std::string_view name) {
    const Animation* animation = data_->findAnimation(name);
    // emplace reports true only for a name not seen before, so a missing animation asked for
    // repeatedly is logged once.
    if (!animation && reportedMissing_.emplace(name).second) {
        logLine("animation not found: \"" + std::string(name) + "\"");
    }
    return animation;
}

// Replaces whatever the track plays, at once. An unknown name or negative index returns before the
// track is touched, so the old animation goes on.
bool AnimationState::setAnimation(int index, std::string_view name, bool loop) {
    const Animation* animation = index < 0 ? nullptr : findOrReport(name);
    if (!animation) return false;
    Track& track = tracks_[index];
    // Queued entries have not been announced with Start, so they are dropped without an End.
    track.queue.clear();
    Entry entry;
    entry.animation = animation;
    entry.loop = loop;
    if (track.current) {
        const float mix = track.current->delayLeft > 0 ? 0 : getMix(track.current->animation, animation);
        // A track fades from one entry at most. One still fading out ends here, even if its fade
        // was not finished, to make room for the current one.
        if (track.mixingFrom) push(StateEventType::End, index, track.mixingFrom->animation);
        track.mixingFrom.reset();
        if (mix > 0) {
            // No End is sent for the current entry yet; updateTrack sends it when the fade is
            // over.
            track.mixingFrom = std::move(track.current);
            entry.mixDuration = mix;
        } else if (track.current->delayLeft <= 0) {  // one still waiting never started
            push(StateEventType::End, index, track.current->animation);
        }
    }
    track.current = entry;
    push(StateEventType::Start, index, animation);
    dispatch();
    return true;
}

bool AnimationState::addAnimation(int index, std::string_view name, bool loop, float delay) {
    const Animation* animation = index < 0 ? nullptr : findOrReport(name);
    if (!animation) return false;
    Track& track = tracks_[index];
    Entry entry;
    entry.animation = animation;
    entry.loop = loop;
    entry.delay = std::isfinite(delay) ? delay : 0;
    if (!track.current) {
        // On an empty track there is no end to count back from, so a negative delay means starting
        // now. With a positive one, updateTrack sends Start when the wait is over.
        entry.delayLeft = std::max(entry.delay, 0.0f);
        track.current = entry;
        if (entry.delayLeft == 0) push(StateEventType::Start, index, animation);
    } else {
        track.queue.push_back(entry);
        // Only the front of the queue has a hand-over time. Later entries get theirs in handOver,
        // when the one before them becomes current.
        if (track.queue.size() == 1) scheduleHandOver(track);
    }
    dispatch();
    return true;
}

// Only reports the ends; the caller removes the track. An entry still waiting out its delay never
// had a Start, so it gets no End.
void AnimationState::stopTrack(int index, Track& track) {
    if (track.mixingFrom) push(StateEventType::End, index, track.mixingFrom->animation);
    if (track.current && track.current->delayLeft <= 0) push(StateEventType::End, index, track.current->animation);
}

void AnimationState::clearTrack(int index) {
    const auto it = tracks_.find(index);
    if (it == tracks_.end()) return;
    stopTrack(index, it->second);
    tracks_.erase(it);
    dispatch();
}

void AnimationState::clearTracks() {
    for (auto& [index, track] : tracks_) stopTrack(index, track);
    tracks_.clear();
    dispatch();
}

// Fixes, for the current entry, the track time at which the first queued entry takes over.
void AnimationState::scheduleHandOver(Track& track) const {
    if (!track.current || track.queue.empty()) return;
    Entry& current = *track.current;
    const Entry& next = track.queue.front();
    const double duration = current.animation->duration;
    double at;
    // A positive delay is counted from the start of the current entry. Zero or less is counted
    // from the end of its cycle.
    if (next.delay > 0) {
        at = next.delay;
    } else {
        // The end of the cycle playing now: for a looping entry the next multiple of its
        // duration (a cycle runs from k·d up to, not including, (k+1)·d).
        const double end = current.loop && duration > 0 ? (std::floor(current.trackTime / duration) + 1) * duration
                                                        : duration;
        // Starting early by the mix lets the fade finish as the cycle does. For a loop of duration
        // 2 at track time 5, with delay 0 and mix 0.25, the cycle ends at 6 and the hand-over is
        // at 5.75.
        at = end + next.delay - getMix(current.animation, next.animation);
    }
    // A point already passed becomes now, so updateTrack never has to advance by a negative time.
    current.handOver = std::max(at, current.trackTime);
}

// Needs a current entry and a queue that is not empty. The previous entry must be moved into
// mixingFrom before track.current is overwritten, since `previous` refers to that same object.
void AnimationState::handOver(int index, Track& track) {
    Entry next = std::move(track.queue.front());
    track.queue.pop_front();
    Entry& previous = *track.current;
    const float mix = getMix(previous.animation, next.animation);
    if (track.mixingFrom) push(StateEventType::End, index, track.mixingFrom->animation);
    track.mixingFrom.reset();
    if (mix > 0) {
        next.mixDuration = mix;
        track.mixingFrom = std::move(previous);
    } else {
        push(StateEventType::End, index, previous.animation);
    }
    track.current = std::move(next);
    push(StateEventType::Start, index, track.current->animation);
    scheduleHandOver(track);
}

void AnimationState::update(float dt) {
    const double step = double(dt) * double(timeScale_);
    const double delta = step > 0 ? step : 0;  // time never runs backwards (or as NaN)
    for (auto& [index, track] : tracks_) updateTrack(index, track, delta);
    dispatch();
}

// Spends dt piece by piece, on a delay, up to a hand-over and then on the next entry, so long
// updates lose no time. With a hand-over at 2, track time 1.9 and dt 0.3, the current entry gets
// 0.1 and the next 0.2. Each hand-over takes one entry off the queue, so the loop ends.
void AnimationState::updateTrack(int index, Track& track, double dt) {
    double remaining = dt;
    while (track.current) {
        Entry& current = *track.current;
        if (current.delayLeft > 0) {
            if (remaining < current.delayLeft) {
                current.delayLeft -= remaining;
                return;
            }
            remaining -= current.delayLeft;
            current.delayLeft = 0;
            push(StateEventType::Start, index, current.animation);
        }
        // A negative hand-over time means none has been worked out for this entry yet.
        if (!track.queue.empty() && current.handOver < 0) scheduleHandOver(track);
        if (!track.queue.empty() && current.trackTime + remaining >= current.handOver) {
            // Play up to the hand-over point exactly; the rest of the update goes to the next.
            const double overshoot = current.trackTime + remaining - current.handOver;
            advance(index, current, current.handOver - current.trackTime, true);
            handOver(index, track);
            remaining = overshoot;
            continue;
        }
        advance(index, current, remaining, true);
        break;
    }
    if (!track.current || !track.mixingFrom) return;
    // The entry fading out keeps playing underneath for as long as the fade lasts.
    advance(index, *track.mixingFrom, remaining, false);
    track.current->mixTime += remaining;
    if (track.current->mixTime >= track.current->mixDuration) {
        push(StateEventType::End, index, track.mixingFrom->animation);
        track.mixingFrom.reset();
    }
}

// Moves an entry's time on and reports what it passed: event keys in (t0, t1] of each cycle
// (a key at 0 as soon as its cycle has begun) and the end of each cycle.
void AnimationState::advance(int index, Entry& entry, double delta, bool fireEvents) {
    const double t0 = entry.trackTime, t1 = t0 + delta;
    // Time moves on even when nothing is to be reported, as apply depends on it.
    entry.trackTime = t1;
    if (!fireEvents || !listener_ || !(t1 > t0)) return;
    const Animation& animation = *entry.animation;
    const double duration = animation.duration;
    auto events = [&](double after, double upTo) {
        eventScratch_.clear();
        animation.collectEvents(float(after), float(upTo), eventScratch_);
        for (const EventKey* key : eventScratch_) push(StateEventType::Event, index, &animation, key);
    };
    // Without a length the animation is over as soon as it begins: its events at 0 and one
    // Complete are sent on the first advance and not again. The -1 is there because collectEvents
    // leaves out keys exactly at `after`.
    if (duration <= 0) {
        if (t0 <= 0) {
            events(-1, 0);
            push(StateEventType::Complete, index, &animation);
        }
        return;
    }
    if (!entry.loop) {
        // Everything up to the end was reported by an earlier advance, so a finished animation
        // held on its last pose stays silent.
        if (t0 >= duration) return;
        events(t0 <= 0 ? -1 : t0, std::min(t1, duration));
        if (t1 >= duration) push(StateEventType::Complete, index, &animation);
        return;
    }
    double cycle = std::floor(t0 / duration);
    int passed = 0;
    // With duration 2, going from 1.5 to 4.5 reports keys in (1.5, 2], then a whole cycle with its
    // key at 0, then keys from 0 to 0.5, with two Completes. Stopping exactly at 4 leaves the key
    // at 0 of the next cycle to the next advance.
    while (cycle * duration < t1) {
        const double start = cycle * duration, end = (cycle + 1) * duration;
        events(t0 <= start ? -1 : t0 - start, std::min(t1, end) - start);
        if (t1 >= end) push(StateEventType::Complete, index, &animation);
        cycle += 1;
        // After the limit, the loop jumps to the cycle that holds t1. With duration 1 and a step
        // from 0 to 100.5, cycles 0 to 63 are reported, then cycle 100. max keeps it from going
        // back over a cycle already reported.
        if (++passed == kMaxCyclesPerUpdate) cycle = std::max(cycle, std::floor(t1 / duration));
    }
}

// A looping entry at an exact multiple of its duration is at 0, the start of the next cycle, which
// agrees with advance. One that does not loop holds its last pose.
float AnimationState::animationTime(const Entry& entry) {
    const double duration = entry.animation->duration;
    if (duration <= 0) return 0;
    if (entry.loop) return float(std::fmod(entry.trackTime, duration));
    return float(std::min(entry.trackTime, duration));
}

void AnimationState::apply(Skeleton& skeleton) const {
    if (&skeleton.getData() != data_.get()) return;
    bool first = true;
    for (const auto& [index, track] : tracks_) {
        // A track still waiting poses nothing and does not count as the lowest one playing.
        if (!track.current || track.current->delayLeft > 0) continue;
        const Entry& current = *track.current;
        // The lowest track playing poses from the setup pose before an animation's first key;
        // the ones above it only change what they key.
        const bool setupBeforeFirstKey = first;
        first = false;
        float alpha = 1;
        if (track.mixingFrom && current.mixDuration > 0) {
            const Entry& from = *track.mixingFrom;
            // The outgoing animation is applied in full and the current one blended over it. At
            // mixTime 0.1 of 0.4, alpha is 0.25, so a value keyed by both is still three quarters
            // the old one.
            from.animation->apply(skeleton, animationTime(from), 1, setupBeforeFirstKey);
            alpha = float(std::min(1.0, current.mixTime / current.mixDuration));
        }
        current.animation->apply(skeleton, animationTime(current), alpha, setupBeforeFirstKey);
    }
}

// An entry still waiting out its delay is returned too. `finished` stays false for a looping
// entry, however long it has played.
std::optional<TrackEntryInfo> AnimationState::getCurrent(int index) const {
    const auto it = tracks_.find(index);
    if (it == tracks_.end() || !it->second.current) return std::nullopt;
    const Entry& entry = *it->second.current;
    TrackEntryInfo info;
    info.animation = entry.animation->name;
    info.loop = entry.loop;
    info.trackTime = entry.trackTime;
    info.animationTime = animationTime(entry);
    info.duration = entry.animation->duration;
    info.queued = it->second.queue.size();
    info.finished = !entry.loop && entry.trackTime >= entry.animation->duration;
    return info;
}

bool AnimationState::setMix(std::string_view from, std::string_view to, float duration) {
    const Animation* a = data_->findAnimation(from);
    const Animation* b = data_->findAnimation(to);
    if (!a || !b) return false;
    // The pair is ordered, so a mix from a to b says nothing about b to a. The duration is stored
    // as given; getMix turns negative or non-finite ones into 0.
    mixes_[{a, b}] = duration;
    return true;
}

float AnimationState::getMix(const Animation* from, const Animation* to) const {
    const auto it = mixes_.find({from, to});
    // A stored 0 wins over the default, which is how a single pair can be made to switch without a
    // fade.
    const float mix = it == mixes_.end() ? defaultMix_ : it->second;
    return std::isfinite(mix) && mix > 0 ? mix : 0;
}

void AnimationState::push(StateEventType type, int track, const Animation* animation, const EventKey* key) {
    if (listener_) pending_.push_back({type, track, animation, key});
}

void AnimationState::dispatch() {
    if (dispatching_) return;  // a listener's own calls add to the list being sent
    dispatching_ = true;
    for (size_t i = 0; i < pending_.size(); ++i) {
        // Copied, and the list walked by index, because a listener's calls can push to pending_
        // and move its elements. The size is read again each round, so those additions are sent in
        // this same loop.
        const Pending p = pending_[i];
        StateEvent event{p.type, p.track, p.animation->name};
        if (p.key) {
            event.key = p.key;
            event.event = &data_->events[size_t(p.key->event)];
        }
        // A copy, so that a listener may replace itself.
        StateListener listener = listener_;
        if (listener) listener(event);
    }
    pending_.clear();
    dispatching_ = false;
}

}  // namespace engine::skeleton
