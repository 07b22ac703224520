// The party room, driven headless on the generated asset pack: a plain visit with its garlands,
// balloons and the way to cake making, and a visit with a finished cake, opened by the music box
// and eaten bite by bite. Every tap position comes from the node boxes on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "CakeSteps.h"
#include "core/Director.h"
#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "render/Image.h"
#include "scene/RenderTexture.h"
#include "scene/SkeletonAnimation.h"
#include "TestScreens.h"

using namespace engine;

namespace {

constexpr Vec2 kCentre{512, 384};

std::string screenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

class BirthdayScreenTest : public CakeSteps {
protected:
    void openPlain(int w = 1024, int h = 768) { open("BirthdayScreen", w, h); }

    // The party room entered with a finished cake, as the decoration scene leaves it: the
    // globals set (a session starts with them cleared), then a new party room in place of the
    // running scene.
    void openWithCake(int family1, int family2, int family3, int w = 1024, int h = 768) {
        open("Main_Level", w, h);
        CakeOpen = true;
        ToppingNo1 = family1;
        ToppingNo2 = family2;
        ToppingNo3 = family3;
        Director::getInstance()->replaceScene(BirthdayScreen::createScene());
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), "BirthdayScreen");
    }
    // With a cake, and the music box opened: the party has started.
    void openParty(int w = 1024, int h = 768) {
        openWithCake(1, 1, 1, w, h);
        openMusicBox();
        session->frames(1);
    }

    static BirthdayScreen* scene() { return static_cast<BirthdayScreen*>(layer()); }
    static Node* hand() { return child("Hand_indication.png"); }
    static Node* backButton() { return child("Main_Level.png"); }
    static Node* background() { return child("Birthday_Bg.png"); }
    static Node* faceZone() { return child("BirthdayGift_2.png", 2); }
    static SkeletonAnimation* skeleton(const char* file) { return static_cast<SkeletonAnimation*>(child(file)); }
    static std::string playing(const char* file) {
        const auto current = skeleton(file)->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }

    // The balloon pictures that are children of the layer (the static ones: a rising balloon
    // hangs under its holder), in the order they were added.
    static std::vector<Node*> staticBalloons() {
        std::vector<Node*> balloons;
        for (int c = 1; c <= 7; ++c)
            for (Node* n : probe::childrenShowing(layer(), "BirthdayBallon" + std::to_string(c) + ".png"))
                balloons.push_back(n);
        std::sort(balloons.begin(), balloons.end(), [](Node* a, Node* b) { return a->getOrderOfArrival() < b->getOrderOfArrival(); });
        return balloons;
    }
    // The rising balloons' holders: the layer's brush stamps with tags from 500.
    static std::vector<Node*> holders() {
        std::vector<Node*> out;
        for (Node* n : probe::childrenShowing(layer(), "brush.png"))
            if (n->getTag() >= BirthdayScreen::kFirstBalloonTag) out.push_back(n);
        return out;
    }
    static RenderTexture* canvas() {
        for (Node* n : layer()->getChildren())
            if (auto* rt = dynamic_cast<RenderTexture*>(n)) return rt;
        return nullptr;
    }

    // The canvas's alpha at a point of the layer (the canvas covers the window one to one);
    // none where no pixels can be read (no OpenGL ES context).
    static std::optional<int> canvasAlpha(Vec2 at) {
        const Image image = canvas()->readPixels();
        if (image.empty()) return std::nullopt;
        const int x = int(at.x), y = image.height - 1 - int(at.y);
        return image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3];
    }
    static bool canvasIsClear() {
        const Image image = canvas()->readPixels();
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            if (image.pixels[i] != 0) return false;
        return true;
    }
};

}  // namespace

// ---- the plain visit

TEST_F(BirthdayScreenTest, PlainVisitLaysTheRoomOutOnEveryScreen) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openPlain(w, h);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_EQ(backButton()->getPosition(), Vec2(wide ? 70 - 167 : 70, 700));
        Node* rope1 = child("BirthdayRope.png", 0);
        Node* rope2 = child("BirthdayRope.png", 1);
        EXPECT_EQ(rope1->getPosition(), Vec2(wide ? 55 : 135, 650));
        EXPECT_EQ(rope2->getPosition(), Vec2(wide ? 55 : 135, 587));

        // Stickers laid out from their own widths, hung from their top edge, growing in after
        // their rope's delay; some hang a little higher to break the line.
        struct Garland {
            Node* rope;
            float firstX, gap;
            std::vector<float> heights;
            double grownBy;
        };
        const Garland garlands[] = {
            {rope1, 40, 10, {30, 20, 20, 20, 30}, 0.45},
            {rope2, 15, -2, {32, 22, 20, 21, 19, 22, 22, 30}, 0.65},
        };
        for (const Garland& g : garlands) {
            const auto& stickers = g.rope->getChildren();
            ASSERT_EQ(stickers.size(), g.heights.size());
            float x = g.firstX;
            for (size_t i = 0; i < stickers.size(); ++i) {
                EXPECT_FLOAT_EQ(stickers[i]->getPositionX(), x) << i;
                EXPECT_FLOAT_EQ(stickers[i]->getPositionY(), g.heights[i]) << i;
                EXPECT_EQ(stickers[i]->getAnchorPoint(), Vec2(0.5f, 1));
                EXPECT_EQ(stickers[i]->getScaleY(), 0) << "not grown in yet";
                x += stickers[i]->getContentSize().width + g.gap;
            }
            // The whole garland hangs on its rope.
            EXPECT_LE(x - g.gap - stickers.back()->getContentSize().width / 2, g.rope->getContentSize().width);
        }
        session->wait(0.7);
        for (const Garland& g : garlands)
            for (Node* sticker : g.rope->getChildren()) EXPECT_NEAR(sticker->getScaleY(), 1, 1e-4);

        // Two bunches of 13 static balloons; the right one is the left one 780 units further
        // right, turned alike.
        const std::vector<Node*> balloons = staticBalloons();
        ASSERT_EQ(balloons.size(), 26u) << "only the static balloons are children of the layer";
        for (int k = 0; k < 13; ++k) {
            EXPECT_NEAR(balloons[k + 13]->getPositionX() - balloons[k]->getPositionX(), 780, 1e-3);
            EXPECT_EQ(balloons[k + 13]->getPositionY(), balloons[k]->getPositionY());
            EXPECT_GE(balloons[k]->getPositionX(), 55);
            EXPECT_LE(balloons[k]->getPositionX(), 168);
            EXPECT_EQ(balloons[k]->getAnchorPoint(), Vec2(0.5f, 0.1f));
        }
        EXPECT_EQ(balloons[0]->assetFile(), "BirthdayBallon1.png");
        EXPECT_EQ(balloons[7]->assetFile(), "BirthdayBallon1.png");
        EXPECT_EQ(balloons[13]->assetFile(), "BirthdayBallon7.png");

        // No cake: the icon is up, the hand points at it, nothing of a cake exists.
        EXPECT_TRUE(cakeIcon()->isVisible());
        EXPECT_EQ(hand()->getPosition(), Vec2(218, 460));
        EXPECT_TRUE(hand()->isVisible());
        EXPECT_EQ(canvas(), nullptr);
        EXPECT_EQ(checkpoints().size(), 0u);
        EXPECT_EQ(child("Butter_Dish.png"), nullptr);
        EXPECT_EQ(child("Owan_Boul_Cake_2.png"), nullptr);
    }
}

// Each bunch fans out from -30, with its last balloon turned back to -10; the right bunch is
// turned as the left. After the first frame each has swayed by a twelfth of a degree.
TEST_F(BirthdayScreenTest, TheStaticBalloonsStandAtTheirFanAnglesAfterTheFirstFrame) {
    constexpr float kBunchRotations[13] = {-30, -20, -10, 0, 10, 20, -15, -5, 5, 15, 25, 35, -10};
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openPlain(w, h);
        const std::vector<Node*> balloons = staticBalloons();
        ASSERT_EQ(balloons.size(), 26u);
        for (int k = 0; k < 26; ++k)
            EXPECT_NEAR(balloons[k]->getRotation(), kBunchRotations[k % 13], 0.2) << "balloon " << k;
    }
}

TEST_F(BirthdayScreenTest, TheBabySitsInDressFiveAndIdles) {
    openPlain();
    // Set up when created: the music box's skeleton, then the baby's; no music, no animation list.
    EXPECT_EQ(setUpEvents(), (std::vector<std::string>{"log skeleRendererCache 1", "log skeleRendererCache 2"}));

    SkeletonAnimation* baby = skeleton("baby.json");
    EXPECT_EQ(baby->getPosition(), Vec2(500, 90));
    EXPECT_FLOAT_EQ(baby->getScaleX(), 0.8f);
    for (const char* shown : {"Dress_5", "Dress_5_l_arm", "Dress_5_r_arm"}) EXPECT_EQ(mHelper::GetItemOpacity(baby, shown), 1) << shown;
    EXPECT_EQ(mHelper::GetItemOpacity(baby, "U_wear_5"), 0);
    for (const char* hidden : BabyRig::kPropSlots) EXPECT_EQ(mHelper::GetItemOpacity(baby, hidden), 0) << hidden;
    // The idle playlist: 500 clips in a row.
    EXPECT_EQ(baby->getState()->getCurrent(0)->queued, 499u);
    EXPECT_EQ(playing("Music_Box.json"), "Idle");
    // The hand pulses in height for as long as it shows.
    std::vector<float> heights;
    for (int i = 0; i < 24; ++i, session->frames(1)) heights.push_back(hand()->getScaleY());
    EXPECT_NEAR(*std::min_element(heights.begin(), heights.end()), 0.9f, 0.01f);
    EXPECT_NEAR(*std::max_element(heights.begin(), heights.end()), 1, 0.01f);
}

TEST_F(BirthdayScreenTest, WithoutACakeTheCakeAreaAndTheMusicBoxDoNothing) {
    openPlain();
    std::vector<std::string> got = tapAt({512, 300});
    EXPECT_EQ(countStarting(got, "sfx"), 0u);
    EXPECT_TRUE(inOrder(got, {"log BgBallon[1]->setPosition(Vec2(512.00,300.00));", "log CntNo 1"}));
    EXPECT_EQ(countStarting(got, "log Vec2("), 0u) << "the scene logs its own line instead";

    got = tapOn(musicBoxZone());
    EXPECT_EQ(countStarting(got, "sfx"), 0u);
    EXPECT_EQ(background()->getOpacity(), 255);
    EXPECT_EQ(playing("Music_Box.json"), "Idle");
}

TEST_F(BirthdayScreenTest, TheCakeIconOpensCakeMaking) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openPlain(w, h);
        const std::vector<std::string> got = tapOn(cakeIcon());
        // No song plays yet: its id is still 0.
        EXPECT_TRUE(inOrder(got, {"log BgBallon", "sfx stop 0", "sfx play \"ObjTap.mp3\"", "scene replace CakeMake fade=0.4",
                                  "log CntNo 1"}));
        EXPECT_EQ(countStarting(got, "sfx stopall"), 0u);
        EXPECT_EQ(cakeIcon()->getOpacity(), 180);
        session->wait(0.5);
        EXPECT_EQ(probe::runningSceneName(), "CakeMake");
    }
}

TEST_F(BirthdayScreenTest, BackButtonAndBackKeyLeaveForTheHubInEveryState) {
    enum Visit { kPlain, kCakeWaiting, kParty };
    for (Visit visit : {kPlain, kCakeWaiting, kParty}) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::to_string(visit) + (byKey ? " key" : " button"));
            if (visit == kPlain) openPlain();
            else if (visit == kCakeWaiting) openWithCake(1, 2, 3);
            else
                openParty();
            size_t from = mark();
            session->key(42);
            EXPECT_EQ(since(from), std::vector<std::string>{"key 42"});

            from = mark();
            Node* button = backButton();
            if (byKey) session->key(6);
            else session->tap(probe::screenCentre(button));
            const std::vector<std::string> got = since(from);
            EXPECT_EQ(countStarting(got, "log BgBallon"), byKey ? 0u : 1u);
            EXPECT_TRUE(inOrder(got, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace Main_Level fade=0"}));
            EXPECT_EQ(countStarting(got, "scene replace"), 1u);
            session->frames(1);
            EXPECT_EQ(probe::runningSceneName(), "Main_Level");
        }
    }
}

TEST_F(BirthdayScreenTest, TheFaceReactsOnceUntilTheIdleComesBack) {
    openPlain();
    EXPECT_TRUE(inOrder(tapOn(faceZone()), {"log BgBallon", "sfx play \"ObjTap.mp3\"", "log CntNo 1"}));
    EXPECT_EQ(playing("baby.json"), "Face_Touch");
    session->wait(1);
    EXPECT_EQ(countStarting(tapOn(faceZone()), "sfx play"), 0u);  // cooling down
    EXPECT_EQ(playing("baby.json"), "Face_Touch");
    session->wait(0.7);
    EXPECT_NE(playing("baby.json"), "Face_Touch");
    EXPECT_EQ(skeleton("baby.json")->getState()->getCurrent(0)->queued, 499u) << "the idle playlist again";
    EXPECT_EQ(countStarting(tapOn(faceZone()), "sfx play \"ObjTap.mp3\""), 1u);
}

// ---- the rising balloons

TEST_F(BirthdayScreenTest, ABalloonRisesEverySecondFromEitherSideAndGoes) {
    openPlain();
    std::vector<Node*> rising = holders();
    ASSERT_EQ(rising.size(), 1u);
    EXPECT_EQ(rising[0]->getTag(), 500);
    EXPECT_EQ(rising[0]->getOpacity(), 0);

    session->wait(3.1);
    rising = holders();
    ASSERT_EQ(rising.size(), 4u);
    for (size_t i = 0; i < rising.size(); ++i) {
        EXPECT_EQ(rising[i]->getTag(), 500 + int(i));
        const float x = rising[i]->getPositionX();
        const bool right = x >= 790;
        EXPECT_TRUE(right ? x < 900 : (x >= 80 && x < 200)) << x;
        const Node* picture = rising[i]->getChildByTag(5);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPosition(), Vec2(40, -145));
        EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0));
    }
    EXPECT_LT(rising[3]->getPositionY(), 80 + 920 * 0.2 / 6) << "the newest has just left the floor";
    EXPECT_NEAR(rising[0]->getPositionY(), 80 + 920 * 3.1 / 6, 3);

    // Each climbs for 6 s and removes itself: a long party keeps about six of them.
    session->wait(57);
    rising = holders();
    EXPECT_LE(rising.size(), 7u);
    EXPECT_GE(rising.size(), 6u);
    EXPECT_EQ(scene()->risingBalloonCount(), rising.size());
    EXPECT_EQ(rising.back()->getTag(), 560);
}

TEST_F(BirthdayScreenTest, ATappedBalloonPopsAndStaysWhereItWasHit) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openPlain(w, h);
        session->wait(2.5);
        Node* holder = holders().back();
        std::vector<std::string> got = tapOn(holder);
        EXPECT_TRUE(inOrder(got, {"sfx play \"effect_boom.mp3\""}));
        EXPECT_EQ(countStarting(got, "log BgBallon"), 0u) << "a pop leaves the touch unclaimed";
        EXPECT_EQ(holder->getOpacity(), 1);
        const Vec2 hitAt = holder->getPosition();
        session->wait(0.3);
        EXPECT_EQ(holder->getChildByTag(5)->getScaleX(), 0);

        // Tapping the popped balloon again does nothing; it stays even after the others go.
        got = tapOn(holder);
        EXPECT_EQ(countStarting(got, "sfx"), 0u);
        EXPECT_EQ(countStarting(got, "log BgBallon"), 1u);
        session->wait(7);
        EXPECT_EQ(holder->getParent(), layer());
        EXPECT_EQ(holder->getPosition(), hitAt);
    }
}

TEST_F(BirthdayScreenTest, OverlappingBalloonsPopTheOldestFirst) {
    openPlain();
    session->wait(2.2);
    std::vector<Node*> rising = holders();
    ASSERT_GE(rising.size(), 3u);
    // Stacked on one spot just before each touch (they rise on from there).
    auto stack = [&] {
        for (Node* n : rising) n->setPosition(300, 400);
    };
    stack();
    tapAt({300, 400});
    EXPECT_EQ(rising[0]->getOpacity(), 1);
    for (size_t i = 1; i < rising.size(); ++i) EXPECT_EQ(rising[i]->getOpacity(), 0) << i;
    stack();
    tapAt({300, 400});
    EXPECT_EQ(rising[1]->getOpacity(), 1);
    EXPECT_EQ(rising[2]->getOpacity(), 0);
}

// ---- the cake

TEST_F(BirthdayScreenTest, AFinishedCakeStandsOnTheTableWithItsToppings) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        const size_t from = 0;
        openWithCake(2, 4, 5, w, h);
        for (const std::string& e : since(from)) EXPECT_EQ(e.find("asset missing"), std::string::npos) << e;

        EXPECT_EQ(child("Butter_Dish.png")->getPosition(), Vec2(512, 190));
        const auto layers = probe::childrenShowing(layer(), "Owan_Boul_Cake_2.png");
        ASSERT_EQ(layers.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(layers[j]->getPosition(), Vec2(512, 210 + 40.0f * j));
            EXPECT_FLOAT_EQ(layers[j]->getScaleX(), 0.67f);
            EXPECT_FALSE(layers[j]->isVisible()) << "only the canvas shows the cake";
            EXPECT_EQ(probe::childrenShowing(layers[j], "Cake_Buter_Top.png").size(), 1u);
        }
        const Size s = layers[2]->getContentSize();
        const struct {
            const char* file;
            Vec2 at;
        } toppings[] = {
            {"CakeDec3Item5.png", {s.width / 2, s.height / 2 + 50}},
            {"CakeDec1Item2.png", {s.width / 2 + 40, s.height / 2 + 120}},
            {"CakeDec2Item4.png", {s.width / 2, s.height / 2 - 80}},
        };
        for (const auto& t : toppings) {
            const auto on = probe::childrenShowing(layers[2], t.file);
            ASSERT_EQ(on.size(), 1u) << t.file;
            EXPECT_EQ(on[0]->getPosition(), t.at) << t.file;
        }

        ASSERT_NE(canvas(), nullptr);
        EXPECT_EQ(canvas()->getContentSize(), Size(1024, 768));
        EXPECT_EQ(canvas()->getPosition(), kCentre);
        const auto points = checkpoints();
        ASSERT_EQ(points.size(), 16u);
        for (int n = 0; n < 16; ++n) {
            EXPECT_EQ(points[n]->getPosition(), Vec2(470 + 40.0f * (n % 4), 330 - 50.0f * (n / 4))) << n;
            EXPECT_FALSE(points[n]->isVisible());
            EXPECT_EQ(points[n]->getTag(), 0);
        }
        if (auto alpha = canvasAlpha({512, 250})) {
            EXPECT_GT(*alpha, 0) << "the cake is drawn into the canvas";
            EXPECT_EQ(*canvasAlpha({100, 700}), 0);
            EXPECT_GT(*canvasAlpha(layers[2]->getNodeToParentTransform().apply(toppings[1].at)), 0) << "so are its toppings";
        }

        EXPECT_FALSE(cakeIcon()->isVisible());
        EXPECT_EQ(hand()->getPosition(), Vec2(733.5f, 515));
        EXPECT_EQ(skeleton("Music_Box.json")->getOpacity(), 254);
        EXPECT_EQ(background()->getOpacity(), 255);
    }
}

TEST_F(BirthdayScreenTest, TheMusicBoxOpensOnceAndStartsTheParty) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openWithCake(1, 1, 1, w, h);
        // Before the music box is open, the cake cannot be eaten.
        EXPECT_EQ(countStarting(bite(5), "sfx"), 0u);

        std::vector<std::string> got = tapOn(musicBoxZone());
        EXPECT_TRUE(inOrder(got, {"log BgBallon", "sfx play \"Put.mp3\"", "sfx play \"HbdSong.mp3\" loop=true pitch=1 pan=0 gain=1",
                                  "log CntNo 1"}));
        EXPECT_EQ(background()->getOpacity(), 254);
        EXPECT_EQ(musicBoxZone()->getTag(), 5);
        EXPECT_EQ(hand()->getPosition(), Vec2(512, 204));
        EXPECT_TRUE(hand()->isVisible());
        EXPECT_EQ(playing("Music_Box.json"), "Open");
        session->wait(1.1);
        EXPECT_EQ(playing("Music_Box.json"), "Music_on");
        EXPECT_TRUE(skeleton("Music_Box.json")->getState()->getCurrent(0)->loop);

        got = tapOn(musicBoxZone());
        EXPECT_EQ(countStarting(got, "sfx"), 0u) << "it opens once per visit";
    }
}

// A party event by event: the bites, the checkpoints they reach (each counted once), the cake
// finished at the fourteenth, and the cake icon back to make another.
TEST_F(BirthdayScreenTest, FourteenCheckpointsEatTheCake) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(screenName(w, h));
        openParty(w, h);
        const Vec2 firstBite = checkpoints()[5]->getPosition();
        const auto before = canvasAlpha(firstBite);

        std::vector<std::string> got = bite(5);
        EXPECT_TRUE(inOrder(got, {"touch began", "sfx play \"eat1.mp3\"", "touch ended", "log BgBallon", "log CntNo 1"}));
        EXPECT_EQ(playing("baby.json"), "Eat");
        EXPECT_FALSE(hand()->isVisible());
        EXPECT_EQ(checkpoints()[5]->getTag(), 1);
        if (before) {
            EXPECT_GT(*before, 0);
            EXPECT_EQ(*canvasAlpha(firstBite), 0) << "a bite-shaped hole";
        }

        // While the baby chews, neither a bite nor a face tap is taken.
        EXPECT_EQ(countStarting(bite(6), "sfx"), 0u);
        EXPECT_EQ(checkpoints()[6]->getTag(), 0);
        EXPECT_EQ(countStarting(tapOn(faceZone()), "sfx"), 0u);
        session->wait(1.7);
        EXPECT_EQ(skeleton("baby.json")->getState()->getCurrent(0)->queued, 499u) << "idle again";

        // The same checkpoint again is a bite, but it is not counted twice.
        EXPECT_EQ(countStarting(bite(5), "sfx play \"eat1.mp3\""), 1u);
        session->wait(1.7);
        for (int n : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}) {
            SCOPED_TRACE(n);
            got = bite(n);
            EXPECT_EQ(countStarting(got, "sfx play \"eat1.mp3\""), 1u);
            EXPECT_EQ(countStarting(got, "sfx play \"happay.mp3\""), 0u);
            session->wait(1.7);
        }
        EXPECT_TRUE(CakeOpen);

        got = bite(13);
        EXPECT_TRUE(inOrder(got, {"sfx play \"object_tap_sparkle.mp3\"", "sfx play \"happay.mp3\""}));
        EXPECT_EQ(countStarting(got, "sfx play \"eat1.mp3\""), 0u);
        EXPECT_FALSE(CakeOpen);
        EXPECT_EQ(playing("baby.json"), "Happy");
        EXPECT_TRUE(cakeIcon()->isVisible());
        const auto bursts = probe::childrenShowing(layer(), "Level_Blast1.plist");
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0]->getPosition(), Vec2(512, 250));
        if (before) {
            EXPECT_TRUE(canvasIsClear());
        }

        // The rest of the cake area no longer reacts, although the party goes on.
        session->wait(1.7);
        EXPECT_EQ(background()->getOpacity(), 254);
        EXPECT_EQ(countStarting(bite(15), "sfx"), 0u);

        // The song loops on until the cake icon stops it by its id.
        const auto song = std::find_if(trace.begin(), trace.end(),
                                       [](const std::string& l) { return l.find("sfx play \"HbdSong.mp3\"") != std::string::npos; });
        ASSERT_NE(song, trace.end());
        const std::string id = song->substr(song->rfind("id=") + 3);
        got = tapOn(cakeIcon());
        EXPECT_TRUE(inOrder(got, {"sfx stop " + id, "sfx play \"ObjTap.mp3\"", "scene replace CakeMake fade=0.4"}));
    }
}

TEST_F(BirthdayScreenTest, ABiteBetweenCheckpointsCountsEachItReaches) {
    // Bites as points of the layer, and the bite that finishes the cake (none: it stays).
    const struct {
        const char* what;
        std::vector<Vec2> bites;
        int finishedBy;
    } cases[] = {
        {"pairs of neighbours", {{490, 330}, {570, 330}, {490, 280}, {570, 280}, {490, 230}, {570, 230}, {490, 180}}, 6},
        {"outside every checkpoint", {{420, 390}, {700, 390}, {700, 185}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openParty();
        for (size_t i = 0; i < c.bites.size(); ++i) {
            const std::vector<std::string> got = biteAt(c.bites[i]);
            EXPECT_EQ(countStarting(got, "sfx play \"happay.mp3\""), int(i) == c.finishedBy ? 1u : 0u) << i;
            session->wait(1.7);
        }
        EXPECT_EQ(CakeOpen, c.finishedBy < 0);
    }
}

// A child bites where the cake shows: bites kept inside the cake layers' pictures still reach
// every checkpoint, the outer ones from the cake's edge.
TEST_F(BirthdayScreenTest, BitingOnlyWhereTheCakeShowsFinishesIt) {
    openParty();
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (Node* l : probe::childrenShowing(layer(), "Owan_Boul_Cake_2.png")) {
        const Rect box = l->getBoundingBox();
        left = std::min(left, box.getMinX());
        right = std::max(right, box.getMaxX());
        bottom = std::min(bottom, box.getMinY());
        top = std::max(top, box.getMaxY());
    }
    size_t finished = 0;
    for (Node* checkpoint : checkpoints()) {
        const Vec2 c = checkpoint->getPosition();
        const Vec2 onCake{std::clamp(c.x, left + 1, right - 1), std::clamp(c.y, bottom + 1, top - 1)};
        finished += countStarting(biteAt(onCake), "sfx play \"happay.mp3\"");
        session->wait(1.7);
    }
    EXPECT_EQ(finished, 1u);
    EXPECT_FALSE(CakeOpen);
}
