// The bedroom, driven headless on the generated asset pack: its set-up, the routine's step order
// and its input locks, the milk-bottle drag, the pacifier choice, the rocking and the way out.
// Every tap position comes from the node boxes, so the tests hold for any picture sizes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BedroomTest.h"
#include "bedtime/DreamCounter.h"
#include "bedtime/Sleeping_view.h"
#include "kit/mHelper.h"
#include "TestScreens.h"

using namespace engine;

namespace {

constexpr int kCurrent = Sleeping_view::kCurrentStep;
constexpr int kDone = Sleeping_view::kStepDone;

class SleepingViewTest : public BedroomTest {};

}  // namespace

TEST_F(SleepingViewTest, SetsTheRoomForAShiveringBabyAndHintsTheBlanketAfterTwoSeconds) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("Sleeping_view", width, height);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_FLOAT_EQ(homeButton()->getPositionX(), wide ? 70 - 167 : 70);
        EXPECT_EQ(homeButton()->getLocalZOrder(), 10);

        // The set-up changes no music and logs both skeletons' animations.
        const std::vector<std::string> all = events();
        EXPECT_EQ(countStarting(all, "music"), 0u);
        EXPECT_TRUE(inOrder(all, {"log skeleRendererCache", "log Idle_EB -> duration", "log skeleRendererCache",
                                  "log Open -> duration", "scene run Sleeping_view"}));

        // No dress, the bed and the pillow kept, every other prop hidden.
        for (const char* shown : {"Bed", "Pillow", "Dress_d", "u_wear"})
            EXPECT_EQ(mHelper::GetItemOpacity(baby(), shown), 1) << shown;
        for (const char* hidden : {"Dress_5", "U_wear_1", "Pecifier_1", "Eating", "Full_tub", "1_1"})
            EXPECT_EQ(mHelper::GetItemOpacity(baby(), hidden), 0) << hidden;
        // A shiver after one idle; the music box idles.
        EXPECT_EQ(playing(baby()), "Idle_EB");
        EXPECT_FALSE(baby()->getState()->getCurrent(0)->loop);
        EXPECT_EQ(baby()->getState()->getCurrent(0)->queued, 1u);
        session->wait(2.1);
        EXPECT_EQ(playing(baby()), "Cold");
        EXPECT_EQ(playing(musicBox()), "Idle");

        // The hit zones start idle, the night's pictures hidden, the clouds and bubbles at 0.
        for (Node* zone : {mouthZone(), lampZone(), musicBoxZone()}) EXPECT_EQ(zone->getTag(), 0);
        EXPECT_FALSE(musicBoxZone()->isVisible());
        for (const char* hidden : {"Night_Filter.png", "Sun1.png", "Bed_Indication.png"})
            EXPECT_FALSE(find(hidden)->isVisible()) << hidden;
        for (const char* grown : {"Small_Cloud.png", "Medium_Cloud.png", "dreem_1.png", "dreem_2.png", "dreem_3.png"})
            EXPECT_EQ(find(grown)->getScaleX(), 0) << grown;

        EXPECT_TRUE(hasEvent("log counter 1"));
        EXPECT_EQ(countStarting(events(), "log counter"), 1u);
    }
}

TEST_F(SleepingViewTest, TheStepsAdvanceOnlyThroughTheirCurrentTarget) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("Sleeping_view", width, height);
        session->wait(2);

        coverBaby();
        EXPECT_EQ(blanket()->getPosition(), Vec2(528.5f, 20));
        EXPECT_EQ(blanket()->getTag(), kCurrent);
        EXPECT_EQ(bottle()->getTag(), kCurrent);
        EXPECT_EQ(playing(baby()), "Idle_EB");

        feedBaby();
        EXPECT_EQ(bottle()->getTag(), kDone);
        EXPECT_EQ(pacifierIcon()->getTag(), kCurrent);
        EXPECT_EQ(hand()->getPosition(), Vec2(262, 265));

        givePacifier(2);
        EXPECT_EQ(pacifierIcon()->getTag(), kDone);
        EXPECT_EQ(lampZone()->getTag(), kCurrent);
        EXPECT_EQ(hand()->getPosition(), Vec2(978.5f, 382));

        switchLampOff();
        EXPECT_EQ(lampZone()->getTag(), kDone);
        EXPECT_EQ(lamp()->assetFile(), "Table_Lamp_Off.png");
        EXPECT_TRUE(find("Night_Filter.png")->isVisible());
        EXPECT_EQ(musicBoxZone()->getTag(), kCurrent);
        EXPECT_EQ(hand()->getPosition(), Vec2(91, 285.5f));

        const size_t beforeMusic = mark();
        startMusicBox();
        EXPECT_EQ(musicBoxZone()->getTag(), kDone);
        EXPECT_TRUE(inOrder(since(beforeMusic), {"sfx play \"ObjTap.mp3\"", "music play \"Music.mp3\" loop=true",
                                                 "log counter 6"}));
        EXPECT_EQ(countStarting(since(beforeMusic), "music volume"), 0u);
        EXPECT_EQ(playing(musicBox()), "Open");
        EXPECT_TRUE(bedHint()->isVisible());
        EXPECT_EQ(bedHint()->getTag(), kCurrent);

        EXPECT_TRUE(inOrder(events(), {"log counter 1", "log counter 2", "log counter 3", "log counter 4",
                                       "log counter 5", "log counter 6"}));
        EXPECT_EQ(countStarting(events(), "log counter"), 6u);
    }
}

TEST_F(SleepingViewTest, TargetsTappedOutOfTurnDoNothing) {
    // Each target tapped before its step: no sound, no tag, no hint.
    const struct {
        const char* name;
        Node* (*target)();
    } cases[] = {
        {"milk bottle", &BedroomTest::bottle},
        {"pacifier icon", &BedroomTest::pacifierIcon},
        {"lamp zone", &BedroomTest::lampZone},
        {"music box zone", &BedroomTest::musicBoxZone},
        {"bed hint", &BedroomTest::bedHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("Sleeping_view");
        session->wait(2.1);
        const int tag = c.target()->getTag();
        const std::vector<std::string> got = tapOn(c.target());
        EXPECT_EQ(countStarting(got, "sfx"), 0u);
        EXPECT_EQ(countStarting(got, "log Vec2("), 1u);
        EXPECT_EQ(c.target()->getTag(), tag);
        session->wait(1);
        EXPECT_EQ(countStarting(events(), "log counter"), 1u);
        EXPECT_EQ(playing(baby()), "Cold");
    }

    // The bed hint cannot be rocked before its step even once the others are done out of order.
    open("Sleeping_view");
    session->wait(2);
    coverBaby();
    const std::vector<std::string> got = rockTheBed();
    EXPECT_EQ(countStarting(got, "sfx"), 0u);
    EXPECT_EQ(Dream_counter, 0);
}

TEST_F(SleepingViewTest, TheBlanketWorksBeforeItsHintAndOnlyOnce) {
    open("Sleeping_view");
    session->wait(0.5);  // before the first hint
    EXPECT_EQ(countStarting(tapOn(blanket()), "sfx play \"ObjTap.mp3\""), 1u);
    settle();
    // The first hint was put off by the second: the hand goes straight to the bottle.
    EXPECT_EQ(countStarting(events(), "log counter 1"), 0u);
    EXPECT_TRUE(hasEvent("log counter 2"));
    EXPECT_EQ(bottle()->getTag(), kCurrent);

    session->wait(3);
    EXPECT_EQ(countStarting(tapOn(blanket()), "sfx"), 0u);
    EXPECT_EQ(blanket()->getPosition(), Vec2(528.5f, 20));
}

TEST_F(SleepingViewTest, TouchesAreRefusedWhileEachLockLasts) {
    // Every step's lock, from the moment its step acted to its end: taps on the home button
    // during it are refused, and the first tap after it is taken.
    open("Sleeping_view");
    session->wait(2);
    const struct {
        const char* step;
        double lock;
        const char* startsWith;  // the sound of the moment the step acted
        std::function<void()> act;
    } steps[] = {
        {"blanket", 0.4, "sfx play \"ObjTap.mp3\"", [this] { tapOn(blanket()); }},
        {"bottle", 3.5, "sfx play \"JuiceDrink.mp3\"", [this] { dragOnto(bottle(), mouthZone()); }},
        {"pacifier", 0.5, "sfx play \"ObjTap.mp3\"", [this] {
             tapOn(pacifierIcon());
             session->wait(0.5);
             tapOn(choice(3));
         }},
        {"lamp", 0.2, "sfx play \"ObjTap.mp3\"", [this] { tapOn(lampZone()); }},
        {"music box", 0.2, "sfx play \"ObjTap.mp3\"", [this] { tapOn(musicBoxZone()); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const size_t from = mark();
        s.act();
        const double acted = lastTimeOf(from, s.startsWith);
        ASSERT_GE(acted, 0);
        ASSERT_FALSE(patterns::isIdle(background()));
        long refused = 0;
        while (!patterns::isIdle(background())) {
            const std::vector<std::string> got = tapOn(homeButton());
            EXPECT_EQ(countStarting(got, "log Vec2("), 0u);
            EXPECT_EQ(countStarting(got, "scene"), 0u);
            ++refused;
        }
        EXPECT_GT(refused, 0);
        EXPECT_NEAR(session->framesPassed() / 60.0 - acted, s.lock, 2.5 / 60);
        settle();
    }
    EXPECT_TRUE(inOrder(tapOn(homeButton()), {"log Vec2(", "scene replace Main_Level fade=0"}));
}

TEST_F(SleepingViewTest, TheBottleLetGoShortOfTheMouthGoesBackAndCanBeTakenAgain) {
    open("Sleeping_view");
    session->wait(2);
    coverBaby();
    const Vec2 home(148, 387.5f);
    ASSERT_EQ(bottle()->getPosition(), home);

    // Picked up: the hand goes; let go far from the baby: back home in 0.5 s, still the step.
    std::vector<std::string> got = dragOn(bottle(), {800, 600});
    EXPECT_EQ(countStarting(got, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(countStarting(got, "sfx play \"JuiceDrink.mp3\""), 0u);
    EXPECT_GT(hand()->getPositionX(), 100000);
    EXPECT_NE(bottle()->getPosition(), home);
    EXPECT_TRUE(patterns::isIdle(background())) << "the return locks nothing";
    session->wait(0.5);
    EXPECT_EQ(bottle()->getPosition(), home);
    EXPECT_EQ(bottle()->getTag(), kCurrent);

    // Taken again and brought to the mouth: the baby drinks.
    const size_t before = mark();
    dragOnto(bottle(), mouthZone());
    got = since(before);
    EXPECT_EQ(bottle()->getTag(), kDone);
    EXPECT_FALSE(bottle()->isVisible());
    EXPECT_EQ(bottle()->assetFile(), "Milk_Bottle_Unfilled_Icon.png");
    EXPECT_EQ(playing(baby()), "Milk_Bottle_Apply");
    EXPECT_EQ(baby()->getState()->getCurrent(0)->queued, 1u);

    // Two drinking sounds, each cut at 1.67 s; the bottle back in view after 3 s, home at 3.5 s.
    session->wait(2.9);
    EXPECT_FALSE(bottle()->isVisible());
    session->wait(0.2);
    EXPECT_TRUE(bottle()->isVisible());
    session->wait(0.5);
    EXPECT_EQ(bottle()->getPosition(), home);
    const std::vector<std::string> drink = since(before);
    EXPECT_EQ(countStarting(drink, "sfx play \"JuiceDrink.mp3\""), 2u);
    EXPECT_EQ(countStarting(drink, "sfx stop "), 2u);
    EXPECT_TRUE(inOrder(drink, {"sfx play \"JuiceDrink.mp3\"", "sfx stop", "sfx play \"JuiceDrink.mp3\"", "sfx stop",
                                "log counter 3"}));
}

TEST_F(SleepingViewTest, AChosenPacifierIsWornUntilTheBabyFallsAsleep) {
    for (int k : {1, 4}) {
        SCOPED_TRACE("pacifier " + std::to_string(k));
        open("Sleeping_view");
        session->wait(2);
        coverBaby();
        feedBaby();
        for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(choice(i)->getPositionY(), 900.5f);

        tapOn(pacifierIcon());
        session->wait(0.5);
        for (int i = 1; i <= 5; ++i) {
            EXPECT_FLOAT_EQ(choice(i)->getPositionY(), 700);
            EXPECT_FLOAT_EQ(choice(i)->getPositionX(), 270 + 120 * (i - 1));
        }
        tapOn(choice(k));
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(mHelper::GetItemOpacity(baby(), numbered("Pecifier_%d", i).c_str()), i == k ? 1 : 0);
        EXPECT_EQ(musicBox()->getState()->getCurrent(0)->queued, 1u) << "the music box queues its pacifier clip";
        session->wait(0.5);
        for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(choice(i)->getPositionY(), 900);
        settle();

        switchLampOff();
        startMusicBox();
        rockTheBed();
        EXPECT_EQ(mHelper::GetItemOpacity(baby(), numbered("Pecifier_%d", k).c_str()), 0);
    }
}

TEST_F(SleepingViewTest, RockingTheBedPutsTheBabyToSleepAndRaisesTheFirstDreamBubble) {
    open("Sleeping_view");
    const std::vector<std::string> got = putToSleep();
    EXPECT_EQ(countStarting(got, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(Dream_counter, 1);
    EXPECT_FALSE(bedHint()->isVisible());
    EXPECT_NE(bedHint()->getTag(), kCurrent);
    EXPECT_GT(hand()->getPositionX(), 100000);
    EXPECT_EQ(playing(baby()), "Sleep");
    EXPECT_TRUE(baby()->getState()->getCurrent(0)->loop);

    // The bed rocks three times (5 degrees, a rest, back) and comes to rest; the clouds and the
    // first bubble rise one after another.
    session->wait(0.5);
    EXPECT_NEAR(baby()->getRotation(), 5, 0.2);
    EXPECT_NEAR(find("Blanket.png")->getRotation(), 5, 0.2);
    // Rocked 0.5 s ago; then tenth by tenth up to 1.8 s after the rocking.
    const struct {
        const char* file;
        int fromTenth;  // the delay before it grows (0.2 s), in tenths of a second
    } rises[] = {{"Small_Cloud.png", 11}, {"Medium_Cloud.png", 13}, {"dreem_1.png", 15}};
    for (int tenth = 5; tenth <= 18; ++tenth, session->wait(0.1)) {
        for (const auto& r : rises) {
            const float scale = find(r.file)->getScaleX();
            if (tenth < r.fromTenth) {
                EXPECT_EQ(scale, 0) << r.file << " at " << tenth;
            } else if (tenth == r.fromTenth + 1) {
                EXPECT_NEAR(scale, 0.5, 0.1) << r.file;
            } else if (tenth > r.fromTenth + 2) {
                EXPECT_EQ(scale, 1) << r.file << " at " << tenth;
            }
        }
    }
    EXPECT_EQ(bubble(2)->getScaleX(), 0);
    session->wait(3);
    EXPECT_FLOAT_EQ(baby()->getRotation(), 0);
    EXPECT_FLOAT_EQ(blanket()->getRotation(), 0);
    EXPECT_TRUE(patterns::isIdle(baby()));
}

TEST_F(SleepingViewTest, TheHubsThirdThumbnailOpensTheBedroom) {
    expectThumbnailOpens("Main_Thumb_3.png", "Sleeping_view");
    EXPECT_FALSE(findAll("baby.json").empty());
}
