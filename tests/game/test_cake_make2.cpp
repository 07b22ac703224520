// Baking the cake, driven headless on the asset pack: the cream, the three pours, the oven and
// the layers, their gates, the glides home, the count-down, and whole sessions on a 4:3 and a
// wide screen. Positions come from the node boxes and from the scene's own targets, turned
// into screen points through the layer, so they hold on the squeezed wide-screen layer too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CakeSteps.h"
#include "scene/Label.h"
#include "scene/ParticleSystem.h"
#include "TestScreens.h"

using namespace engine;

namespace {

using namespace baking;


class CakeMake2Test : public CakeSteps {
protected:
    // Opens the scene and, when `settle`, lets the cream bowl slide in.
    void open(int width = 1024, int height = 768, bool settle = true) {
        SceneTest::open("CakeMake2", width, height);
        findBakingNodes();
        if (settle) session->wait(0.5);
    }

    Node* creamTop(int n) const { return layers[n - 1]->getChildren().front(); }
    // The batter and the baked cake inside pan n.
    Node* panBatter(int n) const { return probe::childrenShowing(panFronts[n - 1], "Owan_Boul_Cake_1.png").front(); }
    Node* panCake(int n) const { return probe::childrenShowing(panFronts[n - 1], "Owan_Boul_Cake_2.png").front(); }
    static Node* creamBowl() { return find("Boul_Back_2.png"); }
    static Node* batterBowlFront() { return find("Boul_Top_1.png"); }
    static Node* oven() { return find("Main_Owen.png"); }
    static Label* countDown() { return findAs<Label>("FRABK.TTF"); }
    static Node* hand() { return find("Hand_indication.png"); }
    static Node* backButton() { return find("Main_Level.png"); }
};

}  // namespace

// ---- frame and layout

TEST_F(CakeMake2Test, TheCreamBowlSlidesInAndTheGuideStartsOnBothScreens) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width));
        open(s.width, s.height, false);
        const bool wide = s.wide;
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_NEAR(backButton()->getPositionX(), wide ? 70 - 167 : 70, 1e-3);
        const size_t from = mark();
        session->wait(0.5);
        EXPECT_EQ(since(from), (std::vector<std::string>{"log Cake2====FoodNo 1"}));
        EXPECT_EQ(creamBowl()->getPosition(), Vec2(385, 230));
        EXPECT_EQ(creamBowlFront()->getPosition(), Vec2(385, 230));
        // What the later phases bring in waits off stage (on a wide screen the plate peeks in).
        for (Node* n : {panFront(1), door(), plate, shelfKnife})
            if (!wide || n != plate) {
                EXPECT_LT(probe::screenBox(n).getMaxX(), 0);
            }
        EXPECT_EQ(countDown()->getString(), "10");
        expectOtherKeysIgnored();
    }
}

TEST_F(CakeMake2Test, TheHandShowsEachStepOfTheCream) {
    open(1024, 768, false);
    // Step 1, for ever: from the dish to below the bowl hint in 1 s after a 0.1 s rest, then a
    // rest, and the next cycle.
    framesUntil([] { return hand()->isVisible(); });
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(hand()->getPosition(), dish->getPosition());
        session->wait(1.12);
        EXPECT_NEAR(hand()->getPositionX(), 385, 1e-3);
        EXPECT_NEAR(hand()->getPositionY(), 300, 1e-3);
        session->wait(0.1);
    }
    // Picking the dish up stops it.
    session->down(probe::screenCentre(dish));
    EXPECT_FALSE(hand()->isVisible());
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(hintNodes[0]->isVisible());
    session->up(probe::screenCentre(dish));
}

// ---- the cream phase

TEST_F(CakeMake2Test, TheCreamIsMadeStepByStepAndTheBowlParked) {
    open();
    // Out of turn: sugar, milk and the blender are claimed but do nothing.
    for (Node* n : {sugar(), milk(), shelfBlender}) {
        const auto events = tapOn(n);
        EXPECT_EQ(countStarting(events, "sfx play"), 0u);
        EXPECT_TRUE(n->isVisible());
    }
    // The cream bowl cannot be taken before the cream is mixed.
    EXPECT_EQ(countStarting(dragTo(creamBowl(), kParkingHint), "sfx play"), 0u);
    EXPECT_EQ(creamBowl()->getPosition(), Vec2(385, 230));

    size_t from = mark();
    dragTo(dish, kBowlHint);
    EXPECT_EQ(dish->getOpacity(), 254);
    session->wait(1.3);
    EXPECT_TRUE(inOrder(since(from), {"log Food No1", "sfx play \"ObjTap.mp3\"", "sfx play \"Put.mp3\"",
                                      "sfx play \"object_tap_sparkle.mp3\"", "log Cake2====FoodNo 2"}));
    // An emptied dish cannot be taken again.
    EXPECT_EQ(countStarting(dragTo(dish, kBowlHint), "sfx play"), 0u);

    from = mark();
    dragTo(sugar(), kBowlHint);
    session->wait(2.7);
    EXPECT_TRUE(inOrder(since(from), {"log Food No2", "sfx play \"ObjTap.mp3\"", "sfx play \"Suger_Flour.mp3\"",
                                      "sfx stop", "sfx play \"object_tap_sparkle.mp3\"", "log Cake2====FoodNo 3"}));
    from = mark();
    dragTo(milk(), kBowlHint);
    session->wait(2.7);
    EXPECT_TRUE(inOrder(since(from), {"log Food No3", "sfx play \"ObjTap.mp3\"", "sfx play \"MilkFlow.mp3\"", "sfx stop",
                                      "sfx play \"object_tap_sparkle.mp3\"", "log Cake2====FoodNo 4"}));
    EXPECT_TRUE(sugar()->isVisible());
    EXPECT_TRUE(milk()->isVisible());

    from = mark();
    dragTo(shelfBlender, kBowlHint);
    session->wait(2.5);
    EXPECT_EQ(creamBowl()->getOpacity(), 254) << "still mixing";
    session->wait(0.5);
    EXPECT_EQ(creamBowl()->getOpacity(), 255);
    EXPECT_TRUE(inOrder(since(from), {"log Food No4", "sfx play \"ObjTap.mp3\"", "sfx play \"mixing.mp3\"", "sfx stop",
                                      "sfx play \"object_tap_sparkle.mp3\"", "log Cake2====FoodNo 5"}));
    EXPECT_TRUE(shelfBlender->isVisible());

    from = mark();
    dragTo(creamBowlFront(), kParkingHint);
    EXPECT_EQ(creamBowl()->getPosition(), Vec2(498.5f, 447.5f));
    EXPECT_FLOAT_EQ(creamBowl()->getScaleX(), 0.8f);
    session->wait(1.3);
    // Parked for good; pan 1 is in place for the first pour.
    EXPECT_EQ(creamBowl()->getOpacity(), 254);
    EXPECT_EQ(panFront(1)->getPosition(), Vec2(400, 195));
    EXPECT_TRUE(inOrder(since(from), {"log Food No5", "sfx play \"ObjTap.mp3\"", "log Cake2====FoodNo 6"}));
    EXPECT_EQ(countStarting(since(from), "sfx play \"object_tap_sparkle.mp3\""), 0u);
    EXPECT_GT(dish->getPositionX(), 1024);
    EXPECT_LT(sugar()->getPositionX(), 0);
}

TEST_F(CakeMake2Test, SugarAndMilkPourOnlyWithinFortyOfTheHint) {
    open();
    dragTo(dish, kBowlHint);
    session->wait(1.3);
    for (float reach : {40.5f, 39.5f}) {
        SCOPED_TRACE(reach);
        const size_t from = mark();
        session->down(probe::screenCentre(sugar()));
        session->move(onScreen(kBowlHint + Vec2(reach, 0)));
        session->frames(10);
        const bool pours = countStarting(since(from), "sfx play \"Suger_Flour.mp3\"") == 1;
        EXPECT_EQ(pours, reach <= 40);
        session->up(onScreen(kBowlHint + Vec2(reach, 0)));
        session->wait(3);
    }
}

TEST_F(CakeMake2Test, ThingsLetGoShortGlideHomeAtThirteenHundredUnitsASecond) {
    open();
    // The dish, let go 520 units from home: 0.4 s; the step stays.
    const Vec2 home = dish->getPosition();
    dragTo(dish, home - Vec2(520, 0));
    EXPECT_FALSE(hintNodes[0]->isVisible());
    EXPECT_NEAR(framesUntil([&] { return dish->getPosition() == home; }), 0.4 * 60, 2);
    EXPECT_EQ(dish->getOpacity(), 255) << "it can be taken again";

    // The sugar's copy glides back to the shelf, which shows again when it arrives.
    dragTo(dish, kBowlHint);
    session->wait(1.3);
    const Vec2 shelf = sugar()->getPosition();
    dragTo(sugar(), shelf + Vec2(0, 260));
    EXPECT_FALSE(sugar()->isVisible());
    EXPECT_NEAR(framesUntil([&] { return sugar()->isVisible(); }), 0.2 * 60, 2);
    EXPECT_EQ(find("Sugar_Open.png")->getPosition(), Vec2(-500, -500));
    EXPECT_FALSE(find("Sugar_Open.png")->isVisible());
    // Still step 2: the sugar can be poured now.
    const size_t from = mark();
    dragTo(sugar(), kBowlHint);
    session->wait(0.2);
    EXPECT_EQ(countStarting(since(from), "sfx play \"Suger_Flour.mp3\""), 1u);
}

// ---- the pans and the oven

TEST_F(CakeMake2Test, ThreePoursFillThePansWhileEveryTouchWaits) {
    open();
    makeCream();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(panFront(n)->getPosition(), Vec2(400, 195));
        const size_t from = mark();
        dragTo(batterBowl(), kPourHint);
        // While the bowl pours and goes back, touches are refused: even the back button.
        const auto refused = tapOn(backButton());
        EXPECT_EQ(countStarting(refused, "scene replace"), 0u);
        EXPECT_EQ(countStarting(refused, "log Vec2"), 0u);
        session->wait(2.3);
        EXPECT_TRUE(inOrder(since(from), {"log Food No" + std::to_string(5 + n), "sfx play \"ObjTap.mp3\"",
                                          "sfx play \"Pouring_Mix_1.mp3\"", "sfx stop", "sfx play \"object_tap_sparkle.mp3\""}));
        EXPECT_GT(panFront(n)->getPositionX(), 1024) << "the filled pan has left";
        EXPECT_FLOAT_EQ(panBatter(n)->getScaleX(), 1);
        EXPECT_EQ(batterBowl()->getPosition(), Vec2(748.5f, 447.5f));
        EXPECT_FLOAT_EQ(batterBowl()->getScaleX(), 0.8f);
    }
    // After the third pour no hint starts; the oven arrives and the pans stand beside it.
    session->wait(1);
    EXPECT_EQ(oven()->getPosition(), Vec2(432, 300));
    EXPECT_EQ(door()->getPosition(), Vec2(347, 300));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(panFront(n)->getPosition(), Vec2(865, 200 + 80 * (n - 1)));
    EXPECT_EQ(door()->getOpacity(), 254);
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_EQ(hand()->getPosition(), Vec2(344.5f, 299));
}

TEST_F(CakeMake2Test, TheBatterBowlLetGoShortGlidesBackAndTouchesWaitForIt) {
    open();
    makeCream();
    const Vec2 home = batterBowl()->getPosition();
    // Let go 1300 units away (up and off the top, clear of the pour hint): 1 s home.
    dragTo(batterBowl(), home + Vec2(-500, 1200));
    EXPECT_FLOAT_EQ(batterBowl()->getScaleX(), 1);
    EXPECT_EQ(countStarting(tapOn(backButton()), "log Vec2"), 0u) << "refused while it glides";
    EXPECT_NEAR(framesUntil([&] { return batterBowlFront()->getScaleX() == 0.8f; }), 60, 2);
    EXPECT_EQ(batterBowl()->getPosition(), home);
    EXPECT_EQ(countStarting(dragTo(batterBowl(), kPourHint), "sfx play \"Pouring_Mix_1.mp3\""), 1u);
}

TEST_F(CakeMake2Test, TheOvenLoadsBakesForTenSecondsAndOpens) {
    open();
    makeCream();
    pourPans();
    // Before the door is closed on the pans, the start button does nothing.
    EXPECT_EQ(countStarting(tapOn(startButton), "sfx play"), 0u);

    size_t from = mark();
    tapOn(door());
    EXPECT_TRUE(inOrder(since(from), {"sfx play \"Oven_open.mp3\""}));
    // While it swings open it does not react.
    EXPECT_EQ(countStarting(tapOn(door()), "sfx play"), 0u);
    session->wait(0.6);
    EXPECT_EQ(door()->getPosition(), Vec2(-45, 300));
    EXPECT_EQ(countStarting(tapOn(door()), "sfx play"), 0u) << "open: opacity 255";

    // A pan let go before it reaches the hint jumps back.
    const Vec2 pan3 = panFront(3)->getPosition();
    dragTo(panFront(3), {600, 400});
    EXPECT_EQ(panFront(3)->getPosition(), pan3);
    EXPECT_EQ(panBack(3)->getPosition(), pan3);
    EXPECT_FALSE(hintNodes[2]->isVisible());

    Vec2 hint = kOvenHint;
    for (int n = 3; n >= 1; --n, hint.y += 45) {
        EXPECT_EQ(countStarting(dragTo(panFront(n), hint), "sfx play \"Put.mp3\""), 1u);
        EXPECT_EQ(panFront(n)->getPosition(), hint + Vec2(0, 40));
        EXPECT_FLOAT_EQ(panFront(n)->getScaleX(), 0.65f);
    }
    EXPECT_EQ(door()->getTag(), 5);
    EXPECT_EQ(hand()->getPosition(), Vec2(108, 299));
    tapOn(door());
    session->wait(0.6);
    EXPECT_EQ(door()->getPosition(), Vec2(347, 300));
    EXPECT_EQ(countStarting(tapOn(door()), "sfx play"), 0u) << "closed while baking";
    // The stop button does nothing before the count-down has run out.
    EXPECT_EQ(countStarting(tapOn(stopButton), "sfx play"), 0u);

    from = mark();
    tapOn(startButton);
    std::vector<std::string> shown{countDown()->getString()};
    for (int s = 0; s < 11; ++s) {
        if (s == 3) {
            EXPECT_EQ(countStarting(tapOn(startButton), "sfx play"), 0u) << "a second start does nothing";
        }
        session->wait(1);
        if (countDown()->getString() != shown.back()) shown.push_back(countDown()->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "09", "08", "07", "06", "05", "04", "03", "02", "01", "00"}));
    const auto baking = since(from);
    ASSERT_EQ(countStarting(baking, "sfx play \"Ovan.mp3\" loop=true"), 1u);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(panCake(n)->getOpacity(), 255) << "baked";
    EXPECT_EQ(hand()->getPosition(), Vec2(686, 243.5f));

    from = mark();
    tapOn(stopButton);
    const std::string ovenSound = *std::find_if(baking.begin(), baking.end(), [](const std::string& l) {
        return startsWith(l, "sfx play \"Ovan.mp3\"");
    });
    const std::string id = ovenSound.substr(ovenSound.rfind("id=") + 3);
    EXPECT_TRUE(inOrder(since(from), {"sfx stop " + id, "sfx play \"ObjTap.mp3\"", "log Cake2====FoodNo 9"}));
    EXPECT_EQ(countStarting(tapOn(stopButton), "sfx play"), 0u) << "once";

    tapOn(door());
    session->wait(0.6);
    EXPECT_EQ(door()->getPosition(), Vec2(-45, 300));
    EXPECT_EQ(hintNodes[2]->getPosition(), kStackHome);
}

TEST_F(CakeMake2Test, TheStackComesOutTogetherOrStacksBackFortyApart) {
    open();
    makeCream();
    pourPans();
    loadOven();
    bake();
    // Let go short: pan 3 back where it was, pans 2 and 1 above it, 40 apart.
    const Vec2 from = panFront(3)->getPosition();
    dragTo(panFront(3), {700, 300});
    EXPECT_EQ(panFront(3)->getPosition(), from);
    EXPECT_EQ(panFront(2)->getPosition(), from + Vec2(0, 40));
    EXPECT_EQ(panFront(1)->getPosition(), from + Vec2(0, 80));

    const size_t mark0 = mark();
    unloadOven();
    EXPECT_EQ(countStarting(since(mark0), "sfx play \"Put.mp3\""), 1u);
    EXPECT_EQ(panFront(3)->getPosition(), Vec2(865, 200));
    EXPECT_EQ(panFront(2)->getPosition(), Vec2(865, 250));
    EXPECT_EQ(panFront(1)->getPosition(), Vec2(865, 300));
    EXPECT_EQ(plate->getPosition(), Vec2(580, 190));
    EXPECT_EQ(creamBowl()->getPosition(), Vec2(150, 200));
    EXPECT_EQ(shelfKnife->getPosition(), Vec2(340, 190));
    EXPECT_LT(probe::screenBox(oven()).getMaxX(), 0);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(panBatter(n)->isVisible());
}

// ---- the layers

TEST_F(CakeMake2Test, EachLayerIsTurnedOutAndCreamedWithTheKnife) {
    open();
    makeCream();
    pourPans();
    loadOven();
    bake();
    unloadOven();

    // The knife cannot be taken before a layer is on the plate.
    EXPECT_EQ(countStarting(tapOn(shelfKnife), "sfx play"), 0u);
    // A pan let go short of the hint jumps back.
    dragTo(panFront(1), {700, 500});
    EXPECT_EQ(panFront(1)->getPosition(), Vec2(865, 300));
    dragTo(panFront(1), kFlipHint);
    session->wait(1);
    EXPECT_EQ(layerNode(1)->getPosition(), Vec2(580, 200));
    EXPECT_TRUE(layerNode(1)->isVisible());
    EXPECT_EQ(panFront(1)->getPosition(), Vec2(530, 430));
    EXPECT_EQ(shelfKnife->getOpacity(), 254);

    // An unloaded knife rubs nothing on.
    session->down(probe::screenCentre(shelfKnife));
    rub(1, 20);
    EXPECT_EQ(creamTop(1)->getOpacity(), 0);
    // Scooping loads it once.
    size_t from = mark();
    session->move(onScreen(kScoop));
    session->move(onScreen(kScoop + Vec2(5, 0)));
    EXPECT_EQ(countStarting(since(from), "sfx play \"TakeCream.mp3\""), 1u);
    EXPECT_EQ(heldKnife->assetFile(), "Butter_Knif.png");
    // Rubbing spreads 2 a move and starts the looping spreading sound once.
    from = mark();
    rub(1, 10);
    EXPECT_EQ(creamTop(1)->getOpacity(), 20);
    const auto rubbing = since(from);
    ASSERT_EQ(countStarting(rubbing, "sfx play \"applying_mask.mp3\" loop=true"), 1u);
    // Letting go puts the loaded knife down and stops the sound; it starts again on the next rub.
    from = mark();
    session->up(onScreen(kScoop));
    EXPECT_EQ(countStarting(since(from), "sfx stop"), 1u);
    EXPECT_EQ(heldKnife->getPosition(), Vec2(55.5f, 282));
    EXPECT_TRUE(heldKnife->isVisible());
    from = mark();
    session->down(probe::screenCentre(heldKnife));
    rub(1, 114);
    EXPECT_EQ(creamTop(1)->getOpacity(), 248);
    rub(1, 1);
    EXPECT_EQ(creamTop(1)->getOpacity(), 255) << "125 rubs in all";
    const auto finishing = since(from);
    EXPECT_EQ(countStarting(finishing, "sfx play \"TakeCream.mp3\""), 0u) << "still loaded";
    EXPECT_TRUE(inOrder(finishing, {"sfx play \"ObjTap.mp3\"", "sfx play \"applying_mask.mp3\"",
                                    "sfx play \"object_tap_sparkle.mp3\"", "sfx stop"}));
    EXPECT_FALSE(heldKnife->isVisible());
    EXPECT_EQ(heldKnife->assetFile(), "Knif.png");
    EXPECT_TRUE(shelfKnife->isVisible());
    EXPECT_EQ(shelfKnife->getOpacity(), 255);
    // The layer is done: more rubbing changes nothing.
    from = mark();
    rub(1, 5);
    session->up(onScreen(kScoop));
    EXPECT_EQ(countStarting(since(from), "sfx play"), 0u);

    // Layers 2 and 3 land 38 and 76 higher; 1.5 s after the third the decoration follows.
    makeLayer(2);
    EXPECT_EQ(layerNode(2)->getPosition(), Vec2(580, 238));
    makeLayer(3);
    EXPECT_EQ(layerNode(3)->getPosition(), Vec2(580, 276));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(creamTop(n)->getOpacity(), 255);
    // Nothing but the back button reacts now.
    EXPECT_EQ(countStarting(tapOn(shelfKnife), "sfx play"), 0u);
    EXPECT_EQ(countStarting(dragTo(panFront(3), kFlipHint), "sfx play"), 0u);
    from = mark();
    session->wait(1.5);
    EXPECT_TRUE(inOrder(since(from), {"scene replace CakeDecoration fade=0.8"}));
}

// The back button's tap and the back key are in the navigation table; a drag of the dish that
// ends on the button leaves as well.
TEST_F(CakeMake2Test, ADragEndingOnTheBackButtonReturnsToTheParty) {
    open();
    const std::vector<std::string> events = dragOn(dish, probe::screenCentre(backButton()));
    EXPECT_TRUE(inOrder(events, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace BirthdayScreen fade=0"}));
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "BirthdayScreen");
}

// ---- whole sessions

TEST_F(CakeMake2Test, AWholeCakeFromCreamToTheDecorationAndBackToTheParty) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width));
        open(s.width, s.height, false);
        session->wait(0.5);
        makeCream();
        pourPans();
        loadOven();
        bake();
        unloadOven();
        for (int n = 1; n <= 3; ++n) makeLayer(n);
        session->wait(1.5);
        ASSERT_EQ(probe::runningSceneName(), "CakeDecoration");
        session->wait(1.5);  // the fade, and the family buttons slide in

        std::vector<std::string> expected{"log Cake2====FoodNo 1"};
        const std::pair<const char*, const char*> creamSteps[] = {
            {"Put.mp3", nullptr}, {"Suger_Flour.mp3", "sfx stop"}, {"MilkFlow.mp3", "sfx stop"}, {"mixing.mp3", "sfx stop"}};
        for (int step = 1; step <= 4; ++step) {
            const auto& [sound, cut] = creamSteps[step - 1];
            for (std::string e : {"log Food No" + std::to_string(step), std::string("sfx play \"ObjTap.mp3\""),
                                  "sfx play \"" + std::string(sound) + "\""})
                expected.push_back(e);
            if (cut) expected.push_back(cut);
            expected.push_back("sfx play \"object_tap_sparkle.mp3\"");
            expected.push_back("log Cake2====FoodNo " + std::to_string(step + 1));
        }
        for (const char* e : {"log Food No5", "sfx play \"ObjTap.mp3\"", "log Cake2====FoodNo 6"}) expected.push_back(e);
        for (int pour = 6; pour <= 8; ++pour)
            for (std::string e : {"log Food No" + std::to_string(pour), std::string("sfx play \"ObjTap.mp3\""),
                                  std::string("sfx play \"Pouring_Mix_1.mp3\""), std::string("sfx stop"),
                                  std::string("sfx play \"object_tap_sparkle.mp3\""),
                                  "log Cake2====FoodNo " + std::to_string(pour + 1)})
                expected.push_back(e);
        // The oven: open, three pans in, close, bake, stop, open, the stack out.
        for (const char* e : {"sfx play \"Oven_open.mp3\"", "sfx play \"ObjTap.mp3\"", "sfx play \"Put.mp3\"",
                              "sfx play \"ObjTap.mp3\"", "sfx play \"Put.mp3\"", "sfx play \"ObjTap.mp3\"",
                              "sfx play \"Put.mp3\"", "sfx play \"Oven_open.mp3\"", "sfx play \"ObjTap.mp3\"",
                              "sfx play \"Ovan.mp3\" loop=true", "sfx stop", "sfx play \"ObjTap.mp3\"",
                              "log Cake2====FoodNo 9", "sfx play \"Oven_open.mp3\"", "sfx play \"ObjTap.mp3\"",
                              "sfx play \"Put.mp3\""})
            expected.push_back(e);
        for (int n = 1; n <= 3; ++n)
            for (const char* e : {"sfx play \"ObjTap.mp3\"", "sfx play \"ObjTap.mp3\"", "sfx play \"TakeCream.mp3\"",
                                  "sfx play \"applying_mask.mp3\" loop=true", "sfx play \"object_tap_sparkle.mp3\"", "sfx stop"})
                expected.push_back(e);
        expected.push_back("scene replace CakeDecoration fade=0.8");
        const auto baking = events();
        EXPECT_TRUE(inOrder(baking, expected));
        EXPECT_EQ(countStarting(baking, "log Cake2====FoodNo 9"), 2u) << "the door hint, before and after baking";

        // Decorate and take the cake to the party.
        const size_t from = mark();
        for (int k = 1; k <= 3; ++k) tapFamily(k);
        session->wait(0.2);
        tapOn(nextButton());
        EXPECT_TRUE(inOrder(since(from), {"sfx play \"ObjTap.mp3\"", "sfx play \"object_tap_sparkle.mp3\"",
                                          "sfx play \"ObjTap.mp3\"", "sfx play \"object_tap_sparkle.mp3\"",
                                          "sfx play \"ObjTap.mp3\"", "sfx play \"object_tap_sparkle.mp3\"",
                                          "host showFullAd", "sfx play \"ObjTap.mp3\"",
                                          "scene replace BirthdayScreen fade=0.4"}));
        EXPECT_TRUE(CakeOpen);
        EXPECT_EQ(ToppingNo1, 1);
        EXPECT_EQ(ToppingNo2, 1);
        EXPECT_EQ(ToppingNo3, 1);
        EXPECT_EQ(countStarting(events(), "log asset missing"), 0u);
    }
}
