#include "WindowRunner.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "sdl/SdlWindow.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "Nursery";
constexpr double kFrameSeconds = 1.0 / 60.0;
// Further behind than this (a dialog was open, the machine stalled), the pacer starts afresh
// rather than running the missed frames in a burst.
constexpr double kMaxLagSeconds = 0.25;

// Counted from an arbitrary start, so only the difference between two readings means anything.
double nowSeconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// The game's dialogs answer through C callbacks; each keeps its answer here until then (one
// dialog is up at a time).
struct PendingAnswers {
    std::function<void(bool)> exit;
    std::function<void(GateEnd)> gate;
    std::function<uint32_t()> draw;
};

}  // namespace

void WindowRunner::Pacer::restart() { next = nowSeconds(); }

void WindowRunner::Pacer::wait() {
    // Moves on from the last target and not from the present time, so small errors do not add up:
    // after a frame of 20 ms the next wait is about 3.3 ms shorter.
    next += kFrameSeconds;
    const double now = nowSeconds();
    // A lag of 0.2 s is made up by frames that run without a delay; one of 0.3 s is forgotten.
    if (now > next + kMaxLagSeconds) {
        next = now;
        return;
    }
    // Cut to whole milliseconds, so 12.7 waits 12; the fixed targets keep the lost part from
    // building up.
    if (now < next) SDL_Delay(Uint32((next - now) * 1000.0));
}

std::string WindowRunner::defaultWritableDir() {
    // A relative path is passed over, as the folder would then depend on where the game was
    // started.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/nursery";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/nursery";
}

WindowRunner::WindowRunner(Options options, TraceLine traceLine, WindowSettings settings)
    : options_(std::move(options)), traceLine_(std::move(traceLine)), settings_(std::move(settings)) {}

WindowRunner::~WindowRunner() {
    if (game_) nursery_destroy(game_);  // the renderer, the sound device and the host's requests first
    game_ = nullptr;
    host_.reset();
    window_.reset();
    SDL_Quit();
}

bool WindowRunner::start(std::string& error) {
    writable_ = options_.writable ? *options_.writable : defaultWritableDir();
    std::error_code ec;
    std::filesystem::create_directories(writable_, ec);  // for the log; the game says if it is no folder
    const std::string logPath = (std::filesystem::path(writable_) / kLogName).string();

    // The window first: the game draws into its context, current from here on. Its attributes
    // are the ones the game's interface asks of a caller's context.
    window_ = SdlWindow::open(kTitle, options_.screenWidth, options_.screenHeight, GLContextAttrs{}, error);
    if (!window_) {
        error = "cannot open a window: " + error + "; run with --headless";
        return false;
    }
    surface_ = window_->drawableSize();

    auto answers = std::make_shared<PendingAnswers>();
    DesktopHostHooks hooks = settings_.host;
    hooks.quit = [this] { requestQuit(); };
    hooks.writableDir = writable_;
    hooks.log = [this](const std::string& line) { nursery_log(game_, line.c_str(), 0); };
    hooks.askExit = [this, answers](std::function<void(bool)> answered) {
        answers->exit = std::move(answered);
        return nursery_ask_exit(game_, [](void* user, int leave) {
            auto* a = static_cast<PendingAnswers*>(user);
            if (auto f = std::exchange(a->exit, nullptr)) f(leave != 0);
        }, answers.get()) == NURSERY_OK;
    };
    hooks.askGate = [this, answers](std::function<uint32_t()> random, std::function<void(GateEnd)> answered) {
        answers->draw = std::move(random);
        answers->gate = std::move(answered);
        return nursery_ask_gate(game_, [](void* user) { return unsigned(static_cast<PendingAnswers*>(user)->draw()); },
                                answers.get(), [](void* user, int result) {
            auto* a = static_cast<PendingAnswers*>(user);
            if (auto f = std::exchange(a->gate, nullptr))
                f(result == NURSERY_GATE_PASSED ? GateEnd::Passed
                  : result == NURSERY_GATE_WRONG_ANSWERS ? GateEnd::WrongAnswers : GateEnd::Closed);
        }, answers.get()) == NURSERY_OK;
    };
    answers_ = answers;
    host_ = std::make_unique<DesktopHost>(std::move(hooks));

    nursery_host host{};
    host.user = host_.get();
    host.request = [](void* user, const char*, const char* method, const char*) {
        return static_cast<DesktopHost*>(user)->request(method) ? 1 : 0;
    };

    std::vector<const char*> art;
    nursery_config config;
    nursery_config_init(&config);
    configureGame(options_, config, art);
    config.width = int(surface_.width);  // the drawable's pixels (more than asked, on a dense screen)
    config.height = int(surface_.height);
    config.writable = writable_.c_str();
    config.drawing = NURSERY_DRAW_CURRENT_CONTEXT;
    config.sound = NURSERY_SOUND_DEVICE;
    config.log_file = logPath.c_str();
    config.host = &host;
    config.line_user = this;
    config.trace_line = [](void* user, const char* line) {
        auto* self = static_cast<WindowRunner*>(user);
        if (self->traceLine_) self->traceLine_(line);
    };
    // Standard error carries the warnings ("nursery: TEXT"), or every line with --verbose.
    if (options_.verbose) config.log_line = [](void*, const char* line) { std::fprintf(stderr, "%s\n", line); };
    else config.warning_line = [](void*, const char* line) { std::fprintf(stderr, "nursery: %s\n", line); };
    config.frame_user = this;
    config.frame_done = [](void* user) { return static_cast<WindowRunner*>(user)->afterFrame() ? 1 : 0; };
    if (nursery_create(&config, &game_) != NURSERY_OK) {
        error = nursery_last_error();
        if (error.rfind("cannot draw into the current", 0) == 0)
            error = "cannot open a window: its OpenGL ES 2 context cannot draw (the log says why); run with --headless";
        game_ = nullptr;
        return false;
    }
    return true;
}

int WindowRunner::run(const std::vector<std::string>& script) {
    for (const std::string& line : script)
        if (nursery_script_queue(game_, line.data(), line.size()) != NURSERY_OK) {
            std::fprintf(stderr, "nursery: script %s\n", nursery_last_error());
            return 2;
        }
    pacer_.restart();
    while (!ended_) frames(1);
    return 0;
}

void WindowRunner::runMonkey(uint64_t seed, double seconds, std::string& summary, long& failures) {
    pacer_.restart();
    failures = 0;
    nursery_monkey(game_, seed, seconds, [](void* user, const char* line) { *static_cast<std::string*>(user) = line; },
                   &summary, &failures);
}

void WindowRunner::frames(long n) {
    for (long i = 0; i < n && !ended_; ++i)
        if (nursery_frame(game_) != NURSERY_OK) ended_ = true;
}

bool WindowRunner::screenshot(const std::string& file) { return nursery_screenshot(game_, file.c_str()) == NURSERY_OK; }

bool WindowRunner::afterFrame() {
    // A game in the background draws nothing: there is no new frame to show.
    if (!inBackground_) SDL_GL_SwapWindow(window_->handle());
    if (settings_.paced) pacer_.wait();
    pumpEvents();
    if (quit_) ended_ = true;
    return !quit_;
}

void WindowRunner::pumpEvents() {
    SDL_Event event;
    while (!quit_ && SDL_PollEvent(&event)) handleEvent(event);
    flushMove();
    followDrawableSize();
}

void WindowRunner::followDrawableSize() {
    const Size drawable = window_->drawableSize();
    // A minimised window may report no size; the game keeps the last real one.
    if (drawable.width < 1 || drawable.height < 1 || drawable == surface_) return;
    surface_ = drawable;
    nursery_resize(game_, int(drawable.width), int(drawable.height));
}

Vec2 WindowRunner::toPixels(int x, int y) const {
    // Mouse positions come in window units: with a window 400 wide and a drawable of 800 pixels, x
    // 100 becomes 200. A size of 0 gives a scale of 1 rather than a division by zero.
    const Size pixels = window_->drawableSize(), units = window_->windowSize();
    const float sx = units.width > 0 ? pixels.width / units.width : 1;
    const float sy = units.height > 0 ? pixels.height / units.height : 1;
    return {float(x) * sx, float(y) * sy};
}

void WindowRunner::touch(int phase, Vec2 pixels) {
    lastPoint_ = pixels;
    nursery_touch(game_, phase, pixels.x, pixels.y);
}

void WindowRunner::flushMove() {
    if (!movePending_) return;
    movePending_ = false;
    touch(NURSERY_TOUCH_MOVED, pendingMove_);
}

void WindowRunner::endPress() {
    // The button may come up where the window no longer sees it: the touch ends where it was.
    if (!pressed_) return;
    flushMove();
    pressed_ = false;
    touch(NURSERY_TOUCH_ENDED, lastPoint_);
}

void WindowRunner::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        // A phone's or tablet's memory warning: what nothing on show uses goes.
        case SDL_APP_LOWMEMORY: nursery_low_memory(game_); break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != window_->id()) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: returnToForeground(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: endPress(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: followDrawableSize(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A press on a band reaches nothing: the game drops that touch, its moves and its end.
            if (e.button.button != SDL_BUTTON_LEFT || pressed_) break;
            pressed_ = true;
            touch(NURSERY_TOUCH_BEGAN, toPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (!pressed_) break;
            movePending_ = true;  // one move a frame, at the latest point
            pendingMove_ = toPixels(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
            flushMove();
            pressed_ = false;
            touch(NURSERY_TOUCH_ENDED, toPixels(e.button.x, e.button.y));
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) nursery_key(game_, NURSERY_KEY_BACK);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) {
                window_->setFullscreen(!window_->isFullscreen());
                followDrawableSize();
            } else if (e.key.keysym.sym == SDLK_F12) {
                takeScreenshot();
            }
            break;
        default: break;
    }
}

void WindowRunner::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    endPress();
    nursery_background(game_);
}

void WindowRunner::returnToForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    nursery_foreground(game_);
}

void WindowRunner::takeScreenshot() {
    std::string name;
    std::error_code ec;
    do name = "screenshot-" + std::to_string(++screenshots_) + ".png";
    while (std::filesystem::exists(name, ec));
    if (screenshot(name)) std::fprintf(stderr, "nursery: wrote %s\n", name.c_str());
}
