// Feeding the baby, driven headless on the generated asset pack: choosing a food, serving its
// bowl, dragging the pieces to the mouth, the pause after each bite, the happy end of a meal.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

// Indexed by food - 1, because foods are numbered from 1 in the asset names: food 3 reads entry 2
// and has six pieces. A further food needs an entry here as well as wider loop bounds in the
// tests.
constexpr int kPiecesPerFood[] = {2, 3, 6, 6, 4};

std::string thumbFile(int food) { return "BabyFoodThumb" + std::to_string(food) + ".png"; }
std::string bowlFile(int food) { return "BabyFood_" + std::to_string(food) + "_1.png"; }
std::string pieceFile(int food, int k) { return "Food" + std::to_string(food) + "_Pies_" + std::to_string(k) + ".png"; }

class BabyFoodTest : public SceneTest {
protected:
    void openFood(int width = 1024, int height = 768) {
        open("BabyFood", width, height);
        session->wait(0.5);
    }
    // Pieces are looked up by tag, not by picture, so piece(3) asks for tag 503. The result is
    // null when the layer has no such child, and the tests use that to show that a plate has been
    // cleared.
    static Node* piece(int k) { return layer()->getChildByTag(500 + k); }
    static Node* mouth() { return find("brush.png"); }
    // Takes the first match, so the layer must have a child showing this food's bowl: front() on
    // an empty list is undefined. Visibility plays no part, as the tests also look up a hidden
    // bowl.
    static Node* bowl(int food) { return probe::childrenShowing(layer(), bowlFile(food)).front(); }
    static SkeletonAnimation* baby() { return findAs<SkeletonAnimation>("baby.json"); }
    static std::string playing() {
        const auto current = baby()->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }
    // Reads the current clip of track 0 without a null check, unlike playing(), so a clip must be
    // running. A new playlist of 500 clips gives 499, as the current one is not counted.
    static size_t queuedBehind() { return baby()->getState()->getCurrent(0)->queued; }

    // Chooses `food`, lets its thumbnail's pulse end and taps its bowl.
    void serve(int food) {
        tapNode(thumbFile(food));
        session->wait(0.5);
        tapOn(bowl(food));
    }
    // Drags piece k into the mouth and waits out the pause after the bite.
    std::vector<std::string> eat(int k) {
        // The returned lines end with the drag. What the pause logs, such as the happy sound after
        // a last bite, has to be read through since().
        const std::vector<std::string> got = dragOnto(piece(k), mouth(), 0.4);
        session->wait(1.05);
        return got;
    }
};

}  // namespace

TEST_F(BabyFoodTest, LaysTheThumbnailsOutFromTheirWidthsAndMovesTheWallsOnWideScreens) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("BabyFood", width, height);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        float x = 290;
        for (int food = 1; food <= 5; ++food) {
            const Node* thumb = find(thumbFile(food));
            EXPECT_EQ(thumb->getPosition(), Vec2(x, 695)) << food;
            x += thumb->getContentSize().width + 10;
        }
        const float ip = shift;
        EXPECT_EQ(find("Main_Level.png")->getPosition(), Vec2(70 - ip, 700));
        EXPECT_EQ(find("Main_Level.png")->getLocalZOrder(), 100);
        EXPECT_EQ(find("Food_bgPart1.png")->getPosition(), Vec2(140 - ip, 384 + 75));
        EXPECT_EQ(find("Food_bgPart2.png")->getPosition(), Vec2(ip + 895, 384 - 53));
        EXPECT_EQ(find("Fish_Tank.json")->getPosition(), Vec2(ip + 895, 400));
        // The stickers hang on the wall panel, the lion's closed eyes on the lion.
        EXPECT_EQ(find("Sun_Stickers_1_2.png")->getParent(), find("Food_bgPart1.png"));
        EXPECT_EQ(find("Lion_eye_off_3_3.png")->getParent(), find("Lion_3_1.png"));
        EXPECT_EQ(find("Drawing_2.png")->getAnchorPoint(), Vec2(0.5f, 0.9f));
        // Nothing to eat yet: the bowl, the mouth target and the hand are hidden.
        EXPECT_FALSE(bowl(5)->isVisible());
        EXPECT_FALSE(mouth()->isVisible());
        EXPECT_FALSE(find("Hand_indication.png")->isVisible());
        EXPECT_EQ(find("Hand_indication.png")->getPosition(), Vec2(512 + 20, 162));
        EXPECT_EQ(find("Hand_indication.png")->getLocalZOrder(), 20);
    }
}

TEST_F(BabyFoodTest, StartsSilentWithTheBabyInDressFiveIdlingAndTheLionBlinking) {
    openFood();
    EXPECT_EQ(countStarting(since(0), "music play"), 0u);
    SkeletonAnimation* b = baby();
    EXPECT_EQ(b->getPosition(), Vec2(500, -40));
    for (const char* shown : {"Dress_5", "Dress_5_l_arm", "Dress_5_r_arm"}) EXPECT_EQ(mHelper::GetItemOpacity(b, shown), 1) << shown;
    EXPECT_EQ(mHelper::GetItemOpacity(b, "U_wear_5"), 0);
    EXPECT_EQ(mHelper::GetItemOpacity(b, "Dress_1"), 0);
    for (const char* prop : BabyRig::kPropSlots) EXPECT_EQ(mHelper::GetItemOpacity(b, prop), 0) << prop;
    // The long idle queue: 500 clips, about half a second of them played.
    EXPECT_EQ(queuedBehind(), 499u);
    EXPECT_FALSE(b->getState()->getCurrent(0)->loop);
    EXPECT_EQ(std::string(findAs<SkeletonAnimation>("Fish_Tank.json")->getState()->getCurrent(0)->animation), "Run");

    // Closed for 0.2 s, open for 0.5 s, again and again.
    const Node* eyes = find("Lion_eye_off_3_3.png");
    int shut = 0;
    // 420 frames hold ten blink cycles of 0.7 s, 42 frames each, with the eyes shut for 12 of
    // them, hence about 120. The tolerance takes up frame rounding over the cycles.
    for (int frame = 0; frame < 7 * 60; ++frame, session->frames(1)) shut += eyes->isVisible();
    EXPECT_NEAR(shut, 10 * 12, 10);
}

TEST_F(BabyFoodTest, EachFoodServesItsPiecesAndTheLastBiteMakesTheBabyHappy) {
    for (int food = 1; food <= 5; ++food) {
        SCOPED_TRACE("food " + std::to_string(food));
        // Each food gets a new scene and with it a new trace: the happy sound is counted from
        // position 0 further down and must still come to exactly one.
        openFood();
        tapNode(thumbFile(food));
        EXPECT_TRUE(bowl(food)->isVisible());
        EXPECT_EQ(bowl(food)->getPosition(), Vec2(512, food <= 2 ? 200 : 173));
        EXPECT_TRUE(find("Hand_indication.png")->isVisible());
        session->wait(0.5);
        // The steps of serve() are written out here because the lines logged by the bowl tap are
        // checked.
        const std::vector<std::string> served = tapOn(bowl(food));
        EXPECT_TRUE(inOrder(served, {"sfx play \"ObjTap.mp3\""}));
        EXPECT_FALSE(bowl(food)->isVisible());
        EXPECT_FALSE(find("Hand_indication.png")->isVisible());

        const int n = kPiecesPerFood[food - 1];
        const Rect plate = probe::screenBox(find("plate.png"));
        for (int k = 1; k <= n; ++k) {
            ASSERT_TRUE(piece(k)) << k;
            EXPECT_EQ(piece(k)->assetFile(), pieceFile(food, k));
            EXPECT_EQ(piece(k)->getLocalZOrder(), k);
            EXPECT_TRUE(plate.containsPoint(probe::screenCentre(piece(k)))) << "piece " << k << " lies on the plate";
        }
        EXPECT_FALSE(piece(n + 1));

        for (int k = 1; k <= n; ++k) {
            SCOPED_TRACE("piece " + std::to_string(k));
            // Taken before the bite, so that the range read below covers both the drag and the
            // pause.
            const size_t from = mark();
            const std::vector<std::string> bite = dragOnto(piece(k), mouth(), 0.4);
            EXPECT_TRUE(inOrder(bite, {"sfx play \"ObjTap.mp3\"", "sfx play \"eatSnd"}));
            EXPECT_EQ(playing(), "Eat");
            EXPECT_EQ(piece(k)->getPosition(), mouth()->getPosition());
            session->wait(1.05);
            // An eaten piece shrinks to nothing but stays a child of the layer, so its tag still
            // finds it.
            EXPECT_FLOAT_EQ(piece(k)->getScale(), 0);
            if (k < n) {
                EXPECT_EQ(countStarting(since(from), "sfx play \"happay.mp3\""), 0u);
                EXPECT_EQ(queuedBehind(), 499u) << "the idle queue again a second after the bite";
            }
        }
        // A second after the last bite the baby is full and happy, 1.67 s later it idles again.
        EXPECT_EQ(countStarting(since(0), "sfx play \"happay.mp3\""), 1u);
        EXPECT_EQ(playing(), "Full_Happy");
        session->wait(1.7);
        EXPECT_EQ(queuedBehind(), 499u);
    }
}

TEST_F(BabyFoodTest, ABiteRefusesEveryTouchForASecond) {
    openFood();
    serve(2);
    // eat() would not do here: its wait would use up the very second in which the touches below
    // must be refused.
    dragOnto(piece(1), mouth(), 0.2);
    // The back button, a thumbnail and the next piece are all ignored while the baby chews.
    for (const Node* target : {find("Main_Level.png"), find(thumbFile(4)), piece(2)}) {
        const std::vector<std::string> got = tapOn(target);
        // A touch the layer claims ends with a log line, so the missing line shows it was refused
        // at the start.
        EXPECT_EQ(countStarting(got, "log"), 0u) << "the touch is not even claimed";
        EXPECT_EQ(countStarting(got, "sfx"), 0u);
        EXPECT_EQ(countStarting(got, "scene"), 0u);
    }
    session->wait(1);
    EXPECT_TRUE(inOrder(eat(2), {"sfx play \"ObjTap.mp3\"", "sfx play \"eatSnd"}));
}

TEST_F(BabyFoodTest, APieceLetGoShortOfTheMouthGoesBackHome) {
    openFood();
    serve(3);
    Node* p = piece(4);
    const Vec2 home = p->getPosition();
    session->down(probe::screenCentre(p));
    session->frames(1);
    // A held piece rises to 7, one above the highest resting order, which is 6 in the foods with
    // six pieces.
    EXPECT_EQ(p->getLocalZOrder(), 7);
    EXPECT_EQ(playing(), "Eat_Idle");
    EXPECT_TRUE(baby()->getState()->getCurrent(0)->loop);
    session->move({800, 300});
    session->up({800, 300});
    session->frames(1);
    EXPECT_EQ(p->getPosition(), home);
    EXPECT_EQ(p->getLocalZOrder(), 4);
    EXPECT_EQ(queuedBehind(), 499u) << "the idle queue again";
    EXPECT_FLOAT_EQ(p->getScale(), 1);
}

TEST_F(BabyFoodTest, PiecesWaitForTheBowlAndANewChoiceClearsThePlate) {
    openFood();
    // Before any bowl is served, a drag from the plate picks nothing up.
    std::vector<std::string> got = dragOn(find("plate.png"), probe::screenCentre(mouth()), 0.3);
    EXPECT_EQ(countStarting(got, "sfx"), 0u);

    serve(1);
    // Both must exist first, otherwise their absence after the new choice would prove nothing.
    ASSERT_TRUE(piece(1) && piece(2));
    // A new choice of the same food removes the pieces and rebuilds the bowl.
    ASSERT_FALSE(bowl(1)->isVisible());
    tapNode(thumbFile(1));
    EXPECT_FALSE(piece(1));
    EXPECT_FALSE(piece(2));
    // Exactly one node may show the bowl. A leftover from the first meal would be a second match,
    // and bowl() would return whichever comes first.
    EXPECT_EQ(probe::childrenShowing(layer(), bowlFile(1)).size(), 1u);
    EXPECT_TRUE(bowl(1)->isVisible());
    // The bowl is shown, not yet tapped: dragging from it picks nothing up.
    session->wait(0.5);
    got = dragOn(bowl(1), probe::screenCentre(mouth()), 0.3);
    EXPECT_EQ(countStarting(got, "sfx play \"ObjTap.mp3\""), 0u);
    EXPECT_EQ(countStarting(got, "sfx play \"eatSnd"), 0u);

    // The meal of the rebuilt bowl counts from zero: two bites make the baby happy.
    tapOn(bowl(1));
    eat(1);
    EXPECT_EQ(countStarting(since(0), "sfx play \"happay.mp3\""), 0u);
    eat(2);
    EXPECT_EQ(countStarting(since(0), "sfx play \"happay.mp3\""), 1u);
}

TEST_F(BabyFoodTest, AThumbnailIgnoresTapsWhileItPulses) {
    openFood();
    EXPECT_EQ(countStarting(tapNode(thumbFile(3)), "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(countStarting(tapNode(thumbFile(3)), "sfx"), 0u);
    // The pulse is over after 0.4 s, which is why the 0.5 s wait in serve() is enough for the same
    // food to be chosen again.
    session->wait(0.4);
    EXPECT_EQ(countStarting(tapNode(thumbFile(3)), "sfx play \"ObjTap.mp3\""), 1u);
}

TEST_F(BabyFoodTest, WritesItsDiagnosticLineInPlaceOfTheTouchPoint) {
    openFood();
    std::vector<std::string> got = tapAt({600, 300});
    EXPECT_EQ(got, (std::vector<std::string>{"touch began 600 300", "touch ended 600 300",
                                             "log Food_Pies[0]->setPosition(Vec2(600.00,300.00));"}));
    tapNode(thumbFile(2));
    // The index in the line is the chosen food, with 0 before any choice, so the same tap now
    // names entry 2.
    got = tapAt({600, 300});
    EXPECT_EQ(got.back(), "log Food_Pies[2]->setPosition(Vec2(600.00,300.00));");
}

