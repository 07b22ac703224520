#pragma once
// The game in a desktop window: an SDL2 window with an OpenGL ES 2 context, sound through
// SDL_mixer, the desktop host. It runs a Session on that platform and paces its frames at
// 60 per second of wall clock; the game itself still steps exactly 1/60 s a frame, so a script
// replayed in the window traces exactly as it does headless.
//
// Between frames the window's events become the game's input, echoed to the trace as the
// script's are: the left mouse button is touch 0 (began, moved — at most once a frame — and
// ended, in window pixels from the top-left); Escape (and a keyboard's back key) is a release of
// the back key, code 6. Minimising or hiding the window sends the game to the background
// (its frame loop stops); restoring it brings the game back. F11 switches desktop full
// screen on and off; F12 writes screenshot-N.png (the first N not taken) into the working
// directory. The design space is stretched over the window's size at launch (exact fit); resized
// or full screen in another shape, the picture keeps the launch shape between bands (see
// SdlWindow), touches are mapped through it, and a press on a band is nobody's touch.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "Options.h"
#include "Script.h"
#include "Session.h"

union SDL_Event;

namespace engine {
class LogFile;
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
    // `traceLine` receives every trace line (without the newline).
    WindowRunner(Options options, Session::TraceLine traceLine, WindowSettings settings = {});
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // Opens the sound device (without one the game runs silent, logged once) and the window,
    // and launches the game. False, with `error`, when there is no window to be had or --scene
    // names no scene class.
    bool start(std::string& error);
    // Applies `script` as its frames pass, then plays on until the window is closed or the
    // game quits. Returns the exit code.
    int run(const std::vector<ScriptCommand>& script);

    // Ends the run after the current frame.
    void requestQuit() { quit_ = true; }

    // ---- for tests
    // Handles one window event as the frame loop does.
    void handleEvent(const SDL_Event& event);
    Session& session() { return *session_; }
    engine::SdlWindow& window() { return *window_; }
    bool isInBackground() const { return inBackground_; }

    // The writable directory a window uses unless --writable says otherwise:
    // $XDG_DATA_HOME/nursery, else ~/.local/share/nursery.
    static std::string defaultWritableDir();
    // The log for people, in the writable directory.
    static constexpr const char* kLogName = "nursery.log";

private:
    void keepLog();
    bool openScreen(engine::Size& framePixels, std::unique_ptr<engine::Renderer>& renderer, std::string& error);
    // After each frame: wait for the next frame's time, then take the window's events.
    bool afterFrame();
    void pumpEvents();
    void followDrawableSize();
    // A point in window coordinates to pixels of the picture, from its top-left corner.
    engine::Vec2 toPixels(int windowX, int windowY) const;
    bool onPicture(engine::Vec2 pixels) const;
    void touch(engine::InputEvent::Kind phase, engine::Vec2 pixels);
    void flushMove();
    void endPress();
    void enterBackground();
    void returnToForeground();
    void takeScreenshot();

    Options options_;
    Session::TraceLine traceLine_;
    WindowSettings settings_;
    // The log file outlives the session, so that its last lines are kept.
    std::unique_ptr<engine::LogFile> log_;
    // The window outlives the session: the renderer the session's director owns draws into it.
    std::unique_ptr<engine::SdlWindow> window_;
    std::unique_ptr<Session> session_;

    struct Pacer {
        double next = 0;  // seconds, on SDL's performance counter
        void restart();
        void wait();
    } pacer_;

    bool quit_ = false;
    bool inBackground_ = false;
    bool pressed_ = false;
    bool movePending_ = false;
    engine::Vec2 lastPoint_, pendingMove_;
    int screenshots_ = 0;
};
