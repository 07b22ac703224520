#pragma once
// The game in a browser page, driven only through the game's C interface (nursery/nursery.h):
// the canvas with a WebGL 1 context that the runner makes current and the game draws into,
// sound through Web Audio (the game's device sound in a browser build), the page's host, and
// the frame loop on the browser's animation frames (emscripten_set_main_loop). Each frame
// still advances the game by exactly 1/60 s: the wall clock only decides how many frames pass
// per animation frame (at most a few, after a stall), so a script replayed in the page traces
// exactly as it does headless.
//
// The page's input becomes the game's, echoed to the trace as the script's is: the left mouse
// button and the first finger on the canvas are touch 0 (began, moved at most once a frame,
// ended); Escape is a release of the back key; the page hidden or shown sends the game to the
// background or brings it back, and so do the page's "turn the device" and goodbye screens
// (screens.js). The canvas keeps the page's launch shape (WebCanvas). A script (read and
// checked whole first) is queued with the game and replayed as its frames pass, then
// "trace end" is written and the game plays on; `quit` stops the frame loop.
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "WebHost.h"
#include "base/Math.h"
#include "nursery/nursery.h"

namespace engine {
class WebCanvas;
}

struct BrowserSettings {
    // The canvas keeps the --screen size in pixels; otherwise it fits the page.
    bool fixedScreen = false;
    // While a script replays, frames as fast as the page can draw them, not 60 a second (tests);
    // without a script the game plays at 60 frames a second all the same.
    bool unpaced = false;
};

// The script as the page replays it: its lines in order, each already checked
// (nursery_script_check). Empty with `given` false: no script.
struct BrowserScript {
    bool given = false;
    std::vector<std::string> lines;
};

class BrowserRunner {
public:
    BrowserRunner(Options options, BrowserScript script, BrowserSettings settings);
    ~BrowserRunner();

    // Opens the canvas and launches the game; false with `error`.
    bool start(std::string& error);
    // Starts the frame loop; returns at once (the browser calls back).
    void run();

private:
    void tick();
    void runTick();
    void frame();
    void runFrame();
    // The queued lines have run out (`stopped`: at a quit): the files offered, "trace end";
    // then the game plays on paced, or the loop stops after a quit.
    void scriptEnded(bool stopped);
    void stop();
    void traceLine(const char* line);
    void fileWritten(const char* path, bool picture);
    void registerInput();
    void followCanvasSize();
    void touch(int phase, engine::Vec2 pixels);
    void flushMove();
    void endPress();
    void enterBackground();
    void returnToForeground();
    // The page's turn-the-device and goodbye screens send the game to the background too.
    void followAway();
    void followBackground();
    // For the page's tests: the dialog on show as Module.nurseryDialog, its question and its
    // buttons' client points (null when none is up).
    void publishDialog();

    // emscripten's HTML5 callbacks
    static int onMouse(int type, const void* event, void* self);
    static int onTouch(int type, const void* event, void* self);
    static int onKey(int type, const void* event, void* self);
    static int onVisibility(int type, const void* event, void* self);
    static int onResize(int type, const void* event, void* self);

    Options options_;
    BrowserSettings settings_;
    BrowserScript script_;
    // The files the script's lines wrote, each once, in the order first written.
    struct WrittenFile {
        std::string path;
        bool picture = false;  // a screenshot's PNG, else a dump's JSON
    };
    std::vector<WrittenFile> filesWritten_;
    std::unique_ptr<engine::WebCanvas> canvas_;
    std::unique_ptr<WebHost> host_;
    nursery_game* game_ = nullptr;
    engine::Size surface_;  // the canvas' size in pixels the game was last told
    bool scriptDone_ = true;
    bool stopped_ = false;

    double lastTick_ = 0;   // ms
    double owedFrames_ = 0;
    bool inBackground_ = false;
    bool hidden_ = false;  // the page is hidden
    bool away_ = false;    // the page shows its turn-the-device or goodbye screen
    std::string publishedDialog_ = "null";
    std::string dialogBuffer_;
    bool mousePressed_ = false;
    long finger_ = -1;      // the touch identifier of the finger that plays, -1: none
    bool movePending_ = false;
    engine::Vec2 lastPoint_, pendingMove_;
};
