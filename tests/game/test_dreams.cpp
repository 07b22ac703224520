// The two dreams and the bedroom around them, driven headless on the generated asset pack: the
// dreams pushed over the bedroom and popped back with the bedroom resuming where it stood, the
// dream counter across visits, a whole night event by event, and what each dream offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BedroomTest.h"
#include "bedtime/DreamCounter.h"
#include "bedtime/Sleeping_view.h"
#include "core/Director.h"
#include "kit/mHelper.h"
#include "TestScreens.h"

using namespace engine;

namespace {

// Plays the bedroom and its dreams through a simulated session and checks two things side by side:
// the text lines logged for sounds, music and scene changes, and the state of the nodes. A test
// opens a scene, puts the baby to sleep, enters dream n with openDream(n) and leaves it with
// wakeUp(), in that order, because the second bubble rises only after the first dream has been
// left. Dream_counter is shared by the visits within one session, while open() begins a session
// with it at 0. Much of the checking rests on timing, with waits placed just before and just after
// a scheduled step.
class DreamsTest : public BedroomTest {
protected:
    // Covered scenes count too, which is how the tests tell a dream pushed over the bedroom (2)
    // from a scene that took its place (1).
    static size_t sceneCount() { return Director::getInstance()->getSceneCount(); }

    // The entries `s` plays on `track` over `seconds`, in order (a repeated entry once each time).
    std::vector<std::string> playlist(SkeletonAnimation* s, int track, double seconds) {
        std::vector<std::string> out;
        std::string last;
        double lastTime = -1;
        // The track is read before each frame is run, so the entry already playing at the call
        // comes first in the list. The call uses up the time it watches: 4 seconds are 240 frames,
        // and a caller that measures time afterwards must subtract them.
        for (long f = 0; f < long(seconds * 60); ++f, session->frames(1)) {
            const auto current = s->getState()->getCurrent(track);
            if (!current) continue;
            const std::string name(current->animation);
            // The same name with a smaller trackTime means that a new entry of the same clip has
            // begun, so three queued "Jump" entries are listed three times. A looping entry has to
            // appear once, which holds as long as its trackTime keeps growing from loop to loop.
            if (name != last || current->trackTime < lastTime) out.push_back(name);
            last = name;
            lastTime = current->trackTime;
        }
        return out;
    }

    // Leaves the dream by its exit button; returns what happened.
    std::vector<std::string> wakeUp() {
        const std::vector<std::string> got = tapNode("Main_Exit.png");
        // The tap has already logged the pop, but the director changes scenes on the next frame.
        // Without this frame a caller would still find the dream running. What the frame itself
        // logs is not in the returned list.
        session->frames(1);
        return got;
    }
};

std::vector<std::string> repeated(const char* name, int n) { return std::vector<std::string>(size_t(n), name); }

// Builds expected playlists from runs and single clips: repeated("Jump", 3) joined with {"Idle",
// "Cry"} gives Jump, Jump, Jump, Idle, Cry.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// ---- the bedroom under the dreams

TEST_F(DreamsTest, ADreamIsPushedOverTheBedroomWhichResumesWhereItStoodWhenPopped) {
    open("Sleeping_view");
    putToSleep();
    // Long enough for the first bubble to reach full size, yet short enough that the baby is still
    // rocking, which the checks under the dream depend on.
    session->wait(1.8);
    // The bedroom's nodes, kept to watch them while the dream covers them.
    Node* bedroom = layer();
    SkeletonAnimation* sleeper = baby();
    Node* firstBubble = bubble(1);
    Node* smallCloud = find("Small_Cloud.png");

    std::vector<std::string> got = tapOn(firstBubble);
    // The expected lines are beginnings of log lines, and others may stand between them: the
    // whole-night list below has a "log skeleRendererCache 3" between the volume and the push.
    EXPECT_TRUE(inOrder(got, {"sfx play \"ObjTap.mp3\"", "host showFullAd", "music stop",
                              "music play \"Music.mp3\" loop=true", "music volume 0.002", "scene push Car_View"}));
    EXPECT_EQ(probe::runningSceneName(), "Car_View");
    EXPECT_EQ(sceneCount(), 2u);

    // Covered, the bedroom stands still: the rocking, the shrinking bubble and the next dream wait.
    const float rotation = sleeper->getRotation();
    // Must hold before the comparison below means anything: with the rocking already over, the
    // rotation would stay the same whether the bedroom was paused or not.
    ASSERT_NE(rotation, 0) << "still rocking when the dream opens";
    // Far longer than the 0.3 s and 0.45 s the pending steps need, so a bedroom still running
    // underneath would have shrunk the bubble and counted the second dream by now.
    session->wait(3);
    EXPECT_EQ(sleeper->getRotation(), rotation);
    EXPECT_EQ(firstBubble->getScaleX(), 1);
    EXPECT_EQ(Dream_counter, 1);
    EXPECT_FALSE(bedroom->isRunning());

    got = wakeUp();
    EXPECT_TRUE(inOrder(got, {"log Vec2(", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene pop"}));
    EXPECT_EQ(countStarting(got, "music play"), 0u) << "the bedroom's music stays stopped";
    EXPECT_EQ(probe::runningSceneName(), "Sleeping_view");
    EXPECT_EQ(layer(), bedroom) << "the same bedroom, not a new one";
    EXPECT_EQ(sceneCount(), 1u);

    // It goes on where it stood: the rocking moves, the bubble and the clouds shrink 0.3 s
    // after the tap, the next dream is counted 0.45 s after it, and its bubble rises.
    session->frames(2);
    EXPECT_NE(sleeper->getRotation(), rotation);
    // Only time in which the bedroom runs counts towards its pending steps. The 2 frames and this
    // wait make about 0.33 s, past the shrinking at 0.3 s but short of the count at 0.45 s, so the
    // counter must still be 1.
    session->wait(0.3);
    EXPECT_EQ(firstBubble->getScaleX(), 0);
    EXPECT_EQ(smallCloud->getScaleX(), 0);
    EXPECT_EQ(Dream_counter, 1);
    // Brings the total to about 0.48 s, just past the 0.45 s at which the next dream is counted.
    session->wait(0.15);
    EXPECT_EQ(Dream_counter, 2);
    session->wait(1.8);
    EXPECT_EQ(bubble(2)->getScaleX(), 1);
    EXPECT_EQ(smallCloud->getScaleX(), 1);
    EXPECT_EQ(firstBubble->getScaleX(), 0);
    session->wait(2);
    EXPECT_EQ(sleeper->getRotation(), 0) << "three rocks in all, then still";
}

// Follows the counter to the end of the night: 1 opens the car dream, 2 the playground, and 3 has
// no dream of its own, so the bedroom turns to day instead of raising a bubble.
TEST_F(DreamsTest, ThePlaygroundIsTheSecondDreamAndThenComesTheMorning) {
    open("Sleeping_view");
    putToSleep();
    openDream(1);
    wakeUp();
    // The second bubble rises where the first stood, and the same spot now opens the playground.
    Node* firstBubble = bubble(1);
    std::vector<std::string> got = openDream(2);
    EXPECT_EQ(firstBubble->getScaleX(), 0);
    EXPECT_TRUE(inOrder(got, {"sfx play \"ObjTap.mp3\"", "host showFullAd", "music volume 0.002", "scene push PlayGround"}));
    EXPECT_EQ(probe::runningSceneName(), "PlayGround");
    session->wait(1);
    wakeUp();
    EXPECT_EQ(probe::runningSceneName(), "Sleeping_view");
    EXPECT_EQ(Dream_counter, 2);

    // 0.35 s after the tap (counted once the dream is popped), the morning.
    const size_t from = mark();
    // The mark before this wait is set after wakeUp(), which logs a "music stop" of its own.
    // Marked any earlier, that line would satisfy the check below even if the morning never
    // stopped the music.
    session->wait(0.4);
    EXPECT_EQ(Dream_counter, 3);
    EXPECT_TRUE(inOrder(since(from), {"music stop"}));
    EXPECT_EQ(nightSky()->assetFile(), "Day_Bg.png");
    EXPECT_TRUE(find("Sun1.png")->isVisible());
    EXPECT_FALSE(find("Night_Filter.png")->isVisible());
    EXPECT_EQ(playing(baby()), "Idle_EB");
    EXPECT_TRUE(baby()->getState()->getCurrent(0)->loop);
    EXPECT_EQ(playing(musicBox()), "Idle");
    // The sun turns once every 10 s; no bubble rises and none opens a dream.
    const float sunAt = find("Sun1.png")->getRotation();
    session->wait(2.5);
    // Compared as a difference because the sun has been turning since the morning began: 2.5 s of
    // a 10 s turn is 90 degrees.
    EXPECT_NEAR(find("Sun1.png")->getRotation() - sunAt, 90, 0.5);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(bubble(i)->getScaleX(), 0) << i;
    EXPECT_EQ(countStarting(tapAt({876.5f, 524}), "scene"), 0u);
}

// The rocking adds one to whatever the counter holds. Leaving after falling asleep, it goes from 0
// to 1 on the first visit and to 2 on the second, so the playground's bubble comes first. Leaving
// in the morning, it stands at 3 and the second rocking makes it 4, which has no bubble, so day
// breaks at once.
TEST_F(DreamsTest, TheDreamCounterCarriesOverToALaterVisitInTheSameProcess) {
    // The night left at some point, and what the next visit's rocking then shows.
    const struct {
        const char* leftAfter;
        int dreamsSeen;
        int counterAfterRocking;
        const char* bubbleThen;  // nullptr: straight to morning
    } cases[] = {
        {"falling asleep", 0, 2, "dreem_2.png"},
        {"the morning", 2, 4, nullptr},
    };
    // Each case needs its own open(), which puts the counter back to 0. Going home through the hub
    // stays within the session and leaves the counter alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftAfter);
        open("Sleeping_view");
        EXPECT_EQ(Dream_counter, 0) << "a new session starts afresh";
        putToSleep();
        for (int d = 1; d <= c.dreamsSeen; ++d) {
            openDream(d);
            wakeUp();
        }
        // Gives the step pending after the last dream time to run, so that in the second case the
        // counter has reached 3 before the bedroom is left.
        session->wait(2);

        // Home to the hub, and back to bed through its third thumbnail.
        tapOn(homeButton());
        session->wait(1.5);
        ASSERT_EQ(probe::runningSceneName(), "Main_Level");
        tapNode("Main_Thumb_3.png");
        session->wait(1);
        ASSERT_EQ(probe::runningSceneName(), "Sleeping_view");
        EXPECT_EQ(nightSky()->assetFile(), "Nigh_Bg.png") << "each visit starts at night";

        putToSleep();
        EXPECT_EQ(Dream_counter, c.counterAfterRocking);
        session->wait(2);
        // A null bubble marks the case in which the rocking leads straight to the morning, so the
        // sky and the absence of bubbles are checked instead.
        if (c.bubbleThen) {
            EXPECT_EQ(find(c.bubbleThen)->getScaleX(), 1);
            EXPECT_EQ(nightSky()->assetFile(), "Nigh_Bg.png");
            EXPECT_TRUE(inOrder(tapNode(c.bubbleThen), {"scene push PlayGround"}));
        } else {
            EXPECT_EQ(nightSky()->assetFile(), "Day_Bg.png");
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(bubble(i)->getScaleX(), 0) << i;
        }
    }
}

// The exit button pops the dream and resumes the old bedroom, while the back key replaces the
// scene with a fresh one. The counter is kept all the same, since it does not belong to the
// bedroom.
TEST_F(DreamsTest, ADreamsBackKeyOpensANewBedroomInPlaceOfTheOldOne) {
    for (const char* dream : {"Car_View", "PlayGround"}) {
        SCOPED_TRACE(dream);
        open("Sleeping_view");
        putToSleep();
        const bool car = std::string(dream) == "Car_View";
        // The playground is the second dream, so the car dream has to be visited and left before
        // its bubble appears.
        if (!car) {
            openDream(1);
            wakeUp();
        }
        openDream(car ? 1 : 2);
        ASSERT_EQ(probe::runningSceneName(), dream);
        const int counter = Dream_counter;

        size_t from = mark();
        session->key(42);
        // Compares the whole list, so a sound or scene change caused by the other key would fail
        // here, not just a missing line.
        EXPECT_EQ(since(from), std::vector<std::string>{"key 42"}) << "only the back key counts";

        from = mark();
        session->key(6);
        session->frames(1);
        EXPECT_TRUE(inOrder(since(from), {"key 6", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                          "scene replace Sleeping_view fade=0"}));
        EXPECT_EQ(probe::runningSceneName(), "Sleeping_view");
        // Replacing only the top of the stack would leave 2 scenes here, with the old bedroom
        // still below the new one.
        EXPECT_EQ(sceneCount(), 1u) << "the bedroom the dream covered is not kept underneath";
        // A new bedroom: the routine from its start, the counter as the dream left it.
        EXPECT_EQ(blanket()->getPosition(), Vec2(528.5f, -20));
        EXPECT_EQ(bubble(1)->getScaleX(), 0);
        // A resumed bedroom would count the next dream within 0.45 s. An unchanged counter after a
        // full second shows that the old bedroom's pending step did not run.
        session->wait(1);
        EXPECT_EQ(Dream_counter, counter);
    }
}

// ---- a whole night, event by event

TEST_F(DreamsTest, AWholeNightFromTheFirstHintToTheMorning) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("Sleeping_view", width, height);
        // Set after open(), so the lines logged while the scene is being set up stay out of the
        // comparison.
        const size_t from = mark();
        // Chooses pacifier 5, the sixth sound in the list below.
        putToSleep(5);
        openDream(1);
        session->wait(1);
        tapNode("Horn_Btn.png");
        wakeUp();
        openDream(2);
        session->wait(1);
        tapNode("Play_Thumb_4.png");
        session->wait(1);
        wakeUp();
        // Outlasts the 0.35 s between the second bubble's tap and the morning, so the closing
        // "music stop" makes it into the log.
        session->wait(1);

        // What a child hears and sees happen, without the touches and the touch log.
        std::vector<std::string> got;
        for (const std::string& line : since(from))
            if (!startsWith(line, "touch") && !startsWith(line, "log Vec2(") && line.find("-> duration") == std::string::npos)
                got.push_back(line);
        // The same list must fit each screen size. Sound ids count up through the whole session,
        // across both dreams, so one sound too many or too few shifts the ids after it. The
        // thumbnail clicks start at 0.1, 0.22, 0.34 and 0.46 s and last 0.24 s each: sound 14 ends
        // at 0.34 s, just when 16 starts, and the cut has to be logged before the new click.
        const std::vector<std::string> expected = {
            "log counter 1",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=1",  // the blanket
            "log counter 2",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=2",  // the bottle taken
            "sfx play \"JuiceDrink.mp3\" loop=false pitch=1 pan=0 gain=1 id=3",
            "sfx stop 3",
            "sfx play \"JuiceDrink.mp3\" loop=false pitch=1 pan=0 gain=1 id=4",
            "sfx stop 4",
            "log counter 3",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=5",  // the pacifier icon
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=6",  // pacifier 5
            "log counter 4",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=7",  // the lamp
            "log counter 5",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=8",  // the music box
            "music play \"Music.mp3\" loop=true",
            "log counter 6",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=9",  // the rocking
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=10",  // the first bubble
            "host showFullAd",
            "music stop",
            "music play \"Music.mp3\" loop=true",
            "music volume 0.002",
            "log skeleRendererCache 3",
            "scene push Car_View",
            "sfx play \"horn.mp3\" loop=false pitch=1 pan=0 gain=1 id=11",
            "sfx stopall",
            "music stop",
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=12",
            "scene pop",
            "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1 id=13",  // the second bubble
            "host showFullAd",
            "music stop",
            "music play \"Music.mp3\" loop=true",
            "music volume 0.002",
            "log skeleRendererCache 4",
            "log skeleRendererCache 5",
            "log skeleRendererCache 6",
            "log skeleRendererCache 6",
            "log skeleRendererCache 7",
            "scene push PlayGround",
            // the thumbnails' clicks as they grow in, each cut after 0.24 s
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=14",
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=15",
            "sfx stop 14",
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=16",
            "sfx stop 15",
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=17",
            "sfx stop 16",
            "sfx stop 17",
            "sfx play \"Tub_Play.mp3\" loop=false pitch=1 pan=0 gain=1 id=18",  // the tub chosen
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=19",
            "sfx stopall",
            "music stop",
            "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1 id=20",
            "scene pop",
            "music stop",  // the morning
        };
        EXPECT_EQ(got, expected);
        EXPECT_EQ(Dream_counter, 3);
        EXPECT_EQ(nightSky()->assetFile(), "Day_Bg.png");
    }
}

// ---- the car dream

TEST_F(DreamsTest, TheCarRidesUnderDriftingCloudsWithItsButtonsAtTheRightEdge) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // Opened directly, the dream is the first scene, so the log shows "scene run" where the
        // bedroom would cause a "scene push".
        open("Car_View", width, height);
        // The shift is added for buttons that keep to the right edge; the playground subtracts it
        // for those at the left.
        const float ip = shift;
        EXPECT_TRUE(inOrder(events(), {"music stop", "music play \"Music.mp3\" loop=true", "music volume 0.002",
                                       "log skeleRendererCache", "log Road_view_start -> duration",
                                       "scene run Car_View"}));
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        SkeletonAnimation* ride = skeleton("Car_dream_view.json");
        EXPECT_EQ(ride->getPosition(), Vec2(wide ? 601 : 512, 0));
        EXPECT_EQ(find("Light.png")->getPosition(), Vec2(wide ? 589 : 500, 140));
        EXPECT_FALSE(find("Light.png")->isVisible());
        EXPECT_EQ(find("Horn_Btn.png")->getPosition(), Vec2(ip + 953.28f, 304.21f));
        EXPECT_EQ(find("Main_Exit.png")->getPosition(), Vec2(ip + 950, 700));
        // Both buttons use the same image, so only the index tells them apart: 0 is B and 1 is A.
        EXPECT_EQ(find("Light_Btn.png", 0)->getLocalZOrder(), 0);  // button B, drawn under A
        EXPECT_EQ(find("Light_Btn.png", 1)->getLocalZOrder(), 1);

        // One cycle of the start, then the road for ever, on track 1.
        const std::vector<std::string> clips = playlist(ride, 1, 4);
        // Stops the test here if fewer than two clips were seen, since the next lines index into
        // the list.
        ASSERT_GE(clips.size(), 2u);
        EXPECT_EQ(clips[0], "Road_view_start");
        EXPECT_EQ(clips[1], "Road_view");
        // Nothing may be queued behind the looping road, or the ride would move on to another
        // clip.
        EXPECT_EQ(ride->getState()->getCurrent(1)->queued, 0u);
        EXPECT_TRUE(ride->getState()->getCurrent(1)->loop);
        EXPECT_FALSE(ride->getState()->getCurrent(0));

        // The clouds cross in 20 s and 30 s and start again.
        Node* cloudA = find("Cloud.png", 0);
        Node* cloudB = find("Cloud.png", 1);
        EXPECT_FLOAT_EQ(cloudB->getScaleX(), 0.8f);
        // The playlist has already used 4 s, so this stops 0.05 s before cloud A completes its 20
        // s crossing. The 0.1 s wait after it ends 0.05 s beyond, when the cloud is back at its
        // start.
        session->wait(20 - 4 - 0.05);
        EXPECT_NEAR(cloudA->getPositionX(), 1000, 10);
        session->wait(0.1);
        EXPECT_NEAR(cloudA->getPositionX(), -300, 10);
        // Cloud B drifts the other way, covering 1400 units in 30 s from 1100. After 20 s it has
        // moved about 933 and stands near 167.
        EXPECT_NEAR(cloudB->getPositionX(), 1100 - 1400 * 20 / 30.0, 10);
    }
}

TEST_F(DreamsTest, TheLightSwitchKeepsTheLightOffFirstThenTogglesIt) {
    open("Car_View");
    Node* light = find("Light.png");
    Node* buttonB = find("Light_Btn.png", 0);
    Node* buttonA = find("Light_Btn.png", 1);
    // A button out of use is moved 1000 units to the right, clear of the screen, so that only the
    // other one can receive the tap.
    const Vec2 onSwitch(953.28f, 404), parked(1953.28f, 404);
    // The state expected after each tap. The first leaves the light off with A still on the
    // switch; the second lights it and brings in B. Taps 3 and 4 repeat the pair to show that the
    // switch goes on alternating.
    const struct {
        bool lightOn;
        Vec2 a, b;
        bool aVisible;
    } taps[] = {
        {false, onSwitch, parked, true},
        {true, parked, onSwitch, false},
        {false, onSwitch, parked, true},
        {true, parked, onSwitch, false},
    };
    for (size_t i = 0; i < std::size(taps); ++i) {
        SCOPED_TRACE("tap " + std::to_string(i + 1));
        // Taps the point and not a node, because A and B take turns at this place.
        const std::vector<std::string> got = tapAt({953.28f, 404});
        EXPECT_EQ(countStarting(got, "sfx play \"fill_color.mp3\""), 1u);
        // Counts sound lines of any kind, so both buttons answering the same tap would be noticed.
        EXPECT_EQ(countStarting(got, "sfx"), 1u);
        EXPECT_EQ(light->isVisible(), taps[i].lightOn);
        EXPECT_EQ(buttonA->getPosition(), taps[i].a);
        EXPECT_EQ(buttonB->getPosition(), taps[i].b);
        EXPECT_EQ(buttonA->isVisible(), taps[i].aVisible);
    }
}

TEST_F(DreamsTest, TheHornHonksEveryTapAndTheBabyCheersOncePerCooldown) {
    open("Car_View");
    std::vector<std::string> got = tapNode("Horn_Btn.png");
    const std::vector<std::string> again = tapNode("Horn_Btn.png");
    got.insert(got.end(), again.begin(), again.end());
    EXPECT_EQ(countStarting(got, "sfx play \"horn.mp3\""), 2u);
    // This beginning matches "sfx stopall" as well as the stop of a single sound.
    EXPECT_EQ(countStarting(got, "sfx stop"), 0u) << "the honks overlap";

    SkeletonAnimation* ride = skeleton("Car_dream_view.json");
    EXPECT_EQ(countStarting(tapNode("Face_Tuch.png"), "sfx play \"babylaugh.mp3\""), 1u);
    EXPECT_EQ(playing(ride, 1), "Road_view_tap");
    // The one queued entry takes the ride back to the road once the cheer is over.
    EXPECT_EQ(ride->getState()->getCurrent(1)->queued, 1u);
    session->wait(2.2);
    // Still within the cooldown although the cheer clip has ended and the road is back, so the end
    // of the clip is not what allows the next laugh.
    EXPECT_EQ(countStarting(tapNode("Face_Tuch.png"), "sfx"), 0u);
    EXPECT_EQ(playing(ride, 1), "Road_view");
    session->wait(0.2);
    // Accepted only 0.2 s after the ignored tap, which shows that a tap during the cooldown does
    // not start it anew.
    EXPECT_EQ(countStarting(tapNode("Face_Tuch.png"), "sfx play \"babylaugh.mp3\""), 1u);
    EXPECT_EQ(playing(ride, 1), "Road_view_tap");
}

// ---- the playground dream

TEST_F(DreamsTest, ThePlaygroundsButtonsGrowInWithAClickEachAndBreathe) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open("PlayGround", width, height);
        const float ip = shift;
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_FLOAT_EQ(find("PlayGround_Bg.jpg")->getScaleX(), wide ? 1.2f : 1);
        EXPECT_FLOAT_EQ(find("PlayGround_Bg.jpg")->getScaleY(), wide ? 1.2f : 1);
        Node* exitButton = find("Main_Exit.png");
        EXPECT_EQ(exitButton->getPosition(), Vec2(50 - ip, 680));
        EXPECT_TRUE(static_cast<Sprite*>(exitButton)->isFlippedX());
        // The thumbnails stand 130 apart: before the shift, x is 180, 310, 440 and 570.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(find(numbered("Play_Thumb_%d.png", i))->getPosition(), Vec2(180 + 130 * (i - 1) - ip, 680));
        // The targets wait off-screen.
        for (int i = 0; i < 4; ++i) EXPECT_GT(find("Baby_Dummy.png", i)->getPositionY(), 1200);
        EXPECT_EQ(find("tub.json")->getLocalZOrder(), 1);

        // Scale 0 at first; the breathing decides the scale: up to (1, 0.97) over the first
        // second, then breathing for ever.
        EXPECT_LT(exitButton->getScaleX(), 0.1f);
        session->wait(1);
        for (Node* n : {exitButton, find("Play_Thumb_1.png"), find("Play_Thumb_4.png")}) {
            EXPECT_NEAR(n->getScaleX(), 1, 0.02);
            EXPECT_NEAR(n->getScaleY(), 0.97, 0.02);
        }
        // The second second brings the height back from 0.97 to 1, the other half of a breath.
        session->wait(1);
        EXPECT_NEAR(exitButton->getScaleY(), 1, 0.02);

        // One click per thumbnail, 0.12 s apart from 0.1 s on, each cut after 0.24 s.
        const std::vector<std::string> all = events();
        // The whole log is counted, the opening included. The fourth click starts at 0.46 s and is
        // cut at 0.70 s, so after 2 s the four stops must be there too.
        EXPECT_EQ(countStarting(all, "sfx play \"fill_color.mp3\""), 4u);
        EXPECT_EQ(countStarting(all, "sfx stop"), 4u);
    }
}

TEST_F(DreamsTest, AThumbnailPutsTheBabyOnItsItemAndEmptiesTheOthers) {
    const struct {
        const char* item;
        const char* skeleton;
        std::vector<std::string> plays;
        Vec2 target;
        const char* sound;
    } items[] = {
        {"trampoline", "Jumping.json", joined({repeated("Jump", 3), {"Idle", "Cry"}}), {140, 350}, "Jump.mp3"},
        {"swing", "Swing.json", joined({repeated("Swing_tap", 3), {"Idle", "Cry"}}), {830, 430}, "babylaugh.mp3"},
        {"rocking car", "Car_swing.json", joined({repeated("Tap", 6), {"Idle", "Cry"}}), {660, 230}, "babylaugh.mp3"},
        {"tub", "tub.json", joined({repeated("Play", 6), {"Idle", "Cry"}}), {293, 241}, "Tub_Play.mp3"},
    };
    // The targets in item order, and where each is parked while another item is chosen.
    const Vec2 parked[] = {{140, 2350}, {830, 2430}, {660, 2230}, {293, 2241}};
    // A new session for each item, so the other three have not been touched by an earlier choice.
    // The parked positions are the targets raised by 2000: (660, 230) becomes (660, 2230).
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(items[i].item);
        open("PlayGround");
        session->wait(1);
        SkeletonAnimation* chosen = skeleton(items[i].skeleton);  // the trampoline before the standing baby
        // The standing baby uses the same skeleton file as the trampoline and is found second,
        // hence index 1.
        SkeletonAnimation* standing = findAs<SkeletonAnimation>("Jumping.json", 1);

        Node* thumbnail = find(numbered("Play_Thumb_%d.png", i + 1));
        const std::vector<std::string> got = tapOn(thumbnail);
        EXPECT_TRUE(inOrder(got, {std::string("sfx play \"") + items[i].sound + "\"", "sfx play \"fill_color.mp3\""}));
        EXPECT_EQ(countStarting(got, "sfx"), 2u);
        const auto bursts = findAll("Blast_Creck.plist");
        // Checked with ASSERT because the next line reads the first element.
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0]->getPosition(), thumbnail->getPosition());
        EXPECT_FALSE(standing->isVisible());

        for (int t = 0; t < 4; ++t) {
            Vec2 expected = t == i ? items[t].target : parked[t];
            if (t == 1 && i == 0) expected = {150, 2430};  // the swing's target while on the trampoline
            EXPECT_EQ(find("Baby_Dummy.png", size_t(t))->getPosition(), expected) << "target " << t;
        }
        for (int t = 0; t < 4; ++t) {
            if (t == i) continue;
            SkeletonAnimation* other = skeleton(items[t].skeleton);
            // An emptied item shows its version without the baby on track 1. Track 0, where the
            // chosen item's play runs, has to be clear as well, so no earlier play goes on there.
            EXPECT_EQ(playing(other, 1), "Without_Character") << items[t].item;
            EXPECT_FALSE(other->getState()->getCurrent(0)) << items[t].item;
        }
        // The 8 s must reach past the plays and "Idle" into "Cry". As the final clip loops, it is
        // listed once however long it lasts.
        EXPECT_EQ(playlist(chosen, 0, 8), items[i].plays);
        EXPECT_TRUE(chosen->getState()->getCurrent(0)->loop) << "crying for ever";
    }
}

TEST_F(DreamsTest, TappingTheBabyOnItsItemPlaysAgainOncePerBusyTime) {
    open("PlayGround");
    session->wait(1);
    // Before any choice the targets are off-screen: a tap where the baby would be finds nothing.
    EXPECT_EQ(countStarting(tapAt({830, 430}), "sfx"), 0u);

    // The tap's sounds come in another order than the thumbnail's for the swing, the car and the
    // tub: the click comes first. The trampoline also differs in playing its repeated jump on
    // track 1, so the track is part of each case.
    const struct {
        int thumbnail;
        const char* skeleton;
        int track;
        double busy;
        std::vector<std::string> sounds;
        const char* play;
    } cases[] = {
        {1, "Jumping.json", 1, 4.33, {"sfx play \"Jump.mp3\"", "sfx play \"fill_color.mp3\""}, "Jump"},
        {2, "Swing.json", 0, 2.33, {"sfx play \"fill_color.mp3\"", "sfx play \"babylaugh.mp3\""}, "Swing_tap"},
        {3, "Car_swing.json", 0, 5.33, {"sfx play \"fill_color.mp3\"", "sfx play \"babylaugh.mp3\""}, "Tap"},
        {4, "tub.json", 0, 5.33, {"sfx play \"fill_color.mp3\"", "sfx play \"Tub_Play.mp3\""}, "Play"},
    };
    // The cases share one session, and each ends just after an accepted tap, with that item's busy
    // time still running. The next item must answer all the same, so one item's wait may not hold
    // up another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skeleton);
        tapNode(numbered("Play_Thumb_%d.png", c.thumbnail));
        Node* target = find("Baby_Dummy.png", size_t(c.thumbnail - 1));
        SkeletonAnimation* item = skeleton(c.skeleton);
        // Lets the play started by the thumbnail run on to about 0.5 s. Without this, a trackTime
        // below 0.1 would not prove that the tap started it again.
        session->wait(0.5);

        std::vector<std::string> got = tapOn(target);
        EXPECT_TRUE(inOrder(got, c.sounds));
        EXPECT_EQ(countStarting(got, "sfx"), 2u);
        EXPECT_EQ(playing(item, c.track), c.play);
        EXPECT_LT(item->getState()->getCurrent(c.track)->trackTime, 0.1) << "started again";

        // Busy: further taps are ignored until the wait is over; thumbnails are never blocked.
        session->wait(c.busy - 0.2);
        // Made about 0.2 s before the busy time ends, for the swing some 2.1 s into its 2.33 s.
        // The tap after the next wait is accepted, so an ignored tap does not lengthen the wait.
        EXPECT_EQ(countStarting(tapOn(target), "sfx"), 0u);
        session->wait(0.2);
        EXPECT_EQ(countStarting(tapOn(target), "sfx"), 2u);
        EXPECT_EQ(countStarting(tapNode(numbered("Play_Thumb_%d.png", c.thumbnail)), "sfx"), 2u);
    }
}

TEST_F(DreamsTest, ChoosingTheSameItemAgainRestartsItsPlay) {
    open("PlayGround");
    session->wait(1);
    tapNode("Play_Thumb_3.png");
    SkeletonAnimation* car = skeleton("Car_swing.json");
    // Moves well into the first round, so that the restarted clip and the refilled queue can be
    // told from the first choice.
    session->wait(2);
    ASSERT_EQ(playing(car), "Tap");
    tapNode("Play_Thumb_3.png");
    EXPECT_EQ(playing(car), "Tap");
    EXPECT_LT(car->getState()->getCurrent(0)->trackTime, 0.1);
    // The old queue has to be dropped, not added to: leftovers from the first choice would make
    // this more than 7.
    EXPECT_EQ(car->getState()->getCurrent(0)->queued, 7u);  // five more taps, the idle and the cry
}
