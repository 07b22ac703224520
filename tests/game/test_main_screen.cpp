// The title screen, driven headless through the session with the generated asset pack. Every
// tap position comes from the node boxes, so the tests hold for any picture sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

const Vec2 kSwitchSpot{135.99f, 312.35f};
const Vec2 kParking{135.99f, 2312.35f};

class MainScreenTest : public SceneTest {
protected:
    void open(int width = 1024, int height = 768) { SceneTest::open("Main_Screen", width, height); }
    // Opens the title screen and waits until the title has popped in and rests.
    void openSettled(int width = 1024, int height = 768) {
        open(width, height);
        session->wait(2.5);
    }

    static Node* first(const char* file) { return find(file); }
    // The zone over the fish tank comes before the baby's five.
    static Node* zone(Zone z) { return find("Face_Tuch.png", 1 + z); }
    static Node* title() { return first("Ios_Title.png"); }
    static Node* musicOn() { return first("Main_Music_on.png"); }
    static Node* musicOff() { return first("Main_Music_off.png"); }
    static SkeletonAnimation* skeleton(const char* file) { return static_cast<SkeletonAnimation*>(first(file)); }
    // What track 0 of a skeleton plays (an empty entry when nothing).
    static skeleton::TrackEntryInfo track(const char* file) {
        return skeleton(file)->getState()->getCurrent(0).value_or(skeleton::TrackEntryInfo{});
    }
    static std::string playing(const char* file) { return std::string(track(file).animation); }

    // Runs frames until `seconds` have passed since the title screen was created.
    void waitUntil(double seconds) { session->frames(long(seconds * 60 + 0.5) - long(session->framesPassed())); }
};

}  // namespace

TEST_F(MainScreenTest, TheRoomStacksUpAndMovesItsLeftHandSideOnWideScreens) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open(width, height);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_FLOAT_EQ(layer()->getScaleY(), 1);
        const std::vector<Node*>& nodes = layer()->getChildren();
        ASSERT_EQ(nodes.size(), 24u);
        // The room at the back, the night filter over the room and the fish tank, the title and the
        // buttons over the filter, and the baby in front of everything.
        EXPECT_EQ(nodes.front()->assetFile(), "Main_Bg1.png");
        EXPECT_EQ(nodes.back()->assetFile(), "baby.json");
        auto at = [&](const char* file) { return std::find(nodes.begin(), nodes.end(), first(file)) - nodes.begin(); };
        EXPECT_LT(at("Fish_Tank.json"), at("Night_Filter.png"));
        EXPECT_LT(at("Main_Train.png"), at("Night_Filter.png"));
        EXPECT_LT(at("Night_Filter.png"), at("Ios_Title.png"));
        EXPECT_LT(at("Night_Filter.png"), at("Play.png"));
        EXPECT_EQ(first("Night_Filter.png")->getOpacity(), 80);

        // The nursery's left-hand side moves in by the wide-screen offset; the title, the buttons
        // and the baby stay where they are.
        const float offset = shift;
        EXPECT_NEAR(first("Frem.png")->getPositionX(), 330 - offset, 1e-3);
        EXPECT_NEAR(first("Fish_Tank.json")->getPositionX(), 200 - offset, 1e-3);
        EXPECT_NEAR(first("Toy_3_1.png")->getPositionX(), 120 - offset, 1e-3);
        EXPECT_EQ(first("Play.png")->getPosition(), Vec2(305.99f, 312.35f));
        EXPECT_EQ(first("baby.json")->getPosition(), Vec2(722, -1));
        EXPECT_NEAR(zone(kFace)->getPositionX(), 719.83f, 1e-3);

        // What the touch rules rely on from the start: the title pops in and wobbles, the play
        // button breathes, the music-off icon is parked above the screen, hidden.
        EXPECT_EQ(title()->getNumberOfRunningActions(), 2u);
        EXPECT_LT(title()->getScaleX(), 0.2f);
        EXPECT_EQ(first("Play.png")->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(musicOff()->getPosition(), kParking);
        EXPECT_FALSE(musicOff()->isVisible());
        EXPECT_EQ(musicOn()->getPosition(), kSwitchSpot);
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
    const auto bursts = findAll("Blast_Creck.plist");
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
    EXPECT_EQ(findAll("Blast_Creck.plist").size(), 2u);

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
        const auto bursts = findAll("Blast_Creck.plist");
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
    const auto bursts = findAll("Blast_Creck.plist");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts.front()->getPosition(), more->getPosition());

    session->wait(2.0);
    EXPECT_EQ(tapOn(more).size(), 3u);
    session->wait(0.5);
    EXPECT_EQ(countStarting(tapOn(more), "host moreApps"), 1u);
}

TEST_F(MainScreenTest, TheTeddyBearShowsOnlyOnASqueezedWideScreen) {
    for (auto [width, height, wide, shift] : kScreens) {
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
    expectOtherKeysIgnored();
    const std::vector<std::string> got = key(6);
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
