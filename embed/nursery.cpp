// The C interface (include/nursery/nursery.h) over the driver's Session: one game a process,
// every argument checked, no C++ exception let out to a C caller.
#include "nursery/nursery.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "CallbackHost.h"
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

using namespace engine;

namespace {

thread_local std::string lastError;

nursery_status fail(nursery_status status, std::string message) {
    lastError = std::move(message);
    return status;
}

nursery_status ok() {
    lastError.clear();
    return NURSERY_OK;
}

// The context current on the caller's thread, whose default framebuffer is the screen. The
// caller makes it current and shows each frame; the game only draws.
class CallersContext : public GLContext {
public:
    explicit CallersContext(Size pixels) : pixels_(pixels) {}
    // The caller's to make current; without one the GL has no version to tell.
    bool makeCurrent() override { return glGetString(GL_VERSION) != nullptr; }
    void swapBuffers() override {}
    Size framebufferSize() const override { return pixels_; }
    bool presentsFrames() const override { return true; }

private:
    Size pixels_;
};

// The running game. The handle given out is its generation number, never an address, so a
// handle kept after destroy is recognised as stale however memory has been reused since.
struct Game {
    uintptr_t generation = 0;
    nursery_line_fn traceFn = nullptr;
    nursery_line_fn logFn = nullptr;
    void* lineUser = nullptr;
    std::unique_ptr<Session> session;
    int scriptLines = 0;
};

std::unique_ptr<Game> running;
uintptr_t lastGeneration = 0;

nursery_game* handleOf(const Game& game) { return reinterpret_cast<nursery_game*>(game.generation); }

// The running game the handle names, or null with the error set.
Game* gameOf(nursery_game* handle, nursery_status& status) {
    if (!handle) {
        status = fail(NURSERY_ERROR_NULL_HANDLE, "the game handle is null");
        return nullptr;
    }
    if (!running || handleOf(*running) != handle) {
        status = fail(NURSERY_ERROR_STALE_HANDLE, "the game handle is not the running game's (destroyed, or never made by nursery_create)");
        return nullptr;
    }
    status = NURSERY_OK;
    return running.get();
}

// A string argument: not null and not longer than NURSERY_MAX_STRING (read no further).
bool checkString(const char* s, const char* what, nursery_status& status) {
    if (!s) {
        status = fail(NURSERY_ERROR_NULL_ARGUMENT, std::string(what) + " is null");
        return false;
    }
    if (::strnlen(s, NURSERY_MAX_STRING + 1) > NURSERY_MAX_STRING) {
        status = fail(NURSERY_ERROR_BAD_ARGUMENT, std::string(what) + " is longer than " +
                                                      std::to_string(NURSERY_MAX_STRING) + " bytes");
        return false;
    }
    return true;
}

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
    if (!::dladdr(reinterpret_cast<void*>(&defaultAssets), &info) || !info.dli_fname) return "assets";
    std::error_code ec;
    const auto folder = std::filesystem::absolute(info.dli_fname, ec).parent_path();
    const auto beside = folder / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
#ifdef NURSERY_PACK_FROM_LIBRARY
    const auto installed = (folder / NURSERY_PACK_FROM_LIBRARY).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
#endif
    return beside.string();
}

// The trace's time stamp comes first ("1.234 log …"): what a log callback gets is the text.
void passLine(Game& game, const std::string& line) {
    if (game.traceFn) game.traceFn(game.lineUser, line.c_str());
    if (!game.logFn) return;
    const size_t space = line.find(' ');
    if (space != std::string::npos && line.compare(space + 1, 4, "log ") == 0)
        game.logFn(game.lineUser, line.c_str() + space + 5);
}

// Runs `body` and turns anything thrown into an error: nothing C++ reaches a C caller.
template <typename Body>
nursery_status guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        return fail(NURSERY_ERROR_INTERNAL, std::string("the game failed: ") + e.what());
    } catch (...) {
        return fail(NURSERY_ERROR_INTERNAL, "the game failed");
    }
}

}  // namespace

extern "C" {

const char* nursery_version(void) { return NURSERY_VERSION; }

const char* nursery_last_error(void) { return lastError.c_str(); }

nursery_status nursery_config_init(nursery_config* config) {
    if (!config) return fail(NURSERY_ERROR_NULL_ARGUMENT, "config is null");
    *config = nursery_config{};
    config->width = 1024;
    config->height = 768;
    config->seed = 1;
    config->drawing = NURSERY_DRAW_OFFSCREEN;
    return ok();
}

nursery_status nursery_create(const nursery_config* config, nursery_game** game) {
    return guarded([&] {
        nursery_status status = NURSERY_OK;
        if (!config) return fail(NURSERY_ERROR_NULL_ARGUMENT, "config is null");
        if (!game) return fail(NURSERY_ERROR_NULL_ARGUMENT, "the handle's place (game) is null");
        *game = nullptr;
        if (running) return fail(NURSERY_ERROR_ALREADY_RUNNING, "a game is already running in this process; destroy it first");
        constexpr int kMaxSide = 16384;
        if (config->width < 1 || config->height < 1 || config->width > kMaxSide || config->height > kMaxSide)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "the screen must be 1 to " + std::to_string(kMaxSide) +
                                                        " pixels each way, not " + std::to_string(config->width) +
                                                        "x" + std::to_string(config->height));
        if (config->drawing != NURSERY_DRAW_OFFSCREEN && config->drawing != NURSERY_DRAW_CURRENT_CONTEXT &&
            config->drawing != NURSERY_DRAW_NONE)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "unknown drawing mode " + std::to_string(config->drawing));
        if (config->assets && !checkString(config->assets, "config->assets", status)) return status;
        if (config->writable && !checkString(config->writable, "config->writable", status)) return status;
        if (config->first_scene && !checkString(config->first_scene, "config->first_scene", status)) return status;
        if (config->art_count > 0 && !config->art)
            return fail(NURSERY_ERROR_NULL_ARGUMENT, "config->art is null with art_count " + std::to_string(config->art_count));
        constexpr size_t kMaxArt = 64;
        if (config->art_count > kMaxArt)
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "at most " + std::to_string(kMaxArt) + " art folders");
        for (size_t i = 0; i < config->art_count; ++i)
            if (!checkString(config->art[i], ("config->art[" + std::to_string(i) + "]").c_str(), status)) return status;

        Options options;
        options.headless = true;
        options.seed = config->seed;
        options.screenWidth = config->width;
        options.screenHeight = config->height;
        options.assets = config->assets ? config->assets : defaultAssets();
        for (size_t i = 0; i < config->art_count; ++i) options.art.emplace_back(config->art[i]);
        if (config->writable) options.writable = config->writable;
        if (config->first_scene) options.scene = config->first_scene;

        auto made = std::make_unique<Game>();
        made->generation = ++lastGeneration;
        made->traceFn = config->trace_line;
        made->logFn = config->log_line;
        made->lineUser = config->line_user;

        Platform platform;
        const int drawing = config->drawing;
        platform.openScreen = [drawing](Size& pixels, std::unique_ptr<Renderer>& renderer, std::string& why) {
            switch (drawing) {
                case NURSERY_DRAW_CURRENT_CONTEXT:
                    renderer = createRenderer(std::make_unique<CallersContext>(pixels));
                    if (!renderer->hasPixels()) {
                        why = "cannot draw into the current OpenGL ES 2 context (is one current on this thread?)";
                        return false;
                    }
                    return true;
                case NURSERY_DRAW_NONE: renderer = std::make_unique<NullRenderer>(); return true;
                default: renderer = createHeadlessRenderer(pixels); return true;
            }
        };
        if (config->host) {
            const nursery_host host = *config->host;
            platform.makeHost = [host] { return std::make_unique<CallbackHost>(host); };
        }
        Game* raw = made.get();
        made->session = std::make_unique<Session>(
            std::move(options), [raw](const std::string& line) { passLine(*raw, line); }, std::move(platform));
        // The game counts as running from here: what start-up traces reaches the callbacks.
        running = std::move(made);
        std::string error;
        if (!raw->session->start(error)) {
            running.reset();
            return fail(NURSERY_ERROR_CANNOT_START, error);
        }
        *game = handleOf(*raw);
        return ok();
    });
}

nursery_status nursery_destroy(nursery_game* handle) {
    return guarded([&] {
        nursery_status status;
        if (!gameOf(handle, status)) return status;
        running.reset();
        return ok();
    });
}

nursery_status nursery_frame(nursery_game* handle) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        game->session->frames(1);
        return ok();
    });
}

nursery_status nursery_touch(nursery_game* handle, int phase, double x, double y) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        InputEvent::Kind kind;
        switch (phase) {
            case NURSERY_TOUCH_BEGAN: kind = InputEvent::Kind::TouchBegan; break;
            case NURSERY_TOUCH_MOVED: kind = InputEvent::Kind::TouchMoved; break;
            case NURSERY_TOUCH_ENDED: kind = InputEvent::Kind::TouchEnded; break;
            default: return fail(NURSERY_ERROR_BAD_ARGUMENT, "unknown touch phase " + std::to_string(phase));
        }
        if (!checkFinite(x, "x", status) || !checkFinite(y, "y", status)) return status;
        // Far off screen stays far off screen, and finite as a float.
        constexpr double kFarOff = 1e30;
        const Vec2 pixels(float(std::clamp(x, -kFarOff, kFarOff)), float(std::clamp(y, -kFarOff, kFarOff)));
        game->session->queueTouch(kind, Stage::get().viewToDesign(pixels));
        return ok();
    });
}

nursery_status nursery_key(nursery_game* handle, int code) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (code < 0) return fail(NURSERY_ERROR_BAD_ARGUMENT, "key code " + std::to_string(code) + " is below 0");
        game->session->queueKey(code);
        return ok();
    });
}

nursery_status nursery_background(nursery_game* handle) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        game->session->background();
        return ok();
    });
}

nursery_status nursery_foreground(nursery_game* handle) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        game->session->foreground();
        return ok();
    });
}

nursery_status nursery_low_memory(nursery_game* handle) {
    return guarded([&] {
        nursery_status status;
        if (!gameOf(handle, status)) return status;
        engine::Director::getInstance()->releaseUnusedMemory();
        return ok();
    });
}

nursery_status nursery_banner(nursery_game* handle, double height) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!checkFinite(height, "height", status)) return status;
        if (height < 0 || height > std::numeric_limits<float>::max())
            return fail(NURSERY_ERROR_BAD_ARGUMENT, "the banner's height must be 0 or more pixels");
        Java_org_nursery_app_AppActivity_BannerAdLoaded(nullptr, nullptr, float(height));
        return ok();
    });
}

nursery_status nursery_ask_exit(nursery_game* handle, void (*answered)(void* user, int leave), void* user) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!answered) return fail(NURSERY_ERROR_NULL_ARGUMENT, "answered is null");
        const uintptr_t generation = game->generation;
        const bool shown = showExitQuestion([generation, answered, user](bool leave) {
            if (running && running->generation == generation) answered(user, leave ? 1 : 0);
        });
        if (!shown) return fail(NURSERY_ERROR_BUSY, "another dialog is up");
        return ok();
    });
}

nursery_status nursery_screenshot(nursery_game* handle, const char* path) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!checkString(path, "path", status)) return status;
        if (!game->session->screenshot(path)) return fail(NURSERY_ERROR_IO, std::string("cannot write the screenshot ") + path);
        return ok();
    });
}

nursery_status nursery_dump(nursery_game* handle, char* buffer, size_t capacity, size_t* length) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!length) return fail(NURSERY_ERROR_NULL_ARGUMENT, "length is null");
        if (!buffer && capacity > 0) return fail(NURSERY_ERROR_NULL_ARGUMENT, "buffer is null with a capacity above 0");
        const std::string json = game->session->dump();
        *length = json.size();
        if (!buffer) return ok();
        if (capacity < json.size() + 1)
            return fail(NURSERY_ERROR_BUFFER_TOO_SMALL, "the dump needs " + std::to_string(json.size() + 1) + " bytes");
        std::memcpy(buffer, json.c_str(), json.size() + 1);
        return ok();
    });
}

nursery_status nursery_node_centre(nursery_game* handle, const char* file, long k, double* x, double* y) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!checkString(file, "file", status)) return status;
        if (!x || !y) return fail(NURSERY_ERROR_NULL_ARGUMENT, "x or y is null");
        if (k < 1) return fail(NURSERY_ERROR_BAD_ARGUMENT, "k counts from 1, not " + std::to_string(k));
        const auto centre = game->session->nodeCentre("nodecentre", file, k);
        if (!centre) return fail(NURSERY_ERROR_NOT_FOUND, std::string("no drawn node shows ") + file);
        *x = centre->x;
        *y = centre->y;
        return ok();
    });
}

nursery_status nursery_script_line(nursery_game* handle, const char* line, size_t length) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!line) return fail(NURSERY_ERROR_NULL_ARGUMENT, "line is null");
        const int number = ++game->scriptLines;
        if (length >= budget::kScriptLineBytes)
            return fail(NURSERY_ERROR_BAD_SCRIPT, "line " + std::to_string(number) + ": as long as " +
                                                      std::to_string(budget::kScriptLineBytes) + " bytes or longer");
        std::string error;
        const auto command = parseScriptLine(std::string(line, length), number, error);
        if (!error.empty()) return fail(NURSERY_ERROR_BAD_SCRIPT, error);
        if (game->session->hasEnded()) return (lastError.clear(), NURSERY_STOPPED);
        if (command && !game->session->execute(*command)) return (lastError.clear(), NURSERY_STOPPED);
        return ok();
    });
}

nursery_status nursery_stop(nursery_game* handle) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        game->session->end();
        return ok();
    });
}

nursery_status nursery_frames_passed(nursery_game* handle, unsigned long long* frames) {
    return guarded([&] {
        nursery_status status;
        Game* game = gameOf(handle, status);
        if (!game) return status;
        if (!frames) return fail(NURSERY_ERROR_NULL_ARGUMENT, "frames is null");
        *frames = game->session->framesPassed();
        return ok();
    });
}

}  // extern "C"
