#include "Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ScreenNodes.h"
#include "core/Director.h"
#include "platform/Touch.h"
#include "platform/Trace.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"
#include "scene/ProgressTimer.h"
#include "scene/Scene.h"
#include "scene/Stage.h"
#include "scene/Transition.h"

using namespace engine;

namespace {

constexpr int kBackKey = int(KeyCode::Back);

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
    std::string path;
    const Node* at = &node;
    for (; at->getParent(); at = at->getParent()) {
        const auto& siblings = at->getParent()->getChildren();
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

bool isBadNumber(std::string_view token) {
    if (const size_t eq = token.find('='); eq != std::string_view::npos) token.remove_prefix(eq + 1);
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    return token == "nan" || token == "inf" || token == "infinity";
}

}  // namespace

Monkey::Monkey(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

// splitmix64: small, fast and the same on every platform.
uint64_t Monkey::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

long Monkey::between(long lo, long hi) { return lo + long(next() % uint64_t(hi - lo + 1)); }

double Monkey::unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

Session::TraceLine Monkey::watch(Session::TraceLine next) {
    return [this, next = std::move(next)](const std::string& line) {
        checkTraceLine(line);
        if (next) next(line);
    };
}

// ---- the run

void Monkey::run(Session& session, double seconds) {
    session_ = &session;
    frameBudget_ = seconds > 0 ? uint64_t(std::llround(seconds * 60.0)) : 0;
    EventDispatcher& dispatcher = Stage::get().eventDispatcher();
    dispatcher.setHandlerObserver([this](const EventListener& listener, const Scene* scene) {
        if (std::string fault = listenerFault(listener, scene); !fault.empty()) pendingFailures_.push_back(fault);
    });
    while (timeLeft() && !session.hasEnded()) gesture();
    dispatcher.setHandlerObserver(nullptr);
    session_ = nullptr;
}

std::string Monkey::listenerFault(const EventListener& listener, const Scene* scene) {
    const Node* node = listener.getNode();
    if (!node) return "a listener without a node heard an event";
    if (!node->isRunning()) return "the listener of " + describe(*node) + ", which is not running, heard an event";
    if (rootOf(*node) != scene)
        return "the listener of " + describe(*node) + " heard an event sent to " +
               (scene ? scene->getName() : std::string("no scene"));
    return "";
}

bool Monkey::timeLeft() const { return framesRun_ < frameBudget_ && session_ && !session_->hasEnded(); }

void Monkey::step() {
    expectedFrame_ = session_->framesPassed() + 1;
    const auto start = std::chrono::steady_clock::now();
    session_->frames(1);
    if (!away_) checkFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (framesRun_ < kMinuteFrames) firstMinuteMs_ += ms;
    lastMinute_[framesRun_ % kMinuteFrames] = ms;
    ++framesRun_;
    if (shownIndex_ < sceneClocks_.size()) {
        SceneClock& clock = sceneClocks_[shownIndex_];
        if (clock.frames < kMinuteFrames) {
            clock.first.push_back(ms);
            clock.last.push_back(ms);
        } else {
            clock.last[clock.frames % kMinuteFrames] = ms;
        }
        ++clock.frames;
    }
}

std::vector<Monkey::SceneMinutes> Monkey::sceneMinutes() const {
    const auto sum = [](const std::vector<double>& v) {
        double total = 0;
        for (double ms : v) total += ms;
        return total;
    };
    std::vector<SceneMinutes> out;
    for (size_t i = 0; i < scenes_.size() && i < sceneClocks_.size(); ++i) {
        const SceneClock& clock = sceneClocks_[i];
        out.push_back({scenes_[i].first, clock.frames, sum(clock.first), sum(clock.last)});
    }
    return out;
}

// ---- gestures

void Monkey::gesture() {
    const double roll = unit();
    if (roll < 0.38) {
        tapAt(pointOnNode(), between(0, 8));
    } else if (roll < 0.58) {
        const Vec2 from = pointOnNode();
        const Vec2 to = chance(0.5) ? pointOnNode() : anywhere();
        dragAlong(from, to, between(6, 90));
    } else if (roll < 0.65) {
        rub(pointOnNode(), between(30, 180));
    } else if (roll < 0.70) {
        tapAt(pointOnNode(), between(60, 180));  // a long press
    } else if (roll < 0.80) {
        tapAt(anywhere(), between(0, 8));
    } else if (roll < 0.85) {
        dragAlong(anywhere(), anywhere(), between(6, 90));
    } else if (roll < 0.95) {
        idle(between(12, 180));
    } else if (roll < 0.985) {
        pressKey();
    } else {
        visitBackground();
    }
    idle(between(0, 20));
}

void Monkey::tapAt(Vec2 p, long holdFrames) {
    if (!timeLeft()) return;
    ++touches_;
    session_->queueTouch(InputEvent::Kind::TouchBegan, p);
    step();
    for (long i = 0; i < holdFrames && timeLeft(); ++i) step();
    if (!timeLeft()) return;
    session_->queueTouch(InputEvent::Kind::TouchEnded, p);
    step();
}

void Monkey::dragAlong(Vec2 from, Vec2 to, long frames) {
    if (!timeLeft()) return;
    ++touches_;
    session_->queueTouch(InputEvent::Kind::TouchBegan, from);
    step();
    for (long i = 1; i <= frames && timeLeft(); ++i) {
        session_->queueTouch(InputEvent::Kind::TouchMoved, from + (to - from) * (float(i) / float(frames)));
        step();
    }
    if (!timeLeft()) return;
    session_->queueTouch(InputEvent::Kind::TouchEnded, to);
    step();
}

// Back and forth around a point, as a child rubs or scrubs.
void Monkey::rub(Vec2 at, long frames) {
    if (!timeLeft()) return;
    ++touches_;
    const float reach = float(between(10, 80));
    const float period = float(between(8, 30));
    session_->queueTouch(InputEvent::Kind::TouchBegan, at);
    step();
    Vec2 p = at;
    for (long i = 1; i <= frames && timeLeft(); ++i) {
        const float phase = float(i) / period * 6.2831853f;
        p = at + Vec2(reach * std::sin(phase), reach * 0.5f * std::sin(phase * 0.5f));
        session_->queueTouch(InputEvent::Kind::TouchMoved, p);
        step();
    }
    if (!timeLeft()) return;
    session_->queueTouch(InputEvent::Kind::TouchEnded, p);
    step();
}

void Monkey::pressKey() {
    if (!timeLeft()) return;
    ++keys_;
    // Mostly the back key; now and then another key, which the game should ignore.
    session_->queueKey(chance(0.85) ? kBackKey : int(between(1, 255)));
    step();
}

void Monkey::visitBackground() {
    if (!timeLeft()) return;
    session_->background();
    away_ = true;
    idle(between(1, 120));
    session_->foreground();
    away_ = false;
}

void Monkey::idle(long frames) {
    for (long i = 0; i < frames && timeLeft(); ++i) step();
}

Vec2 Monkey::anywhere() {
    const Size design = Stage::get().designSize();
    return {float(unit() * design.width), float(unit() * design.height)};
}

Vec2 Monkey::pointOnNode() {
    const Scene* scene = shownScene();
    if (!scene) return anywhere();
    const Size design = Stage::get().designSize();
    const Rect screen(0, 0, design.width, design.height);
    // The drawn nodes (they and every node above them visible) with some of their box on screen.
    std::vector<Rect> boxes;
    const std::function<void(const Node&)> collect = [&](const Node& node) {
        if (!node.isVisible()) return;
        if (&node != scene) {
            const Rect box = screenBox(node);
            const float x0 = std::max(box.getMinX(), 0.0f), x1 = std::min(box.getMaxX(), screen.size.width);
            const float y0 = std::max(box.getMinY(), 0.0f), y1 = std::min(box.getMaxY(), screen.size.height);
            if (x1 > x0 && y1 > y0) boxes.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
        for (const Node* child : node.getChildren()) collect(*child);
    };
    collect(*scene);
    if (boxes.empty()) return anywhere();
    const Rect& box = boxes[size_t(next() % boxes.size())];
    if (chance(0.5)) return {box.getMidX(), box.getMidY()};
    return {box.getMinX() + float(unit()) * box.size.width, box.getMinY() + float(unit()) * box.size.height};
}

// ---- invariants

void Monkey::checkFrame() {
    noteEntered();
    checkScenes();
    if (Scene* running = Director::getInstance()->getRunningScene()) {
        checkNodes(*running);
        if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
            if (Scene* in = transition->getInScene()) checkNodes(*in);
            if (Scene* out = transition->getOutScene()) checkNodes(*out);
        }
    }
    std::vector<std::string> pending;
    pending.swap(pendingFailures_);
    for (const std::string& text : pending) fail(text);
}

void Monkey::noteEntered() {
    const Scene* shown = shownScene();
    if (!shown || shown == lastShown_) return;
    lastShown_ = shown;
    reportedThisVisit_.clear();
    const std::string name = shown->getName().empty() ? shown->typeName() : shown->getName();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
    if (it == scenes_.end()) {
        scenes_.emplace_back(name, 1);
        sceneClocks_.emplace_back();
        it = scenes_.end() - 1;
    } else {
        ++it->second;
    }
    shownIndex_ = size_t(it - scenes_.begin());
}

void Monkey::checkScenes() {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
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

void Monkey::checkNodes(const Node& node) {
    const auto bad = [&](const std::string& what) { fail(describe(node) + ": " + what); };
    if (!finite(node.getPosition())) bad("position " + pair(node.getPositionX(), node.getPositionY()) + " is not finite");
    if (!finite(node.getAnchorPoint()))
        bad("anchor " + pair(node.getAnchorPoint().x, node.getAnchorPoint().y) + " is not finite");
    const Size size = node.getContentSize();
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
        if (!(p >= 0 && p <= 100)) bad("percentage " + trace::num(p) + " is outside 0..100");
    }
    for (const Node* child : node.getChildren()) checkNodes(*child);
}

void Monkey::fail(const std::string& text) {
    if (!reportedThisVisit_.insert(text).second) return;
    ++failures_;
    trace::emit("monkey failure " + text);
}

// Runs inside the trace's writer: it may write no trace line itself, so what it finds waits
// for the end of the frame.
void Monkey::checkTraceLine(const std::string& line) {
    const auto bad = [&](const std::string& what) {
        pendingFailures_.push_back("trace line " + trace::quoted(line.substr(0, 120)) + " " + what);
    };
    if (line.find_first_of("\n\r") != std::string::npos) bad("holds a line break");
    const std::string expected = stamp(expectedFrame_) + " ";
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
    if (!kNumericKinds.count(kind)) return;
    for (size_t at = 0; at < rest.size();) {
        const size_t end = std::min(rest.find(' ', at), rest.size());
        if (isBadNumber(rest.substr(at, end - at))) {
            bad("holds a number that is not finite");
            return;
        }
        at = end + 1;
    }
}

std::string Monkey::summary() const {
    std::string scenes;
    for (const auto& [name, count] : scenes_) scenes += (scenes.empty() ? "" : ",") + name + ":" + std::to_string(count);
    double lastMs = 0;
    const size_t counted = std::min<uint64_t>(framesRun_, kMinuteFrames);
    for (size_t i = 0; i < counted; ++i) lastMs += lastMinute_[i];
    char costs[96];
    std::snprintf(costs, sizeof costs, "first_minute_ms=%.1f last_minute_ms=%.1f", firstMinuteMs_, lastMs);
    return "monkey frames=" + std::to_string(framesRun_) + " touches=" + std::to_string(touches_) +
           " keys=" + std::to_string(keys_) + " scenes=" + scenes + " failures=" + std::to_string(failures_) + " " +
           costs;
}
