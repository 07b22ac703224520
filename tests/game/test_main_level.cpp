// The activity hub, driven headless through the session with the generated asset pack. Every
// tap position comes from the node boxes, so the tests hold for any picture sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "PackOptions.h"
#include "SceneProbe.h"
#include "SessionFixture.h"
#include "TraceMatch.h"
#include "mHelper.h"
#include "scene/SkeletonAnimation.h"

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

// The five baby zones, in the order they are built.
enum Zone { kFace, kLeftLeg, kRightLeg, kTouch, kRightHand };

// A point inside where a thumbnail shows once it has popped in (anchored at its centre), a
// quarter of its picture away from its middle.
Vec2 insidePoppedBox(const Node* thumbnail) {
    const Size size = thumbnail->getContentSize();
    return thumbnail->getParent()->convertToWorldSpace(thumbnail->getPosition() + Vec2(size.width, size.height) / 4);
}

// The first frame whose time (from the hub's creation) has reached `seconds`.
long firstFrameAt(double seconds) { return long(std::ceil(seconds * 60 - 1e-3)); }

class MainLevelTest : public SessionFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(assetPackDir() + "/Main_Thumb_1.png")) << "no asset pack at " << assetPackDir();
    }
    void open(int width = 1024, int height = 768) {
        start(packOptions(width, height, "Main_Level"));
        session->frames(1);
        EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    }
    // Opens the hub and waits until every thumbnail has popped in and its click is over.
    void openPopped(int width = 1024, int height = 768) {
        open(width, height);
        session->wait(1.5);
    }

    static Node* thumbnail(int i) { return probe::childrenShowing(probe::layer(), kThumbFiles[i]).front(); }
    static Node* zone(Zone z) { return probe::childrenShowing(probe::layer(), "Face_Tuch.png")[z]; }
    static Node* homeButton() { return probe::childrenShowing(probe::layer(), "Main_Home.png").front(); }
    static SkeletonAnimation* skeleton(const char* file) {
        return static_cast<SkeletonAnimation*>(probe::childrenShowing(probe::layer(), file).front());
    }
    static std::string playing(const char* file) {
        auto current = skeleton(file)->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }

    // Taps the middle of what `node` shows and returns what happened.
    std::vector<std::string> tapOn(const Node* node) {
        const size_t mark = trace.size();
        session->tap(probe::screenCentre(node));
        return events(mark);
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

TEST_F(MainLevelTest, BuildsTheInventoryInOrder) {
    struct Row {
        const char* file;
        float x, y;
        bool nearLeftEdge;  // moved left by the wide-screen offset
        float scaleX, scaleY;
        uint8_t opacity = 255;
    };
    const Row rows[] = {
        {"Rectangle_2.png", 100, 654, false, 1, 1},
        {"sun.png", 131.04f, 731.94f, false, 1, 1},
        {"Level_Main_bg.png", 512, 384, false, 1.1f, 1},
        {"Frem.png", 330, 680, true, 1, 1},
        {"Table.png", 140, 390, true, 1, 1},
        {"Toy_7.png", 220, 320, true, 1, 1},
        {"Toy_8.png", 280, 440, true, 1, 1},
        {"Main_Train.png", 140, 430, true, 1, 1},
        {"Main_Teddy_bear.png", 1094.37f, 300, false, 1, 1},
        {"Toy_3_3.png", 250, 170, true, 1, 1},
        {"Toy_3_2.png", 165, 190, true, 1, 1},
        {"Toy_3_1.png", 120, 175, true, 1, 1},
        {"Fish_Tank.json", 200, 505, true, 1, 1},
        {"Night_Filter.png", 512, 384, false, 1.1f, 1, 80},
        {"Main_Home.png", 70, 700, true, 1, 1},
        // the thumbnails (16 to 21) are checked against their own table below
        {"Face_Tuch.png", 509.83f, 496.39f, false, 1, 1},
        {"Face_Tuch.png", 420, 169.99f, false, 0.5f, 0.5f},
        {"Face_Tuch.png", 620, 169.99f, false, 0.5f, 0.5f},
        {"Face_Tuch.png", 362.31f, 282.85f, false, 0.5f, 0.5f},
        {"Face_Tuch.png", 666.47f, 290.34f, false, 0.5f, 0.5f},
        {"baby.json", 497, -10, false, 1, 1},
    };
    for (auto [width, height, wide] : {std::tuple{1024, 768, false}, std::tuple{1136, 640, true}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open(width, height);
        const Node* layer = probe::layer();
        EXPECT_FLOAT_EQ(layer->getScaleX(), wide ? 0.75f : 1);
        const std::vector<Node*>& nodes = layer->getChildren();
        ASSERT_EQ(nodes.size(), 27u);

        const float offset = wide ? 167 : 0;
        for (size_t i = 0, n = 0; n < nodes.size(); ++n) {
            const Node* node = nodes[n];
            SCOPED_TRACE("node " + std::to_string(n + 1) + " " + node->assetFile());
            EXPECT_EQ(node->getLocalZOrder(), 0);
            if (n >= 15 && n < 21) {  // the thumbnails, still waiting to pop in
                const ThumbnailCase& t = kThumbnailCases[n - 15];
                EXPECT_EQ(node->assetFile(), kThumbFiles[n - 15]);
                EXPECT_EQ(node->getPosition(), wide ? t.wideScreenPosition : t.position);
                EXPECT_EQ(node->getScaleX(), 0);
                EXPECT_EQ(node->getScaleY(), 0);
                EXPECT_EQ(node->getOpacity(), 255);
                continue;
            }
            const Row& row = rows[i++];
            EXPECT_EQ(node->assetFile(), row.file);
            EXPECT_NEAR(node->getPositionX(), row.x - (row.nearLeftEdge ? offset : 0), 1e-3);
            EXPECT_NEAR(node->getPositionY(), row.y, 1e-3);
            EXPECT_FLOAT_EQ(node->getScaleX(), row.scaleX);
            EXPECT_FLOAT_EQ(node->getScaleY(), row.scaleY);
            EXPECT_EQ(node->getOpacity(), row.opacity);
        }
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

    // The baby, in dress 5 with its underwear and without the props that belong elsewhere,
    // idles with a second idle queued behind the first.
    SkeletonAnimation* baby = skeleton("baby.json");
    for (const char* shown : {"Dress_5", "Dress_5_l_arm", "Dress_5_r_arm", "U_wear_5"})
        EXPECT_EQ(mHelper::GetItemOpacity(baby, shown), 1) << shown;
    for (const char* hidden : {"Dress_7", "U_wear_7", "Cap_Thumb_1", "Bed", "Pillow", "Eating", "W"})
        EXPECT_EQ(mHelper::GetItemOpacity(baby, hidden), 0) << hidden;
    EXPECT_EQ(playing("baby.json"), "Idle_EB");
    EXPECT_EQ(baby->getState()->getCurrent(0)->queued, 1u);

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
    for (auto [width, height] : {std::pair{1024, 768}, std::pair{1136, 640}}) {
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
            const auto bursts = probe::childrenShowing(probe::layer(), "Blast_Creck.plist");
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

TEST_F(MainLevelTest, BabyZonesMakeTheBabyReact) {
    const struct {
        Zone zone;
        const char* sound;
        const char* reaction;
    } cases[] = {
        {kFace, "Front_No.mp3", "No"},
        {kLeftLeg, "babylaugh1.mp3", "Left_Leg_touch"},
        {kRightLeg, "babylaugh1.mp3", "Right_Leg_touch"},
        {kRightHand, "babylaugh1.mp3", "Right_Hand_touch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reaction);
        openPopped();
        const std::vector<std::string> got = tapOn(zone(c.zone));
        EXPECT_TRUE(inOrder(got, {"log Vec2(", std::string("sfx play \"") + c.sound + "\""}));
        EXPECT_EQ(countStarting(got, "sfx"), 1u);
        EXPECT_EQ(countStarting(got, "scene"), 0u);
        EXPECT_EQ(playing("baby.json"), c.reaction);
        EXPECT_EQ(skeleton("baby.json")->getState()->getCurrent(0)->queued, 1u);  // then idle again
    }

    // The fourth small zone beside the baby does nothing when tapped.
    openPopped();
    const std::vector<std::string> got = tapOn(zone(kTouch));
    EXPECT_EQ(got.size(), 3u) << "touch began, touch ended and the touch point only";
    EXPECT_EQ(playing("baby.json"), "Idle_EB");
}

TEST_F(MainLevelTest, TheFaceReactsOnceUntilItHasCooledDown) {
    openPopped();
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
    session->wait(2.0);
    const double noTime = skeleton("baby.json")->getState()->getCurrent(0)->trackTime;
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play"), 0u);  // still cooling down
    EXPECT_GT(skeleton("baby.json")->getState()->getCurrent(0)->trackTime, noTime) << "the reaction was not restarted";
    session->wait(0.5);
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
    EXPECT_EQ(playing("baby.json"), "No");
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
        probe::childrenShowing(probe::layer(), c.under).front()->setPosition(zone(kFace)->getPosition());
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
    const auto bursts = probe::childrenShowing(probe::layer(), "Blast_Creck.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts.front()->getPosition(), home->getPosition());
    session->frames(1);
    EXPECT_LT(home->getScaleX(), 1);
    session->frames(48);
    EXPECT_EQ(probe::runningSceneName(), "Main_Screen");
}

TEST_F(MainLevelTest, BackKeyLeavesForTheTitleAtOnce) {
    openPopped();
    size_t mark = trace.size();
    session->key(42);
    EXPECT_EQ(events(mark), std::vector<std::string>{"key 42"});

    mark = trace.size();
    session->key(6);
    const std::vector<std::string> got = events(mark);
    EXPECT_TRUE(inOrder(got, {"key 6", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                              "scene replace Main_Screen fade=0"}));
    EXPECT_EQ(countStarting(got, "host"), 0u);
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "Main_Screen");
}
