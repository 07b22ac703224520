/*
 * Failures arrive here by two routes. frame() walks the scenes and their node trees and passes
 * what it finds straight to fail(), while traceLine() and listenerHeard() run in the middle of a
 * frame and only queue their texts, which frame() hands to fail() at its end. fail() filters
 * repeats, counts the rest and writes them as trace lines, and those lines are checked by
 * traceLine() like any other. The stamp check holds only if expectFrame() was called before the
 * frame's lines are written.
 */
#include "MonkeyChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>

#include "ScreenNodes.h"
#include "base/Math.h"
#include "core/Director.h"
#include "platform/Trace.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"
#include "scene/ProgressTimer.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

using namespace engine;

namespace {

// Simulated seconds at 60 frames a second, to the millisecond: frame 90 gives "1.500", frame 1
// gives "0.017". traceLine() compares this text byte for byte, so the format must stay that of the
// trace's own stamps.
std::string stamp(uint64_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(frames) / 60.0);
    return text;
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string pair(float a, float b) {
    std::string out = "(";
    out += trace::num(a);
    out += ", ";
    out += trace::num(b);
    out += ')';
    return out;
}

// Where a node is: its type and file, then the child indices from its scene, e.g.
// `Sprite "star.png" at Main_Level/2/0`.
std::string describe(const Node& node) {
    // The climb runs from the node up to its root, so each step goes in front of the last: for
    // child 0 of child 2 the path grows from "/0" to "/2/0".
    std::string path;
    const Node* at = &node;
    for (; at->getParent(); at = at->getParent()) {
        const auto& siblings = at->getParent()->getChildren();
        // The index is the place among the siblings right now. When siblings come, go or change
        // order, the same node gets another text, which fail() then counts as a new failure.
        const auto index = std::find(siblings.begin(), siblings.end(), at) - siblings.begin();
        path.insert(0, std::to_string(index));
        path.insert(0, 1, '/');
    }
    std::string out = node.typeName();
    if (const std::string file = shownFile(node); !file.empty()) {
        out += ' ';
        out += trace::quoted(file);
    }
    out += " at ";
    out += at->getName().empty() ? std::string(at->typeName()) : at->getName();
    out += path;
    return out;
}

// A node without a parent is its own root, so a detached node never seems to belong to a scene.
const Node* rootOf(const Node& node) {
    const Node* at = &node;
    while (at->getParent()) at = at->getParent();
    return at;
}

// The kinds of trace line the program writes; a line of any other kind is malformed.
const std::set<std::string, std::less<>> kTraceKinds = {
    "start", "scene", "sfx", "music", "host", "store", "log", "touch", "key", "loop",
    "screen", "screenshot", "script", "dump", "monkey"};
// Kinds whose lines carry numbers, none of which may be infinite or not a number.
const std::set<std::string, std::less<>> kNumericKinds = {"scene", "sfx", "music", "touch", "key", "screen", "store"};

// Strips a leading "name=" and one sign, so "x=-inf" is judged as "inf". The whole remaining token
// must match, so a word such as "info" passes.
bool isBadNumber(std::string_view token) {
    if (const size_t eq = token.find('='); eq != std::string_view::npos) token.remove_prefix(eq + 1);
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    return token == "nan" || token == "inf" || token == "infinity";
}

}  // namespace

void MonkeyChecks::listenerHeard(const EventListener& listener, const Scene* scene) {
    if (std::string fault = listenerFault(listener, scene); !fault.empty()) pendingFailures_.push_back(fault);
}

// The order of the tests matters: describe() and rootOf() need a node, so the null test comes
// first. A null `scene` equals no root, so every listener heard for it is a fault, worded with "no
// scene".
std::string MonkeyChecks::listenerFault(const EventListener& listener, const Scene* scene) {
    const Node* node = listener.getNode();
    if (!node) return "a listener without a node heard an event";
    if (!node->isRunning()) return "the listener of " + describe(*node) + ", which is not running, heard an event";
    if (rootOf(*node) != scene)
        return "the listener of " + describe(*node) + " heard an event sent to " +
               (scene ? scene->getName() : std::string("no scene"));
    return "";
}

void MonkeyChecks::frame() {
    checkScenes();
    if (Scene* running = Director::getInstance()->getRunningScene()) {
        checkNodes(*running);
        // checkNodes() follows only child lists, so the two scenes of a transition are fetched
        // from it and walked as well.
        if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
            if (Scene* in = transition->getInScene()) checkNodes(*in);
            if (Scene* out = transition->getOutScene()) checkNodes(*out);
        }
    }
    std::vector<std::string> pending;
    // fail() writes a trace line, which can lead back into traceLine() and add to
    // pendingFailures_. Looping over a swapped-out copy keeps the loop valid; anything added
    // meanwhile waits for the next frame.
    pending.swap(pendingFailures_);
    for (const std::string& text : pending) fail(text);
}

void MonkeyChecks::checkScenes() {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    // The tests below use `running`, so nothing more can be checked without it.
    if (!running) {
        fail("no scene is running");
        return;
    }
    if (!running->isRunning()) fail("the running scene " + running->getName() + " has not entered");
    // Outside a transition exactly one scene runs: the running one. The stack's top may be a
    // scene that takes over at the next frame; it does not run yet.
    auto* transition = dynamic_cast<TransitionScene*>(running);
    for (const Scene* s : director->getSceneStack()) {
        if (s == running || !s->isRunning()) continue;
        if (transition && (s == transition->getInScene() || s == transition->getOutScene())) continue;
        fail("scene " + s->getName() + " runs beside the running scene " + running->getName());
    }
}

void MonkeyChecks::checkNodes(const Node& node) {
    // Each text carries the bad value, so a bar that stays at 101 fails once in a visit, while one
    // that moves on to 102 fails again.
    const auto bad = [&](const std::string& what) { fail(describe(node) + ": " + what); };
    if (!finite(node.getPosition())) bad("position " + pair(node.getPositionX(), node.getPositionY()) + " is not finite");
    if (!finite(node.getAnchorPoint()))
        bad("anchor " + pair(node.getAnchorPoint().x, node.getAnchorPoint().y) + " is not finite");
    const Size size = node.getContentSize();
    // Zero is a valid size; only negative, infinite and not-a-number sides fail.
    if (!(std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 && size.height >= 0))
        bad("size " + pair(size.width, size.height) + " is not a finite size");
    if (!std::isfinite(node.getScaleX()) || !std::isfinite(node.getScaleY()))
        bad("scale " + pair(node.getScaleX(), node.getScaleY()) + " is not finite");
    if (!std::isfinite(node.getRotationSkewX()) || !std::isfinite(node.getRotationSkewY()))
        bad("rotation " + pair(node.getRotationSkewX(), node.getRotationSkewY()) + " is not finite");
    if (!std::isfinite(node.getSkewX()) || !std::isfinite(node.getSkewY()))
        bad("skew " + pair(node.getSkewX(), node.getSkewY()) + " is not finite");
    // Opacities and colours are bytes, in range by their type; a progress bar's percentage is not.
    if (const auto* bar = dynamic_cast<const ProgressTimer*>(&node)) {
        const float p = bar->getPercentage();
        // Written as a negated range because every comparison with NaN is false: `p < 0 || p >
        // 100` would let NaN through.
        if (!(p >= 0 && p <= 100)) bad("percentage " + trace::num(p) + " is outside 0..100");
    }
    for (const Node* child : node.getChildren()) checkNodes(*child);
}

void MonkeyChecks::fail(const std::string& text) {
    // insert() gives false for a text already reported in this visit, so failures_ counts distinct
    // texts per visit, not occurrences.
    if (!reportedThisVisit_.insert(text).second) return;
    ++failures_;
    trace::emit("monkey failure " + text);
}

// Runs inside the trace's writer: it may write no trace line itself, so what it finds waits
// for the end of the frame.
void MonkeyChecks::traceLine(const std::string& line) {
    const auto bad = [&](const std::string& what) {
        pendingFailures_.push_back("trace line " + trace::quoted(line.substr(0, 120)) + " " + what);
    };
    // A line break does not end the check, so one line can queue this fault and another one.
    if (line.find_first_of("\n\r") != std::string::npos) bad("holds a line break");
    const std::string expected = stamp(expectedFrame_) + " ";
    // For frame 90 the line must begin with "1.500 ". A line shorter than the stamp fails here
    // too, which keeps the substr() below within the line.
    if (line.compare(0, expected.size(), expected) != 0) {
        bad("is not stamped " + stamp(expectedFrame_));
        return;
    }
    const std::string_view rest = std::string_view(line).substr(expected.size());
    const std::string_view kind = rest.substr(0, rest.find(' '));
    if (!kTraceKinds.count(kind)) {
        bad("is of no known kind");
        return;
    }
    // Other kinds may hold free text, where a word like "nan" is no fault.
    if (!kNumericKinds.count(kind)) return;
    for (size_t at = 0; at < rest.size();) {
        // The last token has no space after it; min() turns npos into the end of the line, and
        // `at` then steps past it and ends the loop.
        const size_t end = std::min(rest.find(' ', at), rest.size());
        if (isBadNumber(rest.substr(at, end - at))) {
            bad("holds a number that is not finite");
            return;
        }
        at = end + 1;
    }
}
