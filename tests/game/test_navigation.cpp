// Where each scene's way out leads: its back button (or home or exit button) and the back key,
// on both test screens, as one table. A row names the scene, what is pressed (a picture, or the
// back key), the steps taken in order, and the scene that then runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTest.h"
#include "TestScreens.h"

namespace {

// A null name rather than a special string, so the test picks between key and tap by testing the
// pointer. It has to be tested before any use as text.
constexpr const char* kBackKey = nullptr;
// Expected between the press and the scene change in every row, whether button or key: effects
// stop, then the music, and only then the cue plays, since a stop coming after the cue would cut
// it off.
const std::vector<std::string> kSilenceAndCue = {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\""};

// Rows fill this by position, so a new field belongs at the end with a default, or every row
// shifts. A row that sets `logsTouch` must also spell out `settle`, as in "Main_Level", 0, true.
struct Way {
    const char* scene;
    const char* pressed;  // the picture of the button tapped, or kBackKey
    const char* change;   // the scene change the press asks for
    bool burst;           // the button bursts (the back buttons that fade)
    // Slightly more than the change itself takes: 0.85 for a 0.8 s fade, and 0.02 for none, which
    // is just over one frame of 1/60 s.
    double arrivesAfter;  // seconds until `target` runs
    const char* target;
    double settle = 0;  // seconds the scene runs before the press (what it does first refuses taps)
    bool logsTouch = false;  // the button's touch-ended writes "Vec2(x,y)" first
};

// The lines that are not log lines.
std::vector<std::string> withoutLog(const std::vector<std::string>& lines) {
    // Lets the test compare a whole list for equality without a scene's own log lines upsetting
    // it.
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!startsWith(l, "log ")) out.push_back(l);
    return out;
}

// In these rows a burst goes with the 0.8 s fade, and the back key changes scene without either,
// even where the button of the same scene has both. MilkFlowLevel has no key row because it
// ignores the key.
const Way kWays[] = {
    {"Main_Level", "Main_Home.png", "scene replace Main_Screen fade=0.8", true, 0.85, "Main_Screen"},
    {"Main_Level", kBackKey, "scene replace Main_Screen fade=0", false, 0.02, "Main_Screen"},
    {"DressUP", "Main_Level.png", "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"DressUP", kBackKey, "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"Bathview", "Main_Level.png", "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"Bathview", kBackKey, "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"Food_Level", "Main_Level.png", "scene replace Main_Level fade=0.8", true, 0.85, "Main_Level", 0, true},
    {"Food_Level", kBackKey, "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"BabyFood", "Main_Level.png", "scene replace Food_Level fade=0.8", true, 0.85, "Food_Level"},
    {"BabyFood", kBackKey, "scene replace Food_Level fade=0", false, 0.02, "Food_Level"},
    {"Fruit_miniGame", "Main_Level.png", "scene replace Food_Level fade=0.8", true, 0.85, "Food_Level", 0, true},
    {"Fruit_miniGame", kBackKey, "scene replace Food_Level fade=0", false, 0.02, "Food_Level"},
    {"fruit_juice", "Main_Level.png", "scene replace Food_Level fade=0.8", true, 0.85, "Food_Level"},
    {"fruit_juice", kBackKey, "scene replace Food_Level fade=0", false, 0.02, "Food_Level"},
    {"MilkMake", "Main_Level.png", "scene replace Food_Level fade=0.8", true, 0.85, "Food_Level"},
    {"MilkMake", kBackKey, "scene replace Food_Level fade=0", false, 0.02, "Food_Level"},
    {"MilkFlowLevel", "Main_Level.png", "scene replace Food_Level fade=0.8", true, 0.85, "Food_Level"},
    {"BirthdayScreen", "Main_Level.png", "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"BirthdayScreen", kBackKey, "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"CakeMake", "Main_Level.png", "scene replace BirthdayScreen fade=0", false, 0.02, "BirthdayScreen", 0.35},
    {"CakeMake", kBackKey, "scene replace BirthdayScreen fade=0", false, 0.02, "BirthdayScreen"},
    {"CakeMake2", "Main_Level.png", "scene replace BirthdayScreen fade=0", false, 0.02, "BirthdayScreen"},
    {"CakeMake2", kBackKey, "scene replace BirthdayScreen fade=0", false, 0.02, "BirthdayScreen"},
    {"CakeDecoration", "Main_Level.png", "scene replace BirthdayScreen fade=0", false, 0.02, "BirthdayScreen"},
    {"CakeDecoration", kBackKey, "scene replace BirthdayScreen fade=0", false, 0.02, "BirthdayScreen"},
    {"DrawPage", kBackKey, "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
    {"Magic_View", "Main_Exit.png", "scene replace DrawPage fade=0", false, 0.02, "DrawPage"},
    {"Magic_View", kBackKey, "scene replace DrawPage fade=0", false, 0.02, "DrawPage"},
    {"Magic_View_1_1", "Main_Exit.png", "scene replace DrawPage fade=0", false, 0.02, "DrawPage"},
    {"Magic_View_1_1", kBackKey, "scene replace DrawPage fade=0", false, 0.02, "DrawPage"},
    {"Magic_View_2", "Main_Exit.png", "scene replace DrawPage fade=0", false, 0.02, "DrawPage"},
    {"Magic_View_2", kBackKey, "scene replace DrawPage fade=0", false, 0.02, "DrawPage"},
    {"Sleeping_view", "Main_Level.png", "scene replace Main_Level fade=0", false, 0.02, "Main_Level", 0, true},
    {"Sleeping_view", kBackKey, "scene replace Main_Level fade=0", false, 0.02, "Main_Level"},
};

// The scenes whose back key does nothing.
const char* const kBackKeyIgnored[] = {"SplashScreen", "MilkFlowLevel", "Pipe_MINIGame"};

// Adds nothing to SceneTest; it only gives these tests a suite name of their own.
class NavigationTest : public SceneTest {};

}  // namespace

// Plays each row on each screen: open the scene, let it settle, press, compare the trace of the
// press with the steps built from the row, then wait and look at which scene runs.
TEST_F(NavigationTest, EveryWayOutLeadsWhereItShould) {
    for (const Screen& screen : kScreens) {
        for (const Way& way : kWays) {
            SCOPED_TRACE(name(screen) + " " + way.scene + " " + (way.pressed ? way.pressed : "back key"));
            // Opened afresh for each row, because the row before ended in a different scene.
            open(way.scene, screen.width, screen.height);
            session->wait(way.settle);
            std::vector<std::string> got;
            // Built in the order the lines should appear. For the Food_Level button that is the
            // touch log, "sfx stopall", "music stop", the cue, then "scene replace Main_Level
            // fade=0.8".
            std::vector<std::string> steps;
            if (way.pressed) {
                got = tapNode(way.pressed);
                // Left open after the bracket, because the coordinates depend on where the button
                // was tapped.
                if (way.logsTouch) steps.push_back("log Vec2(");
            } else {
                // Some other key goes first, while the scene is still there to ignore it. After
                // key 6 the scene is already on its way out and this would prove nothing.
                EXPECT_EQ(withoutLog(key(42)), std::vector<std::string>{"key 42"}) << "only the back key leads away";
                got = key(6);
                steps.push_back("key 6");
            }
            steps.insert(steps.end(), kSilenceAndCue.begin(), kSilenceAndCue.end());
            steps.push_back(way.change);
            EXPECT_TRUE(inOrder(got, steps));
            // A press that asked for its change twice would give 2 here, even with the expected
            // steps all present.
            EXPECT_EQ(countStarting(got, "scene "), 1u);
            EXPECT_EQ(countStarting(got, "host"), 0u) << "a way back shows no ad";
            // Looked for straight after the press and before the wait, while the layer that holds
            // the button is still the one to search.
            EXPECT_EQ(probe::childrenShowing(layer(), "Blast_Creck.plist").size(), way.burst ? 1u : 0u);
            session->wait(way.arrivesAfter);
            EXPECT_EQ(probe::runningSceneName(), way.target);
        }
    }
}

TEST_F(NavigationTest, SomeScenesIgnoreTheBackKey) {
    for (const char* scene : kBackKeyIgnored) {
        SCOPED_TRACE(scene);
        open(scene);
        // The whole list is compared, log lines included, so the key may cause no sound, no log
        // and no scene change, only its own trace line.
        EXPECT_EQ(key(6), std::vector<std::string>{"key 6"});
        // Gives a change that was asked for without a trace line a frame in which to show.
        session->frames(1);
        EXPECT_EQ(probe::runningSceneName(), scene);
    }
}
