#pragma once
// A headless session: the whole game started as the platform would start it, driven frame by
// frame by script commands, with every observable event written to the trace. Tests drive the
// game through the same calls the script uses.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "Script.h"
#include "base/Math.h"

class AppDelegate;

class Session {
public:
    // `traceLine` receives every trace line (without the newline).
    Session(Options options, std::function<void(const std::string&)> traceLine);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Launches the game. Returns false (with `error`) when --scene names no scene class.
    bool start(std::string& error);

    // Runs a whole script; returns the exit code (0, or 2 for a bad line with `error` set).
    int runScript(std::istream& script, std::string& error);
    // Applies one command. Returns false when the command asks to quit.
    bool execute(const ScriptCommand& command);

    // ---- the script's verbs
    void frames(long n);
    void wait(double seconds) { frames(long(seconds * 60.0 + 0.5)); }
    void tap(engine::Vec2 p);
    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void drag(engine::Vec2 from, engine::Vec2 to, double seconds);
    void key(int code);
    void background();
    void foreground();
    // The running scene as JSON.
    std::string dump() const;

    uint64_t framesPassed() const { return frames_; }
    const std::string& writableDir() const { return writable_; }

private:
    void queueTouch(int kind, engine::Vec2 designPoint, const char* verb);
    engine::Vec2 toWindowPixels(engine::Vec2 design) const;

    Options options_;
    std::unique_ptr<AppDelegate> app_;
    std::string writable_;
    bool ownsWritable_ = false;
    uint64_t frames_ = 0;
};
