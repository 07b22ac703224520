/*
 * Plays a session with seeded input for a limited number of frames, checking and timing it as it
 * goes. run() gives control to input_ and passes this object along, so that timeLeft() and step()
 * can be called back; a step() passes one frame. session_ is set only while run() lasts, and
 * step() needs it. summary() and sceneMinutes() read what the steps have gathered.
 */
#include "Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ScreenNodes.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

using namespace engine;

Monkey::Monkey(uint64_t seed) : input_(seed) {}

Session::TraceLine Monkey::watch(Session::TraceLine next) {
    // The returned function holds this object's address, so the Monkey must outlive it.
    return [this, next = std::move(next)](const std::string& line) {
        checks_.traceLine(line);
        if (next) next(line);
    };
}

void Monkey::run(Session& session, double seconds) {
    session_ = &session;
    // Rounded to the nearest frame: 0.51 s is 30.6, so 31. Zero, negative and NaN lengths give
    // none.
    frameBudget_ = seconds > 0 ? uint64_t(std::llround(seconds * 60.0)) : 0;
    EventDispatcher* dispatcher = &Stage::get().eventDispatcher();
    dispatcher->setHandlerObserver(
        [this](const EventListener& listener, const Scene* scene) { checks_.listenerHeard(listener, scene); });
    input_.play(session, *this);
    dispatcher->setHandlerObserver(nullptr);
    session_ = nullptr;
}

bool Monkey::timeLeft() const { return framesRun_ < frameBudget_ && session_ && !session_->hasEnded(); }

void Monkey::step() {
    checks_.expectFrame(session_->framesPassed() + 1);
    clock_.startFrame();
    session_->frames(1);
    // While away_ is set, the frame still uses up budget and clock time.
    if (!away_) {
        noteEntered();
        checks_.frame();
    }
    clock_.endFrame(shownIndex_);
    ++framesRun_;
}

void Monkey::noteEntered() {
    const Scene* shown = shownScene();
    // Visits are told apart by address, so staying in a scene counts once. With none shown,
    // shownIndex_ keeps its last value.
    if (!shown || shown == lastShown_) return;
    lastShown_ = shown;
    checks_.newVisit();
    const std::string name = shown->getName().empty() ? shown->typeName() : shown->getName();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
    if (it == scenes_.end()) {
        scenes_.emplace_back(name, 1);
        it = scenes_.end() - 1;
    } else {
        ++it->second;
    }
    // Names are only appended here, so an index stays valid for clock_, and sceneMinutes() can
    // pair both lists by it.
    shownIndex_ = size_t(it - scenes_.begin());
}

std::vector<Monkey::SceneMinutes> Monkey::sceneMinutes() const {
    const std::vector<PlayClock::Minutes> minutes = clock_.perScene();
    std::vector<SceneMinutes> out;
    for (size_t i = 0; i < scenes_.size() && i < minutes.size(); ++i)
        out.push_back({scenes_[i].first, minutes[i].frames, minutes[i].firstMinuteMs, minutes[i].lastMinuteMs});
    return out;
}

std::string Monkey::summary() const {
    std::string scenes;
    for (const auto& [name, count] : scenes_) scenes += (scenes.empty() ? "" : ",") + name + ":" + std::to_string(count);
    const PlayClock::Minutes minutes = clock_.overall();
    char costs[96];
    std::snprintf(costs, sizeof costs, "first_minute_ms=%.1f last_minute_ms=%.1f", minutes.firstMinuteMs,
                  minutes.lastMinuteMs);
    return "monkey frames=" + std::to_string(framesRun_) + " touches=" + std::to_string(input_.touches()) +
           " keys=" + std::to_string(input_.keys()) + " scenes=" + scenes + " failures=" +
           std::to_string(checks_.failures()) + " " + costs;
}
