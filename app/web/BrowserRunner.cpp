#include "BrowserRunner.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "web/WebCanvas.h"

using engine::Size;
using engine::Vec2;
using engine::WebCanvas;

// The page's side (engine/web/bridge.js).
extern "C" {
void nursery_trace_line(const char* line);
void nursery_trace_end();
int nursery_offer_file(const char* path, const char* name, const char* mime);
void nursery_store_sync();
// Lets the browser start the sound: called from a touch-end, pointer-up, click or key handler.
void nursery_audio_unlock();
}

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kFrameMs = 1000.0 / 60.0;
// Frames one animation frame may run when the page fell behind; further behind than this (the
// tab was busy), the missed time is dropped rather than played in a burst.
constexpr double kMaxFramesPerTick = 4;
// Unpaced, frames run for about this long per animation frame, so the page stays responsive.
constexpr double kUnpacedBudgetMs = 25;
// The writable directory when the page gives none: the page keeps it in IndexedDB.
constexpr const char* kStore = "/store";

bool endsWith(const char* s, const char* tail) {
    const size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// The canvas' size in pixels, as the game takes it.
bool sameSize(Size a, Size b) { return int(a.width) == int(b.width) && int(a.height) == int(b.height); }

}  // namespace

BrowserRunner::BrowserRunner(Options options, BrowserScript script, BrowserSettings settings)
    : options_(std::move(options)), settings_(settings), script_(std::move(script)) {}

BrowserRunner::~BrowserRunner() {
    if (game_) nursery_destroy(game_);
    host_.reset();
    canvas_.reset();
}

bool BrowserRunner::start(std::string& error) {
    // The attributes the game draws with: 8-bit colour and alpha, 24-bit depth, 8-bit stencil.
    canvas_ = WebCanvas::open(kCanvas, engine::GLContextAttrs{}, error);
    if (!canvas_) return false;
    if (settings_.fixedScreen) {
        canvas_->setFixedSize(options_.screenWidth, options_.screenHeight);
    } else {
        canvas_->keepShape(Size(float(options_.screenWidth), float(options_.screenHeight)));
        canvas_->fitToPage();
    }

    const std::string writable = options_.writable ? *options_.writable : kStore;
    host_ = std::make_unique<WebHost>(writable);
    const nursery_host host = host_->callbacks();
    std::vector<const char*> art;
    nursery_config config;
    nursery_config_init(&config);
    configureGame(options_, config, art);
    config.writable = writable.c_str();
    config.drawing = NURSERY_DRAW_CURRENT_CONTEXT;  // the canvas' context, current since open
    config.sound = NURSERY_SOUND_DEVICE;             // Web Audio
    config.trace_line = [](void* self, const char* line) { static_cast<BrowserRunner*>(self)->traceLine(line); };
    config.file_written = [](void* self, const char* path, int picture) {
        static_cast<BrowserRunner*>(self)->fileWritten(path, picture != 0);
    };
    config.line_user = this;
    config.host = &host;
    if (nursery_create(&config, &game_) != NURSERY_OK) {
        error = nursery_last_error();
        game_ = nullptr;
        return false;
    }
    host_->attach(game_);
    surface_ = Size(float(options_.screenWidth), float(options_.screenHeight));
    followCanvasSize();

    if (script_.given) {
        scriptDone_ = false;
        for (const std::string& line : script_.lines) {
            const nursery_status queued = nursery_script_queue(game_, line.data(), line.size());
            if (queued == NURSERY_STOPPED) break;  // a quit before any frame
            if (queued != NURSERY_OK) {
                error = std::string("script ") + nursery_last_error();
                return false;
            }
        }
        // A fast replay draws the screen only for its screenshots, as headless.
        if (settings_.unpaced) nursery_present_frames(game_, 0);
    } else {
        settings_.unpaced = false;  // without a script there is nothing to replay fast: the game plays
    }
    registerInput();
    return true;
}

void BrowserRunner::run() {
    lastTick_ = emscripten_get_now();
    // A rate of 0 ties the loop to the browser's animation frames, and false lets the call return.
    // The loop keeps a bare pointer to this runner, which must therefore stay alive while it runs.
    emscripten_set_main_loop_arg([](void* self) { static_cast<BrowserRunner*>(self)->tick(); }, this, 0, false);
}

void BrowserRunner::traceLine(const char* line) {
    nursery_trace_line(line);
    // The store's files are saved whenever it flushes.
    if (endsWith(line, " store flush")) nursery_store_sync();
}

void BrowserRunner::tick() {
    if (stopped_) return;
    followCanvasSize();
    followAway();
    runTick();
    if (!stopped_) publishDialog();  // as the frames just run left it
}

void BrowserRunner::runTick() {
    const double now = emscripten_get_now();
    if (settings_.unpaced) {
        while (!stopped_ && settings_.unpaced && emscripten_get_now() - now < kUnpacedBudgetMs) frame();
        lastTick_ = now;
        return;
    }
    owedFrames_ += (now - lastTick_) / kFrameMs;
    lastTick_ = now;
    if (owedFrames_ > kMaxFramesPerTick) owedFrames_ = 1;
    // A little slack, so that an animation frame a hair early still runs its frame.
    for (int i = 0; owedFrames_ >= 0.9 && i < int(kMaxFramesPerTick) && !stopped_; ++i) {
        frame();
        owedFrames_ -= 1;
    }
}

void BrowserRunner::frame() {
    const double started = emscripten_get_now();
    runFrame();
    // For the page and its tests: the frames run and the time they took (ms).
    EM_ASM({
        if (!Module.frameCount) Module.firstFrameAt = performance.now();  // ms since the page's navigation began
        Module.frameCount = (Module.frameCount || 0) + 1;
        Module.frameMsTotal = (Module.frameMsTotal || 0) + $0;
    }, emscripten_get_now() - started);
}

void BrowserRunner::runFrame() {
    flushMove();
    const auto queueRanOut = [this] {
        int pending = 0;
        return nursery_script_pending(game_, &pending) == NURSERY_OK && pending == 0;
    };
    // A script whose every line passes no frame has run out before its first frame.
    if (!scriptDone_ && queueRanOut()) {
        scriptEnded(false);
        if (stopped_) return;
    }
    const nursery_status status = nursery_frame(game_);
    if (status == NURSERY_STOPPED) {  // a queued quit
        if (!scriptDone_) scriptEnded(true);
        else stop();
        return;
    }
    if (status != NURSERY_OK) {
        std::cerr << "nursery: " << nursery_last_error() << '\n';
        stop();
        return;
    }
    if (!scriptDone_ && queueRanOut()) scriptEnded(false);
}

void BrowserRunner::fileWritten(const char* path, bool picture) {
    const auto same = [path](const WrittenFile& f) { return f.path == path; };
    if (std::find_if(filesWritten_.begin(), filesWritten_.end(), same) == filesWritten_.end())
        filesWritten_.push_back({path, picture});
}

void BrowserRunner::scriptEnded(bool stopped) {
    scriptDone_ = true;
    // The files the script wrote, offered as downloads, each once, as last written.
    for (const WrittenFile& file : filesWritten_) {
        const std::string name = std::filesystem::path(file.path).filename().string();
        nursery_offer_file(file.path.c_str(), name.c_str(), file.picture ? "image/png" : "application/json");
    }
    // The game plays on at 60 frames a second, however fast the script was replayed.
    settings_.unpaced = false;
    nursery_present_frames(game_, 1);
    lastTick_ = emscripten_get_now();
    owedFrames_ = 0;
    nursery_trace_end();
    if (stopped) stop();
}

void BrowserRunner::stop() {
    stopped_ = true;
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.onQuit) Module.onQuit(); });
}

void BrowserRunner::followCanvasSize() {
    if (!canvas_ || !game_ || canvas_->hasFixedSize()) return;
    canvas_->fitToPage();
    const Size pixels = canvas_->pixelSize();
    if (pixels.width < 1 || pixels.height < 1 || sameSize(pixels, surface_)) return;
    if (nursery_resize(game_, int(pixels.width), int(pixels.height)) == NURSERY_OK) surface_ = pixels;
}

void BrowserRunner::followAway() {
    // The page's own screens (screens.js): "turn the device" and the goodbye screen.
    const bool away = EM_ASM_INT({ return Module.screens && Module.screens.away() ? 1 : 0; }) != 0;
    if (away == away_) return;
    away_ = away;
    followBackground();
}

void BrowserRunner::followBackground() {
    if (hidden_ || away_) enterBackground();
    else returnToForeground();
}

void BrowserRunner::publishDialog() {
    // The game's dialog, its buttons in canvas pixels; "null" when none is up.
    size_t length = 0;
    if (dialogBuffer_.empty()) dialogBuffer_.resize(1024);
    nursery_status status = nursery_dialog(game_, dialogBuffer_.data(), dialogBuffer_.size(), &length);
    if (status == NURSERY_ERROR_BUFFER_TOO_SMALL) {
        dialogBuffer_.resize(length + 1);
        status = nursery_dialog(game_, dialogBuffer_.data(), dialogBuffer_.size(), &length);
    }
    if (status != NURSERY_OK) return;
    const std::string json(dialogBuffer_.data(), length);
    // The canvas' mapping from its pixels to the page's client points is a scale and a shift:
    // the page's JavaScript applies it to each button. (Read only while a dialog is up: it asks
    // the page for the canvas' box.)
    Vec2 origin, unit;
    if (json != "null") {
        origin = canvas_->pixelsToClient(Vec2(0, 0));
        unit = canvas_->pixelsToClient(Vec2(1, 1));
    }
    const double sx = double(unit.x) - origin.x, sy = double(unit.y) - origin.y;
    const std::string published = json == "null" ? json
                                                 : json + " " + std::to_string(origin.x) + " " + std::to_string(origin.y) +
                                                       " " + std::to_string(sx) + " " + std::to_string(sy);
    if (published == publishedDialog_) return;
    publishedDialog_ = published;
    EM_ASM({
        var dialog = JSON.parse(UTF8ToString($0));
        if (dialog) {
            for (var name in dialog.buttons) {
                var b = dialog.buttons[name];
                b[0] = $1 + b[0] * $3;
                b[1] = $2 + b[1] * $4;
            }
        }
        Module.nurseryDialog = dialog;
    }, json.c_str(), origin.x, origin.y, sx, sy);
}

void BrowserRunner::touch(int phase, Vec2 pixels) {
    lastPoint_ = pixels;
    nursery_touch(game_, phase, pixels.x, pixels.y);
}

void BrowserRunner::flushMove() {
    if (!movePending_) return;
    movePending_ = false;
    touch(NURSERY_TOUCH_MOVED, pendingMove_);
}

void BrowserRunner::endPress() {
    if (!mousePressed_ && finger_ < 0) return;
    flushMove();
    mousePressed_ = false;
    finger_ = -1;
    touch(NURSERY_TOUCH_ENDED, lastPoint_);
}

void BrowserRunner::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    endPress();
    nursery_background(game_);
    nursery_store_sync();
}

void BrowserRunner::returnToForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    lastTick_ = emscripten_get_now();  // the hidden time is not owed
    owedFrames_ = 0;
    nursery_foreground(game_);
}

void BrowserRunner::registerInput() {
    // Presses count only on the canvas, while moves and releases are taken from the whole window,
    // so a drag that leaves the canvas still gets its end. The lambdas adapt emscripten's typed
    // events to the void pointers of the static handlers.
    emscripten_set_mousedown_callback(kCanvas, this, true, [](int t, const EmscriptenMouseEvent* e, void* s) {
        return onMouse(t, e, s);
    });
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                      [](int t, const EmscriptenMouseEvent* e, void* s) { return onMouse(t, e, s); });
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                    [](int t, const EmscriptenMouseEvent* e, void* s) { return onMouse(t, e, s); });
    // The canvas is enough for all four touch events, because the browser keeps sending a touch to
    // the element where it began, even after the finger slides off.
    auto touchCb = [](int t, const EmscriptenTouchEvent* e, void* s) { return onTouch(t, e, s); };
    emscripten_set_touchstart_callback(kCanvas, this, true, touchCb);
    emscripten_set_touchmove_callback(kCanvas, this, true, touchCb);
    emscripten_set_touchend_callback(kCanvas, this, true, touchCb);
    emscripten_set_touchcancel_callback(kCanvas, this, true, touchCb);
    auto keyCb = [](int t, const EmscriptenKeyboardEvent* e, void* s) { return onKey(t, e, s); };
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, keyCb);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, keyCb);
    emscripten_set_visibilitychange_callback(this, true, [](int t, const EmscriptenVisibilityChangeEvent* e, void* s) {
        return onVisibility(t, e, s);
    });
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                   [](int t, const EmscriptenUiEvent* e, void* s) { return onResize(t, e, s); });
}

int BrowserRunner::onMouse(int type, const void* event, void* self) {
    auto& r = *static_cast<BrowserRunner*>(self);
    const auto& e = *static_cast<const EmscriptenMouseEvent*>(event);
    if (r.stopped_ || r.inBackground_) return 0;
    const Vec2 p = r.canvas_->clientToPixels(double(e.clientX), double(e.clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            nursery_audio_unlock();
            if (e.button != 0 || r.mousePressed_ || r.finger_ >= 0) return 0;
            r.mousePressed_ = true;
            r.touch(NURSERY_TOUCH_BEGAN, p);
            return 1;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!r.mousePressed_) return 0;
            r.movePending_ = true;  // one move a frame, at the latest point
            r.pendingMove_ = p;
            return 0;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e.button != 0 || !r.mousePressed_) return 0;
            r.flushMove();
            r.mousePressed_ = false;
            r.touch(NURSERY_TOUCH_ENDED, p);
            return 1;
        default: return 0;
    }
}

int BrowserRunner::onTouch(int type, const void* event, void* self) {
    auto& r = *static_cast<BrowserRunner*>(self);
    const auto& e = *static_cast<const EmscriptenTouchEvent*>(event);
    if (r.stopped_ || r.inBackground_) return 1;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) nursery_audio_unlock();  // browsers allow it when a touch ends
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = r.canvas_->clientToPixels(double(t.clientX), double(t.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // The first finger plays; others are ignored until it lifts (the game is single-touch).
            if (r.finger_ >= 0 || r.mousePressed_) continue;
            r.finger_ = t.identifier;
            r.touch(NURSERY_TOUCH_BEGAN, p);
        } else if (t.identifier == r.finger_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                r.movePending_ = true;
                r.pendingMove_ = p;
            } else {
                r.flushMove();
                r.finger_ = -1;
                r.touch(NURSERY_TOUCH_ENDED, p);
            }
        }
    }
    return 1;  // no emulated mouse events, no scrolling or zooming of the page
}

int BrowserRunner::onKey(int type, const void* event, void* self) {
    auto& r = *static_cast<BrowserRunner*>(self);
    const auto& e = *static_cast<const EmscriptenKeyboardEvent*>(event);
    nursery_audio_unlock();
    if (r.stopped_ || std::strcmp(e.key, "Escape") != 0) return 0;
    if (type == EMSCRIPTEN_EVENT_KEYUP && !r.inBackground_) nursery_key(r.game_, NURSERY_KEY_BACK);
    return 1;
}

int BrowserRunner::onVisibility(int, const void* event, void* self) {
    auto& r = *static_cast<BrowserRunner*>(self);
    const auto& e = *static_cast<const EmscriptenVisibilityChangeEvent*>(event);
    if (r.stopped_) return 0;
    r.hidden_ = e.hidden;
    r.followBackground();
    return 0;
}

int BrowserRunner::onResize(int, const void*, void* self) {
    static_cast<BrowserRunner*>(self)->followCanvasSize();
    return 0;
}
