#include "BrowserRunner.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "WebHost.h"
#include "core/Dialogs.h"
#include "platform/GLView.h"
#include "render/GLRenderer.h"
#include "render/Renderer.h"
#include "scene/Stage.h"
#include "web/WebAudioBackend.h"
#include "web/WebCanvas.h"

using namespace engine;

extern "C" {
void nursery_trace_line(const char* line);
void nursery_trace_end();
int nursery_offer_file(const char* path, const char* name, const char* mime);
void nursery_store_sync();
}

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kFrameMs = 1000.0 / 60.0;
// Frames one animation frame may run when the page fell behind; further behind than this (the
// tab was busy), the missed time is dropped rather than played in a burst.
constexpr double kMaxFramesPerTick = 4;
// Unpaced, frames run for about this long per animation frame, so the page stays responsive.
constexpr double kUnpacedBudgetMs = 25;

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

BrowserRunner::BrowserRunner(Options options, std::vector<ScriptCommand> script, BrowserSettings settings)
    : options_(std::move(options)), settings_(settings), commands_(std::move(script)) {}

BrowserRunner::~BrowserRunner() {
    player_.reset();
    session_.reset();
    canvas_.reset();
}

bool BrowserRunner::start(std::string& error) {
    Platform platform;
    platform.openScreen = [this](Size& frame, std::unique_ptr<Renderer>& renderer, std::string& why) {
        canvas_ = WebCanvas::open(kCanvas, GLView::getGLContextAttrs(), why);
        if (!canvas_) return false;
        if (settings_.fixedScreen) canvas_->setFixedSize(options_.screenWidth, options_.screenHeight);
        else {
            canvas_->keepShape(Size(float(options_.screenWidth), float(options_.screenHeight)));
            canvas_->fitToPage();
        }
        canvas_->setPresenting(!(settings_.unpaced && !commands_.empty()));
        renderer = createRenderer(canvas_->context());
        if (!renderer->hasPixels()) {
            why = "the page's WebGL context cannot draw (the log says why)";
            return false;
        }
        frame = canvas_->pixelSize();
        return true;
    };
    platform.makeAudio = [] { return std::make_unique<WebAudioBackend>(); };
    platform.makeHost = [] { return std::make_unique<WebHost>(); };
    platform.defaultWritable = "/store";
    // Every trace line goes to the console; the store's files are saved whenever it flushes.
    auto traceLine = [](const std::string& line) {
        nursery_trace_line(line.c_str());
        if (endsWith(line, " store flush")) nursery_store_sync();
    };
    session_ = std::make_unique<Session>(options_, traceLine, std::move(platform));
    if (!session_->start(error)) return false;
    if (!commands_.empty()) {
        player_ = std::make_unique<ScriptPlayer>(*session_, std::move(commands_));
        player_->onFileCommand = [](const ScriptCommand& c) {
            const bool png = c.kind == ScriptCommand::Kind::Screenshot;
            const std::string name = std::filesystem::path(c.file).filename().string();
            nursery_offer_file(c.file.c_str(), name.c_str(), png ? "image/png" : "application/json");
        };
    } else {
        scriptDone_ = true;
    }
    registerInput();
    return true;
}

void BrowserRunner::run() {
    lastTick_ = emscripten_get_now();
    emscripten_set_main_loop_arg([](void* self) { static_cast<BrowserRunner*>(self)->tick(); }, this, 0, false);
}

void BrowserRunner::tick() {
    if (stopped_) return;
    followCanvasSize();
    followAway();
    runTick();
    publishDialog();  // as the frames just run left it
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
    if (!scriptDone_) {
        if (player_->step()) return;
        scriptEnded();
        if (stopped_) return;
    }
    session_->frames(1);
}

void BrowserRunner::scriptEnded() {
    scriptDone_ = true;
    // The game plays on at 60 frames a second, however fast the script was replayed.
    settings_.unpaced = false;
    canvas_->setPresenting(true);
    lastTick_ = emscripten_get_now();
    owedFrames_ = 0;
    nursery_trace_end();
    if (player_->quitRequested() || session_->hasEnded()) {
        stopped_ = true;
        emscripten_cancel_main_loop();
        EM_ASM({ if (Module.onQuit) Module.onQuit(); });
    }
}

void BrowserRunner::followCanvasSize() {
    if (!canvas_ || canvas_->hasFixedSize()) return;
    canvas_->fitToPage();
    GLView* view = Stage::get().view();
    const Size pixels = canvas_->pixelSize();
    if (view && pixels.width > 0 && pixels.height > 0 && !(pixels == view->getFrameSize())) view->setFrameSize(pixels);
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
    std::string json = "null";
    if (const Dialog* dialog = shownDialog()) {
        json = "{\"question\":\"" + dialog->question() + "\",\"buttons\":{";
        bool first = true;
        for (const std::string& name : Dialog::buttonNames()) {
            const std::optional<Vec2> at = dialog->buttonCentre(name);
            if (!at) continue;
            const Vec2 client = canvas_->pixelsToClient(Stage::get().designToView(*at));
            json += std::string(first ? "" : ",") + "\"" + name + "\":[" + std::to_string(client.x) + "," +
                    std::to_string(client.y) + "]";
            first = false;
        }
        json += "}}";
    }
    if (json == publishedDialog_) return;
    publishedDialog_ = json;
    EM_ASM({ Module.nurseryDialog = JSON.parse(UTF8ToString($0)); }, json.c_str());
}

void BrowserRunner::touch(InputEvent::Kind phase, Vec2 pixels) {
    lastPoint_ = pixels;
    session_->queueTouch(phase, Stage::get().viewToDesign(pixels));
}

void BrowserRunner::flushMove() {
    if (!movePending_) return;
    movePending_ = false;
    touch(InputEvent::Kind::TouchMoved, pendingMove_);
}

void BrowserRunner::endPress() {
    if (!mousePressed_ && finger_ < 0) return;
    flushMove();
    mousePressed_ = false;
    finger_ = -1;
    touch(InputEvent::Kind::TouchEnded, lastPoint_);
}

void BrowserRunner::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    endPress();
    session_->background();
    nursery_store_sync();
}

void BrowserRunner::returnToForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    lastTick_ = emscripten_get_now();  // the hidden time is not owed
    owedFrames_ = 0;
    session_->foreground();
}

void BrowserRunner::registerInput() {
    emscripten_set_mousedown_callback(kCanvas, this, true, [](int t, const EmscriptenMouseEvent* e, void* s) {
        return onMouse(t, e, s);
    });
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                      [](int t, const EmscriptenMouseEvent* e, void* s) { return onMouse(t, e, s); });
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                    [](int t, const EmscriptenMouseEvent* e, void* s) { return onMouse(t, e, s); });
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
            WebAudioBackend::unlock();
            if (e.button != 0 || r.mousePressed_ || r.finger_ >= 0) return 0;
            r.mousePressed_ = true;
            r.touch(InputEvent::Kind::TouchBegan, p);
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
            r.touch(InputEvent::Kind::TouchEnded, p);
            return 1;
        default: return 0;
    }
}

int BrowserRunner::onTouch(int type, const void* event, void* self) {
    auto& r = *static_cast<BrowserRunner*>(self);
    const auto& e = *static_cast<const EmscriptenTouchEvent*>(event);
    if (r.stopped_ || r.inBackground_) return 1;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) WebAudioBackend::unlock();  // browsers allow it when a touch ends
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = r.canvas_->clientToPixels(double(t.clientX), double(t.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // The first finger plays; others are ignored until it lifts (the game is single-touch).
            if (r.finger_ >= 0 || r.mousePressed_) continue;
            r.finger_ = t.identifier;
            r.touch(InputEvent::Kind::TouchBegan, p);
        } else if (t.identifier == r.finger_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                r.movePending_ = true;
                r.pendingMove_ = p;
            } else {
                r.flushMove();
                r.finger_ = -1;
                r.touch(InputEvent::Kind::TouchEnded, p);
            }
        }
    }
    return 1;  // no emulated mouse events, no scrolling or zooming of the page
}

int BrowserRunner::onKey(int type, const void* event, void* self) {
    auto& r = *static_cast<BrowserRunner*>(self);
    const auto& e = *static_cast<const EmscriptenKeyboardEvent*>(event);
    WebAudioBackend::unlock();
    if (r.stopped_ || std::strcmp(e.key, "Escape") != 0) return 0;
    if (type == EMSCRIPTEN_EVENT_KEYUP && !r.inBackground_) r.session_->queueKey(int(KeyCode::Back));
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
