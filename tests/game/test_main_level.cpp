// The activity hub, driven headless through the session with the generated asset pack. Every
// tap position comes from the node boxes, so the tests hold for any picture sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BabyZoneReactions.h"
#include "kit/mHelper.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

constexpr const char* kThumbFiles[] = {"Main_Thumb_1.png", "Main_Thumb_2.png", "Main_Thumb_3.png",
                                       "Main_Thumb_4.png", "Main_Thumb_5.png", "Main_Thumb_6.png"};

// The thumbnails: where each stands on a 4:3 and on a wide screen, and what it opens.
struct ThumbnailCase {
    Vec2 position, wideScreenPosition;
    const char* opens;
};
const ThumbnailCase kThumbnailCases[] = {
    {{230, 640}, {180, 640}, "Bathview"},       {{140, 419}, {100, 419}, "DressUP"},
    {{200, 200}, {160, 200}, "Sleeping_view"},  {{794, 640}, {844, 640}, "Food_Level"},
    {{884, 419}, {924, 419}, "BirthdayScreen"}, {{824, 200}, {864, 200}, "DrawPage"},
};

// A point inside where a thumbnail shows once it has popped in (anchored at its centre), a
// quarter of its picture away from its middle.
Vec2 insidePoppedBox(const Node* thumbnail) {
    const Size size = thumbnail->getContentSize();
    return thumbnail->getParent()->convertToWorldSpace(thumbnail->getPosition() + Vec2(size.width, size.height) / 4);
}

// The first frame whose time (from the hub's creation) has reached `seconds`.
long firstFrameAt(double seconds) { return long(std::ceil(seconds * 60 - 1e-3)); }

class MainLevelTest : public SceneTest {
protected:
    void open(int width = 1024, int height = 768) { SceneTest::open("Main_Level", width, height); }
    // Opens the hub and waits until every thumbnail has popped in and its click is over.
    void openPopped(int width = 1024, int height = 768) {
        open(width, height);
        session->wait(1.5);
    }

    static Node* thumbnail(int i) { return find(kThumbFiles[i]); }
    static Node* zone(Zone z) { return find("Face_Tuch.png", z); }
    static Node* homeButton() { return find("Main_Home.png"); }
    static SkeletonAnimation* skeleton(const char* file) { return findAs<SkeletonAnimation>(file); }
    static std::string playing(const char* file) {
        auto current = skeleton(file)->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }

    // The frame of each trace line since the start, with its text.
    std::vector<std::pair<long, std::string>> timedEvents() const {
        std::vector<std::pair<long, std::string>> out;
        for (const std::string& line : trace) {
            const size_t space = line.find(' ');
            out.emplace_back(std::lround(std::stod(line.substr(0, space)) * 60), line.substr(space + 1));
        }
        return out;
    }
};

}  // namespace

TEST_F(MainLevelTest, TheRoomStacksUpAndMovesItsEdgesOnWideScreens) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open(width, height);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        const std::vector<Node*>& nodes = layer()->getChildren();
        ASSERT_EQ(nodes.size(), 27u);
        // The sky and the sun behind the room, the night filter over the room's toys and fish tank,
        // the thumbnails, the zones and the baby over the filter; the baby in front of everything.
        auto at = [&](const std::string& file) { return std::find(nodes.begin(), nodes.end(), find(file)) - nodes.begin(); };
        EXPECT_LT(at("sun.png"), at("Level_Main_bg.png"));
        EXPECT_LT(at("Fish_Tank.json"), at("Night_Filter.png"));
        EXPECT_LT(at("Night_Filter.png"), at(kThumbFiles[0]));
        EXPECT_EQ(nodes.back(), find("baby.json"));
        EXPECT_EQ(find("Night_Filter.png")->getOpacity(), 80);
        EXPECT_FLOAT_EQ(find("Level_Main_bg.png")->getScaleX(), 1.1f);

        // The left-hand side moves in by the wide-screen offset, the thumbnails move out to their
        // own wide-screen places; the baby and its zones stay.
        const float offset = shift;
        EXPECT_NEAR(find("Frem.png")->getPositionX(), 330 - offset, 1e-3);
        EXPECT_NEAR(homeButton()->getPositionX(), 70 - offset, 1e-3);
        EXPECT_NEAR(find("Fish_Tank.json")->getPositionX(), 200 - offset, 1e-3);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(thumbnail(i)->getPosition(), wide ? kThumbnailCases[i].wideScreenPosition : kThumbnailCases[i].position);
            EXPECT_EQ(thumbnail(i)->getScaleX(), 0) << "waiting to pop in";
        }
        EXPECT_EQ(find("baby.json")->getPosition(), Vec2(497, -10));
        EXPECT_NEAR(zone(kFace)->getPositionX(), 509.83f, 1e-3);
    }
}

TEST_F(MainLevelTest, StartsTheMusicTheSunTheFishTankAndTheBaby) {
    open();
    // The hub's set-up runs when it is created, after the screen is classified and before it runs.
    const std::vector<std::string> all = events();
    const auto from = std::find(all.begin(), all.end(), "store set IsDraw bool false");
    const auto to = std::find(all.begin(), all.end(), "scene run Main_Level");
    ASSERT_LT(from, to);
    EXPECT_TRUE(inOrder({from, to}, {"music stop", "music play \"bg_dark cartoon.mp3\" loop=true", "music volume 0.02",
                                     "log skeleRendererCache", "log Idle -> duration", "log Tap -> duration",
                                     "log Run -> duration", "log skeleRendererCache", "log Idle_EB -> duration"}));


    // The fish tank plays one cycle of "Idle", one of "Tap", then "Run" for ever; the sun turns
    // once every 15 s.
    const Node* sun = probe::childrenShowing(probe::layer(), "sun.png").front();
    std::vector<std::string> fishClips{playing("Fish_Tank.json")};
    while (session->framesPassed() < 15 * 60) {
        session->frames(1);
        if (playing("Fish_Tank.json") != fishClips.back()) fishClips.push_back(playing("Fish_Tank.json"));
        if (session->framesPassed() == 15 * 60 / 2) {
            EXPECT_NEAR(sun->getRotation(), 180, 0.01);
        }
    }
    EXPECT_EQ(fishClips, (std::vector<std::string>{"Idle", "Tap", "Run"}));
    EXPECT_TRUE(skeleton("Fish_Tank.json")->getState()->getCurrent(0)->loop);
    EXPECT_EQ(skeleton("Fish_Tank.json")->getState()->getCurrent(0)->queued, 0u);
}

TEST_F(MainLevelTest, ThumbnailsPopInOneAfterAnotherEachWithAShortClick) {
    open();
    std::vector<long> grown(6, -1), popped(6, -1);
    for (long frame = 1; frame <= 90; session->frames(1), ++frame) {
        for (int i = 0; i < 6; ++i) {
            const float scale = thumbnail(i)->getScaleX();
            if (grown[i] < 0 && scale > 0) grown[i] = frame;
            if (popped[i] < 0 && scale >= 1) popped[i] = frame;
        }
    }

    // The hub was created at frame 0; its clicks, each cut off 0.24 s after it started.
    std::vector<std::pair<long, std::string>> clicks, cuts;
    for (const auto& [frame, text] : timedEvents()) {
        if (startsWith(text, "sfx play \"fill_color.mp3\"")) clicks.emplace_back(frame, text.substr(text.rfind("id=") + 3));
        if (startsWith(text, "sfx stop ")) cuts.emplace_back(frame, text.substr(9));
    }
    ASSERT_EQ(clicks.size(), 6u);
    ASSERT_EQ(cuts.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("thumbnail " + std::to_string(i + 1));
        const double delay = 0.22 + 0.12 * i;
        EXPECT_EQ(clicks[i].first, firstFrameAt(delay));
        EXPECT_EQ(cuts[i].second, clicks[i].second);
        EXPECT_EQ(cuts[i].first, firstFrameAt(delay + 0.24));
        EXPECT_EQ(grown[i], firstFrameAt(delay));          // grows from the click on
        EXPECT_EQ(popped[i], firstFrameAt(delay + 0.12));  // full size 0.12 s later
    }
    EXPECT_EQ(popped[5], firstFrameAt(0.94));
}

TEST_F(MainLevelTest, AThumbnailStillPoppingInCannotBeTapped) {
    open();
    session->wait(0.5);  // the first three are up, the last three still at scale 0
    ASSERT_EQ(thumbnail(5)->getScaleX(), 0);
    const size_t mark = trace.size();
    session->tap(insidePoppedBox(thumbnail(5)));
    EXPECT_EQ(countStarting(events(mark), "scene replace"), 0u);
    EXPECT_EQ(countStarting(events(mark), "host"), 0u);

    EXPECT_TRUE(inOrder(tapOn(thumbnail(0)), {"host showFullAd", "scene replace Bathview fade=0.8"}));
}

TEST_F(MainLevelTest, EachThumbnailOpensItsArea) {
    for (auto [width, height, wide, shift] : kScreens) {
        for (int i = 0; i < 6; ++i) {
            const ThumbnailCase& t = kThumbnailCases[i];
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " thumbnail " + std::to_string(i + 1));
            openPopped(width, height);
            Node* thumb = thumbnail(i);
            const std::vector<std::string> got = tapOn(thumb);
            EXPECT_TRUE(inOrder(got, {"log Vec2(", "host showFullAd", "sfx stopall", "music stop",
                                      "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1",
                                      std::string("scene replace ") + t.opens + " fade=0.8"}));
            EXPECT_EQ(countStarting(got, "scene replace"), 1u);
            EXPECT_EQ(countStarting(got, "host showFullAd"), 1u);

            // A burst where the thumbnail stands, and the thumbnail pressed down.
            const auto bursts = findAll("Blast_Creck.plist");
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(bursts.front()->getPosition(), thumb->getPosition());
            session->frames(1);
            EXPECT_LT(thumb->getScaleX(), 1);

            session->frames(48);
            EXPECT_EQ(probe::runningSceneName(), t.opens);
        }
    }
}

TEST_F(MainLevelTest, OverlappingThumbnailsAreTestedLeftColumnFirstThenBottomRightBeforeMiddleRight) {
    // Thumbnails stacked on one spot, and which of them the tap opens.
    const struct {
        std::vector<int> stacked;
        const char* opens;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5}, "Bathview"}, {{1, 2, 3, 4, 5}, "DressUP"}, {{2, 3, 4, 5}, "Sleeping_view"},
        {{3, 4, 5}, "Food_Level"},        {{4, 5}, "DrawPage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        openPopped();
        const Vec2 spot = thumbnail(4)->getPosition();
        for (int i : c.stacked) thumbnail(i)->setPosition(spot);
        const std::vector<std::string> got = tapOn(thumbnail(4));
        EXPECT_TRUE(inOrder(got, {std::string("scene replace ") + c.opens + " fade=0.8"}));
        EXPECT_EQ(countStarting(got, "scene replace"), 1u);
    }
}

TEST_F(MainLevelTest, ATapInACoolingZoneFallsThroughToThumbnailsAndHome) {
    const struct {
        const char* under;
        const char* opens;
        bool withAd;
    } cases[] = {{"Main_Thumb_2.png", "DressUP", true}, {"Main_Home.png", "Main_Screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.under);
        openPopped();
        EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
        // Now put the thumbnail or the home button under the cooling face zone.
        find(c.under)->setPosition(zone(kFace)->getPosition());
        const std::vector<std::string> got = tapOn(zone(kFace));
        EXPECT_EQ(countStarting(got, "sfx play \"Front_No.mp3\""), 0u);
        EXPECT_EQ(countStarting(got, "host showFullAd"), c.withAd ? 1u : 0u);
        EXPECT_TRUE(inOrder(got, {std::string("scene replace ") + c.opens + " fade=0.8"}));
    }
}

TEST_F(MainLevelTest, AReactingZoneSkipsTheThumbnailsButNotTheHomeButton) {
    openPopped();
    thumbnail(1)->setPosition(zone(kFace)->getPosition());
    std::vector<std::string> got = tapOn(zone(kFace));
    EXPECT_EQ(countStarting(got, "sfx play \"Front_No.mp3\""), 1u);
    EXPECT_EQ(countStarting(got, "scene replace"), 0u);

    session->wait(2.5);
    homeButton()->setPosition(zone(kFace)->getPosition());
    got = tapOn(zone(kFace));
    EXPECT_TRUE(inOrder(got, {"sfx play \"Front_No.mp3\"", "sfx stopall", "scene replace Main_Screen fade=0.8"}));
    EXPECT_EQ(countStarting(got, "scene replace"), 1u);
}

TEST_F(MainLevelTest, HomeButtonLeavesForTheTitleBehindAFade) {
    openPopped();
    Node* home = homeButton();
    const std::vector<std::string> got = tapOn(home);
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                              "scene replace Main_Screen fade=0.8"}));
    EXPECT_EQ(countStarting(got, "host"), 0u);
    EXPECT_EQ(countStarting(got, "scene replace"), 1u);
    const auto bursts = findAll("Blast_Creck.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts.front()->getPosition(), home->getPosition());
    session->frames(1);
    EXPECT_LT(home->getScaleX(), 1);
    session->frames(48);
    EXPECT_EQ(probe::runningSceneName(), "Main_Screen");
}

