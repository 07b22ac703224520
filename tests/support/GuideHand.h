#pragma once
// What the guided kitchen scenes' tests share: the two screens they are played on, positions
// compared to the hundredth, and the hand hint watched frame by frame.
//
//   expectDragHint(watchHand(*session, hand, 120), {780, 207.5f}, {538, 350}, 0.8f, HintReveal::ShowThenWait);
//   expectTapHint(watchHand(*session, hand, 60), {260, 205});
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestScreens.h"
#include "Session.h"
#include "base/Math.h"
#include "scene/Node.h"


inline bool near(engine::Vec2 a, engine::Vec2 b) { return a.distance(b) < 0.01f; }
#define EXPECT_AT(node, where) EXPECT_TRUE(near((node)->getPosition(), (where))) \
    << #node << " at (" << (node)->getPosition().x << ", " << (node)->getPosition().y << ")"

// What the hand did in one frame.
struct HandFrame {
    engine::Vec2 position;
    bool visible;
    float scaleY;
};

inline std::vector<HandFrame> watchHand(Session& session, const engine::Node* hand, int frames) {
    std::vector<HandFrame> out;
    for (int i = 0; i < frames; ++i) {
        session.frames(1);
        out.push_back({hand->getPosition(), hand->isVisible(), hand->getScaleY()});
    }
    return out;
}

// When a drag hint's hand shows in each cycle: at once at the start, or after its 0.1 s rest there.
enum class HintReveal { ShowThenWait, WaitThenShow };

// A drag hint, seen over its cycles: each cycle the hand is put at `from`, rests there 0.1 s
// (shown, or hidden until it leaves), travels to `to` in `travel` seconds, shown, rests, hides
// and starts again. A rest already under way when the watch begins is not judged.
inline void expectDragHint(const std::vector<HandFrame>& frames, engine::Vec2 from, engine::Vec2 to, float travel,
                           HintReveal reveal) {
    int lastAtStart = -1, restHidden = 0, restShown = 0, travels = 0;
    bool restSeenWhole = false;
    for (int i = 0; i < int(frames.size()); ++i) {
        const HandFrame& f = frames[i];
        if (near(f.position, from)) {
            if (restHidden + restShown == 0) restSeenWhole = i > 0;
            ++(f.visible ? restShown : restHidden);
            lastAtStart = i;
        } else if (lastAtStart >= 0 && near(f.position, to)) {
            EXPECT_NEAR(i - lastAtStart, travel * 60, 1.5) << "travel time";
            if (restSeenWhole && reveal == HintReveal::WaitThenShow) {
                EXPECT_NEAR(restHidden, 6, 1) << "hidden while it rests at the start";
                EXPECT_LE(restShown, 1) << "shown only as it leaves";
            } else if (restSeenWhole) {
                EXPECT_EQ(restHidden, 0) << "shown as soon as it is at the start";
            }
            lastAtStart = -1;
            restHidden = restShown = 0;
            ++travels;
        } else if (lastAtStart >= 0) {
            EXPECT_TRUE(f.visible) << "shown while it travels (frame " << i << ")";
        }
    }
    EXPECT_GE(travels, 1) << "not from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
                          << ")";
}

// A tap hint: the hand stays at `at`, shown, its height pulsing down to 0.9 and back.
inline void expectTapHint(const std::vector<HandFrame>& frames, engine::Vec2 at) {
    float lowest = 1;
    for (const HandFrame& f : frames) {
        EXPECT_TRUE(near(f.position, at)) << "(" << f.position.x << ", " << f.position.y << ")";
        EXPECT_TRUE(f.visible);
        lowest = std::min(lowest, f.scaleY);
    }
    EXPECT_NEAR(lowest, 0.9f, 0.01f);
}
