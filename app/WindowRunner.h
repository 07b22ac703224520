#pragma once
// The game in a desktop window: an SDL2 window with an OpenGL ES 2 context, and the game
// driven through its C interface (nursery/nursery.h) drawing into that context, with sound on
// the system's device and the desktop host. Frames are paced at 60 per second of wall clock;
// the game itself still steps exactly 1/60 s a frame, so a script replayed in the window
// traces exactly as it does headless.
//
// Between frames the window's events become the game's input, echoed to the trace as the
// script's are: the left mouse button is touch 0 (began, moved — at most once a frame — and
// ended, in drawable pixels from the top-left); Escape (and a keyboard's back key) is a release
// of the back key. Minimising or hiding the window sends the game to the background (its frame
// loop stops); restoring it brings the game back. F11 switches desktop full screen on and off;
// F12 writes screenshot-N.png (the first N not taken) into the working directory. The design
// space is stretched over the window's size at launch (exact fit); resized or full screen in
// another shape, the game keeps the launch shape between bands (nursery_resize), and a press
// on a band is nobody's touch.
//
//   WindowRunner runner(options, [](const std::string& line) { std::puts(line.c_str()); });
//   if (!runner.start(error)) return 2;
//   return runner.run(scriptLines);   // then plays on until the window is closed
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "Options.h"
#include "base/Math.h"
#include "nursery/nursery.h"

union SDL_Event;

namespace engine {
class SdlWindow;
}

struct WindowSettings {
    // Hold frames to 60 per second; off, frames run as fast as they can (tests).
    bool paced = true;
    // Passed to the desktop host (tests fix its gate's questions); its quit is the runner's.
    DesktopHostHooks host;
};

class WindowRunner {
public:
    using TraceLine = std::function<void(const std::string&)>;

    // `traceLine` receives every trace line (without the newline).
    WindowRunner(Options options, TraceLine traceLine, WindowSettings settings = {});
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // Opens the window and launches the game in it, with sound on the system's device (without
    // one the game runs silent, a warning) and the log in nursery.log. False, with `error`,
    // when there is no window to be had or --scene names no scene class.
    bool start(std::string& error);
    // Applies the script's lines (checked already) as their frames pass, then plays on until
    // the window is closed or the game quits. Returns the exit code.
    int run(const std::vector<std::string>& script);
    // The monkey plays for `seconds` in the window (its frames paced and shown); its summary
    // line and failures.
    void runMonkey(uint64_t seed, double seconds, std::string& summary, long& failures);

    // Ends the run after the current frame.
    void requestQuit() { quit_ = true; }

    // ---- for tests
    // Handles one window event as the frame loop does.
    void handleEvent(const SDL_Event& event);
    // Passes `n` frames, each shown and followed by the window's events.
    void frames(long n);
    bool screenshot(const std::string& file);
    bool hasEnded() const { return ended_; }
    // The game, for the calls of its interface a test makes itself.
    nursery_game* game() { return game_; }
    engine::SdlWindow& window() { return *window_; }
    bool isInBackground() const { return inBackground_; }

    // The writable directory a window uses unless --writable says otherwise:
    // $XDG_DATA_HOME/nursery, else ~/.local/share/nursery.
    static std::string defaultWritableDir();
    // The log for people, in the writable directory.
    static constexpr const char* kLogName = "nursery.log";

private:
    // After each frame: show it, wait for the next frame's time, then take the window's events.
    bool afterFrame();
    void pumpEvents();
    void followDrawableSize();
    // A point in window coordinates to drawable pixels from the top-left.
    engine::Vec2 toPixels(int windowX, int windowY) const;
    void touch(int phase, engine::Vec2 pixels);
    void flushMove();
    void endPress();
    void enterBackground();
    void returnToForeground();
    void takeScreenshot();

    Options options_;
    TraceLine traceLine_;
    WindowSettings settings_;
    std::string writable_;
    // The window outlives the game, which draws into its context.
    std::unique_ptr<engine::SdlWindow> window_;
    std::unique_ptr<DesktopHost> host_;
    // The answers the game's dialogs are to give back, kept while they are up.
    std::shared_ptr<void> answers_;
    nursery_game* game_ = nullptr;
    engine::Size surface_;

    struct Pacer {
        double next = 0;  // seconds, on SDL's performance counter
        void restart();
        void wait();
    } pacer_;

    bool quit_ = false;
    bool ended_ = false;
    bool inBackground_ = false;
    bool pressed_ = false;
    bool movePending_ = false;
    engine::Vec2 lastPoint_, pendingMove_;
    int screenshots_ = 0;
};
