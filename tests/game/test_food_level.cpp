// The kitchen, driven headless on the generated asset pack: its room, the baby and the fish
// tank, the thumbnails that open the food activities, the toys, the back button and key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "BabyZoneReactions.h"
#include "kit/mHelper.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

// The "Face_Tuch.png" zones, in the order they are built.
// The kitchen builds one more zone after the baby's five, over its fish tank.
constexpr int kFishTank = kRightHand + 1;

struct ThumbnailCase {
    const char* file;
    Vec2 position, wideScreenPosition;
    const char* opens;
};
const ThumbnailCase kThumbnailCases[] = {
    {"Food_Thumb_1.png", {794, 640}, {824, 650}, "BabyFood"},
    {"Food_Thumb_2.png", {884, 419}, {904, 429}, "Fruit_miniGame"},
    {"Food_Thumb_3.png", {824, 200}, {844, 210}, "MilkFlowLevel"},
};

struct ToyCase {
    const char* file;
    const char* sound;
};
const ToyCase kToyCases[] = {
    {"Toy_7.png", "ship.mp3"},        {"Toy_8.png", "DuckieTrim.mp3"}, {"Main_Teddy_bear.png", "Main_ball.mp3"},
    {"Toy_3_3.png", "Main_ball.mp3"}, {"Toy_3_2.png", "Main_ball.mp3"}, {"Toy_3_1.png", "Main_ball.mp3"},
};

class FoodLevelTest : public SceneTest {
protected:
    // Opens the kitchen and waits until the thumbnails have grown and their clicks are over.
    void openSettled(int width = 1024, int height = 768) {
        open("Food_Level", width, height);
        session->wait(1.5);
    }
    static Node* zone(int z) { return find("Face_Tuch.png", size_t(z)); }
    static SkeletonAnimation* skeleton(const char* file) { return findAs<SkeletonAnimation>(file); }
    static std::string playing(const char* file) {
        const auto current = skeleton(file)->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }
    static size_t queuedBehind(const char* file) { return skeleton(file)->getState()->getCurrent(0)->queued; }
    // A point inside `node`'s box that no other test target covers, for toys partly hidden.
    std::vector<std::string> tapInside(const Node* node, Vec2 fraction) {
        const Rect box = probe::screenBox(node);
        return tapAt({box.origin.x + box.size.width * fraction.x, box.origin.y + box.size.height * fraction.y});
    }
};

}  // namespace

TEST_F(FoodLevelTest, LaysOutTheThumbnailsByScreenAndSqueezesTheLayerOnWideScreens) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("Food_Level", width, height);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_FLOAT_EQ(layer()->getScaleY(), 1);
        for (const ThumbnailCase& t : kThumbnailCases)
            EXPECT_EQ(find(t.file)->getPosition(), wide ? t.wideScreenPosition : t.position) << t.file;
        // The back button moves in by the wide-screen offset; the room does not.
        EXPECT_EQ(find("Main_Level.png")->getPosition(), Vec2(wide ? 70 - 167 : 70, 700));
        EXPECT_EQ(find("Toy_7.png")->getPosition(), Vec2(220, 320));
        EXPECT_EQ(find("Main_Teddy_bear.png")->getPosition(), Vec2(1094.37f, 330));
        EXPECT_EQ(find("carpet.png")->getPosition(), Vec2(512, 180));
        EXPECT_EQ(zone(kFishTank)->getPosition(), Vec2(200, 545));
        EXPECT_FLOAT_EQ(zone(kFishTank)->getScaleX(), 0.5f);
        EXPECT_EQ(skeleton("Fish_Tank.json")->getPosition(), Vec2(200, 505));
        EXPECT_EQ(skeleton("baby.json")->getPosition(), Vec2(512, 10));
        // Every node is a direct child at z 0: later rows draw above earlier ones, the baby last.
        for (const Node* child : layer()->getChildren()) EXPECT_EQ(child->getLocalZOrder(), 0) << child->assetFile();
        EXPECT_EQ(layer()->getChildren().back()->assetFile(), "baby.json");
    }
}

TEST_F(FoodLevelTest, StartsTheMusicTheFishTankAndTheBabyInItsFirstDress) {
    open("Food_Level");
    const std::vector<std::string> setUp = setUpEvents();
    EXPECT_TRUE(inOrder(setUp, {"music stop", "music play \"bg_dark cartoon.mp3\" loop=true", "music volume 0.02",
                                "log skeleRendererCache", "log skeleRendererCache"}));
    EXPECT_EQ(countStarting(setUp, "log Idle"), 0u) << "the kitchen lists no animations";

    // Dress 1 and its sleeves keep the skeleton's own look; every other accessory is hidden,
    // and of the props only the rattle, the toy, the diaper and the flowers stay.
    SkeletonAnimation* baby = skeleton("baby.json");
    for (const char* shown : {"Dress_1", "Dress_1_l_arm", "Dress_1_r_arm", "1_1", "Toy_Thumb_handle", "u_wear",
                              "flower1", "flower4", "Hair_band"})
        EXPECT_EQ(mHelper::GetItemOpacity(baby, shown), 1) << shown;
    for (const char* hidden : {"U_wear_1", "Dress_2", "Dress_10_r_arm", "U_wear_10", "Cap_Thumb_8", "Pecifier_1", "c_4",
                               "Bed", "Pillow", "Eating", "W", "2", "Dress_d", "Full_tub"})
        EXPECT_EQ(mHelper::GetItemOpacity(baby, hidden), 0) << hidden;
    EXPECT_EQ(playing("baby.json"), "Idle_EB");
    EXPECT_TRUE(baby->getState()->getCurrent(0)->loop);
    EXPECT_EQ(queuedBehind("baby.json"), 0u);

    // The fish tank: one cycle of "Idle", one of "Tap", then "Run" for ever.
    std::vector<std::string> clips{playing("Fish_Tank.json")};
    for (int frame = 0; frame < 8 * 60; ++frame) {
        session->frames(1);
        if (playing("Fish_Tank.json") != clips.back()) clips.push_back(playing("Fish_Tank.json"));
    }
    EXPECT_EQ(clips, (std::vector<std::string>{"Idle", "Tap", "Run"}));
}

TEST_F(FoodLevelTest, ThumbnailsClickOneAfterAnotherAndBreatheFromTheStart) {
    open("Food_Level");
    // The breathing runs beside the pop from the start, so the thumbnails grow with it from the
    // first frame on, not only after their delays.
    EXPECT_GT(find("Food_Thumb_3.png")->getScaleX(), 0);
    EXPECT_LT(find("Food_Thumb_3.png")->getScaleX(), 0.05f);
    session->frames(29);
    const float halfWay = find("Food_Thumb_2.png")->getScaleX();
    session->frames(120);

    // Each thumbnail's click starts 0.1, 0.22 and 0.34 s after creation and is cut off at 0.24 s.
    std::vector<std::pair<long, std::string>> clicks, cuts;
    for (const std::string& line : trace) {
        const size_t space = line.find(' ');
        const long frame = std::lround(std::stod(line.substr(0, space)) * 60);
        const std::string text = line.substr(space + 1);
        if (startsWith(text, "sfx play \"fill_color.mp3\"")) clicks.emplace_back(frame, text.substr(text.rfind("id=") + 3));
        if (startsWith(text, "sfx stop ")) cuts.emplace_back(frame, text.substr(9));
    }
    ASSERT_EQ(clicks.size(), 3u);
    ASSERT_EQ(cuts.size(), 3u);
    auto firstFrameAt = [](double seconds) { return long(std::ceil(seconds * 60 - 1e-3)); };
    for (int i = 0; i < 3; ++i) {
        const double delay = 0.1 + 0.12 * i;
        EXPECT_EQ(clicks[i].first, firstFrameAt(delay)) << i;
        EXPECT_EQ(cuts[i].second, clicks[i].second) << i;
        EXPECT_EQ(cuts[i].first, firstFrameAt(delay + 0.24)) << i;
    }
    // Half grown after half a second; after the first second they breathe between heights 0.97
    // and 1 at full width.
    EXPECT_GT(halfWay, 0.2f);
    EXPECT_LT(halfWay, 0.9f);
    float lowest = 1, highest = 0;
    for (int frame = 0; frame < 150; ++frame) {
        session->frames(1);
        const Node* thumb = find("Food_Thumb_2.png");
        EXPECT_FLOAT_EQ(thumb->getScaleX(), 1);
        lowest = std::min(lowest, thumb->getScaleY());
        highest = std::max(highest, thumb->getScaleY());
    }
    EXPECT_NEAR(lowest, 0.97f, 0.002f);
    EXPECT_NEAR(highest, 1, 0.002f);
}

TEST_F(FoodLevelTest, BabyZonesReactAndTheLeftHandDoesNothing) {
    for (const ZoneReaction& c : kZoneReactions) {
        SCOPED_TRACE(c.reaction);
        openSettled();
        const std::vector<std::string> got = tapOn(zone(c.zone));
        EXPECT_TRUE(inOrder(got, {"log Vec2(", std::string("sfx play \"") + c.sound + "\""}));
        EXPECT_EQ(countStarting(got, "sfx"), 1u);
        EXPECT_EQ(playing("baby.json"), c.reaction);
        EXPECT_EQ(queuedBehind("baby.json"), 1u);  // "Idle_EB" again afterwards
    }
    openSettled();
    EXPECT_EQ(tapOn(zone(kLeftHand)).size(), 3u) << "touch began, touch ended and the touch point only";
    EXPECT_EQ(playing("baby.json"), "Idle_EB");
}

TEST_F(FoodLevelTest, ABusyZonePassesTheTapOnForTwoAndAThirdSeconds) {
    openSettled();
    // The left leg under the face: the face answers first, then, while it is busy, the leg.
    zone(kLeftLeg)->setPosition(zone(kFace)->getPosition());
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
    std::vector<std::string> got = tapOn(zone(kFace));
    EXPECT_EQ(countStarting(got, "sfx play \"Front_No.mp3\""), 0u);
    EXPECT_EQ(countStarting(got, "sfx play \"babylaugh1.mp3\""), 1u);
    EXPECT_EQ(playing("baby.json"), "Left_Leg_touch");
    // Both busy: nothing.
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx"), 0u);
    // The face is free again 2.33 s after its tap.
    session->wait(2.4);
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
}

TEST_F(FoodLevelTest, TheFishTankPlaysAndSilencesTheMusicForTheRestOfTheVisit) {
    openSettled();
    const std::vector<std::string> got = tapOn(zone(kFishTank));
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                              "sfx play \"happay.mp3\""}));
    EXPECT_EQ(countStarting(got, "music play"), 0u);
    const auto bursts = probe::childrenShowing(layer(), "Blast_Creck.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts.front()->getPosition(), zone(kFishTank)->getPosition());
    EXPECT_EQ(playing("Fish_Tank.json"), "Tap");
    EXPECT_EQ(queuedBehind("Fish_Tank.json"), 1u);
    EXPECT_EQ(playing("baby.json"), "Happy");

    // Busy for 2.33 s, then it plays again; the music never comes back.
    EXPECT_EQ(countStarting(tapOn(zone(kFishTank)), "sfx"), 0u);
    session->wait(2.4);
    EXPECT_EQ(countStarting(tapOn(zone(kFishTank)), "sfx play \"happay.mp3\""), 1u);
    session->wait(5);
    EXPECT_EQ(playing("Fish_Tank.json"), "Run");
    EXPECT_EQ(countStarting(since(0), "music play"), 1u);
}

TEST_F(FoodLevelTest, EachThumbnailOpensItsActivityBehindTheAd) {
    for (auto [width, height, wide, shift] : kScreens) {
        for (const ThumbnailCase& t : kThumbnailCases) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + t.file);
            openSettled(width, height);
            Node* thumb = find(t.file);
            const std::vector<std::string> got = tapOn(thumb);
            EXPECT_TRUE(inOrder(got, {"log Vec2(", "host showFullAd", "sfx stopall", "music stop",
                                      "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1",
                                      std::string("scene replace ") + t.opens + " fade=0.8"}));
            EXPECT_EQ(countStarting(got, "scene replace"), 1u);
            const auto bursts = probe::childrenShowing(layer(), "Blast_Creck.plist");
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts.front()->getPosition(), thumb->getPosition());
            session->frames(49);
            EXPECT_EQ(probe::runningSceneName(), t.opens);
        }
    }
}

TEST_F(FoodLevelTest, AThumbnailTapStillLetsTheToysUnderItReact) {
    openSettled();
    Node* duck = find("Toy_8.png");
    duck->setPosition(find("Food_Thumb_1.png")->getPosition());
    const std::vector<std::string> got = tapOn(find("Food_Thumb_1.png"));
    EXPECT_TRUE(inOrder(got, {"host showFullAd", "scene replace BabyFood fade=0.8", "sfx play \"DuckieTrim.mp3\""}));
}

TEST_F(FoodLevelTest, EachToyWobblesWithItsSoundAndStaysALittleSmaller) {
    for (const ToyCase& c : kToyCases) {
        SCOPED_TRACE(c.file);
        openSettled(1136, 640);  // the teddy bear shows whole only on the squeezed layer
        Node* toy = find(c.file);
        EXPECT_FLOAT_EQ(toy->getScale(), 1);
        // Balls 1 and 2 overlap: tap each where the other does not reach.
        const Vec2 fraction = c.file == std::string("Toy_3_1.png") ? Vec2(0.2f, 0.5f) : Vec2(0.7f, 0.5f);
        const std::vector<std::string> got = tapInside(toy, fraction);
        EXPECT_TRUE(inOrder(got, {"log Vec2(", std::string("sfx play \"") + c.sound + "\""}));
        EXPECT_EQ(countStarting(got, "sfx"), 1u);
        EXPECT_EQ(playing("baby.json"), "Happy");
        session->wait(0.25);
        EXPECT_NE(toy->getRotation(), 0);
        // Busy while its 2.33 s wait runs.
        EXPECT_EQ(countStarting(tapInside(toy, fraction), "sfx"), 0u);
        session->wait(0.5);
        EXPECT_FLOAT_EQ(toy->getScaleX(), 0.9f);
        EXPECT_FLOAT_EQ(toy->getScaleY(), 0.9f);
        EXPECT_NEAR(toy->getRotation(), 0, 1e-3);
        session->wait(1.6);
        EXPECT_EQ(countStarting(tapInside(toy, fraction), "sfx"), 1u);
    }
}

TEST_F(FoodLevelTest, OverlappingToysEachReactToOneTap) {
    openSettled();
    const Rect ball1 = probe::screenBox(find("Toy_3_1.png"));
    const Rect ball2 = probe::screenBox(find("Toy_3_2.png"));
    ASSERT_TRUE(ball1.intersectsRect(ball2));
    const Vec2 between((ball1.getMaxX() + ball2.getMinX()) / 2, (ball1.getMidY() + ball2.getMidY()) / 2);
    ASSERT_TRUE(ball1.containsPoint(between) && ball2.containsPoint(between));
    EXPECT_EQ(countStarting(tapAt(between), "sfx play \"Main_ball.mp3\""), 2u);
    session->frames(3);
    EXPECT_GT(find("Toy_3_1.png")->getNumberOfRunningActions(), 0u);
    EXPECT_GT(find("Toy_3_2.png")->getNumberOfRunningActions(), 0u);
}

TEST_F(FoodLevelTest, TheHubOpensTheKitchenAndTheKitchenReturnsToIt) {
    expectThumbnailOpens("Main_Thumb_4.png", "Food_Level");
    ASSERT_EQ(probe::runningSceneName(), "Food_Level");
    ASSERT_TRUE(find("Food_Thumb_1.png"));
    session->wait(1.5);
    tapNode("Main_Level.png");
    session->wait(1);
    EXPECT_EQ(probe::runningSceneName(), "Main_Level");
}

// A visit to the kitchen on each screen: from the hub into the kitchen, a meal of food 1, back
// to the kitchen, a little fruit picking, back by the key, and back to the hub by the key.
TEST_F(FoodLevelTest, ARoundOfTheKitchenAndItsActivities) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("Main_Level", width, height);
        session->wait(1.5);
        tapNode("Main_Thumb_4.png");
        session->wait(2);
        ASSERT_EQ(probe::runningSceneName(), "Food_Level");

        const size_t visit = mark();
        tapOn(zone(kFace));
        tapNode("Food_Thumb_1.png");
        session->wait(1);
        ASSERT_EQ(probe::runningSceneName(), "BabyFood");
        tapNode("BabyFoodThumb1.png");
        session->wait(0.5);
        tapNode("BabyFood_1_1.png");
        for (int k = 1; k <= 2; ++k) {
            dragOnto(layer()->getChildByTag(500 + k), find("brush.png"), 0.4);
            session->wait(1.1);
        }
        session->wait(1);
        tapNode("Main_Level.png");
        session->wait(1);
        ASSERT_EQ(probe::runningSceneName(), "Food_Level");
        session->wait(1.5);
        tapNode("Food_Thumb_2.png");
        session->wait(1);
        ASSERT_EQ(probe::runningSceneName(), "Fruit_miniGame");
        session->wait(8);
        session->key(6);
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), "Food_Level");
        session->key(6);
        session->frames(1);
        EXPECT_EQ(probe::runningSceneName(), "Main_Level");

        EXPECT_TRUE(inOrder(since(visit), {
            "sfx play \"Front_No.mp3\"",
            "host showFullAd", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
            "scene replace BabyFood fade=0.8",
            "log Food_Pies[0]", "sfx play \"ObjTap.mp3\"",       // food 1
            "log Food_Pies[1]", "sfx play \"ObjTap.mp3\"",       // its bowl
            "sfx play \"ObjTap.mp3\"", "sfx play \"eatSnd",      // two bites
            "sfx play \"ObjTap.mp3\"", "sfx play \"eatSnd",
            "sfx play \"happay.mp3\"",
            // (the kitchen's music starts as it is made, just before it replaces the scene)
            "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
            "music stop", "music play \"bg_dark cartoon.mp3\" loop=true", "music volume 0.02",
            "scene replace Food_Level fade=0.8",
            "host showFullAd", "log fruit tag = 1", "scene replace Fruit_miniGame fade=0.8", "log fruit tag = 2",
            "key 6", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
            "music play \"bg_dark cartoon.mp3\" loop=true", "scene replace Food_Level fade=0",
            "key 6", "scene replace Main_Level fade=0",
        }));
    }
}
