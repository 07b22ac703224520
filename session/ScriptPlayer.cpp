/*
 * Feeds queued script commands to a session one frame at a time. step() first calls settle(),
 * which begins commands and applies zero-frame steps until one owes a frame, then passes a single
 * frame and settles again. Because of that second settle, a quit after the last frame takes effect
 * in the same call.
 */
#include "ScriptPlayer.h"

#include "Session.h"

ScriptPlayer::ScriptPlayer(Session& session, std::vector<ScriptCommand> script)
    : session_(session), script_(std::move(script)) {}

void ScriptPlayer::add(ScriptCommand command) {
    script_.push_back(std::move(command));
    if (quit_) return;
    finished_ = false;
    settle();
}

void ScriptPlayer::settle() {
    while (!finished_ && !session_.hasEnded()) {
        if (!steps_.empty()) {
            Session::Step& s = steps_.front();
            if (s.frames > 0) return;
            if (s.input) s.input();
            steps_.pop_front();
            continue;
        }
        if (next_ == script_.size()) return;
        if (!begin(script_[next_++])) {
            quit_ = true;
            finished_ = true;
        }
    }
}

bool ScriptPlayer::begin(const ScriptCommand& c) {
    if (!session_.beginCommand(c, steps_)) return false;
    if (c.writesFile() && onFileCommand) onFileCommand(c);
    return true;
}

bool ScriptPlayer::step() {
    settle();
    if (finished_ || session_.hasEnded() || steps_.empty()) {
        finished_ = true;
        return false;
    }
    // settle() has taken every step that passes no frame: this one passes at least one.
    Session::Step& s = steps_.front();
    if (s.input) {
        s.input();
        s.input = nullptr;
    }
    // The step is counted off and dropped before its frame passes, so pending() read during that
    // frame no longer includes it.
    if (--s.frames == 0) steps_.pop_front();
    session_.frames(1);
    settle();
    return true;
}
