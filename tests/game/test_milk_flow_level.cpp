// The milk pipe puzzle, driven headless on the generated asset pack: every pattern laid out from
// the first picture's cell and starting unconnected, solved tap by tap with the count checked
// after every turn, the settle lock, the locked pieces, the tap that opens once and the milk that
// runs, the home and next buttons, and the ignored back key. Each pattern is opened by the seed
// that draws it; positions come from node boxes on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/ScenePatterns.h"
#include "pipes/MilkFlowLevel.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

std::string screenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Pieces in each pattern (source, inner pieces, inlet, tap).
const std::map<int, int> kPieceCount = {{1, 11}, {2, 13}, {3, 11}, {4, 13}};

const Vec2 kSourceAt{166.5f, 630};
const Vec2 kInletAt{916.5f, 393.5f};

std::string pipeNo(int k, float rotation) {
    char line[64];
    std::snprintf(line, sizeof line, "log Pipe No %d Rotation %0.2f", k, rotation);
    return line;
}

class MilkFlowTest : public SceneTest {
protected:
    // Opens the puzzle with the first seed that draws `pattern`.
    void openPattern(int pattern, int w = 1024, int h = 768) {
        for (unsigned seed = 1; seed < 100; ++seed) {
            Options o = packOptions(w, h, "MilkFlowLevel");
            o.seed = seed;
            start(o);
            session->frames(1);
            ASSERT_EQ(probe::runningSceneName(), "MilkFlowLevel");
            if (scene()->patternNumber() == pattern) return;
        }
        FAIL() << "no seed draws pattern " << pattern;
    }

    static MilkFlowLevel* scene() { return static_cast<MilkFlowLevel*>(layer()); }
    static Sprite* piece(int k) { return scene()->pipes().piece(k); }
    static int count() { return scene()->pipes().size(); }
    static int lastInner() { return count() - 2; }
    static Sprite* tap() { return scene()->tap(); }
    static Node* child(const std::string& file) {
        const auto all = probe::childrenShowing(layer(), file);
        return all.empty() ? nullptr : all.front();
    }
    static Node* background() { return child("MilkFlowBg.png"); }
    static Node* homeButton() { return child("Main_Level.png"); }
    static Node* nextButton() { return child("Main_Next.png"); }
    static Node* stream() { return child("Mingameflow.plist"); }
    static ProgressTimer* milkLevel() {
        return static_cast<ProgressTimer*>(probe::childrenShowing(child("MinGlass_Front.png"), "MinGlass_Water.png").front());
    }

    // The straight pieces are connected at 0 and 180 degrees, every other inner piece at 0 only.
    static bool isStraight(int k) {
        const std::string file = piece(k)->assetFile();
        return file == "MilkPipe1.png" || file == "MilkPipe8.png";
    }
    static bool connectedAt(int k, float rotation) {
        const int r = int(rotation) % 360;
        return r == 0 || (isStraight(k) && r == 180);
    }
    static int tapsToConnect(int k) {
        for (int taps = 1; taps <= 4; ++taps)
            if (connectedAt(k, piece(k)->getRotation() + 90.0f * float(taps))) return taps;
        return -1;
    }

    // Taps piece k and lets its turn settle; what it caused.
    std::vector<std::string> turn(int k) {
        const size_t from = mark();
        tapOn(piece(k));
        session->wait(0.1);
        return since(from);
    }

    // What the turn of piece `turned` must log: the connected inner pieces in order, with
    // rotations folded below 360, then the count.
    static std::vector<std::string> expectedCheck(const std::map<int, float>& rotations) {
        std::vector<std::string> lines;
        int connected = 0;
        for (const auto& [k, rotation] : rotations) {
            if (!connectedAt(k, rotation)) continue;
            lines.push_back(pipeNo(k, float(int(rotation) % 360)));
            ++connected;
        }
        lines.push_back("log Right_count " + std::to_string(connected));
        return lines;
    }

    // Solves the puzzle piece by piece, checking every turn event by event.
    void solve() {
        std::map<int, float> rotations;
        for (int k = MilkFlowLevel::kFirstInner; k <= lastInner(); ++k) rotations[k] = piece(k)->getRotation();
        for (int k = MilkFlowLevel::kFirstInner; k <= lastInner(); ++k) {
            const int taps = tapsToConnect(k);
            ASSERT_GE(taps, 1);
            for (int t = 0; t < taps; ++t) {
                SCOPED_TRACE("piece " + std::to_string(k) + " tap " + std::to_string(t + 1));
                EXPECT_NE(tap()->getOpacity(), MilkFlowLevel::kArmed) << "armed before the last piece";
                rotations[k] = float(int(rotations[k] + 90) % 360);
                std::vector<std::string> wanted = {"sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1"};
                for (const std::string& line : expectedCheck(rotations)) wanted.push_back(line);
                const std::vector<std::string> got = turn(k);
                EXPECT_TRUE(exactly(effects(got), wanted));
                EXPECT_EQ(countStarting(got, "log Vec2("), 0u) << "touch-ended logs nothing here";
                EXPECT_LT(piece(k)->getRotation(), 360) << "folded back below 360";
            }
        }
    }

    // Trace lines since `from` with their times.
    std::vector<std::pair<double, std::string>> timedSince(size_t from) const {
        std::vector<std::pair<double, std::string>> out;
        for (size_t i = from; i < trace.size(); ++i) {
            const size_t space = trace[i].find(' ');
            out.emplace_back(std::stod(trace[i].substr(0, space)), trace[i].substr(space + 1));
        }
        return out;
    }
};

}  // namespace

// ---- set-up

TEST_F(MilkFlowTest, EveryPatternStartsUnconnectedWithItsChainLaidOutCellByCell) {
    for (const auto& [pattern, n] : kPieceCount) {
        for (auto [w, h, wide, shift] : kScreens) {
            SCOPED_TRACE("pattern " + std::to_string(pattern) + " on " + screenName(w, h));
            openPattern(pattern, w, h);
            ASSERT_EQ(count(), n);

            // The draws are logged: the pattern, the chain's length, each inner piece's rotation.
            std::vector<std::string> wanted = {"log PatternNo " + std::to_string(pattern),
                                               "log PartName.size() " + std::to_string(n)};
            for (int k = MilkFlowLevel::kFirstInner; k <= lastInner(); ++k) {
                const float r = piece(k)->getRotation();
                EXPECT_TRUE(r == 90 || r == 270) << "piece " << k << " at " << r;
                EXPECT_FALSE(connectedAt(k, r));
                EXPECT_EQ(piece(k)->getOpacity(), MilkFlowLevel::kTurnable);
                wanted.push_back("log Img " + std::to_string(k) + " Rot " + std::to_string(int(r)));
            }
            EXPECT_TRUE(inOrder(events(), wanted));
            EXPECT_EQ(tap()->getOpacity(), MilkFlowLevel::kTapIdle) << "the tap is not armed at start";
            EXPECT_EQ(tap()->getNumberOfRunningActions(), 0u);
            EXPECT_EQ(scene()->expectedCount(), n - 3);

            // One cell (the source picture's size) per step, ending one cell left of the inlet:
            // the chain reaches the glass.
            const Size cell = piece(1)->getContentSize();
            EXPECT_EQ(piece(1)->getPosition(), kSourceAt);
            for (int k = MilkFlowLevel::kFirstInner; k <= lastInner(); ++k) {
                const Vec2 d = piece(k)->getPosition() - piece(k - 1)->getPosition();
                const bool across = std::abs(d.x) == cell.width && d.y == 0;
                const bool upOrDown = d.x == 0 && std::abs(d.y) == cell.height;
                EXPECT_TRUE(across != upOrDown) << "piece " << k << " is not one cell from piece " << k - 1;
            }
            EXPECT_EQ(piece(count() - 1)->getPosition(), kInletAt);
            const Vec2 gap = kInletAt - piece(lastInner())->getPosition();
            EXPECT_NEAR(gap.x, cell.width, 2.0f);
            EXPECT_NEAR(gap.y, 0, 1.0f);
            EXPECT_EQ(tap()->getPosition(), kSourceAt);

            // Every piece is on screen, and the layer is squeezed on the wide screen.
            for (int k = 1; k <= count(); ++k) {
                const Rect box = probe::screenBox(piece(k));
                EXPECT_GE(box.getMinX(), 0);
                EXPECT_LE(box.getMaxX(), 1024);
                EXPECT_GE(box.getMinY(), 0);
                EXPECT_LE(box.getMaxY(), 768);
            }
            EXPECT_FLOAT_EQ(layer()->getScaleX(), w == 1024 ? 1.0f : 0.75f);
            EXPECT_FALSE(nextButton()->isVisible());
            EXPECT_FALSE(stream()->isVisible());
            EXPECT_FLOAT_EQ(milkLevel()->getPercentage(), 0);
        }
    }
}

TEST_F(MilkFlowTest, ThePatternFollowsTheSystemRandomSource) {
    std::map<int, int> seen;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        Options o = packOptions(1024, 768, "MilkFlowLevel");
        o.seed = seed;
        start(o);
        session->frames(1);
        const int pattern = scene()->patternNumber();
        ASSERT_GE(pattern, 1);
        ASSERT_LE(pattern, 4);
        ++seen[pattern];
        // The same seed draws the same pattern and rotations.
        std::vector<std::string> first = events();
        start(o);
        session->frames(1);
        EXPECT_EQ(events(), first);
    }
    EXPECT_EQ(seen.size(), 4u) << "all four patterns come up";
}

// ---- solving and the milk

TEST_F(MilkFlowTest, EachPatternIsSolvedTapByTapAndTheMilkRunsIntoTheGlass) {
    for (const auto& [pattern, n] : kPieceCount) {
        for (auto [w, h, wide, shift] : kScreens) {
            SCOPED_TRACE("pattern " + std::to_string(pattern) + " on " + screenName(w, h));
            openPattern(pattern, w, h);
            solve();

            // Solved: the pieces are locked and the tap pulses, armed.
            for (int k = MilkFlowLevel::kFirstInner; k <= lastInner(); ++k)
                EXPECT_EQ(piece(k)->getOpacity(), MilkFlowLevel::kLocked);
            EXPECT_EQ(tap()->getOpacity(), MilkFlowLevel::kArmed);
            EXPECT_EQ(tap()->getNumberOfRunningActions(), 1u);
            session->wait(0.2);
            EXPECT_LT(tap()->getScaleX(), 0.9f);

            // The tap opens: a turn, the start sound at once, the milk after 1 s.
            const size_t from = mark();
            const std::vector<std::string> opened = effects(tapOn(tap()));
            EXPECT_TRUE(exactly(opened, {"sfx play \"ObjTap.mp3\"", "sfx play \"WaterStart.mp3\""}));
            EXPECT_EQ(tap()->getOpacity(), MilkFlowLevel::kTapIdle);
            EXPECT_EQ(tap()->getScaleX(), 1);
            session->wait(1);
            EXPECT_TRUE(stream()->isVisible());
            session->wait(2);
            EXPECT_GT(milkLevel()->getPercentage(), 25);
            EXPECT_LT(milkLevel()->getPercentage(), 75);
            EXPECT_FALSE(nextButton()->isVisible());
            session->wait(3);
            EXPECT_FALSE(stream()->isVisible());
            EXPECT_FLOAT_EQ(milkLevel()->getPercentage(), 100);
            EXPECT_TRUE(nextButton()->isVisible());
            EXPECT_EQ(nextButton()->getNumberOfRunningActions(), 1u) << "the next button pulses";

            // The sounds, timed from the tap's click: the start sound cut at 1 s, then the flow
            // sound for 3 s and again for 1 s.
            const auto timed = timedSince(from);
            double t0 = -1;
            std::vector<std::pair<double, std::string>> sounds;
            for (const auto& [t, e] : timed) {
                if (!startsWith(e, "sfx ")) continue;
                if (t0 < 0) t0 = t;
                sounds.emplace_back(t - t0, e);
            }
            ASSERT_EQ(sounds.size(), 7u);
            const std::pair<double, const char*> wantedSounds[] = {
                {0, "sfx play \"ObjTap.mp3\""}, {0, "sfx play \"WaterStart.mp3\""}, {1, "sfx stop"},
                {1, "sfx play \"TapFlow.mp3\""}, {4, "sfx stop"}, {4, "sfx play \"TapFlow.mp3\""}, {5, "sfx stop"}};
            for (size_t i = 0; i < sounds.size(); ++i) {
                EXPECT_NEAR(sounds[i].first, wantedSounds[i].first, 0.02) << sounds[i].second;
                EXPECT_TRUE(startsWith(sounds[i].second, wantedSounds[i].second)) << sounds[i].second;
            }
        }
    }
}

TEST_F(MilkFlowTest, TurningAConnectedPieceAwayLowersTheCount) {
    openPattern(2);
    // Connect the first straight piece, then turn it on: its neighbours' state is unchanged.
    int k = MilkFlowLevel::kFirstInner;
    while (k <= lastInner() && !isStraight(k)) ++k;
    ASSERT_LE(k, lastInner());
    EXPECT_TRUE(inOrder(turn(k), {"log Right_count 1"}));
    EXPECT_TRUE(inOrder(turn(k), {"log Right_count 0"}));
    // From 270 a corner needs one turn; from 90 three, and 360 is folded to 0 at the check.
    int corner = MilkFlowLevel::kFirstInner;
    while (corner <= lastInner() && isStraight(corner)) ++corner;
    const bool fromNinety = piece(corner)->getRotation() == 90;
    if (fromNinety) {
        EXPECT_TRUE(inOrder(turn(corner), {"log Right_count 0"}));
        EXPECT_TRUE(inOrder(turn(corner), {"log Right_count 0"}));
    }
    EXPECT_TRUE(inOrder(turn(corner), {pipeNo(corner, 0), "log Right_count 1"}));
    EXPECT_EQ(piece(corner)->getRotation(), 0);
    EXPECT_TRUE(inOrder(turn(corner), {"log Right_count 0"}));
    EXPECT_EQ(piece(corner)->getRotation(), 90);
}

TEST_F(MilkFlowTest, TapsWithinTheSettleTimeAreRefused) {
    openPattern(1);
    const int k = MilkFlowLevel::kFirstInner;
    const float before = piece(k)->getRotation();
    EXPECT_EQ(countStarting(tapOn(piece(k)), "sfx play"), 1u);
    // The tap took two frames; the lock lasts 0.1 s, held by the background.
    EXPECT_FALSE(patterns::isIdle(background()));
    const std::vector<std::string> refused = tapOn(piece(k + 1));
    EXPECT_EQ(countStarting(refused, "sfx"), 0u);
    session->wait(0.1);
    EXPECT_EQ(piece(k)->getRotation(), before + 90 >= 360 ? before + 90 - 360 : before + 90);
    const float neighbour = piece(k + 1)->getRotation();
    EXPECT_EQ(countStarting(tapOn(piece(k + 1)), "sfx play \"ObjTap.mp3\""), 1u);
    session->wait(0.1);
    EXPECT_NE(piece(k + 1)->getRotation(), neighbour);
}

TEST_F(MilkFlowTest, OnlyTheSolvedChainArmsTheTapAndItOpensOnce) {
    openPattern(3);
    EXPECT_EQ(effects(tapOn(tap())), std::vector<std::string>{}) << "not armed yet";
    solve();
    // Solved pieces no longer turn.
    for (int k = MilkFlowLevel::kFirstInner; k <= lastInner(); ++k) {
        const float r = piece(k)->getRotation();
        EXPECT_EQ(effects(turn(k)), std::vector<std::string>{});
        EXPECT_EQ(piece(k)->getRotation(), r);
    }
    EXPECT_EQ(countStarting(tapOn(tap()), "sfx play \"WaterStart.mp3\""), 1u);
    session->wait(0.5);
    EXPECT_EQ(effects(tapOn(tap())), std::vector<std::string>{}) << "the tap fires once";
    session->wait(6);
    EXPECT_EQ(effects(tapOn(tap())), std::vector<std::string>{});
}

// ---- leaving, and the keys

TEST_F(MilkFlowTest, HomeButtonLeavesForTheKitchenInEveryState) {
    for (auto [w, h, wide, shift] : kScreens) {
        for (int state = 0; state < 3; ++state) {  // solving, solved, done
            SCOPED_TRACE(screenName(w, h) + " state " + std::to_string(state));
            openPattern(4, w, h);
            if (state > 0) solve();
            if (state > 1) {
                tapOn(tap());
                session->wait(5.1);
                ASSERT_TRUE(nextButton()->isVisible());
            }
            const std::vector<std::string> got = tapOn(homeButton());
            EXPECT_TRUE(inOrder(got, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                      "scene replace Food_Level fade=0.8"}));
            EXPECT_EQ(countStarting(got, "host"), 0u);
            EXPECT_EQ(countStarting(got, "scene replace"), 1u);
            const auto bursts = probe::childrenShowing(layer(), "Blast_Creck.plist");
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts.front()->getPosition(), homeButton()->getPosition());
            session->frames(48);
            EXPECT_EQ(probe::runningSceneName(), "Food_Level");
        }
    }
}

TEST_F(MilkFlowTest, TheNextButtonsAreaLeadsToTheMilkBottleEvenBeforeItShows) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openPattern(1, w, h);
        ASSERT_FALSE(nextButton()->isVisible());
        const std::vector<std::string> got = tapAt(probe::screenCentre(nextButton()));
        EXPECT_TRUE(inOrder(got, {"host showFullAd", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                  "scene replace MilkMake fade=0.8"}));
        EXPECT_EQ(countStarting(got, "scene replace"), 1u);
        session->frames(48);
        EXPECT_EQ(probe::runningSceneName(), "MilkMake");
    }
}

TEST_F(MilkFlowTest, TheBackKeyAndOtherKeysDoNothing) {
    openPattern(2);
    expectOtherKeysIgnored();
    EXPECT_EQ(key(6), std::vector<std::string>{"key 6"});
    session->frames(2);
    EXPECT_EQ(probe::runningSceneName(), "MilkFlowLevel");
}
