// The C interface (include/nursery/nursery.h) over the driver's Session: one game a process,
// every argument checked, no C++ exception let out to a C caller.
#include "nursery/nursery.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "CallbackHost.h"
#include "Monkey.h"
#include "ScriptPlayer.h"
#include "audio/RecordingAudioBackend.h"
#include "base/JsonWriter.h"
#include "core/Dialogs.h"
#include "core/Director.h"
#include "kit/mHelper.h"
#include "platform/Budgets.h"
#include "platform/HostBridge.h"
#include "platform/Log.h"
#include "render/GLRenderer.h"
#include "render/HeadlessContext.h"
#include "render/Renderer.h"
#include "scene/Stage.h"
#include "Script.h"
#include "Session.h"
#ifdef __EMSCRIPTEN__
#include "web/WebAudioBackend.h"
#else
#include "sdl/MixerAudioBackend.h"
#endif

using namespace engine;

namespace {

// One message for each thread: a caller reads the error of its own last call, and must ask on the
// thread that made that call.
thread_local std::string lastError;

// Hands the status back, so a check can record its message and leave in a single return statement.
nursery_status fail(nursery_status status, std::string message) {
    lastError = std::move(message);
    return status;
}

// Clears the message too, so that an earlier failure's text is not read as belonging to the call
// that has just succeeded.
nursery_status ok() {
    lastError.clear();
    return NURSERY_OK;
}

// Where the picture lies on a surface of `surface` pixels when it keeps the shape it was made
// with: the largest rectangle of that shape, centred; in pixels from the top-left.
struct Letterbox {
    // The shape is fixed when the game is created; the surface follows nursery_resize. They start
    // equal, so there are no bands until a resize gives the surface other proportions.
    Size shape, surface;
    // Whether frames are drawn on the surface (nursery_present_frames).
    bool presenting = true;
    // For example, a 1024x768 shape on a 1920x1080 surface gives a 1440x1080 picture starting at x
    // = 240, with a band of 240 pixels on either side.
    Rect picture() const { return fitPicture(surface, shape); }
};

// The bands' colour: a neutral dark grey, as the desktop window's.
constexpr Color4F kBandColor{24 / 255.0f, 24 / 255.0f, 24 / 255.0f, 1};

// The context current on the caller's thread, whose default framebuffer is the screen. The
// caller makes it current and shows each frame; the game only draws.
class CallersContext : public GLContext {
public:
    // The box is shared with the Game, read-only here: what nursery_resize and
    // nursery_present_frames write to it is what the next call on this context reads, with nothing
    // to pass along.
    explicit CallersContext(std::shared_ptr<const Letterbox> box) : box_(std::move(box)) {}
    // The caller's to make current; without one the GL has no version to tell.
    bool makeCurrent() override { return glGetString(GL_VERSION) != nullptr; }
    void swapBuffers() override {}
    Size framebufferSize() const override { return box_->surface; }
    bool presentsFrames() const override { return box_->presenting; }
    Rect pictureArea() const override {
        // GL counts rows from the bottom.
        const Rect r = box_->picture();
        // The picture's lower edge, measured from the top, becomes its distance from the bottom
        // row. On a 1024x1000 surface a 1024x768 picture spans rows 116 to 884 from the top, so
        // its GL origin is at 1000 - 884 = 116.
        return Rect(r.getMinX(), box_->surface.height - r.getMaxY(), r.size.width, r.size.height);
    }
    Color4F bandColor() const override { return kBandColor; }

private:
    std::shared_ptr<const Letterbox> box_;
};

std::unique_ptr<AudioBackend> openSoundDevice() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<WebAudioBackend>();
#else
    std::string error;
    // A device that will not open does not stop the game from starting: the reason is logged as a
    // warning and a recording backend stands in for the mixer.
    if (auto mixer = MixerAudioBackend::open(error)) return mixer;
    logWarning("audio: %s; playing without sound", error.c_str());
    return std::make_unique<RecordingAudioBackend>();
#endif
}

// The running game. The handle given out is its generation number, never an address, so a
// handle kept after destroy is recognised as stale however memory has been reused since.
struct Game {
    // nursery_create numbers games from 1, so a running game's handle is never null and 0 marks a
    // Game not yet numbered.
    uintptr_t generation = 0;
    nursery_line_fn traceFn = nullptr;
    nursery_line_fn logFn = nullptr;
    nursery_line_fn warningFn = nullptr;
    void (*fileFn)(void*, const char*, int) = nullptr;
    // Goes to the trace, log, warning and file callbacks alike; frameUser goes to frameDone alone.
    void* lineUser = nullptr;
    int (*frameDone)(void*) = nullptr;
    void* frameUser = nullptr;
    int drawing = NURSERY_DRAW_OFFSCREEN;
    // Held jointly with the CallersContext when the game draws into the caller's context.
    std::shared_ptr<Letterbox> box;
    // Outlives the session, so that the session's last lines are kept.
    std::unique_ptr<LogFile> logFile;
    // A touch that began on a band: it, its moves and its end reach nothing.
    bool touchOnBand = false;
    // Declared before the queue, whose player is built over this session: members are destroyed in
    // reverse order, so the player goes first.
    std::unique_ptr<Session> session;
    // Lines queued by nursery_script_queue, taken a frame at a time by nursery_frame.
    std::unique_ptr<ScriptPlayer> queue;
    // Sees every trace line while a monkey plays.
    Session::TraceLine watch;
    // Lines given so far, through nursery_script_line and nursery_script_queue together. It
    // supplies the line number in script errors.
    int scriptLines = 0;
};

// The one game of the process, null between games. It owns everything made for the game, and each
// call that takes a handle is checked against it.
std::unique_ptr<Game> running;
// Never set back, not even by nursery_destroy, so a later game does not get an earlier one's
// number.
uintptr_t lastGeneration = 0;

// The number is only dressed as a pointer. It must never be dereferenced, only compared.
nursery_game* handleOf(const Game& game) { return reinterpret_cast<nursery_game*>(game.generation); }

// The running game the handle names, or null with the error set.
Game* gameOf(nursery_game* handle, nursery_status& status) {
    if (!handle) {
        status = fail(NURSERY_ERROR_NULL_HANDLE, "the game handle is null");
        return nullptr;
    }
    // The handle is compared as a value and not followed, so any stray pointer can be tested here.
    // If game 1 was destroyed and game 2 is running, handle 1 differs from handle 2 and is refused
    // as stale.
    if (!running || handleOf(*running) != handle) {
        status = fail(NURSERY_ERROR_STALE_HANDLE, "the game handle is not the running game's (destroyed, or never made by nursery_create)");
        return nullptr;
    }
    // The error text is left alone here; the caller's own ok() or fail() settles it.
    status = NURSERY_OK;
    return running.get();
}

// A string argument: not null and not longer than NURSERY_MAX_STRING (read no further).
bool checkString(const char* s, const char* what, nursery_status& status) {
    if (!s) {
        status = fail(NURSERY_ERROR_NULL_ARGUMENT, std::string(what) + " is null");
        return false;
    }
    // Looking one byte past the limit is enough to tell the cases apart: a string of exactly
    // NURSERY_MAX_STRING bytes passes, and a result of one more means too long, whatever follows.
    if (::strnlen(s, NURSERY_MAX_STRING + 1) > NURSERY_MAX_STRING) {
        status = fail(NURSERY_ERROR_BAD_ARGUMENT, std::string(what) + " is longer than " +
                                                      std::to_string(NURSERY_MAX_STRING) + " bytes");
        return false;
    }
    return true;
}

// Needed ahead of any range check: comparisons with NaN are false, so a test such as "below 0 or
// above the limit" would let it through.
bool checkFinite(double v, const char* what, nursery_status& status) {
    if (!std::isfinite(v)) {
        status = fail(NURSERY_ERROR_BAD_ARGUMENT, std::string(what) + " is not a finite number");
        return false;
    }
    return true;
}

// The pack installed with the library: a folder "assets" beside it (a build tree), else where
// the install rules put it relative to the library's folder.
std::string defaultAssets() {
    Dl_info info{};
    // Asks the loader which file holds this very function, which is the library itself, or the
    // program when it is linked in statically. With no answer, "assets" is taken relative to the
    // working directory.
    if (!::dladdr(reinterpret_cast<void*>(&defaultAssets), &info) || !info.dli_fname) return "assets";
    std::error_code ec;
    const auto folder = std::filesystem::absolute(info.dli_fname, ec).parent_path();
    const auto beside = folder / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
#ifdef NURSERY_PACK_FROM_LIBRARY
    const auto installed = (folder / NURSERY_PACK_FROM_LIBRARY).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
#endif
    // Returned even though no such folder was found; whether there is a pack at all is not decided
    // here.
    return beside.string();
}

void passLine(Game& game, const std::string& line) {
    // The monkey's watcher hears the line before the host does, and hears it even when the host
    // gave no trace callback.
    if (game.watch) game.watch(line);
    if (game.traceFn) game.traceFn(game.lineUser, line.c_str());
}

void passLog(Game& game, std::string_view line, bool warning) {
    // Leaves before the copy below when nobody listens. The copy is needed because a string_view
    // need not end in a null byte, which the C callbacks rely on.
    if (!game.logFn && !(warning && game.warningFn)) return;
    const std::string text(line);
    if (game.logFn) game.logFn(game.lineUser, text.c_str());
    // A warning goes to both callbacks when both are set: the log callback gets every line, this
    // one the warnings alone.
    if (warning && game.warningFn) game.warningFn(game.lineUser, text.c_str());
}

// A buffer filled as nursery_dump documents it.
nursery_status copyOut(const std::string& text, char* buffer, size_t capacity, size_t* length, const char* what) {
    if (!length) return fail(NURSERY_ERROR_NULL_ARGUMENT, "length is null");
    // A null buffer is accepted only with capacity 0, which is how a caller asks for the length
    // alone.
    if (!buffer && capacity > 0) return fail(NURSERY_ERROR_NULL_ARGUMENT, "buffer is null with a capacity above 0");
    *length = text.size();
    if (!buffer) return ok();
    // The length has been stored by now, so a caller whose buffer was too small can allocate and
    // retry. It leaves out the ending null byte: the text "null" reports 4 but needs a capacity of
    // 5.
    if (capacity < text.size() + 1)
        return fail(NURSERY_ERROR_BUFFER_TOO_SMALL, std::string(what) + " needs " + std::to_string(text.size() + 1) + " bytes");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return ok();
}

static_assert(NURSERY_SCRIPT_LINE_BYTES == budget::kScriptLineBytes, "the header tells the script's line limit");

// A line of script as nursery_script_line takes it: parsed, numbered, not too long.
nursery_status parseLine(const char* line, size_t length, int number, std::optional<ScriptCommand>& command) {
    if (!line) return fail(NURSERY_ERROR_NULL_ARGUMENT, "line is null");
    // A line of exactly the limit is refused too; the longest one accepted is a byte shorter.
    if (length >= budget::kScriptLineBytes)
        return fail(NURSERY_ERROR_BAD_SCRIPT, "line " + std::to_string(number) + ": as long as " +
                                                  std::to_string(budget::kScriptLineBytes) + " bytes or longer");
    std::string error;
    // The line is taken by its length and needs no null byte at its end. The command can come back
    // empty without an error, for a line that asks for nothing, so callers test it before use.
    command = parseScriptLine(std::string(line, length), number, error);
    if (!error.empty()) return fail(NURSERY_ERROR_BAD_SCRIPT, error);
    return ok();
}

// The game's next line: numbered from 1, every line given counted.
nursery_status readLine(Game& game, const char* line, size_t length, std::optional<ScriptCommand>& command) {
    // Tested before the count goes up, so a null line uses no number. A malformed line does use
    // one, which keeps later error messages in step with the caller's script.
    if (!line) return fail(NURSERY_ERROR_NULL_ARGUMENT, "line is null");
    return parseLine(line, length, ++game.scriptLines, command);
}

// A queued quit, once reached, ends the game. True when it has.
bool endAtQueuedQuit(Game& game) {
    // Called after a step of the queue and after a line is added, as either can bring the queue to
    // its quit.
    if (!game.queue || !game.queue->quitRequested()) return false;
    game.session->end();
    return true;
}

// The host hears of each file a line of script had the game write.
void tellFileWritten(const Game& game, const ScriptCommand& c) {
    // The last argument tells the host the kind of file: 1 for a screenshot, 0 for anything else a
    // command writes.
    if (game.fileFn && c.writesFile())
        game.fileFn(game.lineUser, c.file.c_str(), c.kind == ScriptCommand::Kind::Screenshot ? 1 : 0);
}

// The dialog on show, its buttons' centres in surface pixels from the top-left; "null" when
// none is up.
std::string dialogJson(const Game& game) {
    const Dialog* dialog = shownDialog();
    if (!dialog) return "null";
    const Rect picture = game.box ? game.box->picture() : Rect();
    JsonWriter json;
    json.beginObject().field("question", dialog->question()).key("buttons").beginObject();
    for (const std::string& name : Dialog::buttonNames()) {
        const std::optional<Vec2> at = dialog->buttonCentre(name);
        // The names cover every kind of dialog, so those the shown one has no button for are
        // passed over.
        if (!at) continue;
        // The view's pixels start at the picture's corner, so its origin is added to reach the
        // surface. nursery_touch subtracts the same origin: with a 240-pixel band on the left, a
        // button at 100 in the picture is listed at 340, and a touch at 340 lands on it.
        const Vec2 pixels = Stage::get().designToView(*at);
        json.numbers(name, {pixels.x + picture.getMinX(), pixels.y + picture.getMinY()});
    }
    json.endObject().endObject();
    return json.str();
}

// Runs `body` and turns anything thrown into an error: nothing C++ reaches a C caller.
template <typename Body>
nursery_status guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        return fail(NURSERY_ERROR_INTERNAL, std::string("the game failed: ") + e.what());
    } catch (...) {
        // For thrown values not derived from std::exception, which carry no text to pass on.
        return fail(NURSERY_ERROR_INTERNAL, "the game failed");
    }
}

// Runs `body(game)` on the running game the handle names, guarded; the handle's error when
// there is none.
template <typename Body>
nursery_status withGame(nursery_game* handle, Body&& body) {
    // The handle is resolved inside the guard and before the body runs, so a body gets a game that
    // is not null and its exceptions become NURSERY_ERROR_INTERNAL.
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        return game ? body(game) : status;
    });
}

}  // namespace

extern "C" {

const char* nursery_version(void) { return NURSERY_VERSION; }

// The pointer leads into this thread's message and holds until the next call here that sets or
// clears it; a caller that wants to keep the text must copy it.
const char* nursery_last_error(void) { return lastError.c_str(); }

nursery_status nursery_config_init(nursery_config* config) {
    // All fields are zeroed first, so paths, callbacks, host and art start out unset. The size has
    // to be set after that, because nursery_create refuses a width or height of 0.
    if (!config) return fail(NURSERY_ERROR_NULL_ARGUMENT, "config is null");
    *config = nursery_config{};
    config->width = 1024;
    config->height = 768;
    config->seed = 1;
    config->drawing = NURSERY_DRAW_OFFSCREEN;
    config->sound = NURSERY_SOUND_SILENT;
    return ok();
}

// Arguments are checked before anything is built, so a bad one needs no undoing. Then the Game is
// filled in, the session is made over hooks that point back to it, the Game is published as
// running, and only then is the session started.
nursery_status nursery_create(const nursery_config* config, nursery_game** game) {
    return guarded([&] {
        nursery_status status = NURSERY_OK;
        if (!config) return fail(NURSERY_ERROR_NULL_ARGUMENT, "config is null");
        if (!game) return fail(NURSERY_ERROR_NULL_ARGUMENT, "the handle's place (game) is null");
        *game = nullptr;
        // The caller's handle has been nulled by this point, so a refusal from here on leaves a
        // null handle, which later calls report as such.
        if (running) return fail(NURSERY_ERROR_ALREADY_RUNNING, "a game is already running in this process; destroy it first");
        constexpr int kMaxSide = 16384;
        if (config->width < 1 || config->height < 1 || config->width > kMaxSide || config->height > kMaxSide)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "the screen must be 1 to " + std::to_string(kMaxSide) +
                                                        " pixels each way, not " + std::to_string(config->width) +
                                                        "x" + std::to_string(config->height));
        if (config->drawing != NURSERY_DRAW_OFFSCREEN && config->drawing != NURSERY_DRAW_CURRENT_CONTEXT &&
            config->drawing != NURSERY_DRAW_NONE)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "unknown drawing mode " + std::to_string(config->drawing));
        // The strings are optional: null means the default pack for assets, and simply unset for
        // the others.
        if (config->assets && !checkString(config->assets, "config->assets", status)) return status;
        if (config->writable && !checkString(config->writable, "config->writable", status)) return status;
        if (config->first_scene && !checkString(config->first_scene, "config->first_scene", status)) return status;
        if (config->log_file && !checkString(config->log_file, "config->log_file", status)) return status;
        if (config->art_count > 0 && !config->art)
            return fail(NURSERY_ERROR_NULL_ARGUMENT, "config->art is null with art_count " + std::to_string(config->art_count));
        constexpr size_t kMaxArt = 64;
        // Checked before the loop, which reads art_count entries of the caller's array.
        if (config->art_count > kMaxArt)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "at most " + std::to_string(kMaxArt) + " art folders");
        for (size_t i = 0; i < config->art_count; ++i)
            if (!checkString(config->art[i], ("config->art[" + std::to_string(i) + "]").c_str(), status)) return status;

        Options options;
        // Stays true even when drawing into the caller's context: the screen is supplied by the
        // openScreen hook below, and no window of the driver's own is asked for.
        options.headless = true;
        options.seed = config->seed;
        options.screenWidth = config->width;
        options.screenHeight = config->height;
        // The strings are copied into the options, so the caller may free the config's once this
        // call returns.
        options.assets = config->assets ? config->assets : defaultAssets();
        for (size_t i = 0; i < config->art_count; ++i) options.art.emplace_back(config->art[i]);
        if (config->writable) options.writable = config->writable;
        if (config->first_scene) options.scene = config->first_scene;

        if (config->sound != NURSERY_SOUND_SILENT && config->sound != NURSERY_SOUND_DEVICE)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "unknown sound mode " + std::to_string(config->sound));

        auto made = std::make_unique<Game>();
        // A game that then fails to start has used up its number as well.
        made->generation = ++lastGeneration;
        made->traceFn = config->trace_line;
        made->logFn = config->log_line;
        made->warningFn = config->warning_line;
        made->fileFn = config->file_written;
        made->lineUser = config->line_user;
        made->frameDone = config->frame_done;
        made->frameUser = config->frame_user;
        made->drawing = config->drawing;
        const Size screen(float(config->width), float(config->height));
        made->box = std::make_shared<Letterbox>(Letterbox{screen, screen});

        // Moving the unique_ptr into running does not move the Game itself, so the hooks can hold
        // this address. The price is that none of them may be called after the Game is freed.
        Game* raw = made.get();
        Platform platform;
        platform.openScreen = [raw](Size& pixels, std::unique_ptr<Renderer>& renderer, std::string& why) {
            switch (raw->drawing) {
                case NURSERY_DRAW_CURRENT_CONTEXT:
                    // The requested pixel size is not used here: this context reads its size from
                    // the shared box, so it follows later resizes.
                    renderer = createRenderer(std::make_unique<CallersContext>(raw->box));
                    // Finds out at start-up whether a context is current, through
                    // CallersContext::makeCurrent, so the caller gets an explanation in place of a
                    // blank screen.
                    if (!renderer->hasPixels()) {
                        why = "cannot draw into the current OpenGL ES 2 context (is one current on this thread?)";
                        return false;
                    }
                    return true;
                case NURSERY_DRAW_NONE: renderer = std::make_unique<NullRenderer>(); return true;
                // Only the offscreen mode gets here, as unknown values were turned away above.
                default: renderer = createHeadlessRenderer(pixels); return true;
            }
        };
        if (config->sound == NURSERY_SOUND_DEVICE) platform.makeAudio = &openSoundDevice;
        if (config->host) {
            // The struct of callbacks is copied, so the caller's may go after this call. What its
            // user pointer leads to must last as long as the game.
            const nursery_host host = *config->host;
            platform.makeHost = [host] { return std::make_unique<CallbackHost>(host); };
        }
        if (raw->frameDone) platform.afterFrame = [raw] { return raw->frameDone(raw->frameUser) != 0; };
        made->session = std::make_unique<Session>(
            std::move(options), [raw](const std::string& line) { passLine(*raw, line); }, std::move(platform));
        // The game counts as running from here: what start-up traces reaches the callbacks.
        running = std::move(made);
        setLogObserver([raw](std::string_view line, bool warning) { passLog(*raw, line, warning); });
        std::string logError;
        if (config->log_file) {
            auto file = std::make_unique<LogFile>();
            // A log file that cannot be opened does not fail the call. The reason is kept aside
            // and passed to the callbacks as a warning once the game has started.
            if (file->open(config->log_file, logError)) {
                file->note(std::string("nursery ") + NURSERY_VERSION);
                raw->logFile = std::move(file);
            } else {
                logError = "cannot keep the log in " + std::string(config->log_file) + ": " + logError;
            }
        }
        std::string error;
        if (!raw->session->start(error)) {
            // The observer holds the Game's address, so it is taken away before the Game is freed.
            // Start-up lines have reached the callbacks by now; lines logged during this clean-up
            // do not.
            setLogObserver(nullptr);
            running.reset();
            return fail(NURSERY_ERROR_CANNOT_START, error);
        }
        // Told to the host's callbacks only: the trace stays the same with and without a file.
        if (!logError.empty()) passLog(*raw, logError, true);
        *game = handleOf(*raw);
        return ok();
    });
}

nursery_status nursery_destroy(nursery_game* handle) {
    return withGame(handle, [&](Game*) {
        // The session's last lines (its sound and host going) still reach the callbacks.
        running->queue.reset();
        // The session goes while running still holds the Game, because its closing lines travel
        // through the Game to the callbacks.
        running->session.reset();
        // Only after the session has gone, or its last lines would be lost, and before the Game is
        // freed, as the observer points into it.
        setLogObserver(nullptr);
        running.reset();
        return ok();
    });
}

// Takes its frame from the queued script while there is one to run, otherwise from the session
// directly.
nursery_status nursery_frame(nursery_game* handle) {
    return withGame(handle, [&](Game* game) {
        Session& session = *game->session;
        // Stopping is an outcome and not a failure, so the status comes with an empty error text.
        if (session.hasEnded()) return (lastError.clear(), NURSERY_STOPPED);
        if (game->queue && !game->queue->finished()) {
            // A quit reached right after this frame ends the game from the next call on.
            const bool passed = game->queue->step();
            endAtQueuedQuit(*game);
            if (passed) return ok();
            // Here the queue passed no frame but may have come upon its quit; without this test
            // one more frame would run after the end.
            if (session.hasEnded()) return (lastError.clear(), NURSERY_STOPPED);
        }
        // Also reached when the queue turns out to have run dry, so such a call still passes a
        // frame.
        session.frames(1);
        return ok();
    });
}

nursery_status nursery_resize(nursery_game* handle, int width, int height) {
    return withGame(handle, [&](Game* game) {
        if (game->drawing != NURSERY_DRAW_CURRENT_CONTEXT)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "only a game that draws into the caller's context has a surface to resize");
        if (width < 1 || height < 1)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "the surface must be at least a pixel each way, not " +
                                                        std::to_string(width) + "x" + std::to_string(height));
        // Only the surface changes, never the shape, so the picture keeps its proportions through
        // any number of resizes.
        game->box->surface = Size(float(width), float(height));
        // The view is the picture: the design space is stretched over it, not over the bands.
        if (GLView* view = Stage::get().view()) view->setFrameSize(game->box->picture().size);
        return ok();
    });
}

nursery_status nursery_present_frames(nursery_game* handle, int on) {
    return withGame(handle, [&](Game* game) {
        if (game->drawing != NURSERY_DRAW_CURRENT_CONTEXT)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "only a game that draws into the caller's context has a surface to present on");
        game->box->presenting = on != 0;
        return ok();
    });
}

nursery_status nursery_touch(nursery_game* handle, int phase, double x, double y) {
    return withGame(handle, [&](Game* game) {
        nursery_status status;
        InputEvent::Kind kind;
        switch (phase) {
            case NURSERY_TOUCH_BEGAN: kind = InputEvent::Kind::TouchBegan; break;
            case NURSERY_TOUCH_MOVED: kind = InputEvent::Kind::TouchMoved; break;
            case NURSERY_TOUCH_ENDED: kind = InputEvent::Kind::TouchEnded; break;
            default: return fail(NURSERY_ERROR_BAD_ARGUMENT, "unknown touch phase " + std::to_string(phase));
        }
        if (!checkFinite(x, "x", status) || !checkFinite(y, "y", status)) return status;
        // From the surface to the picture; between bands, a touch that begins on a band is
        // nobody's. (Without bands every point counts, off the screen too: a finger may slide
        // off its edge.)
        const Rect picture = game->box->picture();
        // Whether there are bands at all: a picture that fills the surface has the same size.
        const bool banded = picture.size != game->box->surface;
        x -= picture.getMinX();
        y -= picture.getMinY();
        // Only the start of a touch decides. On a 1920x1080 surface with a 1440-wide picture, x =
        // 100 becomes -140 and the touch is on a band. A finger that began on the picture and
        // slides over a band is still delivered, with coordinates outside the picture.
        if (kind == InputEvent::Kind::TouchBegan)
            game->touchOnBand = banded && (x < 0 || y < 0 || x >= picture.size.width || y >= picture.size.height);
        if (game->touchOnBand) {
            // The end is swallowed like the rest, but frees the next touch to be judged anew.
            if (kind == InputEvent::Kind::TouchEnded) game->touchOnBand = false;
            return ok();
        }
        // Far off screen stays far off screen, and finite as a float.
        constexpr double kFarOff = 1e30;
        // Converting a double such as 1e300 straight to float would be undefined; 1e30 is well
        // within a float's range and leaves room for the scaling to design units.
        const Vec2 pixels(float(std::clamp(x, -kFarOff, kFarOff)), float(std::clamp(y, -kFarOff, kFarOff)));
        game->session->queueTouch(kind, Stage::get().viewToDesign(pixels));
        return ok();
    });
}

nursery_status nursery_key(nursery_game* handle, int code) {
    return withGame(handle, [&](Game* game) {
        if (code < 0) return fail(NURSERY_ERROR_BAD_ARGUMENT, "key code " + std::to_string(code) + " is below 0");
        game->session->queueKey(code);
        return ok();
    });
}

nursery_status nursery_background(nursery_game* handle) {
    return withGame(handle, [&](Game* game) {
        game->session->background();
        return ok();
    });
}

nursery_status nursery_foreground(nursery_game* handle) {
    return withGame(handle, [&](Game* game) {
        game->session->foreground();
        return ok();
    });
}

nursery_status nursery_low_memory(nursery_game* handle) {
    return withGame(handle, [&](Game*) {
        // The Director is shared by the whole process; the handle serves only to prove that a game
        // is running.
        engine::Director::getInstance()->releaseUnusedMemory();
        return ok();
    });
}

nursery_status nursery_banner(nursery_game* handle, double height) {
    return withGame(handle, [&](Game*) {
        nursery_status status;
        if (!checkFinite(height, "height", status)) return status;
        // A height can be finite as a double and still too large for the float it is cast to
        // below, hence the upper bound.
        if (height < 0 || height > std::numeric_limits<float>::max())
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "the banner's height must be 0 or more pixels");
        // An entry point named for Java's native interface, called here as a plain function, with
        // null for the environment and the class.
        Java_org_nursery_app_AppActivity_BannerAdLoaded(nullptr, nullptr, float(height));
        return ok();
    });
}

nursery_status nursery_ask_exit(nursery_game* handle, void (*answered)(void* user, int leave), void* user) {
    return withGame(handle, [&](Game* game) {
        if (!answered) return fail(NURSERY_ERROR_NULL_ARGUMENT, "answered is null");
        // The number is captured in place of the Game's address, because the answer comes later,
        // when this game may be gone. An answer for any generation but the running one is dropped.
        const uintptr_t generation = game->generation;
        const bool shown = showExitQuestion([generation, answered, user](bool leave) {
            if (running && running->generation == generation) answered(user, leave ? 1 : 0);
        });
        if (!shown) return fail(NURSERY_ERROR_BUSY, "another dialog is up");
        return ok();
    });
}

nursery_status nursery_ask_gate(nursery_game* handle, unsigned (*draw)(void* user), void* drawUser,
                                void (*answered)(void* user, int result), void* user) {
    return withGame(handle, [&](Game* game) {
        if (!answered) return fail(NURSERY_ERROR_NULL_ARGUMENT, "answered is null");
        std::function<uint32_t()> random;
        if (draw) random = [draw, drawUser] { return uint32_t(draw(drawUser)); };
        else random = [] { return uint32_t(std::random_device{}()); };
        const uintptr_t generation = game->generation;
        const bool shown = showParentalGate(std::move(random), [generation, answered, user](GateResult result) {
            if (!running || running->generation != generation) return;
            // The engine's results are translated one by one, so the C constants need not share
            // their values.
            switch (result) {
                case GateResult::Passed: answered(user, NURSERY_GATE_PASSED); break;
                case GateResult::WrongAnswers: answered(user, NURSERY_GATE_WRONG_ANSWERS); break;
                case GateResult::Closed: answered(user, NURSERY_GATE_CLOSED); break;
            }
        });
        if (!shown) return fail(NURSERY_ERROR_BUSY, "another dialog is up");
        return ok();
    });
}

nursery_status nursery_log(nursery_game* handle, const char* text, int warning) {
    return withGame(handle, [&](Game*) {
        nursery_status status;
        if (!checkString(text, "text", status)) return status;
        if (warning) logWarningLine(text);
        else logLine(text);
        return ok();
    });
}

nursery_status nursery_screenshot(nursery_game* handle, const char* path) {
    return withGame(handle, [&](Game* game) {
        nursery_status status;
        if (!checkString(path, "path", status)) return status;
        if (!game->session->screenshot(path)) return fail(NURSERY_ERROR_IO, std::string("cannot write the screenshot ") + path);
        return ok();
    });
}

nursery_status nursery_dump(nursery_game* handle, char* buffer, size_t capacity, size_t* length) {
    return withGame(handle, [&](Game* game) {
        // The text is made afresh on each call, even when only the length is asked for. If frames
        // pass between asking and copying, the length may have changed.
        return copyOut(game->session->dump(), buffer, capacity, length, "the dump");
    });
}

nursery_status nursery_node_centre(nursery_game* handle, const char* file, long k, double* x, double* y) {
    return withGame(handle, [&](Game* game) {
        nursery_status status;
        if (!checkString(file, "file", status)) return status;
        if (!x || !y) return fail(NURSERY_ERROR_NULL_ARGUMENT, "x or y is null");
        if (k < 1) return fail(NURSERY_ERROR_BAD_ARGUMENT, "k counts from 1, not " + std::to_string(k));
        // x and y are written only when a node is found; after any error they keep what the caller
        // had in them.
        const auto centre = game->session->nodeCentre("nodecentre", file, k);
        if (!centre) return fail(NURSERY_ERROR_NOT_FOUND, std::string("no drawn node shows ") + file);
        *x = centre->x;
        *y = centre->y;
        return ok();
    });
}

nursery_status nursery_script_line(nursery_game* handle, const char* line, size_t length) {
    return withGame(handle, [&](Game* game) {
        if (!line) return fail(NURSERY_ERROR_NULL_ARGUMENT, "line is null");
        // As nursery_script_pending tells it: once the queued lines' last frame has passed, a
        // line is taken, though the queue only learns that it has run out at the next frame.
        if (game->queue && game->queue->pending())
            return fail(NURSERY_ERROR_BUSY, "queued script lines are pending; let their frames pass first");
        std::optional<ScriptCommand> command;
        // Counted only past the checks above: a line refused because the queue is busy uses no
        // number and can be given again. Parsing comes before the test for an ended game, so a
        // malformed line is reported as such even then.
        if (nursery_status read = readLine(*game, line, length, command); read != NURSERY_OK) return read;
        if (game->session->hasEnded()) return (lastError.clear(), NURSERY_STOPPED);
        if (command && !game->session->execute(*command)) return (lastError.clear(), NURSERY_STOPPED);
        // After the command has run, so the host hears of the file once the game is done with it.
        if (command) tellFileWritten(*game, *command);
        return ok();
    });
}

// Needs no game and changes none: the caller supplies the number, and scriptLines is untouched, so
// a whole script can be tested before a game is created.
nursery_status nursery_script_check(const char* line, size_t length, unsigned long number) {
    return guarded([&] {
        // 2 to the power 30, or 1073741824, which fits a 32-bit int, so the cast below loses
        // nothing.
        constexpr unsigned long kMaxNumber = 1ul << 30;
        if (number < 1 || number > kMaxNumber)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "lines are numbered from 1 to " + std::to_string(kMaxNumber));
        std::optional<ScriptCommand> command;
        return parseLine(line, length, int(number), command);
    });
}

nursery_status nursery_script_queue(nursery_game* handle, const char* line, size_t length) {
    return withGame(handle, [&](Game* game) {
        std::optional<ScriptCommand> command;
        // Mistakes come to light as the line is queued, not when its turn arrives some frames
        // later.
        if (nursery_status read = readLine(*game, line, length, command); read != NURSERY_OK) return read;
        if (game->session->hasEnded()) return (lastError.clear(), NURSERY_STOPPED);
        // Made at the first queued line and then kept: when it runs dry, later lines are added to
        // the same player.
        if (!game->queue) {
            game->queue = std::make_unique<ScriptPlayer>(*game->session, std::vector<ScriptCommand>{});
            // The Game owns the player that holds this callback, so the captured pointer cannot
            // outlive what it points to.
            game->queue->onFileCommand = [game](const ScriptCommand& c) { tellFileWritten(*game, c); };
        }
        if (command) game->queue->add(std::move(*command));
        // A quit added when nothing is left to run ahead of it is reached at once, without waiting
        // for a frame.
        if (endAtQueuedQuit(*game)) return (lastError.clear(), NURSERY_STOPPED);
        return ok();
    });
}

nursery_status nursery_script_pending(nursery_game* handle, int* pending) {
    return withGame(handle, [&](Game* game) {
        // An ended game answers 0 even with lines left over, so a caller that passes frames while
        // any are pending does not loop forever.
        if (!pending) return fail(NURSERY_ERROR_NULL_ARGUMENT, "pending is null");
        *pending = game->queue && game->queue->pending() && !game->session->hasEnded() ? 1 : 0;
        return ok();
    });
}

nursery_status nursery_dialog(nursery_game* handle, char* buffer, size_t capacity, size_t* length) {
    return withGame(handle, [&](Game* game) {
        return copyOut(dialogJson(*game), buffer, capacity, length, "the dialog");
    });
}

nursery_status nursery_monkey(nursery_game* handle, unsigned long long seed, double seconds, nursery_line_fn summary,
                              void* user, long* failures) {
    return withGame(handle, [&](Game* game) {
        nursery_status status;
        if (!checkFinite(seconds, "seconds", status)) return status;
        constexpr double kMaxSeconds = 1e7;  // four months of play: far past any test
        if (seconds < 0 || seconds > kMaxSeconds)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "the monkey plays 0 to " + std::to_string(long(kMaxSeconds)) + " seconds");
        // The watcher doubles as the sign that a monkey is at play. The play runs wholly inside
        // this call, so a second request can come from one of the host's callbacks during it.
        if (game->watch) return fail(NURSERY_ERROR_BUSY, "a monkey is already playing");
        Monkey monkey(seed);
        game->watch = monkey.watch(nullptr);
        monkey.run(*game->session, seconds);
        // The watcher came from the monkey, which is local to this call, so it must not be left
        // behind for later trace lines.
        game->watch = nullptr;
        if (summary) summary(user, monkey.summary().c_str());
        // Failures are reported through this count and the summary, not the status: a play that
        // found some still returns NURSERY_OK.
        if (failures) *failures = monkey.failures();
        return ok();
    });
}

nursery_status nursery_stop(nursery_game* handle) {
    return withGame(handle, [&](Game* game) {
        // Ends the play but keeps the Game: the handle stays valid and nursery_frame answers
        // NURSERY_STOPPED from now on. A new game still needs nursery_destroy first.
        game->session->end();
        return ok();
    });
}

nursery_status nursery_frames_passed(nursery_game* handle, unsigned long long* frames) {
    return withGame(handle, [&](Game* game) {
        if (!frames) return fail(NURSERY_ERROR_NULL_ARGUMENT, "frames is null");
        *frames = game->session->framesPassed();
        return ok();
    });
}

}  // extern "C"
