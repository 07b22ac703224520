#include "WindowRunner.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "audio/RecordingAudioBackend.h"
#include "core/Director.h"
#include "platform/GLView.h"
#include "platform/Log.h"
#include "render/GLRenderer.h"
#include "render/Renderer.h"
#include "scene/Stage.h"
#include "sdl/MixerAudioBackend.h"
#include "sdl/SdlWindow.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "Nursery";
constexpr double kFrameSeconds = 1.0 / 60.0;
// Further behind than this (a dialog was open, the machine stalled), the pacer starts afresh
// rather than running the missed frames in a burst.
constexpr double kMaxLagSeconds = 0.25;

double nowSeconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

std::unique_ptr<AudioBackend> openSound() {
    std::string error;
    if (auto mixer = MixerAudioBackend::open(error)) return mixer;
    logWarning("audio: %s; playing without sound", error.c_str());
    return std::make_unique<RecordingAudioBackend>();
}

}  // namespace

void WindowRunner::Pacer::restart() { next = nowSeconds(); }

void WindowRunner::Pacer::wait() {
    next += kFrameSeconds;
    const double now = nowSeconds();
    if (now > next + kMaxLagSeconds) {
        next = now;
        return;
    }
    if (now < next) SDL_Delay(Uint32((next - now) * 1000.0));
}

std::string WindowRunner::defaultWritableDir() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/nursery";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/nursery";
}

WindowRunner::WindowRunner(Options options, Session::TraceLine traceLine, WindowSettings settings)
    : options_(std::move(options)), traceLine_(std::move(traceLine)), settings_(std::move(settings)) {}

WindowRunner::~WindowRunner() {
    session_.reset();  // the renderer, the sound device and the host first
    window_.reset();
    SDL_Quit();
    log_.reset();
    setWarningsToConsole(false);
}

// The game's log lines go to nursery.log in the writable directory; standard error gets only
// the warnings, or every line with --verbose.
void WindowRunner::keepLog() {
    setWarningsToConsole(true);
    const std::string dir = options_.writable ? *options_.writable : defaultWritableDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) return;  // the session says why
    const std::string path = (std::filesystem::path(dir) / kLogName).string();
    auto file = std::make_unique<LogFile>();
    std::string error;
    if (file->open(path, error)) {
        file->note(versionText());
        log_ = std::move(file);
    }
    else std::fprintf(stderr, "nursery: cannot keep the log in %s: %s\n", path.c_str(), error.c_str());
}

bool WindowRunner::start(std::string& error) {
    Platform platform;
    platform.openScreen = [this](Size& frame, std::unique_ptr<Renderer>& renderer, std::string& why) {
        return openScreen(frame, renderer, why);
    };
    platform.makeAudio = &openSound;
    platform.makeHost = [this]() -> std::unique_ptr<HostBackend> {
        DesktopHostHooks hooks = settings_.host;
        hooks.quit = [this] { requestQuit(); };
        return std::make_unique<DesktopHost>(std::move(hooks));
    };
    platform.defaultWritable = defaultWritableDir();
    platform.logToConsole = options_.verbose;
    platform.afterFrame = [this] { return afterFrame(); };
    keepLog();
    session_ = std::make_unique<Session>(options_, traceLine_, std::move(platform));
    return session_->start(error);
}

bool WindowRunner::openScreen(Size& framePixels, std::unique_ptr<Renderer>& renderer, std::string& error) {
    // The window is made with the context attributes the application asked for.
    window_ = SdlWindow::open(kTitle, options_.screenWidth, options_.screenHeight, GLView::getGLContextAttrs(), error);
    if (!window_) {
        error = "cannot open a window: " + error + "; run with --headless";
        return false;
    }
    renderer = createRenderer(window_->context());
    if (!renderer->hasPixels()) {
        renderer.reset();
        window_.reset();
        error = "cannot open a window: its OpenGL ES 2 context cannot draw (the log says why); run with --headless";
        return false;
    }
    framePixels = window_->drawableSize();
    return true;
}

int WindowRunner::run(const std::vector<ScriptCommand>& script) {
    pacer_.restart();
    for (const ScriptCommand& command : script)
        if (!session_->execute(command)) return 0;
    while (!session_->hasEnded()) session_->frames(1);
    return 0;
}

bool WindowRunner::afterFrame() {
    if (settings_.paced) pacer_.wait();
    pumpEvents();
    return !quit_;
}

void WindowRunner::pumpEvents() {
    SDL_Event event;
    while (!quit_ && SDL_PollEvent(&event)) handleEvent(event);
    flushMove();
    followDrawableSize();
}

void WindowRunner::followDrawableSize() {
    GLView* view = Stage::get().view();
    // The view is the picture: the design space is stretched over it, not over the bands.
    const Size picture = window_->pictureRect().size;
    // A minimised window may report no size; the view keeps the last real one.
    if (!view || picture.width <= 0 || picture.height <= 0 || picture == view->getFrameSize()) return;
    view->setFrameSize(picture);
}

Vec2 WindowRunner::toPixels(int x, int y) const {
    const Size pixels = window_->drawableSize(), units = window_->windowSize();
    const float sx = units.width > 0 ? pixels.width / units.width : 1;
    const float sy = units.height > 0 ? pixels.height / units.height : 1;
    const Rect picture = window_->pictureRect();
    return {float(x) * sx - picture.getMinX(), float(y) * sy - picture.getMinY()};
}

bool WindowRunner::onPicture(Vec2 pixels) const {
    const Size picture = window_->pictureRect().size;
    return pixels.x >= 0 && pixels.y >= 0 && pixels.x < picture.width && pixels.y < picture.height;
}

void WindowRunner::touch(InputEvent::Kind phase, Vec2 pixels) {
    lastPoint_ = pixels;
    session_->queueTouch(phase, Stage::get().viewToDesign(pixels));
}

void WindowRunner::flushMove() {
    if (!movePending_) return;
    movePending_ = false;
    touch(InputEvent::Kind::TouchMoved, pendingMove_);
}

void WindowRunner::endPress() {
    // The button may come up where the window no longer sees it: the touch ends where it was.
    if (!pressed_) return;
    flushMove();
    pressed_ = false;
    touch(InputEvent::Kind::TouchEnded, lastPoint_);
}

void WindowRunner::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        // A phone's or tablet's memory warning: what nothing on show uses goes.
        case SDL_APP_LOWMEMORY: engine::Director::getInstance()->releaseUnusedMemory(); break;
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
        {
            if (e.button.button != SDL_BUTTON_LEFT || pressed_) break;
            // A press on a band reaches nothing: no touch begins, so its moves and release
            // are not the game's either.
            const Vec2 at = toPixels(e.button.x, e.button.y);
            if (!onPicture(at)) break;
            pressed_ = true;
            touch(InputEvent::Kind::TouchBegan, at);
            break;
        }
        case SDL_MOUSEMOTION:
            if (!pressed_) break;
            movePending_ = true;  // one move a frame, at the latest point
            pendingMove_ = toPixels(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
            flushMove();
            pressed_ = false;
            touch(InputEvent::Kind::TouchEnded, toPixels(e.button.x, e.button.y));
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                session_->queueKey(int(KeyCode::Back));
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
    session_->background();
}

void WindowRunner::returnToForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    session_->foreground();
}

void WindowRunner::takeScreenshot() {
    std::string name;
    std::error_code ec;
    do name = "screenshot-" + std::to_string(++screenshots_) + ".png";
    while (std::filesystem::exists(name, ec));
    if (session_->screenshot(name)) std::fprintf(stderr, "nursery: wrote %s\n", name.c_str());
}
