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
// Its input is mostly taps and drags that start on the on-screen box of a drawn node of the
// scene on show (so it reaches buttons, thumbnails and draggable things), some anywhere, rubs,
// long presses, pauses, back keys and trips to the background; it follows the game wherever
// the game goes. The input depends only on the seed and on what the game shows, so the same
// seed gives the same session, byte for byte.
//
// After every frame it checks: every node of the running scenes has a finite position,
// anchor, size, scale, rotation and skew; progress bars stand within 0..100; outside
// transitions exactly one scene of the stack runs, and it is the running one; every listener
// that hears an event belongs to the scene the event was sent to and is running; every trace
// line is one well-formed line of a known kind, stamped with the frame it came in. Each
// failure is the trace line `monkey failure TEXT` (the same text at most once per visit of a
// scene) and the run goes on.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Session.h"
#include "base/Math.h"

namespace engine {
class EventListener;
class Node;
class Scene;
}  // namespace engine

class Monkey {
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
    long failures() const { return failures_; }
    const std::vector<std::pair<std::string, long>>& scenesEntered() const { return scenes_; }

    // The wall cost of each scene's first and last simulated minute of play (its frames over
    // all its visits), so that a long run shows scene by scene whether play grows slower.
    struct SceneMinutes {
        std::string name;
        uint64_t frames = 0;
        double firstMinuteMs = 0, lastMinuteMs = 0;
    };
    std::vector<SceneMinutes> sceneMinutes() const;

    // What is wrong when `listener` hears an event sent to `scene`: "" when its node is running
    // in that scene.
    static std::string listenerFault(const engine::EventListener& listener, const engine::Scene* scene);

private:
    // ---- random choices (our own generator: the game's random sources stay untouched)
    uint64_t next();
    long between(long lo, long hi);  // inclusive
    double unit();                   // [0, 1)
    bool chance(double p) { return unit() < p; }

    // ---- gestures: each queues its input and passes its frames through step()
    void gesture();
    void tapAt(engine::Vec2 p, long holdFrames);
    void dragAlong(engine::Vec2 from, engine::Vec2 to, long frames);
    void rub(engine::Vec2 at, long frames);
    void pressKey();
    void visitBackground();
    void idle(long frames);
    // A point on a drawn node of the scene on show, or anywhere when there is none.
    engine::Vec2 pointOnNode();
    engine::Vec2 anywhere();
    // One frame: passes it, checks the invariants and clocks it.
    void step();
    bool timeLeft() const;

    // ---- invariants
    void checkFrame();
    void checkNodes(const engine::Node& node);
    void checkScenes();
    void noteEntered();
    void fail(const std::string& text);
    void checkTraceLine(const std::string& line);

    uint64_t state_;
    Session* session_ = nullptr;
    uint64_t frameBudget_ = 0;
    uint64_t framesRun_ = 0;
    long touches_ = 0, keys_ = 0, failures_ = 0;

    std::vector<std::pair<std::string, long>> scenes_;
    const engine::Scene* lastShown_ = nullptr;
    // In the background the game is not running (its frame loop is stopped; before its first
    // frame no scene has started yet): nothing is judged until it returns.
    bool away_ = false;
    std::set<std::string> reportedThisVisit_;
    // Found while a trace line was being written (no trace line may be written then).
    std::vector<std::string> pendingFailures_;
    // The frame the trace lines being written now must be stamped with.
    uint64_t expectedFrame_ = 0;

    // Wall time of every frame of the last simulated minute (a ring), and of the first.
    static constexpr size_t kMinuteFrames = 3600;
    std::array<double, kMinuteFrames> lastMinute_{};
    double firstMinuteMs_ = 0;
    // The same for each scene of scenes_, and the one on show.
    struct SceneClock {
        uint64_t frames = 0;
        std::vector<double> first;  // the first kMinuteFrames
        std::vector<double> last;   // a ring of the last kMinuteFrames
    };
    std::vector<SceneClock> sceneClocks_;
    size_t shownIndex_ = SIZE_MAX;
};
