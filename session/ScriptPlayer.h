#pragma once
// A script replayed one frame at a time, for a platform whose frame loop calls the game back
// (a browser's animation frames) rather than letting the session run the script to its end.
// Each command starts when the one before it has finished and is interpreted by the session
// (Session::beginCommand, which Session::execute follows too), its steps then taken one frame
// at a time, so a script replayed this way writes the same trace as the same script and seed
// run headless.
//
//   ScriptPlayer player(session, commands);
//   // every animation frame:
//   if (!player.step()) { /* the script has run out (or quit): the game plays on */ }
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Script.h"
#include "Session.h"

class ScriptPlayer {
public:
    ScriptPlayer(Session& session, std::vector<ScriptCommand> script);

    // Applies the script until one frame has passed. False, with no frame passed, once the
    // script has run out, quit, or the session has ended.
    bool step();
    bool finished() const { return finished_; }
    // Appends a command: a player that had run out goes on with it (not after a quit), and when
    // no frame is owed it is begun at once (see settle()).
    void add(ScriptCommand command);
    // Whether commands are still to be begun or their frames to pass.
    bool pending() const { return !quit_ && (next_ < script_.size() || !steps_.empty()); }
    // Whether the script ended with `quit`.
    bool quitRequested() const { return quit_; }

    // Called with the file a `screenshot` or a `dump FILE` command has just written.
    std::function<void(const ScriptCommand&)> onFileCommand;

private:
    // Queues the steps of a command (Session::beginCommand, the script's one interpreter).
    // False when the script quits.
    bool begin(const ScriptCommand& command);
    // Begins the commands that come next, and takes their inputs, until one has a frame to pass:
    // what passes no frame (a dump, a screenshot, `wait 0`, quit) is applied right after the
    // frames before it, as Session::execute applies it, so nothing owed is left between frames.
    void settle();

    Session& session_;
    std::vector<ScriptCommand> script_;
    size_t next_ = 0;
    std::deque<Session::Step> steps_;
    bool finished_ = false;
    bool quit_ = false;
};
