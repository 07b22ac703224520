/*
 * Turns each script command into a queue of small steps and spends that queue one frame per call.
 * step() refills the queue through begin() only when it is empty, so a command starts after the
 * last frame of the one before it. Touches and keys wait in their steps and reach the session just
 * before their frame, while the commands that take no frames go straight to Session::execute.
 */
#include "ScriptPlayer.h"

#include <algorithm>

#include "Session.h"

using engine::InputEvent;
using engine::Vec2;

ScriptPlayer::ScriptPlayer(Session& session, std::vector<ScriptCommand> script)
    : session_(session), script_(std::move(script)) {}

void ScriptPlayer::touchSteps(int phase, float x, float y) {
    // The closure holds `this`, so a player must not be moved or copied while steps are queued.
    steps_.push_back({[this, phase, x, y] { session_.queueTouch(InputEvent::Kind(phase), {x, y}); }, 1});
}

bool ScriptPlayer::begin(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    constexpr int kBegan = int(InputEvent::Kind::TouchBegan), kMoved = int(InputEvent::Kind::TouchMoved),
                  kEnded = int(InputEvent::Kind::TouchEnded);
    const auto& n = c.numbers;
    auto tap = [this](Vec2 p) {
        touchSteps(kBegan, p.x, p.y);
        touchSteps(kEnded, p.x, p.y);
    };
    switch (c.kind) {
        case K::Wait:
        case K::Frames: steps_.push_back({nullptr, c.frames}); break;
        case K::Tap: tap({n[0], n[1]}); break;
        case K::Down: touchSteps(kBegan, n[0], n[1]); break;
        case K::Move: touchSteps(kMoved, n[0], n[1]); break;
        case K::Up: touchSteps(kEnded, n[0], n[1]); break;
        case K::Drag: {
            const Vec2 from(n[0], n[1]), to(n[2], n[3]);
            touchSteps(kBegan, from.x, from.y);
            // With a press and a release around them, the 30 moves of a half-second drag make 32
            // frames.
            for (const Vec2& p : Session::dragMoves(from, to, n[4])) touchSteps(kMoved, p.x, p.y);
            touchSteps(kEnded, to.x, to.y);
            break;
        }
        case K::TapNode:
        case K::DownNode:
        case K::UpNode: {
            const char* verb = c.kind == K::TapNode ? "tapnode" : c.kind == K::DownNode ? "downnode" : "upnode";
            const auto p = session_.nodeCentre(verb, c.file, c.index);
            // A miss passes as many frames as a hit: two for a tap, one for a press or a release.
            if (!p) steps_.push_back({nullptr, c.kind == K::TapNode ? 2 : 1});
            else if (c.kind == K::TapNode) tap(*p);
            else touchSteps(c.kind == K::DownNode ? kBegan : kEnded, p->x, p->y);
            break;
        }
        case K::Key: {
            const int code = c.key;
            steps_.push_back({[this, code] { session_.queueKey(code); }, 1});
            break;
        }
        case K::Quit: return false;
        default:  // no frames: background, foreground, dump, screenshot, banner
            if (!session_.execute(c)) return false;
            if ((c.kind == K::Screenshot || (c.kind == K::Dump && c.file != "-")) && onFileCommand) onFileCommand(c);
            break;
    }
    return true;
}

bool ScriptPlayer::step() {
    while (!finished_) {
        // Looked at before each step, so the rest of a drag is dropped once the session ends.
        if (session_.hasEnded()) {
            finished_ = true;
            break;
        }
        if (steps_.empty()) {
            if (next_ == script_.size()) {
                finished_ = true;
                break;
            }
            if (!begin(script_[next_++])) {
                quit_ = true;
                finished_ = true;
            }
            continue;
        }
        Step& s = steps_.front();
        if (s.input) {
            s.input();
            s.input = nullptr;
        }
        if (s.frames <= 0) {
            steps_.pop_front();
            continue;
        }
        // A step of 3 frames counts 2, 1, 0 over three calls and leaves the queue in the third.
        if (--s.frames == 0) steps_.pop_front();
        session_.frames(1);
        return true;
    }
    return false;
}
