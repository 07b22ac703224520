// Decorating the cake, driven headless on the asset pack: the family buttons, the topping
// cycle kept in the cake globals, the next button that takes the cake to the party, and the
// way back without it, on a 4:3 and a wide screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CakeSteps.h"
#include "core/Director.h"
#include "party/CakeDecoration.h"
#include "party/CakeGlobals.h"
#include "TestScreens.h"

using namespace engine;

namespace {

class CakeDecorationTest : public CakeSteps {
protected:
    // Opens the scene (a session starts with the cake globals cleared) and, when `settle`, lets
    // the family buttons slide in.
    void open(int width = 1024, int height = 768, bool settle = true) {
        SceneTest::open("CakeDecoration", width, height);
        findNodes(settle);
    }
    // Comes back to the scene in the same session, as the baking scene leads to it.
    void comeBack() {
        Director::getInstance()->replaceScene(CakeDecoration::createScene());
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), "CakeDecoration");
        findNodes(true);
    }
    void findNodes(bool settle) {
        // The decorations sit on the top layer: family 3, 1, 2 in the order they are made.
        Node* top = probe::childrenShowing(layer(), "Owan_Boul_Cake_2.png").back();
        decorations[2] = top->getChildren().at(1);
        decorations[0] = top->getChildren().at(2);
        decorations[1] = top->getChildren().at(3);
        if (settle) session->wait(1);
    }
    static Node* backButton() { return find("Main_Level.png"); }
    static int topping(int family) { return family == 1 ? ToppingNo1 : family == 2 ? ToppingNo2 : ToppingNo3; }

    Node* decorations[3] = {};  // families 1..3
};


}  // namespace

TEST_F(CakeDecorationTest, TheCakeStandsReadyAndTheButtonsSlideInOneAfterAnother) {
    for (const auto& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width));
        // Whatever the globals hold, the cake starts with the same three decorations.
        ToppingNo1 = 4;
        ToppingNo2 = 4;
        ToppingNo3 = 4;
        open(s.width, s.height, false);
        const bool wide = s.wide;
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_EQ(decorations[0]->assetFile(), "CakeDec1Item3.png");
        EXPECT_EQ(decorations[1]->assetFile(), "CakeDec2Item1.png");
        EXPECT_EQ(decorations[2]->assetFile(), "CakeDec3Item2.png");
        for (Node* d : decorations) EXPECT_EQ(d->getTag(), 0);
        const auto layers = probe::childrenShowing(layer(), "Owan_Boul_Cake_2.png");
        ASSERT_EQ(layers.size(), 3u);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(layers[j]->getPosition(), Vec2(512, 210 + 40 * j));

        // Each button waits 0.2 s more than the one before, then slides in in 0.2 s.
        long arrived[3] = {-1, -1, -1};
        for (long frame = 1; frame <= 60; ++frame) {
            session->frames(1);
            for (int k = 0; k < 3; ++k)
                if (arrived[k] < 0 && familyButton(k + 1)->getPositionX() == 940) arrived[k] = frame;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(arrived[k], 12 * (k + 2), 2) << "button " << k + 1;
        // Stacked from y 590 down, each 20 below the one above.
        EXPECT_EQ(familyButton(1)->getPositionY(), 590);
        for (int k = 1; k < 3; ++k)
            EXPECT_FLOAT_EQ(familyButton(k)->getBoundingBox().getMinY() - familyButton(k + 1)->getBoundingBox().getMaxY(), 20);
        EXPECT_LT(probe::screenBox(familyButton(3)).getMinY(), probe::screenBox(familyButton(2)).getMinY());
        EXPECT_LE(probe::screenBox(familyButton(1)).getMaxX(), 1024);
        // The next button waits at scale 0, where the back button is.
        EXPECT_EQ(nextButton()->getScaleX(), 0);
        EXPECT_EQ(nextButton()->getPosition(), backButton()->getPosition());
        EXPECT_NEAR(backButton()->getPositionX(), wide ? 70 - 167 : 70, 1e-3);
        expectOtherKeysIgnored();
    }
}

TEST_F(CakeDecorationTest, EachTapOfAFamilyCyclesItsItemOneToFiveAndWraps) {
    open();
    const std::vector<int> expected{1, 2, 3, 4, 5, 1, 2};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto events = tapFamily(1);
        EXPECT_TRUE(inOrder(events, {"sfx play \"ObjTap.mp3\"", "sfx play \"object_tap_sparkle.mp3\""}));
        EXPECT_EQ(ToppingNo1, expected[i]);
        EXPECT_EQ(decorations[0]->assetFile(), "CakeDec1Item" + std::to_string(expected[i]) + ".png");
    }
    // The other families are untouched, and the next button has not come.
    EXPECT_EQ(ToppingNo2, 0);
    EXPECT_EQ(ToppingNo3, 0);
    EXPECT_EQ(decorations[1]->getTag(), 0);
    EXPECT_EQ(nextButton()->getScaleX(), 0);
    EXPECT_TRUE(probe::screenBox(backButton()).getMaxY() < 768);
}

TEST_F(CakeDecorationTest, AButtonIgnoresTapsWhileItsPressRuns) {
    open();
    tapOn(familyButton(2));
    session->wait(0.2);
    EXPECT_EQ(tapOn(familyButton(2)).size(), 3u) << "touch began, ended, the touch log: nothing more";
    session->wait(0.3);
    EXPECT_EQ(ToppingNo2, 1) << "one change";
    // A press of another family meanwhile is its own.
    tapOn(familyButton(1));
    tapOn(familyButton(3));
    session->wait(0.45);
    EXPECT_EQ(ToppingNo1, 1);
    EXPECT_EQ(ToppingNo3, 1);
}

TEST_F(CakeDecorationTest, EveryFamilyTappedBringsTheNextButtonWhichTakesTheCakeToTheParty) {
    for (const auto& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width));
        open(s.width, s.height);
        tapFamily(3);
        tapFamily(1);
        tapFamily(1);
        EXPECT_EQ(nextButton()->getScaleX(), 0) << "family 2 not yet";
        const size_t from = mark();
        tapFamily(2);
        EXPECT_EQ(nextButton()->getTag(), 5);
        session->wait(0.2);  // it grows in 0.2 s
        EXPECT_FLOAT_EQ(nextButton()->getScaleX(), 1);
        EXPECT_GT(probe::screenBox(backButton()).getMinY(), 768) << "the back button is gone";
        EXPECT_EQ(countStarting(since(from), "sfx play \"object_tap_sparkle.mp3\""), 1u);
        // A further family tap does not grow it again.
        tapFamily(2);
        EXPECT_FLOAT_EQ(nextButton()->getScaleX(), 1);
        EXPECT_EQ(ToppingNo1, 2);
        EXPECT_EQ(ToppingNo2, 2);
        EXPECT_EQ(ToppingNo3, 1);

        const auto leaving = tapOn(nextButton());
        EXPECT_TRUE(inOrder(leaving, {"host showFullAd", "sfx play \"ObjTap.mp3\"", "scene replace BirthdayScreen fade=0.4"}));
        EXPECT_EQ(countStarting(leaving, "sfx stopall"), 0u);
        EXPECT_TRUE(CakeOpen);
        session->wait(0.5);
        EXPECT_EQ(probe::runningSceneName(), "BirthdayScreen");
    }
}

TEST_F(CakeDecorationTest, TheBackButtonAndTheBackKeyLeaveWithoutTheCake) {
    // The back button, before the next button appears.
    open();
    tapFamily(1);
    EXPECT_TRUE(inOrder(tapOn(backButton()),
                        {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace BirthdayScreen fade=0"}));
    EXPECT_FALSE(CakeOpen);
    EXPECT_EQ(ToppingNo1, 1) << "the chosen item is kept for the next cake";

    // The back key, after it has appeared, on the next visit.
    session->frames(1);
    comeBack();
    for (int k = 1; k <= 3; ++k) tapFamily(k);
    EXPECT_EQ(ToppingNo1, 2) << "a second cake starts from the last item";
    EXPECT_TRUE(inOrder(key(6), {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace BirthdayScreen fade=0"}));
    EXPECT_FALSE(CakeOpen);
}
