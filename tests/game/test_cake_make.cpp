// Cake batter, driven headless on the generated asset pack: the five ingredients in their
// order, the 40-unit snap over the bowl, the glide home of what is let go short, the blender,
// and the bowl to the oven side. Drags start and end at node boxes on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "CakeSteps.h"
#include "scene/Sprite.h"
#include "TestScreens.h"

using namespace engine;

namespace {

std::string screenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

using namespace batter;

// One cycle of the hand hint as observed: where it starts, where its move ends, how long the
// move takes and how long the whole cycle is.
struct HintCycle {
    bool seen = false;
    Vec2 from, to;
    double travel = 0, period = 0;
};

class CakeMakeTest : public CakeSteps {
protected:
    // Opens the kitchen and waits until the bowl has slid in.
    void openKitchen(int w = 1024, int h = 768) {
        open("CakeMake", w, h);
        session->wait(0.35);
    }

    static CakeMake* scene() { return static_cast<CakeMake*>(layer()); }
    static Node* bowlFront() { return child("Boul_Top_1.png"); }
    static Node* bowlHint() { return child("PutHint.plist", 0); }
    static Node* ovenHint() { return child("PutHint.plist", 1); }
    static Node* hand() { return child("Hand_indication.png"); }
    static Node* backButton() { return child("Main_Level.png"); }

    // Watches the hand for `seconds` and reads one whole cycle of its hint: a cycle starts where
    // the hand jumps back to its start.
    HintCycle observeHint(double seconds = 4.5) {
        std::vector<Vec2> at;
        for (long i = 0; i < long(seconds * 60); ++i, session->frames(1)) at.push_back(hand()->getPosition());
        std::vector<size_t> jumps;
        for (size_t i = 1; i < at.size(); ++i)
            if (at[i].distance(at[i - 1]) > 50) jumps.push_back(i);
        HintCycle cycle;
        if (jumps.size() < 2) return cycle;
        const size_t j1 = jumps[0], j2 = jumps[1];
        cycle.seen = true;
        cycle.from = at[j1];
        cycle.to = at[j2 - 1];
        size_t moving = 0;
        for (size_t k = j1 + 1; k < j2; ++k) moving += at[k] != at[k - 1];
        cycle.travel = double(moving) / 60;
        cycle.period = double(j2 - j1) / 60;
        return cycle;
    }

    // The time of the first trace line since `from` that starts with `prefix`; -1 when none.
    double timeOf(const std::string& prefix, size_t from = 0) const {
        for (size_t i = from; i < trace.size(); ++i) {
            const size_t space = trace[i].find(' ');
            if (trace[i].compare(space + 1, prefix.size(), prefix) == 0) return std::stod(trace[i].substr(0, space));
        }
        return -1;
    }
    // When the first move since `from` that brings the touch within `reach` of `target` (a point
    // of the layer) was handled: one frame after its echo in the trace.
    double snapTime(Vec2 target, float reach, size_t from) const {
        for (size_t i = from; i < trace.size(); ++i) {
            float x, y;
            double t;
            if (std::sscanf(trace[i].c_str(), "%lf touch moved %f %f", &t, &x, &y) != 3) continue;
            if (layer()->convertToNodeSpace({x, y}).distance(target) <= reach) return t + 1.0 / 60;
        }
        return -1;
    }
};

}  // namespace

// ---- set-up and gates

TEST_F(CakeMakeTest, TouchesAreRefusedWhileTheBowlSlidesIn) {
    open("CakeMake");
    EXPECT_LT(bowlBack()->getPositionX(), 0);
    const std::vector<std::string> got = tapNode("Flour.png");
    EXPECT_EQ(countStarting(got, "sfx"), 0u);
    EXPECT_EQ(countStarting(got, "log Vec2("), 0u) << "the touch is not claimed";
    session->wait(0.3);
    EXPECT_EQ(bowlBack()->getPosition(), kBowlHome);
    EXPECT_EQ(bowlFront()->getPosition(), kBowlHome);
    EXPECT_TRUE(hand()->isVisible()) << "the first hint runs once the bowl stands";
    EXPECT_EQ(scene()->currentStep(), CakeMake::kFlour);
}

TEST_F(CakeMakeTest, TheShelfItemsNearTheRightEdgeMoveRightOnWideScreens) {
    const struct {
        const char* file;
        Vec2 at, wideAt;
    } items[] = {
        {"Flour.png", {777, 280}, {847, 280}},      {"Solt.png", {800, 170}, {870, 170}},
        {"BakingSoda.png", {930, 270}, {1030, 270}}, {"Sugar.png", {150, 240}, {150, 240}},
        {"Milk.png", {630, 270}, {630, 270}},
    };
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openKitchen(w, h);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_EQ(backButton()->getPositionX(), wide ? 70 - 167 : 70);
        for (const auto& item : items) EXPECT_EQ(child(item.file)->getPosition(), wide ? item.wideAt : item.at) << item.file;
        // Every shelf item is on screen.
        for (int item = CakeMake::kFlour; item <= CakeMake::kBlender; ++item) {
            const Rect box = probe::screenBox(shelf(item));
            EXPECT_GE(box.getMinX(), 0) << item;
            EXPECT_LE(box.getMaxX(), 1024) << item;
        }
    }
}

TEST_F(CakeMakeTest, OnlyTheCurrentStepsItemCanBePickedUp) {
    openKitchen();
    for (int item = CakeMake::kSugar; item <= CakeMake::kBowl; ++item) {
        SCOPED_TRACE(item);
        const std::vector<std::string> got = tapOn(item == CakeMake::kBowl ? bowlBack() : shelf(item));
        EXPECT_EQ(countStarting(got, "sfx"), 0u);
        EXPECT_EQ(countStarting(got, "log Vec2("), 1u) << "the touch is claimed";
        if (item != CakeMake::kBowl) {
            EXPECT_TRUE(shelf(item)->isVisible());
        }
    }
    EXPECT_TRUE(hand()->isVisible()) << "the hint goes on";

    // Flour pours; while its shelf place is empty, it cannot be picked up again.
    doStep(CakeMake::kFlour);
    EXPECT_EQ(scene()->currentStep(), CakeMake::kSugar);
    dragItem(CakeMake::kSugar, kBowlHint);
    session->wait(0.5);
    EXPECT_FALSE(shelf(CakeMake::kSugar)->isVisible());
    const std::vector<std::string> got = tapOn(shelf(CakeMake::kSugar));
    EXPECT_EQ(countStarting(got, "sfx play \"ObjTap.mp3\""), 0u);
}

TEST_F(CakeMakeTest, AnIngredientSnapsWithinFortyUnitsOfTheBowlHint) {
    // Dragged from the flour's shelf to a point this far right of the hint, the closest the
    // drag comes to it.
    const struct {
        float distance;
        bool snaps;
    } cases[] = {{39.5f, true}, {40.5f, false}, {0, true}};
    for (auto [w, h, wide, shift] : kScreens) {
        for (const auto& c : cases) {
            SCOPED_TRACE(screenName(w, h) + " at " + std::to_string(c.distance));
            openKitchen(w, h);
            const std::vector<std::string> got = dragItem(CakeMake::kFlour, kBowlHint + Vec2(c.distance, 0));
            session->wait(0.2);
            EXPECT_EQ(countStarting(since(0), "sfx play \"Flor_Pouring.mp3\""), c.snaps ? 1u : 0u);
            if (c.snaps) {
                EXPECT_EQ(held(CakeMake::kFlour)->getPosition(), Vec2(460, 390)) << "in its pouring pose";
                EXPECT_FALSE(bowlHint()->isVisible());
                EXPECT_EQ(scene()->heldItem(), CakeMake::kNone);
            }
        }
    }
}

TEST_F(CakeMakeTest, LettingGoAtTheHintWithoutAMoveDoesNotSnap) {
    openKitchen();
    session->down(probe::screenCentre(shelf(CakeMake::kFlour)));
    EXPECT_TRUE(bowlHint()->isVisible());
    EXPECT_EQ(scene()->heldItem(), CakeMake::kFlour);
    session->up(onScreen(kBowlHint));
    session->wait(0.5);
    EXPECT_EQ(countStarting(since(0), "sfx play \"Flor_Pouring.mp3\""), 0u);
    EXPECT_FALSE(bowlHint()->isVisible());
    EXPECT_TRUE(shelf(CakeMake::kFlour)->isVisible());
    EXPECT_EQ(scene()->currentStep(), CakeMake::kFlour);
}

TEST_F(CakeMakeTest, WhatIsLetGoShortGlidesHomeAt1300UnitsASecond) {
    for (auto [w, h, wide, shift] : kScreens) {
        for (int item : {int(CakeMake::kFlour), int(CakeMake::kBlender)}) {
            SCOPED_TRACE(screenName(w, h) + " item " + std::to_string(item));
            openKitchen(w, h);
            if (item == CakeMake::kBlender) {
                for (int i = CakeMake::kFlour; i < CakeMake::kBlender; ++i) doStep(i);
                ASSERT_EQ(scene()->currentStep(), CakeMake::kBlender);
            }
            const Vec2 letGo{600, 650};
            dragItem(item, letGo);
            const Vec2 home = shelf(item)->getPosition();
            const double t = letGo.distance(home) * 0.1 / 130;
            EXPECT_FALSE(bowlHint()->isVisible());
            EXPECT_EQ(scene()->heldItem(), CakeMake::kNone);
            EXPECT_FALSE(shelf(item)->isVisible());
            session->frames(long(t * 60) - 2);
            EXPECT_FALSE(shelf(item)->isVisible()) << "still on its way";
            EXPECT_GT(held(item)->getPosition().distance(home), 0);
            session->frames(4);
            EXPECT_TRUE(shelf(item)->isVisible());
            EXPECT_FALSE(held(item)->isVisible());
            EXPECT_EQ(held(item)->getPosition(), Vec2(-500, -500));
            EXPECT_EQ(scene()->currentStep(), item) << "the step stays";

            // It can be picked up again at once and still does its step.
            doStep(item);
            session->wait(0.3);
            EXPECT_EQ(scene()->currentStep(), item + 1);
        }
    }
}

TEST_F(CakeMakeTest, TheBlenderMixesWhenItsBoxMeetsTheHint) {
    openKitchen();
    for (int i = CakeMake::kFlour; i < CakeMake::kBlender; ++i) doStep(i);
    Node* batter = probe::childrenShowing(bowlFront(), "Mix_Anim_1.png").front();
    const size_t from = mark();
    // One move brings its box over the hint, 20 right of it and 60 lower.
    session->down(probe::screenCentre(shelf(CakeMake::kBlender)));
    session->move(onScreen(kBowlHint + Vec2(20, -60)));
    EXPECT_EQ(held(CakeMake::kBlender)->getPosition(), Vec2(445, 392));
    EXPECT_EQ(batter->getOpacity(), 255);
    // The whisk whirls, its two frames taking turns.
    Node* whisk = held(CakeMake::kBlender)->getChildren().front();
    std::set<std::string> whirl;
    session->up(onScreen(kBowlHint + Vec2(20, -60)));
    for (int i = 0; i < 30; ++i, session->frames(1)) whirl.insert(whisk->assetFile());
    EXPECT_EQ(whirl, (std::set<std::string>{"Blander_Anim_2.png", "Blander_Anim_3.png"}));
    session->wait(2.35 - 0.5);
    EXPECT_EQ(scene()->currentStep(), CakeMake::kBlender) << "the mix takes 2.4 s";
    session->wait(0.1);
    EXPECT_EQ(scene()->currentStep(), CakeMake::kBowl);
    EXPECT_EQ(batter->assetFile(), "Mix_Anim_8.png");
    session->wait(0.5);
    EXPECT_TRUE(shelf(CakeMake::kBlender)->isVisible());
    EXPECT_FALSE(held(CakeMake::kBlender)->isVisible());
    EXPECT_TRUE(inOrder(since(from), {"sfx play \"mixing.mp3\"", "sfx stop", "sfx play \"object_tap_sparkle.mp3\""}));
}

TEST_F(CakeMakeTest, TheBowlGoesToTheOvenSideAndOpensBaking) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openKitchen(w, h);
        for (int i = CakeMake::kFlour; i <= CakeMake::kBlender; ++i) doStep(i);
        ASSERT_EQ(scene()->currentStep(), CakeMake::kBowl);

        // Let go short: both halves glide back, and the bowl refuses touches meanwhile.
        const Vec2 letGo{600, 600};
        std::vector<std::string> got = dragItem(CakeMake::kBowl, letGo);
        EXPECT_TRUE(inOrder(got, {"sfx play \"ObjTap.mp3\""}));
        EXPECT_FALSE(ovenHint()->isVisible());
        got = tapOn(bowlBack());
        EXPECT_EQ(countStarting(got, "log Vec2("), 0u) << "refused while it glides";
        session->wait(letGo.distance(kBowlHome) * 0.1 / 130);
        EXPECT_EQ(bowlBack()->getPosition(), kBowlHome);
        EXPECT_EQ(bowlFront()->getPosition(), kBowlHome);

        // (The kitchen is still drawn during the fade, but the layer found now is the next scene's.)
        Node* back = bowlBack();
        Node* front = bowlFront();
        got = dragItem(CakeMake::kBowl, kOvenHint);
        EXPECT_TRUE(inOrder(got, {"sfx play \"ObjTap.mp3\"", "scene replace CakeMake2 fade=0.5"}));
        EXPECT_EQ(countStarting(got, "scene replace"), 1u);
        for (Node* half : {back, front}) {
            EXPECT_EQ(half->getPosition(), Vec2(748.5f, 447.5f));
            EXPECT_FLOAT_EQ(half->getScaleX(), 0.8f);
        }
        EXPECT_EQ(back->getOpacity(), 254);
        session->wait(0.6);
        EXPECT_EQ(probe::runningSceneName(), "CakeMake2");
    }
}

// The back button's tap and the back key are in the navigation table; a drag of the flour that
// ends on the button leaves as well.
TEST_F(CakeMakeTest, ADragEndingOnTheBackButtonReturnsToTheParty) {
    openKitchen();
    const size_t from = mark();
    dragOnto(shelf(CakeMake::kFlour), backButton());
    const std::vector<std::string> got = since(from);
    EXPECT_TRUE(inOrder(got, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace BirthdayScreen fade=0"}));
    EXPECT_EQ(countStarting(got, "scene replace"), 1u);
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "BirthdayScreen");
}

// The whole batter, event by event: each step's pick-up, pour sound, its length and the end of
// the step, timed from the snap; and the hand hint of every step.
TEST_F(CakeMakeTest, ABatterFromFlourToTheOvenSide) {
    const struct {
        int item;
        const char* sound;
        double soundAfter, soundLength;
        int soundTimes;
        double doneAfter;
        Vec2 hintFrom;  // (the sugar's hint starts 30 right of it)
        double hintTravel;
    } steps[] = {
        {CakeMake::kFlour, "Flor_Pouring.mp3", 0.1, 2, 1, 2.2, {}, 1},
        {CakeMake::kSugar, "Suger_Flour.mp3", 0.1, 2, 1, 2.2, {30, 0}, 0.75},
        {CakeMake::kMilk, "MilkFlow.mp3", 0.1, 1.78, 1, 2.2, {}, 1},
        {CakeMake::kBakingSoda, "Flor_Pouring.mp3", 0, 1.8, 1, 2.2, {}, 1.2},
        {CakeMake::kSalt, "Soalt.mp3", 0.1, 0.94, 2, 2.2, {}, 1},
        {CakeMake::kBlender, "mixing.mp3", 0.1, 2, 1, 2.4, {}, 1},
    };
    const double frame = 1.0 / 60;
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        open("CakeMake", w, h);
        for (const auto& s : steps) {
            SCOPED_TRACE("item " + std::to_string(s.item));
            // The hint: from the item to just below the bowl hint.
            const HintCycle hint = observeHint();
            ASSERT_TRUE(hint.seen);
            EXPECT_LT(hint.from.distance(shelf(s.item)->getPosition() + s.hintFrom), 0.01);
            EXPECT_LT(hint.to.distance(kBowlHint + Vec2(0, -90)), 0.01);
            EXPECT_NEAR(hint.travel, s.hintTravel, 1.5 * frame);
            EXPECT_NEAR(hint.period, s.hintTravel + 0.2, 1.5 * frame);

            const size_t from = trace.size();
            const std::vector<std::string> got = doStep(s.item);
            EXPECT_TRUE(inOrder(got, {"sfx play \"ObjTap.mp3\"", std::string("sfx play \"") + s.sound + "\"",
                                      "sfx play \"object_tap_sparkle.mp3\""}));
            EXPECT_EQ(countStarting(got, std::string("sfx play \"") + s.sound + "\""), size_t(s.soundTimes));
            const double played = timeOf(std::string("sfx play \"") + s.sound + "\"", from);
            EXPECT_NEAR(timeOf("sfx stop", from) - played, s.soundLength, 1.5 * frame);
            EXPECT_NEAR(timeOf("sfx play \"object_tap_sparkle.mp3\"", from) - played, s.doneAfter - s.soundAfter, 1.5 * frame);
            if (s.item != CakeMake::kBlender) {  // an ingredient snaps at the first move within 40 units
                const double snap = snapTime(kBowlHint, 40, from);
                ASSERT_GT(snap, 0);
                EXPECT_NEAR(played - snap, s.soundAfter, 0.5 * frame);
            }
            EXPECT_EQ(scene()->currentStep(), s.item + 1);
            EXPECT_TRUE(shelf(s.item)->isVisible()) << "back on its shelf";
            EXPECT_EQ(probe::childrenShowing(layer(), "bl.plist").size(), size_t(s.item));
            EXPECT_EQ(probe::childrenShowing(layer(), "bl.plist").back()->getLocalZOrder(), 8);
        }
        // What went into the bowl.
        EXPECT_FLOAT_EQ(probe::childrenShowing(bowlFront(), "Main_Flour.png").front()->getScaleX(), 1);
        EXPECT_FLOAT_EQ(probe::childrenShowing(bowlFront(), "Main_Sugar.png").front()->getScaleX(), 1);
        EXPECT_EQ(probe::childrenShowing(bowlFront(), "Main_Milk.png").front()->getOpacity(), 255);

        // The last hint: the bowl to just below the oven-side hint; then the bowl goes there.
        const HintCycle hint = observeHint();
        ASSERT_TRUE(hint.seen);
        EXPECT_LT(hint.from.distance(kBowlHome), 0.01);
        EXPECT_LT(hint.to.distance(kOvenHint + Vec2(0, -60)), 0.01);
        EXPECT_NEAR(hint.travel, 1, 1.5 * frame);
        EXPECT_TRUE(inOrder(doStep(CakeMake::kBowl), {"sfx play \"ObjTap.mp3\"", "scene replace CakeMake2 fade=0.5"}));
    }
}

// From the party room into the kitchen, back with the back button, and in again through the
// whole batter to baking, whose back key leads to the party room once more.
TEST_F(CakeMakeTest, FromThePartyRoomToBakingAndBack) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        open("BirthdayScreen", w, h);
        tapOn(cakeIcon());
        session->wait(0.5);
        ASSERT_EQ(probe::runningSceneName(), "CakeMake");
        session->wait(0.1);
        tapOn(backButton());
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), "BirthdayScreen");

        tapOn(cakeIcon());
        session->wait(0.8);
        for (int item = CakeMake::kFlour; item <= CakeMake::kBowl; ++item) doStep(item);
        session->wait(0.6);
        ASSERT_EQ(probe::runningSceneName(), "CakeMake2");
        session->key(6);
        session->frames(1);
        EXPECT_EQ(probe::runningSceneName(), "BirthdayScreen");
        EXPECT_TRUE(inOrder(events(), {"scene run BirthdayScreen", "scene replace CakeMake fade=0.4",
                                       "scene replace BirthdayScreen fade=0", "scene replace CakeMake fade=0.4",
                                       "scene replace CakeMake2 fade=0.5", "key 6", "scene replace BirthdayScreen fade=0"}));
    }
}
