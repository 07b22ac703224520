// The title screen, driven headless through the session with the generated asset pack. Every
// tap position comes from the node boxes, so the tests hold for any picture sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "SceneProbe.h"
#include "PackOptions.h"
#include "SessionFixture.h"
#include "TraceMatch.h"
#include "mHelper.h"
#include "scene/SkeletonAnimation.h"

using namespace engine;

namespace {

const Vec2 kSwitchSpot{135.99f, 312.35f};
const Vec2 kParking{135.99f, 2312.35f};

// The five small and large zones around the baby, in the order they are built after the
// buttons (the zone over the fish tank comes earlier and is not counted here).
enum Zone { kFace, kLeftLeg, kRightLeg, kTouch, kRightHand };

class MainScreenTest : public SessionFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(assetPackDir() + "/Ios_Title.png")) << "no asset pack at " << assetPackDir();
        // Skeletons parsed by earlier tests may come from another asset folder, or none.
        skeleRendererCache.clear();
    }
    void open(int width = 1024, int height = 768) {
        Options o = headlessOptions(width, height);
        o.scene = "Main_Screen";
        o.assets = assetPackDir();
        start(o);
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), "Main_Screen");
    }
    // Opens the title screen and waits until the title has popped in and rests.
    void openSettled(int width = 1024, int height = 768) {
        open(width, height);
        session->wait(2.5);
    }

    static Node* first(const char* file) { return probe::childrenShowing(probe::layer(), file).front(); }
    static Node* zone(Zone z) { return probe::childrenShowing(probe::layer(), "Face_Tuch.png")[1 + z]; }
    static Node* title() { return first("Ios_Title.png"); }
    static Node* musicOn() { return first("Main_Music_on.png"); }
    static Node* musicOff() { return first("Main_Music_off.png"); }
    static SkeletonAnimation* skeleton(const char* file) { return static_cast<SkeletonAnimation*>(first(file)); }
    // What track 0 of a skeleton plays (an empty entry when nothing).
    static skeleton::TrackEntryInfo track(const char* file) {
        return skeleton(file)->getState()->getCurrent(0).value_or(skeleton::TrackEntryInfo{});
    }
    static std::string playing(const char* file) { return std::string(track(file).animation); }
    static float slotAlpha(const char* slot) { return skeleton("baby.json")->findSlot(slot)->getColor().a; }

    // Taps the middle of what `node` shows (or `point`) and returns what happened.
    std::vector<std::string> tapAt(Vec2 point) {
        const size_t mark = trace.size();
        session->tap(point);
        return events(mark);
    }
    std::vector<std::string> tapOn(const Node* node) { return tapAt(probe::screenCentre(node)); }
    // Runs frames until `seconds` have passed since the title screen was created.
    void waitUntil(double seconds) { session->frames(long(seconds * 60 + 0.5) - long(session->framesPassed())); }
};

}  // namespace

TEST_F(MainScreenTest, BuildsTheInventoryInOrder) {
    struct Row {
        const char* file;
        float x, y;
        bool nearLeftEdge;  // moved left by the wide-screen offset
        float scaleX, scaleY;
        uint8_t opacity = 255;
        bool visible = true;
        size_t actions = 0;
    };
    const Row rows[] = {
        {"Main_Bg1.png", 512, 384, false, 1.1f, 1},
        {"Frem.png", 330, 680, true, 1, 1},
        {"Table.png", 140, 390, true, 1, 1},
        {"Toy_7.png", 220, 320, true, 1, 1},
        {"Toy_8.png", 280, 440, true, 1, 1},
        {"Main_Train.png", 140, 430, true, 1, 1},
        {"Main_Teddy_bear.png", 1094.37f, 330, false, 1, 1},
        {"Toy_3_3.png", 250, 170, true, 1, 1},
        {"Toy_3_2.png", 165, 190, true, 1, 1},
        {"Toy_3_1.png", 120, 175, true, 1, 1},
        {"Face_Tuch.png", 200, 545, true, 0.5f, 0.5f},
        {"Fish_Tank.json", 200, 505, true, 1, 1},
        {"Night_Filter.png", 512, 384, false, 1.1f, 1, 80},
        {"Ios_Title.png", 312, 564, false, 0, 0, 255, true, 2},  // pops in from 0, and wobbles
        {"More.png", 475.99f, 312.35f, false, 1, 1},
        {"Play.png", 305.99f, 312.35f, false, 1, 1, 255, true, 1},  // breathes
        {"Main_Music_off.png", 135.99f, 2312.35f, false, 1, 1, 255, false},
        {"Main_Music_on.png", 135.99f, 312.35f, false, 1, 1},
        {"Face_Tuch.png", 719.83f, 496.39f, false, 1, 1},
        {"Face_Tuch.png", 630, 169.99f, false, 0.5f, 0.5f},
        {"Face_Tuch.png", 830, 169.99f, false, 0.5f, 0.5f},
        {"Face_Tuch.png", 572.31f, 282.85f, false, 0.5f, 0.5f},
        {"Face_Tuch.png", 876.47f, 290.34f, false, 0.5f, 0.5f},
        {"baby.json", 722, -1, false, 1, 1},
    };
    for (auto [width, height, wide] : {std::tuple{1024, 768, false}, std::tuple{1136, 640, true}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open(width, height);
        const Node* layer = probe::layer();
        EXPECT_FLOAT_EQ(layer->getScaleX(), wide ? 0.75f : 1);
        EXPECT_FLOAT_EQ(layer->getScaleY(), 1);
        std::vector<Node*> nodes;  // bursts added by taps would come after; there are none yet
        for (Node* n : layer->getChildren())
            if (std::string(n->typeName()) != "ParticleSystem") nodes.push_back(n);
        ASSERT_EQ(nodes.size(), std::size(rows));

        const float offset = wide ? 167 : 0;
        for (size_t n = 0; n < nodes.size(); ++n) {
            const Node* node = nodes[n];
            const Row& row = rows[n];
            SCOPED_TRACE("node " + std::to_string(n + 1) + " " + row.file);
            EXPECT_EQ(node->assetFile(), row.file);
            EXPECT_EQ(node->getLocalZOrder(), 0);
            EXPECT_NEAR(node->getPositionX(), row.x - (row.nearLeftEdge ? offset : 0), 1e-3);
            EXPECT_NEAR(node->getPositionY(), row.y, 1e-3);
            if (row.scaleX == 0) {  // one frame into its pop-in
                EXPECT_LT(node->getScaleX(), 0.2f);
                EXPECT_LT(node->getScaleY(), 0.2f);
            } else {
                const float give = row.actions ? 0.01f : 1e-6f;  // a breathing node has begun to breathe
                EXPECT_NEAR(node->getScaleX(), row.scaleX, give);
                EXPECT_NEAR(node->getScaleY(), row.scaleY, give);
            }
            EXPECT_EQ(node->getOpacity(), row.opacity);
            EXPECT_EQ(node->isVisible(), row.visible);
            EXPECT_EQ(node->getNumberOfRunningActions(), row.actions);
        }
    }
}

TEST_F(MainScreenTest, SetUpStartsTheMusicTheTitleCueTheFishTankAndTheBaby) {
    open();
    // Opened directly, the title screen's set-up is the launch's first: its skeletons are the
    // first parsed, and the scene runs when it is done.
    EXPECT_TRUE(inOrder(events(), {"music stop", "music play \"bg_dark cartoon.mp3\" loop=true", "music volume 0.02",
                                   "log skeleRendererCache 1", "log Idle -> duration",
                                   "sfx play \"Title.mp3\" loop=false pitch=1 pan=0 gain=1",
                                   "log skeleRendererCache 2", "log Idle_EB -> duration",
                                   "scene run Main_Screen"}));

    // The baby in its title outfit: dress 7 with underwear, no other dress, the foreign props
    // hidden; it idles with a second idle queued behind the first.
    EXPECT_EQ(playing("baby.json"), "Idle_EB");
    EXPECT_TRUE(track("baby.json").loop);
    EXPECT_EQ(track("baby.json").queued, 1u);
    for (const char* shown : {"Dress_7", "Dress_7_l_arm", "Dress_7_r_arm", "U_wear_7"}) EXPECT_EQ(slotAlpha(shown), 1) << shown;
    for (const char* hidden : {"Dress_5", "U_wear_5", "Cap_Thumb_1", "Bed", "Pillow", "Eating", "W"})
        EXPECT_EQ(slotAlpha(hidden), 0) << hidden;

    // The fish tank plays one cycle of each entry of its chain, then "Run" for ever.
    std::vector<std::string> fishClips{playing("Fish_Tank.json")};
    for (int frame = 0; frame < 60 * 20; ++frame) {
        session->frames(1);
        if (playing("Fish_Tank.json") != fishClips.back()) fishClips.push_back(playing("Fish_Tank.json"));
    }
    EXPECT_EQ(fishClips, (std::vector<std::string>{"Idle", "Tap", "Run", "Tap", "Run", "Tap", "Run"}));
    EXPECT_TRUE(track("Fish_Tank.json").loop);
    EXPECT_EQ(track("Fish_Tank.json").queued, 0u);
}

TEST_F(MainScreenTest, BabyZonesMakeTheBabyReact) {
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
    for (auto [width, height] : {std::pair{1024, 768}, std::pair{1136, 640}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + c.reaction);
            openSettled(width, height);
            const std::vector<std::string> got = tapOn(zone(c.zone));
            EXPECT_TRUE(inOrder(got, {"log Vec2(", std::string("sfx play \"") + c.sound + "\""}));
            EXPECT_EQ(countStarting(got, "sfx"), 1u);
            EXPECT_EQ(countStarting(got, "scene"), 0u);
            EXPECT_EQ(playing("baby.json"), c.reaction);
            EXPECT_EQ(track("baby.json").queued, 1u);  // then idle again
        }
    }

    // The small zone beside the baby does nothing when tapped.
    openSettled();
    const std::vector<std::string> got = tapOn(zone(kTouch));
    EXPECT_EQ(got.size(), 3u) << "touch began, touch ended and the touch point only";
    EXPECT_EQ(playing("baby.json"), "Idle_EB");
}

TEST_F(MainScreenTest, TheFaceReactsOnceUntilItHasCooledDown) {
    openSettled();
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
    session->wait(2.0);
    const double noTime = track("baby.json").trackTime;
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play"), 0u);  // 2.03 s on: still cooling down
    EXPECT_EQ(playing("baby.json"), "No");
    EXPECT_GT(track("baby.json").trackTime, noTime) << "the reaction was restarted";
    session->wait(0.5);
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);  // 2.57 s on
    EXPECT_EQ(playing("baby.json"), "No");
    EXPECT_LT(track("baby.json").trackTime, 0.1);
}

TEST_F(MainScreenTest, TheMusicSwitchTogglesAndBlocksTheOppositeToggleWhileCoolingDown) {
    openSettled();
    // Off: a burst at the switch, the music stops, the cue, and the icons change places.
    std::vector<std::string> got = tapOn(musicOn());
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "music stop", "sfx play \"fill_color.mp3\""}));
    EXPECT_EQ(countStarting(got, "music"), 1u);
    EXPECT_EQ(musicOff()->getPosition(), kSwitchSpot);
    EXPECT_TRUE(musicOff()->isVisible());
    EXPECT_EQ(musicOn()->getPosition(), kParking);
    EXPECT_FALSE(musicOn()->isVisible());
    const auto bursts = probe::childrenShowing(probe::layer(), "Blast_Creck.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts.front()->getPosition(), kSwitchSpot);

    // On again, too soon: nothing, right after and 2 s on.
    for (double after : {0.0, 2.0}) {
        SCOPED_TRACE(after);
        session->wait(after);
        got = tapOn(musicOff());
        EXPECT_EQ(got.size(), 3u) << "touch began, touch ended and the touch point only";
        EXPECT_TRUE(musicOff()->isVisible());
    }

    // After the cooldown the music starts again, and now the switching off waits in turn.
    session->wait(0.3);
    got = tapOn(musicOff());
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "music stop", "music play \"bg_dark cartoon.mp3\" loop=true",
                              "music volume 0.02", "sfx play \"fill_color.mp3\""}));
    EXPECT_EQ(musicOn()->getPosition(), kSwitchSpot);
    EXPECT_TRUE(musicOn()->isVisible());
    EXPECT_EQ(musicOff()->getPosition(), kParking);
    EXPECT_FALSE(musicOff()->isVisible());
    EXPECT_EQ(probe::childrenShowing(probe::layer(), "Blast_Creck.plist").size(), 2u);

    EXPECT_EQ(tapOn(musicOn()).size(), 3u);
    EXPECT_TRUE(musicOn()->isVisible());
}

TEST_F(MainScreenTest, TheTitleJumpsOnlyWhenItRests) {
    open();
    // During the 2.19 s pop-in, taps do nothing (the title is already large enough to be hit).
    for (double at : {0.5, 1.2, 2.1}) {
        SCOPED_TRACE(at);
        waitUntil(at);
        ASSERT_GT(title()->getBoundingBox().size.width, 0);
        EXPECT_EQ(countStarting(tapOn(title()), "sfx"), 0u);
    }

    // Resting, it hops twice on the spot and grows back from 0.6.
    waitUntil(2.25);
    const Vec2 home = title()->getPosition();
    std::vector<std::string> got = tapOn(title());
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "sfx play \"Title.mp3\""}));
    EXPECT_EQ(countStarting(got, "sfx"), 1u);
    EXPECT_FLOAT_EQ(title()->getScaleX(), 0.6f);
    session->frames(6);
    EXPECT_GT(title()->getScaleX(), 0.6f);
    EXPECT_LT(title()->getScaleX(), 1);
    EXPECT_GT(title()->getPositionY(), home.y);

    // Taps during the 1.5 s jump do nothing; after it, the title jumps again.
    session->frames(74);
    EXPECT_EQ(countStarting(tapOn(title()), "sfx"), 0u);
    EXPECT_EQ(title()->getPosition(), home);
    EXPECT_FLOAT_EQ(title()->getScaleX(), 1);
    session->frames(12);
    EXPECT_EQ(countStarting(tapOn(title()), "sfx play \"Title.mp3\""), 1u);
}

TEST_F(MainScreenTest, PlayOpensTheHubBehindAFadeWithTheMusicOnOrOff) {
    for (bool musicSwitchedOff : {false, true}) {
        SCOPED_TRACE(musicSwitchedOff ? "music off" : "music on");
        openSettled();
        if (musicSwitchedOff) tapOn(musicOn());  // and the switch still cooling down
        Node* play = first("Play.png");
        const std::vector<std::string> got = tapOn(play);
        EXPECT_TRUE(inOrder(got, {"log Vec2(", "music stop", "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1",
                                  "music play \"bg_dark cartoon.mp3\" loop=true", "scene replace Main_Level fade=0.8"}));
        EXPECT_EQ(countStarting(got, "scene replace"), 1u);
        EXPECT_EQ(countStarting(got, "host"), 0u);

        // A burst where the button stands, and the button pressed down while it breathes on.
        const auto bursts = probe::childrenShowing(probe::layer(), "Blast_Creck.plist");
        ASSERT_FALSE(bursts.empty());
        EXPECT_EQ(bursts.back()->getPosition(), play->getPosition());
        EXPECT_EQ(play->getNumberOfRunningActions(), 2u);

        session->frames(49);
        EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    }
}

TEST_F(MainScreenTest, MoreButtonAsksForTheMoreAppsPageOnceUntilItHasCooledDown) {
    openSettled();
    Node* more = first("More.png");
    std::vector<std::string> got = tapOn(more);
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "sfx play \"fill_color.mp3\"", "host moreApps"}));
    const auto bursts = probe::childrenShowing(probe::layer(), "Blast_Creck.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts.front()->getPosition(), more->getPosition());

    session->wait(2.0);
    EXPECT_EQ(tapOn(more).size(), 3u);
    session->wait(0.5);
    EXPECT_EQ(countStarting(tapOn(more), "host moreApps"), 1u);
}

TEST_F(MainScreenTest, TheTeddyBearShowsOnlyOnASqueezedWideScreen) {
    for (auto [width, height, wide] : {std::tuple{1024, 768, false}, std::tuple{1136, 640, true}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open(width, height);
        const Vec2 centre = probe::screenCentre(first("Main_Teddy_bear.png"));
        EXPECT_EQ(centre.x >= 0 && centre.x <= 1024, wide);
        if (wide) {
            EXPECT_LE(probe::screenBox(first("Main_Teddy_bear.png")).getMaxX(), 1024);
        }
    }
}

TEST_F(MainScreenTest, BackKeyAsksForTheExitPopUpAndTheScreenStays) {
    openSettled();
    size_t mark = trace.size();
    session->key(42);
    EXPECT_EQ(events(mark), std::vector<std::string>{"key 42"});

    mark = trace.size();
    session->key(6);
    const std::vector<std::string> got = events(mark);
    EXPECT_TRUE(inOrder(got, {"key 6", "host showExitDialog", "sfx stopall", "music stop",
                              "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1"}));
    EXPECT_EQ(countStarting(got, "scene"), 0u);
    EXPECT_EQ(countStarting(got, "music play"), 0u);
    session->wait(6);
    EXPECT_EQ(probe::runningSceneName(), "Main_Screen");
    // The music switch still shows the music on.
    EXPECT_EQ(musicOn()->getPosition(), kSwitchSpot);
    EXPECT_TRUE(musicOn()->isVisible());
}
