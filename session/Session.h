#pragma once
// A session: the whole game started as the platform would start it, driven frame by frame by
// script commands, with every observable event written to the trace. Tests drive the game
// through the same calls the script uses.
//
// What the session runs on is its Platform. The default is headless: no window, no sound
// device, an offscreen renderer, the recording host, and frames that pass only when asked. The
// C interface (embed/nursery.cpp) builds the platform a host asks for: a renderer into the
// caller's context, the sound device, the host's callbacks, and a hook after every frame with
// which a window paces its frames and brings in its input. Hosts never see this class.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "Script.h"
#include "base/Math.h"
#include "platform/GLView.h"

class AppDelegate;

namespace engine {
class AudioBackend;
class HostBackend;
class Renderer;
}  // namespace engine

struct Platform {
    // Opens the screen once the application has asked for its context attributes
    // (engine::GLView::getGLContextAttrs()): sets the screen's size in pixels and the renderer
    // that draws it. Returning false, with the reason in `error`, fails the start-up. Null: an
    // offscreen renderer of the --screen size (the null renderer when no GL context can be had).
    std::function<bool(engine::Size& framePixels, std::unique_ptr<engine::Renderer>& renderer, std::string& error)>
        openScreen;
    // Called during start-up, after the trace's start line (so what they log follows it).
    // Null, or a null result: the recording audio backend and the recording host.
    std::function<std::unique_ptr<engine::AudioBackend>()> makeAudio;
    std::function<std::unique_ptr<engine::HostBackend>()> makeHost;
    // The writable directory when --writable is not given; "": a fresh temporary directory,
    // removed when the session ends.
    std::string defaultWritable;
    // Echo the log to standard error.
    bool logToConsole = false;
    // Runs after every frame; returning false ends the session (the window was closed).
    std::function<bool()> afterFrame;
};

class Session {
public:
    using TraceLine = std::function<void(const std::string&)>;

    // `traceLine` receives every trace line (without the newline).
    Session(Options options, TraceLine traceLine, Platform platform = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Launches the game. Returns false (with `error`) when --scene names no scene class, no
    // writable directory can be had (a temporary one cannot be made, --writable is no directory)
    // or the platform cannot open the screen. Temporary files a killed write left in the
    // writable directory are removed first.
    bool start(std::string& error);

    // Runs a whole script as it is read; returns the exit code (0, or 2 for a bad line with
    // `error` set).
    int runScript(std::istream& script, std::string& error);
    // Reads a whole script before anything runs; false (with `error`) at the first bad line.
    static bool readScript(std::istream& script, std::vector<ScriptCommand>& commands, std::string& error);
    // Applies one command. Returns false when the command asks to quit or the session ended.
    bool execute(const ScriptCommand& command);
    // What a command does, as the one interpreter of the script that both execute() and the
    // frame-at-a-time ScriptPlayer follow: a command that passes frames becomes steps (one touch
    // or key, or nothing, queued, then that many frames), appended to `steps`; a node command
    // finds its node now; a command that passes no frame (background, foreground, dump,
    // screenshot, banner) is applied at once. False for quit.
    struct Step {
        std::function<void()> input;
        long frames = 1;
    };
    bool beginCommand(const ScriptCommand& command, std::deque<Step>& steps);

    // ---- the script's verbs
    void frames(long n);
    void wait(double seconds) { frames(long(seconds * 60.0 + 0.5)); }
    void tap(engine::Vec2 p);
    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds);
    // Where a drag's moves go, one a frame, the last at `to`.
    static std::vector<engine::Vec2> dragMoves(engine::Vec2 from, engine::Vec2 to, double seconds);
    // tap, down and up at the centre of the on-screen box of the k-th (from 1) drawn node
    // showing `file` (see ScreenNodes.h), found now. Without one, the trace says
    // `script VERB "FILE" K: no such node`, no touch is made and false is returned; the frames
    // the command takes pass all the same, so a script's timing does not depend on what it hits.
    bool tapNode(const std::string& file, long k = 1);
    bool downNode(const std::string& file, long k = 1);
    bool upNode(const std::string& file, long k = 1);
    void key(int code);
    void background();
    void foreground();
    // Writes the current frame as PNG and traces it; false when it cannot.
    bool screenshot(const std::string& file);
    // The running scene as JSON.
    std::string dump() const;

    // ---- input without a frame: echoed to the trace, delivered in the next frame (dropped while
    // the application is in the background)
    // A touch phase at a point in design units (origin bottom-left).
    void queueTouch(engine::InputEvent::Kind phase, engine::Vec2 designPoint);
    // A key release.
    void queueKey(int code);

    // Ends the session: no more frames pass and no more input is taken.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    uint64_t framesPassed() const { return frames_; }
    const std::string& writableDir() const { return writable_; }

    // The centre of the node's box on screen, or nullopt (traced) when there is no such node.
    std::optional<engine::Vec2> nodeCentre(const char* verb, const std::string& file, long k);

private:
    Options options_;
    Platform platform_;
    std::unique_ptr<AppDelegate> app_;
    std::string writable_;
    bool ownsWritable_ = false;
    bool ended_ = false;
    bool inBackground_ = false;
    uint64_t frames_ = 0;
};
