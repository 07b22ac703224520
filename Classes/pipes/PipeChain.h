#pragma once
// What the two pipe puzzles share: a chain of pipe pieces numbered from 1 in chain order, the
// quarter turn a tapped piece makes, the settle lock that refuses taps while a turn settles, and
// the count of connected pieces that tells whether the chain is whole.
//
//   PipeChain pipes;                                     // pieces added in chain order
//   pipes.add(piece);
//   pipes.forEachUnder(touchPoint, 2, last, [&](int number, engine::Sprite* piece) {
//       PipeChain::settle(background, 0.1f);             // refuse taps while it turns
//       PipeChain::turnQuarter(piece, 0.1f, [this] { checkChain(); });
//   });
//   const int connected = pipes.countConnected(2, last,
//       [](int, engine::Sprite* piece) { return piece->getRotation() == 0; },
//       [](int number, engine::Sprite*, int count) { engine::log("piece %d: %d", number, count); });
#include <functional>
#include <vector>

#include "base/Math.h"
#include "kit/ScenePatterns.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

class PipeChain {
public:
    // Appends the next piece of the chain; it gets the number size() after the call.
    void add(engine::Sprite* piece) { pieces_.push_back(piece); }
    int size() const { return int(pieces_.size()); }
    // Piece `number` (1 .. size()); null outside that range.
    engine::Sprite* piece(int number) const {
        return number >= 1 && number <= size() ? pieces_[size_t(number - 1)] : nullptr;
    }

    // Calls fn(number, piece) for the pieces first .. last (numbers, inclusive), in order.
    template <class Fn>
    void forEach(int first, int last, Fn fn) const {
        for (int k = first; k <= last; ++k)
            if (engine::Sprite* p = piece(k)) fn(k, p);
    }
    // The same for those of them whose box holds `point` (a point of their parent). Every such
    // piece is visited, not only the first: a turned piece's box reaches into its neighbour's
    // cell when the cell is not square.
    template <class Fn>
    void forEachUnder(engine::Vec2 point, int first, int last, Fn fn) const {
        forEach(first, last, [&](int k, engine::Sprite* p) {
            if (patterns::hits(p, point)) fn(k, p);
        });
    }
    // Counts the pieces first .. last for which connected(number, piece) holds, from scratch,
    // and calls counted(number, piece, count so far) after counting each.
    template <class Connected, class Counted>
    int countConnected(int first, int last, Connected connected, Counted counted) const {
        int count = 0;
        forEach(first, last, [&](int k, engine::Sprite* p) {
            if (!connected(k, p)) return;
            ++count;
            counted(k, p, count);
        });
        return count;
    }

    // A quarter turn clockwise in `seconds` from where the piece stands (so from 270 it goes on
    // to 360, not back to 0), then `then`, if given.
    static void turnQuarter(engine::Node* piece, float seconds, std::function<void()> then = {});

    // The settle lock: `holder` runs a wait of `seconds`, and while it does, taps are refused.
    // A piece that turns is its own lock (the turn is an action on it).
    static void settle(engine::Node* holder, float seconds) { patterns::startCooldown(holder, seconds); }
    static bool isSettling(const engine::Node* holder) { return !patterns::isIdle(holder); }

private:
    std::vector<engine::Sprite*> pieces_;  // owned by the layer they are added to
};
