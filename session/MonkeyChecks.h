#pragma once
// The invariants the monkey holds the game to, checked after every frame and on every trace
// line:
//
//   MonkeyChecks checks;
//   checks.expectFrame(session.framesPassed() + 1);   // the stamp of the lines to come
//   session.frames(1);                                // every trace line goes to traceLine()
//   checks.newVisit();                                // when another scene has come on show
//   checks.frame();                                   // the scenes and their nodes
//
// After a frame: every node of the running scenes has a finite position, anchor, size, scale,
// rotation and skew; progress bars stand within 0..100; outside transitions exactly one scene
// of the stack runs, and it is the running one. Every listener that hears an event (reported
// through listenerHeard()) belongs to the scene the event was sent to and is running. Every
// trace line is one well-formed line of a known kind, stamped with the frame it came in. Each
// failure is the trace line `monkey failure TEXT`, the same text at most once per visit of a
// scene.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {
class EventListener;
class Node;
class Scene;
}  // namespace engine

class MonkeyChecks {
public:
    // The frame the trace lines written from now on must be stamped with.
    void expectFrame(uint64_t frame) { expectedFrame_ = frame; }
    // Another scene came on show: a failure seen in the last visit is reported again.
    void newVisit() { reportedThisVisit_.clear(); }
    // Checks the scenes and their nodes, and reports what was found while the frame ran.
    void frame();
    // Checks one trace line as it is written.
    void traceLine(const std::string& line);
    // Judges a listener that hears an event sent to `scene` (the dispatcher's observer).
    void listenerHeard(const engine::EventListener& listener, const engine::Scene* scene);

    long failures() const { return failures_; }

    // What is wrong when `listener` hears an event sent to `scene`: "" when its node is running
    // in that scene.
    static std::string listenerFault(const engine::EventListener& listener, const engine::Scene* scene);

private:
    void checkScenes();
    void checkNodes(const engine::Node& node);
    void fail(const std::string& text);

    long failures_ = 0;
    std::set<std::string> reportedThisVisit_;
    // Found while a trace line was being written or an event dispatched (no trace line may be
    // written then): reported at the end of the frame.
    std::vector<std::string> pendingFailures_;
    uint64_t expectedFrame_ = 0;
};
