#pragma once
// The monkey: seeded random play of the whole game for a given simulated time, checking the
// game's invariants after every frame.
//
//   Monkey monkey(seed);
//   Session session(options, monkey.watch(traceLine));   // the monkey reads every trace line
//   session.start(error);
//   monkey.run(session, 600);                             // ten simulated minutes
//   std::cout << monkey.summary() << '\n';
//
// It puts three parts together and keeps the record of the scenes entered: its input
// (MonkeyInput: the random play; the same seed gives the same session, byte for byte), its
// checks (MonkeyChecks: the invariants, each failure the trace line `monkey failure TEXT`, and
// the run goes on) and its clock (PlayClock: the wall cost of the first and the last simulated
// minute). While the game is in the background nothing is judged: its frame loop is stopped,
// and before its first frame no scene has started yet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MonkeyChecks.h"
#include "MonkeyInput.h"
#include "PlayClock.h"
#include "Session.h"

namespace engine {
class Scene;
}  // namespace engine

class Monkey : private MonkeyInput::Frames {
public:
    explicit Monkey(uint64_t seed);

    // Wraps the trace's sink: every line is checked, then passed on.
    Session::TraceLine watch(Session::TraceLine next);

    // Plays for `seconds` of simulated time (rounded to frames) on a started session; stops
    // early when the session ends (a window closed).
    void run(Session& session, double seconds);

    // `monkey frames=N touches=N keys=N scenes=NAME:N,... failures=N first_minute_ms=X
    // last_minute_ms=Y`: the scenes in the order first entered, each with how many times it
    // was entered; the wall milliseconds the first and the last simulated minute took.
    std::string summary() const;
    long failures() const { return checks_.failures(); }
    const std::vector<std::pair<std::string, long>>& scenesEntered() const { return scenes_; }

    // The wall cost of each scene's first and last simulated minute of play (its frames over
    // all its visits), so that a long run shows scene by scene whether play grows slower.
    struct SceneMinutes {
        std::string name;
        uint64_t frames = 0;
        double firstMinuteMs = 0, lastMinuteMs = 0;
    };
    std::vector<SceneMinutes> sceneMinutes() const;

private:
    // One frame: passes it, checks the invariants and clocks it.
    void step() override;
    bool timeLeft() const override;
    void setAway(bool away) override { away_ = away; }
    // Counts a visit when another scene has come on show.
    void noteEntered();

    MonkeyInput input_;
    MonkeyChecks checks_;
    PlayClock clock_;

    Session* session_ = nullptr;
    uint64_t frameBudget_ = 0;
    uint64_t framesRun_ = 0;
    bool away_ = false;

    std::vector<std::pair<std::string, long>> scenes_;
    const engine::Scene* lastShown_ = nullptr;
    size_t shownIndex_ = PlayClock::kNoScene;  // in scenes_
};
