/*
 * Starts the game on the platform it is handed, then drives it by queued input and counted frames,
 * tracing as it goes. execute() has beginCommand() turn a command into steps, then runs each
 * step's input and passes its frames. The verbs such as tap() and drag() queue the same inputs
 * directly. Both ways meet in queueTouch(), queueKey() and frames(), which do nothing once ended_
 * is set. start() comes first, since it makes the view that takes the input, and the destructor
 * takes the game down again.
 */
#include "Session.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "audio/AudioEngine.h"
#include "audio/RecordingAudioBackend.h"
#include "base/AutoreleasePool.h"
#include "base/Random.h"
#include "core/Director.h"
#include "core/Reset.h"
#include "core/Screenshot.h"
#include "Dump.h"
#include "Excerpt.h"
#include "kit/mHelper.h"
#include "kit/SceneRegistry.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/HostBridge.h"
#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/UserDefault.h"
#include "render/HeadlessContext.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Stage.h"
#include "ScreenNodes.h"
#include "ScriptLines.h"
#include "start/AppDelegate.h"
#include "start/ProcessState.h"

using namespace engine;

namespace {

// A fresh directory under TMPDIR (else /tmp); "" with the reason in `error` when none can be made.
std::string makeTempDir(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so parent has at least one character and back() below is
    // valid.
    const std::string parent = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = parent + (parent.back() == '/' ? "" : "/") + "nursery-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the name of the directory made.
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a temporary writable directory in " + parent + ": " + std::strerror(errno) +
                " (set TMPDIR or give --writable DIR)";
        return {};
    }
    return pattern;
}

const char* phaseName(InputEvent::Kind phase) {
    switch (phase) {
        case InputEvent::Kind::TouchBegan: return "began";
        case InputEvent::Kind::TouchMoved: return "moved";
        case InputEvent::Kind::TouchEnded: return "ended";
        default: return "cancelled";
    }
}

}  // namespace

Session::Session(Options options, TraceLine traceLine, Platform platform)
    : options_(std::move(options)), platform_(std::move(platform)) {
    resetAll();  // every session starts as a new process would (tests run many in one process)
    trace::setSink(std::move(traceLine));
}

Session::~Session() {
    // The renderer goes with the director, before the window behind it; the platform's sound
    // device and host go with the session.
    resetAll();
    if (platform_.logToConsole) setLogToConsole(false);
    app_.reset();
    // A directory the caller or the platform named is left alone; one made by makeTempDir() goes
    // with all it holds. The error_code form reports a failed removal instead of throwing, which
    // in a destructor would end the process.
    if (ownsWritable_) {
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }
}

bool Session::start(std::string& error) {
    SceneFactory scene = nullptr;
    if (options_.scene) {
        // The scene is looked up before anything is traced or made, so an unknown name fails
        // without a start line.
        scene = SceneRegistry::find(*options_.scene);
        if (!scene) {
            error = "unknown scene " + excerpt(*options_.scene) + "; the scenes are:";
            for (const auto& [name, factory] : SceneRegistry::all()) error += " " + name;
            return false;
        }
    }

    if (platform_.logToConsole) setLogToConsole(true);
    // Paths escaped so that none can break the line (a newline in a folder's name, say).
    std::string startLine = "start seed=" + std::to_string(options_.seed) + " screen=" +
                            std::to_string(options_.screenWidth) + "x" + std::to_string(options_.screenHeight) +
                            " assets=" + trace::escaped(options_.assets);
    for (const auto& art : options_.art) startLine += " art=" + trace::escaped(art);
    trace::emit(startLine);

    if (options_.writable || !platform_.defaultWritable.empty()) {
        writable_ = options_.writable ? *options_.writable : platform_.defaultWritable;
        std::error_code ec;
        std::filesystem::create_directories(writable_, ec);
        // The test is whether a directory is there now, not what create_directories reported: one
        // that existed before passes, while a plain file in its place fails.
        if (options_.writable && !std::filesystem::is_directory(writable_, ec)) {
            error = "cannot use --writable " + excerpt(writable_) + ": not a directory that can be made";
            return false;
        }
    } else {
        // Never fall back to the working directory: the store would land there.
        writable_ = makeTempDir(error);
        if (writable_.empty()) return false;
        ownsWritable_ = true;
    }

    Random::seed(options_.seed);
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(options_.assets);
    files->setWritablePath(writable_);
    files->setSearchPaths({});
    files->setArtPaths(options_.art);
    // What a write killed half-way (the store's flush, a saved drawing) left behind.
    FileUtils::removeLeftoverTemporaries(writable_);
    // Every session starts as a new process would (tests run many in one process), with the
    // store of this session's writable directory.
    resetProcessState();

    app_ = std::make_unique<AppDelegate>();
    // The order matters: the attributes are set before openScreen is called, which may read them.
    // openScreen may also change framePixels, so the GLView below is built after it and takes the
    // real size.
    app_->initGLContextAttrs();
    Size framePixels(float(options_.screenWidth), float(options_.screenHeight));
    std::unique_ptr<Renderer> renderer;
    if (platform_.openScreen) {
        if (!platform_.openScreen(framePixels, renderer, error)) return false;
    } else {
        renderer = createHeadlessRenderer(framePixels);
    }

    std::unique_ptr<AudioBackend> audio = platform_.makeAudio ? platform_.makeAudio() : nullptr;
    AudioEngine::getInstance()->setBackend(audio ? std::move(audio) : std::make_unique<RecordingAudioBackend>());
    std::unique_ptr<HostBackend> host = platform_.makeHost ? platform_.makeHost() : nullptr;
    HostBridge::setBackend(host ? std::move(host) : std::make_unique<RecordingHost>());

    Stage::get().setView(std::make_unique<GLView>(framePixels));
    Stage::get().setRenderer(std::move(renderer));

    // Null when no first scene was asked for. It has to be set before the launch call on the next
    // line.
    app_->setFirstScene(scene);
    app_->applicationDidFinishLaunching();
    return true;
}

void Session::frames(long n) {
    Director* director = Director::getInstance();
    for (long i = 0; i < n && !ended_; ++i) {
        // The count goes up before the frame is drawn, so whatever the frame traces falls under
        // its own number, the first being 1. A frame in which the director is not animating still
        // counts and still runs afterFrame. When afterFrame returns false, that frame has been
        // counted and the rest are dropped: frames(60) on a new session, told to stop at the 10th,
        // leaves frames_ at 10.
        trace::setFrames(++frames_);
        if (director->isAnimating()) director->drawFrame(1.0f / 60);
        if (platform_.afterFrame && !platform_.afterFrame()) ended_ = true;
    }
}

void Session::queueTouch(InputEvent::Kind phase, Vec2 p) {
    if (ended_) return;
    // Traced before the background test and the clamp below, so the trace shows the point as it
    // was asked for, even when nothing is queued.
    trace::emit(std::string("touch ") + phaseName(phase) + " " + trace::num(p.x) + " " + trace::num(p.y));
    // In the background the game takes no input: nothing is kept to be replayed at once later.
    if (inBackground_) return;
    // A point far off screen stays far off screen, and finite through the conversions to window
    // pixels and back whatever the screen's scale.
    constexpr float kFarOff = 1e30f;
    p = Vec2(std::clamp(p.x, -kFarOff, kFarOff), std::clamp(p.y, -kFarOff, kFarOff));
    if (GLView* view = Stage::get().view()) view->queue({phase, 0, Stage::get().designToView(p), KeyCode::None});
}

void Session::queueKey(int code) {
    if (ended_) return;
    trace::emit("key " + std::to_string(code));
    if (inBackground_) return;
    if (GLView* view = Stage::get().view())
        view->queue({InputEvent::Kind::KeyReleased, 0, {}, KeyCode(code)});
}

// The two phases go into separate frames, so a tap takes two frames.
void Session::tap(Vec2 p) {
    down(p);
    up(p);
}

void Session::down(Vec2 p) {
    queueTouch(InputEvent::Kind::TouchBegan, p);
    frames(1);
}

void Session::move(Vec2 p) {
    queueTouch(InputEvent::Kind::TouchMoved, p);
    frames(1);
}

void Session::up(Vec2 p) {
    queueTouch(InputEvent::Kind::TouchEnded, p);
    frames(1);
}

std::vector<Vec2> Session::dragMoves(Vec2 from, Vec2 to, double seconds) {
    // Rounds to the nearest frame: 0.25 s gives 15.5, cut to 15 moves. The clamp comes before the
    // cast, so a huge duration cannot overflow a long, and a drag of 0 s still makes one move,
    // straight to the end point.
    const long steps = long(std::clamp(seconds * 60.0 + 0.5, 1.0, double(kMaxScriptFrames)));
    // In double: the distance between two far-apart floats need not fit a float.
    auto along = [](float a, float b, double t) { return float(double(a) + (double(b) - double(a)) * t); };
    std::vector<Vec2> moves;
    moves.reserve(size_t(steps));
    for (long i = 1; i <= steps; ++i) {
        // i runs from 1, so the starting point, already touched by the press, is not repeated, and
        // the last t is exactly 1. From x = 100 to 300 in 15 moves, the first lands at about 113.3
        // and the last at 300.
        const double t = double(i) / double(steps);
        moves.push_back({along(from.x, to.x, t), along(from.y, to.y, t)});
    }
    return moves;
}

void Session::drag(Vec2 from, Vec2 to, double seconds) {
    down(from);
    for (const Vec2& p : dragMoves(from, to, seconds)) {
        // A long drag can have millions of moves left when the session ends. They would do
        // nothing, and neither does the up() after the loop.
        if (ended_) break;
        move(p);
    }
    up(to);
}

// The box is measured at the time of the call, so a node that moves later is touched where it was.
// A miss is traced here, and callers need not report it themselves.
std::optional<Vec2> Session::nodeCentre(const char* verb, const std::string& file, long k) {
    const Scene* scene = shownScene();
    const Node* node = scene ? findDrawnNodeShowing(*scene, file, k) : nullptr;
    if (!node) {
        trace::emit(std::string("script ") + verb + " " + trace::quoted(file) + " " + std::to_string(k) +
                    ": no such node");
        return std::nullopt;
    }
    const Rect box = screenBox(*node);
    return Vec2(box.getMidX(), box.getMidY());
}

bool Session::tapNode(const std::string& file, long k) {
    const auto p = nodeCentre("tapnode", file, k);
    if (p) tap(*p);
    else frames(2);
    return bool(p);
}

bool Session::downNode(const std::string& file, long k) {
    const auto p = nodeCentre("downnode", file, k);
    if (p) down(*p);
    else frames(1);
    return bool(p);
}

bool Session::upNode(const std::string& file, long k) {
    const auto p = nodeCentre("upnode", file, k);
    if (p) up(*p);
    else frames(1);
    return bool(p);
}

void Session::key(int code) {
    queueKey(code);
    frames(1);
}

void Session::background() {
    inBackground_ = true;
    if (app_) app_->applicationDidEnterBackground();
}

void Session::foreground() {
    inBackground_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

bool Session::screenshot(const std::string& file) {
    // A failure is traced and returned. beginCommand() ignores the result, so a script goes on
    // after a screenshot that could not be saved.
    const bool saved = saveScreenshot(file);
    trace::emit((saved ? "screenshot " : "screenshot failed ") + trace::quoted(file));
    return saved;
}

std::string Session::dump() const { return dumpRunningScene(frames_); }

// The numbers are read by index without a check, so a command built by hand needs two for tap,
// down, move and up, five for drag and one for banner. What passes no frame takes effect during
// this call, so earlier steps must have been run before the next command is begun.
bool Session::beginCommand(const ScriptCommand& c, std::deque<Step>& steps) {
    using K = ScriptCommand::Kind;
    using Kind = InputEvent::Kind;
    const auto& n = c.numbers;
    // The point is captured by value because the step runs after this call has returned. Each
    // touch owes one frame, which delivers it before the next is queued.
    auto touch = [this, &steps](Kind phase, Vec2 p) { steps.push_back({[this, phase, p] { queueTouch(phase, p); }, 1}); };
    auto tapAt = [&touch](Vec2 p) {
        touch(Kind::TouchBegan, p);
        touch(Kind::TouchEnded, p);
    };
    switch (c.kind) {
        case K::Wait:
        // The parser has already turned seconds into frames. `wait 0` gives a step of zero frames,
        // which both callers get past without a frame.
        case K::Frames: steps.push_back({nullptr, c.frames}); break;
        case K::Tap: tapAt({n[0], n[1]}); break;
        case K::Down: touch(Kind::TouchBegan, {n[0], n[1]}); break;
        case K::Move: touch(Kind::TouchMoved, {n[0], n[1]}); break;
        case K::Up: touch(Kind::TouchEnded, {n[0], n[1]}); break;
        case K::Drag: {
            const Vec2 from(n[0], n[1]), to(n[2], n[3]);
            touch(Kind::TouchBegan, from);
            // With the press and the release, a drag of 0.25 s becomes 1 + 15 + 1 = 17 steps of
            // one frame each.
            for (const Vec2& p : dragMoves(from, to, n[4])) touch(Kind::TouchMoved, p);
            touch(Kind::TouchEnded, to);
            break;
        }
        case K::TapNode:
        case K::DownNode:
        case K::UpNode: {
            // Without the node the frames the command takes pass all the same, so a script's
            // timing does not depend on what it hits.
            const char* verb = c.kind == K::TapNode ? "tapnode" : c.kind == K::DownNode ? "downnode" : "upnode";
            const auto p = nodeCentre(verb, c.file, c.index);
            if (!p) steps.push_back({nullptr, c.kind == K::TapNode ? 2 : 1});
            else if (c.kind == K::TapNode) tapAt(*p);
            else touch(c.kind == K::DownNode ? Kind::TouchBegan : Kind::TouchEnded, *p);
            break;
        }
        case K::Key: {
            // Copied out of c, which may no longer exist when the step runs.
            const int code = c.key;
            steps.push_back({[this, code] { queueKey(code); }, 1});
            break;
        }
        case K::Background: background(); break;
        case K::Foreground: foreground(); break;
        case K::Dump: {
            const std::string json = dump();
            if (c.file == "-") {
                trace::emit("dump " + json);
            } else {
                std::string why;
                // A dump that cannot be written is logged with its reason and traced without it,
                // and the script goes on.
                if (!writeDumpFile(c.file, json + '\n', why)) {
                    logLine("dump " + trace::quoted(c.file) + " failed: " + why);
                    trace::emit("dump failed " + trace::quoted(c.file));
                }
            }
            break;
        }
        case K::Screenshot: screenshot(c.file); break;
        case K::Banner: Java_org_nursery_app_AppActivity_BannerAdLoaded(nullptr, nullptr, n[0]); break;
        // Quit leaves ended_ alone: it stops the script, while the session itself can still pass
        // frames.
        case K::Quit: return false;
    }
    return true;
}

bool Session::execute(const ScriptCommand& c) {
    if (ended_) return false;
    std::deque<Step> steps;
    if (!beginCommand(c, steps)) return false;
    for (const Step& step : steps) {
        if (ended_) break;
        if (step.input) step.input();
        frames(step.frames);
    }
    // The session can end during the last step's frames, so ended_ is read again here. False
    // therefore means either a quit or an ended session.
    return !ended_;
}

bool Session::readScript(std::istream& script, std::vector<ScriptCommand>& commands, std::string& error) {
    std::string line;
    for (int number = 1;; ++number) {
        const ScriptRead read = readScriptLine(script, line, number, error);
        if (read == ScriptRead::Bad) return false;
        if (read == ScriptRead::End) break;
        auto command = parseScriptLine(line, number, error);
        // parseScriptLine gives nullopt for a blank line as well as for a bad one, so error tells
        // them apart. Callers should pass it in empty.
        if (!error.empty()) return false;
        if (command) commands.push_back(std::move(*command));
    }
    return true;
}

// Each line runs before the next is read, so the commands ahead of a bad line have already taken
// effect when 2 is returned. The end of the script, a quit and an ended session all give 0.
int Session::runScript(std::istream& script, std::string& error) {
    std::string line;
    for (int number = 1;; ++number) {
        const ScriptRead read = readScriptLine(script, line, number, error);
        if (read == ScriptRead::Bad) return 2;
        if (read == ScriptRead::End) break;
        auto command = parseScriptLine(line, number, error);
        if (!error.empty()) return 2;
        if (command && !execute(*command)) break;
    }
    return 0;
}
