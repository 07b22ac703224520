// The plumbing puzzle, driven headless on the generated asset pack: every layout a chain of
// neighbouring grid cells that joins the source to the outlet once its pieces stand upright,
// every turnable piece starting turned away, pieces locking with a star burst, the tap armed
// by the lock count and pouring, the quirks of the last piece, and a scene that is silent and
// has no way out. Each layout is opened by the seed that draws it; positions come from node
// boxes on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pipes/Pipe_MINIGame.h"
#include "scene/Sprite.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

std::string screenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

const std::map<int, int> kPieceCount = {{1, 9}, {2, 11}, {3, 9}, {4, 11}};
const std::string kRule = "log -------------------------";

// The sides a piece opens to when upright, from its name.
std::set<char> openings(const std::string& name) {
    if (name == "Nal_Back_Pipe_1") return {'R'};
    if (name == "Nal_Back_Pipe_2") return {'D'};
    if (name == "Straight_Pipe") return {'U', 'D'};
    if (name == "Horizontal_Pipe") return {'L', 'R'};
    std::set<char> sides;
    for (const char* side : {"Up", "Down", "Left", "Right"})
        if (name.find(std::string("_") + side) != std::string::npos) sides.insert(side == std::string("Down") ? 'D' : side[0]);
    return sides;
}
char opposite(char side) { return side == 'U' ? 'D' : side == 'D' ? 'U' : side == 'L' ? 'R' : 'L'; }

std::string fixed6(float v) { return std::to_string(v); }  // "%f"

class PipeGameTest : public SceneTest {
protected:
    // Opens the puzzle with the first seed that draws `pattern`.
    void openPattern(int pattern, int w = 1024, int h = 768) {
        for (unsigned seed = 1; seed < 100; ++seed) {
            Options o = packOptions(w, h, "Pipe_MINIGame");
            o.seed = seed;
            start(o);
            session->frames(1);
            ASSERT_EQ(probe::runningSceneName(), "Pipe_MINIGame");
            if (scene()->patternNumber() == pattern) return;
        }
        FAIL() << "no seed draws pattern " << pattern;
    }

    static Pipe_MINIGame* scene() { return static_cast<Pipe_MINIGame*>(layer()); }
    static Sprite* piece(int k) { return scene()->pipes().piece(k); }
    static int count() { return scene()->pipes().size(); }
    static Sprite* tap() { return scene()->tapSprite(); }
    static Node* child(const std::string& file) {
        const auto all = probe::childrenShowing(layer(), file);
        return all.empty() ? nullptr : all.front();
    }
    static std::vector<Node*> stars() { return probe::childrenShowing(layer(), "pipe_star.plist"); }
    static Sprite* water() {
        for (Node* c : layer()->getChildren())
            if (c->assetFile().rfind("Water_", 0) == 0) return static_cast<Sprite*>(c);
        return nullptr;
    }
    static Node* stream() { return child("pipe_water_p.plist"); }
    static bool locked(int k) { return piece(k)->getTag() == Pipe_MINIGame::kLocked; }
    static int tapsToLock(int k) { return int(std::lround((360 - piece(k)->getRotation()) / 90)); }

    // Taps piece k and lets its turn, its check and its star burst pass.
    std::vector<std::string> turn(int k) {
        const size_t from = mark();
        tapOn(piece(k));
        session->wait(0.35);
        return since(from);
    }

    // Locks pieces first .. last in order, checking every turn event by event: the turn's log,
    // then the lock count of pieces 2 .. N - 1, and a star burst where a piece locked.
    void lockPieces(int first, int last) {
        for (int k = first; k <= last; ++k) {
            const int taps = tapsToLock(k);
            ASSERT_GE(taps, 1);
            ASSERT_LE(taps, 3);
            for (int t = 0; t < taps; ++t) {
                SCOPED_TRACE("piece " + std::to_string(k) + " tap " + std::to_string(t + 1));
                const float from = piece(k)->getRotation();
                const size_t starsBefore = stars().size();
                const std::vector<std::string> got = turn(k);
                std::vector<std::string> wanted = {kRule, "log pipe[" + std::to_string(k) + "] roted =" + fixed6(from) + " ",
                                                   kRule};
                int lockedCount = 0;
                for (int j = Pipe_MINIGame::kFirstTurnable; j <= count() - 1; ++j)
                    if (locked(j)) wanted.push_back("log counter " + std::to_string(++lockedCount));
                if (lockedCount == count() - 2) wanted.push_back("log ***** complite ******");
                EXPECT_TRUE(exactly(effects(got), wanted));
                EXPECT_EQ(countStarting(got, "log Vec2("), 1u) << "touch-ended logs the point";
                EXPECT_EQ(piece(k)->getRotation(), from + 90);
                const bool locksNow = t == taps - 1;
                EXPECT_EQ(locked(k), locksNow);
                ASSERT_EQ(stars().size(), starsBefore + (locksNow ? 1 : 0));
                if (locksNow) {
                    EXPECT_EQ(stars().back()->getPosition(), piece(k)->getPosition());
                }
            }
        }
    }
};

}  // namespace

// ---- set-up

TEST_F(PipeGameTest, EveryLayoutStartsTurnedAwayAndIsAChainOfNeighbouringCells) {
    for (const auto& [pattern, n] : kPieceCount) {
        for (auto [w, h, wide, shift] : kScreens) {
            SCOPED_TRACE("pattern " + std::to_string(pattern) + " on " + screenName(w, h));
            openPattern(pattern, w, h);
            ASSERT_EQ(count(), n);

            // The draws are logged: the layout, then each piece's angle before the straight
            // pieces are set to 270.
            const std::vector<std::string> all = events();
            std::vector<std::string> wanted = {"log Temp= " + std::to_string(pattern)};
            const std::vector<int>& straight = scene()->straightPieces();
            for (int k = Pipe_MINIGame::kFirstTurnable; k <= n; ++k) {
                const float r = piece(k)->getRotation();
                const bool isStraight = std::count(straight.begin(), straight.end(), k) > 0;
                if (isStraight) {
                    EXPECT_EQ(r, 270) << "straight piece " << k;
                    wanted.push_back("log pipe " + std::to_string(k) + "= ");
                } else {
                    EXPECT_TRUE(r == 90 || r == 180 || r == 270) << "piece " << k << " at " << r;
                    wanted.push_back("log pipe " + std::to_string(k) + "= " + fixed6(r));
                }
                EXPECT_EQ(piece(k)->getTag(), Pipe_MINIGame::kTurnable);
            }
            EXPECT_TRUE(inOrder(all, wanted));
            EXPECT_EQ(countStarting(all, "log pipe "), size_t(n - 1));
            EXPECT_EQ(piece(1)->getRotation(), 0);
            EXPECT_EQ(tap()->getTag(), Pipe_MINIGame::kTapIdle);
            EXPECT_EQ(child("Plumbing_Mini_Game_Bg.png")->getOpacity(), 150);
            EXPECT_FALSE(water()->isVisible());
            EXPECT_FALSE(stream()->isVisible());
            EXPECT_FLOAT_EQ(layer()->getScaleX(), w == 1024 ? 1.0f : 0.75f);

            // Upright, each piece opens towards the next one and the next one back; the last
            // piece opens to the right, onto the outlet, whose box it meets.
            const std::vector<std::string>& names = scene()->pieceNames();
            for (int k = 1; k < n; ++k) {
                const Vec2 d = piece(k + 1)->getPosition() - piece(k)->getPosition();
                const bool across = std::abs(d.x) > 150 && std::abs(d.x) < 200 && std::abs(d.y) < 8;
                const bool upOrDown = std::abs(d.y) > 150 && std::abs(d.y) < 200 && std::abs(d.x) < 8;
                ASSERT_TRUE(across != upOrDown) << "pieces " << k << " and " << k + 1 << " are not neighbours";
                const char side = across ? (d.x > 0 ? 'R' : 'L') : (d.y > 0 ? 'U' : 'D');
                EXPECT_TRUE(openings(names[size_t(k - 1)]).count(side)) << names[size_t(k - 1)] << " toward " << side;
                EXPECT_TRUE(openings(names[size_t(k)]).count(opposite(side))) << names[size_t(k)];
            }
            EXPECT_TRUE(openings(names.back()).count('R'));
            EXPECT_NEAR(piece(n)->getBoundingBox().getMaxX(), child("Coman_Pipe.png")->getBoundingBox().getMinX(), 2.0f);

            // Neighbouring boxes barely overlap, so a tap turns the piece under the finger.
            for (int a = 1; a <= n; ++a)
                for (int b = a + 1; b <= n; ++b) {
                    const Rect p = piece(a)->getBoundingBox(), q = piece(b)->getBoundingBox();
                    const float ox = std::min(p.getMaxX(), q.getMaxX()) - std::max(p.getMinX(), q.getMinX());
                    const float oy = std::min(p.getMaxY(), q.getMaxY()) - std::max(p.getMinY(), q.getMinY());
                    EXPECT_FALSE(ox > 5 && oy > 5) << "pieces " << a << " and " << b << " overlap";
                }
            EXPECT_FALSE(piece(2)->getBoundingBox().intersectsRect(tap()->getBoundingBox()));
        }
    }
}

TEST_F(PipeGameTest, TheLayoutAndTheAnglesFollowTheSeed) {
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        Options o = packOptions(1024, 768, "Pipe_MINIGame");
        o.seed = seed;
        start(o);
        session->frames(1);
        seen.insert(scene()->patternNumber());
        const std::vector<std::string> first = events();
        start(o);
        session->frames(1);
        EXPECT_EQ(events(), first);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

// ---- solving and pouring

TEST_F(PipeGameTest, EachLayoutIsSolvedPieceByPieceAndTheWaterPoursSilently) {
    for (const auto& [pattern, n] : kPieceCount) {
        for (auto [w, h, wide, shift] : kScreens) {
            SCOPED_TRACE("pattern " + std::to_string(pattern) + " on " + screenName(w, h));
            openPattern(pattern, w, h);
            EXPECT_EQ(effects(tapOn(tap())), std::vector<std::string>{}) << "not armed yet";
            EXPECT_EQ(tap()->getNumberOfRunningActions(), 0u);

            // The tap is armed by the check after the last of pieces 2 .. N - 1 locks, whatever
            // piece N's state; it shows no sign of it.
            lockPieces(Pipe_MINIGame::kFirstTurnable, n - 1);
            EXPECT_EQ(tap()->getTag(), Pipe_MINIGame::kTapArmed);
            EXPECT_EQ(tap()->getNumberOfRunningActions(), 0u);
            lockPieces(n, n);

            // Locked pieces ignore touches.
            for (int k = Pipe_MINIGame::kFirstTurnable; k <= n; ++k)
                EXPECT_EQ(effects(turn(k)), std::vector<std::string>{});

            // The tap spins once, the stream shows for 2 s, the water fills in 8 frames of 0.3 s.
            tapOn(tap());
            EXPECT_EQ(tap()->getTag(), Pipe_MINIGame::kTapUsed);
            EXPECT_EQ(tap()->getNumberOfRunningActions(), 1u);
            EXPECT_TRUE(stream()->isVisible());
            EXPECT_TRUE(water()->isVisible());
            const Vec2 streamAt = stream()->getPosition();
            session->wait(1.2);
            EXPECT_EQ(tap()->getNumberOfRunningActions(), 0u);
            EXPECT_EQ(stream()->getPosition(), streamAt);
            EXPECT_EQ(water()->assetFile(), "Water_5.png");
            session->wait(1);
            const Rect streamBox = probe::screenBox(stream());
            EXPECT_GT(streamBox.getMinX(), 100000) << "the stream is parked far off screen";
            session->wait(0.3);
            EXPECT_EQ(water()->assetFile(), "Water_8.png");
            session->wait(1);
            EXPECT_EQ(water()->assetFile(), "Water_8.png") << "it ends on the last frame";
            EXPECT_EQ(tap()->getTag(), Pipe_MINIGame::kTapUsed);

            // Silent throughout, and nothing leads elsewhere.
            const std::vector<std::string> all = events();
            EXPECT_EQ(countStarting(all, "sfx"), 0u);
            EXPECT_EQ(countStarting(all, "music"), 0u);
            EXPECT_EQ(countStarting(all, "scene replace"), 0u);
        }
    }
}

TEST_F(PipeGameTest, APieceStillTurningIgnoresTouches) {
    openPattern(2);
    // Find a corner that needs more than one turn.
    int k = Pipe_MINIGame::kFirstTurnable;
    while (k <= count() && tapsToLock(k) < 2) ++k;
    ASSERT_LE(k, count());
    const float from = piece(k)->getRotation();
    EXPECT_EQ(countStarting(tapOn(piece(k)), "log pipe["), 1u);
    EXPECT_EQ(countStarting(tapOn(piece(k)), "log pipe["), 0u) << "within the 0.3 s turn";
    session->wait(0.3);
    EXPECT_EQ(piece(k)->getRotation(), from + 90);
    EXPECT_FALSE(locked(k));
    EXPECT_EQ(countStarting(tapOn(piece(k)), "log pipe["), 1u);
}

TEST_F(PipeGameTest, TwoLocksWithinTheStarDelayGiveOneBurstAtTheLastOne) {
    openPattern(1);
    const std::vector<int>& straight = scene()->straightPieces();
    ASSERT_GE(straight.size(), 3u);
    tapOn(piece(straight[0]));
    tapOn(piece(straight[1]));
    session->wait(0.5);
    EXPECT_TRUE(locked(straight[0]));
    EXPECT_TRUE(locked(straight[1]));
    ASSERT_EQ(stars().size(), 1u);
    EXPECT_EQ(stars().front()->getPosition(), piece(straight[1])->getPosition());
    // One on its own gives its own burst.
    tapOn(piece(straight[2]));
    session->wait(0.5);
    ASSERT_EQ(stars().size(), 2u);
    EXPECT_EQ(stars().back()->getPosition(), piece(straight[2])->getPosition());
}

TEST_F(PipeGameTest, TurningTheLastPieceAfterPouringArmsTheTapAgain) {
    openPattern(4);
    const int n = count();
    lockPieces(Pipe_MINIGame::kFirstTurnable, n - 1);
    tapOn(tap());
    session->wait(3);
    ASSERT_EQ(water()->assetFile(), "Water_8.png");
    const Vec2 parked = stream()->getPosition();

    // Any turn of the last piece runs the check, which arms the used tap again.
    ASSERT_FALSE(locked(n));
    EXPECT_TRUE(inOrder(turn(n), {"log pipe[" + std::to_string(n) + "]", "log ***** complite ******"}));
    EXPECT_EQ(tap()->getTag(), Pipe_MINIGame::kTapArmed);
    tapOn(tap());
    EXPECT_EQ(tap()->getTag(), Pipe_MINIGame::kTapUsed);
    EXPECT_EQ(tap()->getNumberOfRunningActions(), 1u) << "it spins again";
    session->wait(0.1);
    EXPECT_EQ(water()->assetFile(), "Water_1.png") << "the water animation starts over";
    session->wait(3);
    EXPECT_EQ(water()->assetFile(), "Water_8.png");
    EXPECT_EQ(stream()->getPosition(), parked) << "the stream stays out of sight";
}

TEST_F(PipeGameTest, TheBackKeyAndOtherKeysDoNothing) {
    openPattern(3);
    expectOtherKeysIgnored();
    EXPECT_EQ(key(6), std::vector<std::string>{"key 6"});
    session->frames(2);
    EXPECT_EQ(probe::runningSceneName(), "Pipe_MINIGame");
}
