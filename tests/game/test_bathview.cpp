// Bath time, driven headless on the generated asset pack: the gates kept in opacity and tag,
// the bubble game (its drift paths, pops in any order, the tenth pop), shampoo and the sponge
// hint, rubbing foam with the sponge, the shower valve, the bath toys, the head, the home button
// and the back key. Positions come from node boxes; random draws are predicted by seeding the
// engine's source just before the tap that draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "BabySlots.h"
#include "base/Random.h"
#include "bath/Bathview.h"
#include "kit/mHelper.h"
#include "kit/NumberedNames.h"
#include "scene/Label.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {


// Cuts a trailing " id=N" from each line, so that expected text need not know which number a sound
// was given. Lines without such an ending pass through unchanged.
std::vector<std::string> withoutIds(const std::vector<std::string>& lines) {
    static const std::regex id(" id=[0-9]+$");
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(std::regex_replace(l, id, ""));
    return out;
}

// The sound effects among the lines, without their play parameters.
std::vector<std::string> sounds(const std::vector<std::string>& lines) {
    // The prefix test also lets "sfx stopall" through. That line has no " pitch=", so find gives
    // npos and substr keeps the whole line.
    std::vector<std::string> out;
    for (const std::string& l : withoutIds(lines))
        if (startsWith(l, "sfx")) out.push_back(l.substr(0, l.find(" pitch=")));
    return out;
}

// Popped bubbles and the dismissed hand are parked at a huge x instead of being removed. The tests
// look for that and not for an exact position.
constexpr bool farAway(Vec2 p) { return p.x > 1e6f; }

// Drives the bath by taps on nodes looked up by their picture file, then reads node state and the
// recorded trace. The helpers look nodes up afresh on each call, so they follow whichever bath was
// opened last; the numbers array is the exception and is refilled by openBath.
class BathTest : public SceneTest {
protected:
    void openBath(const Screen& screen = kScreens[0]) {
        open("Bathview", screen.width, screen.height);
        // The pointers must be taken now, while the pictures still have their Penal names. A pop
        // swaps the picture to main_number, after which a search by the old name would no longer
        // find the node.
        for (int i = 1; i <= Bathview::kBubbleCount; ++i) numbers[i] = find(numbered("Penal_number_%d.png", i));
    }
    // The cast is unchecked, so this may be used only while the running layer is a Bathview.
    static Bathview* bath() { return static_cast<Bathview*>(layer()); }
    static Node* bubble(int i) { return find(numbered("bubble_%d.png", i)); }
    static SkeletonAnimation* baby() { return findAs<SkeletonAnimation>("baby.json"); }
    static float slot(const std::string& s) { return mHelper::GetItemOpacity(baby(), s.c_str()); }
    // An empty track gives an empty string, so a comparison fails cleanly instead of reading
    // through null.
    static std::string playing() {
        auto current = baby()->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }
    // Counts the clips waiting after the current one, so track 0 must have a clip when this is
    // called.
    static size_t queuedBehind() { return baby()->getState()->getCurrent(0)->queued; }
    static uint8_t opacity(const char* file) { return find(file)->getOpacity(); }
    static Node* hand() { return find("Hand_indication.png"); }
    // The tray changes its picture when the sponge is taken, so it is looked up under the full
    // picture first and under the empty one after that.
    static Node* tray() {
        const auto full = findAll("Sponge_Drop.png");
        return full.empty() ? find("Sponge__pickup.png") : full.front();
    }
    // Returns the first Label among the layer's direct children, or null when there is none.
    static Label* hint() {
        for (Node* n : layer()->getChildren())
            if (auto* l = dynamic_cast<Label*>(n)) return l;
        return nullptr;
    }

    // A point on screen inside bubble i that no bubble tested before it covers, so that a tap
    // there pops bubble i.
    static Vec2 pointOnlyOn(int i) {
        // Tries a 9 by 9 grid of inner points, at tenths of the box's width and height, which
        // leaves out the edges where a hit could go either way.
        const Rect box = bubble(i)->getBoundingBox();
        for (int gy = 1; gy < 10; ++gy) {
            for (int gx = 1; gx < 10; ++gx) {
                const Vec2 p(box.getMinX() + box.size.width * gx / 10, box.getMinY() + box.size.height * gy / 10);
                bool covered = false;
                // Only lower-numbered bubbles matter, because the touch is tested in number order:
                // for bubble 3 the boxes of 1 and 2 are checked. Bubbles already popped are parked
                // far away and so cover nothing.
                for (int j = 1; j < i; ++j) covered = covered || bubble(j)->getBoundingBox().containsPoint(p);
                // The boxes are in layer coordinates but a tap is in screen coordinates, and the
                // two differ when the layer is scaled.
                const Vec2 onScreen = layer()->convertToWorldSpace(p);
                const bool visible = onScreen.x > 0 && onScreen.x < 1024 && onScreen.y > 0 && onScreen.y < 768;
                if (!covered && visible) return onScreen;
            }
        }
        // This marks the test as failed but does not stop it, so a point must still be returned
        // and the caller goes on to tap there.
        ADD_FAILURE() << "bubble " << i << " is hidden under the bubbles before it";
        return {};
    }
    std::vector<std::string> pop(int i) { return tapAt(pointOnlyOn(i)); }

    // The bubble game from the toy to the tenth pop, bubbles popped in number order once all
    // are up.
    void playBubbleGame() {
        tapNode("Bubble_toy.png");
        // The tenth bubble starts to be blown at 9 * 1.67 = 15.03 s and begins to grow a second
        // later, and blowing ends at 16.7 s. After 17 s the whole sequence is over and bubble 10
        // can be hit.
        session->wait(17);
        for (int i = 1; i <= Bathview::kBubbleCount; ++i) pop(i);
        // A fatal assertion in a helper returns only from the helper; the calling test carries on
        // after it.
        ASSERT_EQ(bath()->getPopCount(), Bathview::kBubbleCount);
    }
    // Shampoo, then the wait until the lather shows.
    void shampooAndWaitForLather() {
        tapNode("Shampoo_Bottal.png");
        session->wait(2.1);
        ASSERT_TRUE(find("pop04.png")->isVisible());
    }

    // The time of the first trace line from `from` on starting with `prefix`; -1 when none.
    double timeOf(const std::string& prefix, size_t from = 0) const {
        // A trace line is a time in seconds, a space and then the event text, so the prefix is
        // compared with what follows the first space.
        for (size_t i = from; i < trace.size(); ++i) {
            const size_t space = trace[i].find(' ');
            if (startsWith(trace[i].substr(space + 1), prefix)) return std::stod(trace[i].substr(0, space));
        }
        return -1;
    }

    // The strip's number pictures, indexed by bubble number from 1; element 0 stays null.
    Node* numbers[Bathview::kBubbleCount + 1] = {};
};

}  // namespace

TEST_F(BathTest, StartsWithTheGatesAsTheirStateTableSaysAndTheHandOnTheBubbleToy) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openBath(screen);
        const std::vector<std::string> all = events();
        const auto made = std::find(all.begin(), all.end(), "scene run Bathview");
        ASSERT_NE(made, all.end());
        // Keeps the events before the scene starts to run, so that the set-up order is checked
        // apart from what follows.
        const std::vector<std::string> setUp(all.begin(), made);
        EXPECT_TRUE(inOrder(setUp, {"music stop", "music play \"Baby_Bg.mp3\" loop=true", "music volume 0.02",
                                    "log skeleRendererCache", "log Idle_EB -> duration"}));
        EXPECT_EQ(countStarting(setUp, "sfx"), 0u);
        EXPECT_FLOAT_EQ(layer()->getScaleX(), screen.shift ? 0.75f : 1);
        // The shift is added to x because the layer is scaled down on the shifted screens; the
        // next check confirms that the button still lands within the 1024 wide view.
        EXPECT_EQ(find("Main_Level.png")->getPosition(), Vec2(950 + screen.shift, 700));
        EXPECT_LT(probe::screenBox(find("Main_Level.png")).getMaxX(), 1024) << "the home button is on screen";

        EXPECT_EQ(opacity("bg_1350.png"), 255);
        EXPECT_EQ(opacity("Bubble_toy.png"), 255);
        EXPECT_EQ(opacity("Shampoo_Bottal.png"), Bathview::kShampooLocked);
        EXPECT_EQ(find("Shampoo_Bottal.png")->getColor(), Color3B(166, 166, 166));
        EXPECT_EQ(opacity("VAL.png"), Bathview::kValveLocked);
        EXPECT_EQ(find("VAL.png")->getTag(), Bathview::kShowerOff);
        EXPECT_EQ(opacity("Sponge_Drop.png"), 255);
        EXPECT_EQ(opacity("bububal.png"), 0);
        for (const char* hidden : {"pop04.png", "waterdrop.png", "pink showar2.plist"})
            EXPECT_FALSE(find(hidden)->isVisible()) << hidden;
        // Two nodes share each toy picture: index 0 is the toy on the shelf and index 1 the one in
        // the tub, which stays hidden until the shelf toy is tapped.
        EXPECT_FALSE(find("Duck_toy.png", 1)->isVisible());
        EXPECT_FALSE(find("boat_toy.png", 1)->isVisible());
        EXPECT_EQ(find("Duck_toy.png", 1)->getAnchorPoint(), Vec2(1, 0));
        for (const char* smaller : {"Shampoo_Bottal.png", "waterdrop.png", "pop04.png"})
            EXPECT_FLOAT_EQ(find(smaller)->getScaleX(), 0.7f) << smaller;
        EXPECT_FLOAT_EQ(find("Duck_toy.png", 0)->getScaleY(), 0.7f);
        EXPECT_EQ(find("Sponge.png")->getPosition(), Vec2(1234, 5678));
        ASSERT_NE(hint(), nullptr);
        EXPECT_EQ(hint()->getString(), "Tap On Number");
        EXPECT_FALSE(hint()->isVisible());
        // Bubbles begin at scale 0 on the same spot, and the tag carries the number. The strip
        // places the numbers 60 apart, from x = 252 for the first to 252 + 60 * 9 = 792 for the
        // tenth.
        for (int i = 1; i <= Bathview::kBubbleCount; ++i) {
            EXPECT_EQ(bubble(i)->getTag(), i);
            EXPECT_EQ(bubble(i)->getScaleX(), 0);
            EXPECT_EQ(bubble(i)->getPosition(), Vec2(557, 418));
            EXPECT_EQ(numbers[i]->getPosition(), Vec2(252 + 60 * (i - 1), 166));
        }

        // The hand pulses beside the bubble toy.
        EXPECT_EQ(hand()->getPosition(), find("Bubble_toy.png")->getPosition() + Vec2(30, 0));
        EXPECT_TRUE(hand()->isVisible());
        session->wait(0.2);
        EXPECT_NEAR(hand()->getScaleY(), 0.9f, 0.02f);

        // Undressed, without the props of other rooms, the bath's own props left as they are.
        for (const std::string& s : babySlotNames()) {
            static const std::vector<std::string> kept = {"Back_w", "Back_w2", "Tub_up", "Full_tub", "up_w", "up_w2",
                                                          "W",      "Dress_d", "u_wear", "flower1",  "flower2",
                                                          "flower3", "flower4", "Hair_band"};
            // The count is used as a truth value: a listed slot must have opacity 1 and any other
            // slot 0.
            EXPECT_EQ(slot(s), std::count(kept.begin(), kept.end(), s) ? 1 : 0) << s;
        }
        EXPECT_EQ(playing(), "Idle_EB");
        EXPECT_TRUE(baby()->getState()->getCurrent(0)->loop);
    }
}

TEST_F(BathTest, TheBubbleToyStartsTheGameAndOnlyBubblesAndHomeAnswerWhileItRuns) {
    openBath();
    const std::vector<std::string> got = tapNode("Bubble_toy.png");
    EXPECT_TRUE(inOrder(got, {"touch began", "sfx play \"tap_button.mp3\"", "log PlayBubble 1"}));
    EXPECT_EQ(opacity("Bubble_toy.png"), Bathview::kUsedUp);
    EXPECT_EQ(opacity("bg_1350.png"), Bathview::kBubbleGameRunning);
    EXPECT_EQ(hand()->getPosition(), Vec2(1000, 0));
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 0u);
    // The pulse may be stopped halfway, so the scale has to be put back to 1 as well.
    EXPECT_EQ(hand()->getScaleY(), 1);

    // Before the first bubble has grown: everything else is shut, and the touch is refused.
    for (const char* file : {"head_dummy.png", "Ball_toy.png", "Duck_toy.png", "boat_toy.png", "Bubble_toy.png",
                             "Sponge_Drop.png"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> refused = tapNode(file);
        EXPECT_EQ(countStarting(refused, "sfx"), 0u);
        // The touch-ended handler logs the point it gets. The missing line shows that the touch
        // was refused at its beginning, not merely ignored at its end.
        EXPECT_EQ(countStarting(refused, "log Vec2("), 0u) << "touch-ended is not reached";
    }
    EXPECT_TRUE(find("Duck_toy.png", 0)->isVisible());
    EXPECT_EQ(playing(), "Bubble");

    // The hint shows 1.4 s after the start.
    ASSERT_FALSE(hint()->isVisible());
    // The six refused taps above have already used up some frames, so 1.3 s more is enough to pass
    // the 1.4 s mark.
    session->wait(1.3);
    EXPECT_TRUE(hint()->isVisible());
}

TEST_F(BathTest, BubblesAreBlownInTurnAndDriftAlongPathsDrawnOnce) {
    openBath();
    constexpr uint32_t kSeed = 7;
    // Seeded right before the tap because the tap draws the paths of all ten bubbles at once; a
    // draw in between would shift every later value.
    Random::seed(kSeed);
    tapNode("Bubble_toy.png");
    const double start = timeOf("log PlayBubble 1");

    // The paths the game must have drawn: per bubble, leg by leg, time then x then y.
    struct Leg {
        float seconds;
        Vec2 to;
    };
    std::vector<std::vector<Leg>> paths(Bathview::kBubbleCount + 1);
    // Repeats the same draws from the same seed, so the calls, their ranges and their order must
    // match the game's exactly. One draw more or less would make every path after it wrong.
    Random::seed(kSeed);
    for (int i = 1; i <= Bathview::kBubbleCount; ++i) {
        for (int k = 0; k < 4; ++k) {
            // The first leg is short, 2 to 6 s, and the other three take 10 to 20 s each. The
            // three values go into named locals because C++ does not fix the order in which
            // function arguments are evaluated.
            const int t = k == 0 ? Random::randomInt(2, 6) : Random::randomInt(10, 20);
            const int x = Random::randomInt(50, 1000);
            const int y = Random::randomInt(250, 700);
            paths[i].push_back({float(t), Vec2(float(x), float(y))});
        }
    }

    // Follow bubbles 1 and 10 through their first round and bubble 1 into its second: each
    // passes every corner of its path (the first corner of a first round is shifted by the
    // rising move acting at the same time).
    const int followed[] = {1, 10};
    std::vector<std::vector<float>> nearest(Bathview::kBubbleCount + 1, std::vector<float>(4, 1e9f));
    float secondRoundFirstCorner = 1e9f;
    // Starts at 1 for the second that passes before bubble 1 grows and sets off, then adds its
    // four legs to get the end of its first round.
    float roundOne = 1;
    for (const Leg& leg : paths[1]) roundOne += leg.seconds;
    std::vector<float> grewAt(Bathview::kBubbleCount + 1, -1);
    // 85 s covers the slowest draw. Bubble 10 sets off at about 16 s and needs at most 6 + 3 * 20
    // = 66 s, so it is done by 82 s. Bubble 1 reaches the first corner of its second round by 1 +
    // 66 + 6 = 73 s.
    while (session->framesPassed() / 60.0 - start < 85) {
        // One frame at a time, because the checks need the closest approach to each corner and the
        // first frame in which a bubble has any size; larger steps could jump over both.
        session->frames(1);
        const float t = float(session->framesPassed() / 60.0 - start);
        for (int i = 1; i <= Bathview::kBubbleCount; ++i)
            if (grewAt[i] < 0 && bubble(i)->getScaleX() > 0) grewAt[i] = t;
        for (int i : followed) {
            const Vec2 p = bubble(i)->getPosition();
            // Starts at the second corner, since the rising move still displaces the first one in
            // this round.
            for (int k = 1; k < 4; ++k)
                nearest[i][k] = std::min(nearest[i][k], (p - paths[i][k].to).length());
        }
        // The first corner is measured only from one second into the second round, when the rising
        // move no longer acts on the bubble, so here it must be met without a shift.
        if (t > roundOne + 1) secondRoundFirstCorner = std::min(secondRoundFirstCorner, (bubble(1)->getPosition() - paths[1][0].to).length());
    }
    for (int i : followed)
        for (int k = 1; k < 4; ++k) EXPECT_LT(nearest[i][k], 3) << "bubble " << i << " corner " << k + 1;
    EXPECT_LT(secondRoundFirstCorner, 3) << "the second round follows the same path";

    // One bubble every 1.67 s, each grown a second after its blowing starts, then the end of
    // blowing 16.7 s after the start.
    for (int i = 1; i <= Bathview::kBubbleCount; ++i) {
        SCOPED_TRACE(i);
        const double blown = timeOf("log PlayBubble " + std::to_string(i)) - start;
        // The tolerance is two and a half frames, about 0.04 s, because timers can fire only on
        // whole frames.
        EXPECT_NEAR(blown, 1.67 * (i - 1), 2.5 / 60);
        EXPECT_NEAR(grewAt[i], 1 + 1.67 * (i - 1), 2.5 / 60);
    }
    // The count runs one past the last bubble: call 11 comes at 10 * 1.67 = 16.7 s and ends the
    // blowing instead of starting a bubble.
    EXPECT_NEAR(timeOf("log PlayBubble 11") - start, 16.7, 2.5 / 60);
    EXPECT_EQ(playing(), "Idle_EB");
    EXPECT_EQ(slot("2"), 0);
}

TEST_F(BathTest, PopsInAnyOrderLightTheBubblesOwnNumbersAndTheTenthEndsTheGame) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openBath(screen);
        tapNode("Bubble_toy.png");
        session->wait(17);
        // The order mixes high and low numbers, so lighting the strip from left to right by pop
        // count would fail at the first pop, where number 7 must light and not number 1.
        const int order[] = {7, 2, 10, 1, 5, 9, 3, 8, 6, 4};
        std::vector<int> lit;
        for (int i : order) {
            SCOPED_TRACE("bubble " + std::to_string(i));
            // Read before the pop, which moves the bubble far away; the burst must appear where
            // the bubble was.
            const Vec2 was = bubble(i)->getPosition();
            // Earlier bursts may still be on the layer, so the check is for one more than before
            // and not for a fixed number. The newest comes last.
            const size_t burstsBefore = probe::childrenShowing(layer(), "Blast_Creck.plist").size();
            const std::vector<std::string> got = pop(i);
            ASSERT_FALSE(sounds(got).empty());
            EXPECT_EQ(sounds(got).front(), "sfx play \"balloon pop.mp3\" loop=false");
            EXPECT_EQ(countStarting(got, "log Vec2("), 0u) << "a pop refuses the touch";
            EXPECT_TRUE(farAway(bubble(i)->getPosition()));
            EXPECT_EQ(bubble(i)->getNumberOfRunningActions(), 0u);
            const auto bursts = probe::childrenShowing(layer(), "Blast_Creck.plist");
            ASSERT_EQ(bursts.size(), burstsBefore + 1);
            EXPECT_EQ(bursts.back()->getPosition(), was);

            lit.push_back(i);
            // Goes through the whole strip after each pop, so a number lit too early or turned off
            // again is caught too.
            for (int n = 1; n <= Bathview::kBubbleCount; ++n) {
                const bool on = std::count(lit.begin(), lit.end(), n) > 0;
                EXPECT_EQ(numbers[n]->assetFile(), numbered(on ? "main_number_%d.png" : "Penal_number_%d.png", n)) << n;
            }
            if (lit.size() < 10u) {
                EXPECT_EQ(countStarting(got, "sfx play \"babylaugh1.mp3\""), 0u);
                EXPECT_EQ(opacity("bg_1350.png"), Bathview::kBubbleGameRunning);
                EXPECT_EQ(opacity("Shampoo_Bottal.png"), Bathview::kShampooLocked);
                EXPECT_EQ(opacity("VAL.png"), Bathview::kValveLocked);
            } else {
                // Compares the full list of sounds, so the laugh must follow the pop and nothing
                // else may play.
                EXPECT_EQ(sounds(got), (std::vector<std::string>{"sfx play \"balloon pop.mp3\" loop=false",
                                                                 "sfx play \"babylaugh1.mp3\" loop=false"}));
            }
        }
        // The tenth pop opens the gate, unlocks the shampoo and the valve, and drops the strip.
        EXPECT_EQ(opacity("bg_1350.png"), 255);
        EXPECT_EQ(opacity("Shampoo_Bottal.png"), 255);
        EXPECT_EQ(find("Shampoo_Bottal.png")->getColor(), Color3B::white());
        EXPECT_EQ(opacity("VAL.png"), 255);
        EXPECT_EQ(playing(), "Full_Happy");
        EXPECT_EQ(queuedBehind(), 1u);
        EXPECT_EQ(slot("2"), 0);
        // Half a second of sliding and a little spare: the panel and the numbers keep their x and
        // end at y = -300, below the screen.
        session->wait(0.55);
        EXPECT_EQ(find("Number_Penal.png")->getPosition(), Vec2(523.5f, -300));
        for (int n = 1; n <= Bathview::kBubbleCount; ++n) EXPECT_EQ(numbers[n]->getPosition(), Vec2(252 + 60 * (n - 1), -300));

        // Popped bubbles never come back; the bubble toy does not start another game.
        session->wait(30);
        for (int i = 1; i <= Bathview::kBubbleCount; ++i) EXPECT_TRUE(farAway(bubble(i)->getPosition())) << i;
        EXPECT_EQ(countStarting(tapNode("Bubble_toy.png"), "sfx"), 0u);
        EXPECT_EQ(bath()->getPopCount(), 10);
    }
}

TEST_F(BathTest, ABubbleCanBePoppedAsSoonAsItGrowsAndThePopHidesTheHintForGood) {
    openBath();
    tapNode("Bubble_toy.png");
    // Bubble 1 starts to grow at 1 s, so at 1.1 s it has some size but not its full size; the two
    // assertions below make sure of that before the pop.
    session->wait(1.1);
    ASSERT_GT(bubble(1)->getScaleX(), 0);
    ASSERT_LT(bubble(1)->getScaleX(), 1);
    EXPECT_EQ(countStarting(pop(1), "sfx play \"balloon pop.mp3\""), 1u);
    EXPECT_EQ(numbers[1]->assetFile(), "main_number_1.png");
    session->wait(1);  // past the moment the hint would have shown
    EXPECT_FALSE(hint()->isVisible());
    EXPECT_EQ(bath()->getPopCount(), 1);
}

TEST_F(BathTest, TheHomeButtonAndTheBackKeyLeaveAtEveryMoment) {
    // The three states differ in what else may be tapped: all gates open, the bubble game shutting
    // nearly everything, and the shower running with its looping sound.
    enum class Moment { Start, BubbleGame, Shower };
    for (Moment moment : {Moment::Start, Moment::BubbleGame, Moment::Shower}) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::to_string(int(moment)) + (byKey ? " key" : " home"));
            // Leaving replaces the scene, so each of the six combinations needs a newly opened
            // bath.
            openBath();
            if (moment == Moment::BubbleGame) tapNode("Bubble_toy.png");
            if (moment == Moment::Shower) {
                playBubbleGame();
                tapNode("VAL.png");
            }
            // The local variable hides the method of the same name, hence the explicit this.
            const size_t mark = this->mark();
            if (byKey) {
                session->key(6);
            } else {
                tapNode("Main_Level.png");
            }
            const std::vector<std::string> got = since(mark);
            // The home button acts when the touch begins.
            EXPECT_TRUE(inOrder(got, {byKey ? "key 6" : "touch began", "sfx stopall", "music stop",
                                      "sfx play \"fill_color.mp3\"", "scene replace Main_Level fade=0"}));
            EXPECT_EQ(countStarting(got, "scene replace"), 1u);
            // The replacement is requested at once but takes effect on the next frame, so the new
            // scene can be asked for only after one step.
            session->frames(1);
            EXPECT_EQ(probe::runningSceneName(), "Main_Level");
        }
    }
    openBath();
    size_t mark = this->mark();
    session->key(42);
    // Exact equality: a key other than the back key leaves its own line in the trace and causes
    // nothing else.
    EXPECT_EQ(since(mark), std::vector<std::string>{"key 42"});
}

TEST_F(BathTest, ShampooWaitsForTheBubbleGameThenLathersAndShowsTheSpongeHint) {
    openBath();
    EXPECT_EQ(countStarting(tapNode("Shampoo_Bottal.png"), "sfx"), 0u) << "locked before the bubble game";
    playBubbleGame();

    Node* bottle = find("Shampoo_Bottal.png");
    const std::vector<std::string> got = tapNode("Shampoo_Bottal.png");
    EXPECT_EQ(sounds(got), std::vector<std::string>{"sfx play \"tap_button.mp3\" loop=false"});
    EXPECT_EQ(playing(), "Idle_EB");
    // Nothing waits behind the idle, which shows that the clips left from the end of the bubble
    // game were cleared and not added to.
    EXPECT_EQ(queuedBehind(), 0u);
    session->wait(0.5);
    // Half a second into the pour the bottle must not start a second one. The waits below add up
    // from the first tap, to 1.5, 2.1, 2.4 and 3.9 s.
    EXPECT_EQ(countStarting(tapNode("Shampoo_Bottal.png"), "sfx"), 0u) << "busy while it pours";

    // No sponge before the lather.
    EXPECT_EQ(countStarting(tapOn(tray()), "sfx"), 0u);
    EXPECT_FALSE(bath()->isSpongeHeld());

    session->wait(1.0);  // 1.5 s: the drop falls
    EXPECT_TRUE(find("waterdrop.png")->isVisible());
    EXPECT_FALSE(find("pop04.png")->isVisible());
    session->wait(0.6);  // 2.1 s: the lather
    EXPECT_TRUE(find("pop04.png")->isVisible());
    session->wait(0.3);  // the drop has fallen and shrunk away
    EXPECT_EQ(find("waterdrop.png")->getScaleX(), 0);
    session->wait(1.5);  // 3.9 s: the bottle is home
    EXPECT_EQ(bottle->getPosition(), Vec2(91.5f, 683));
    EXPECT_FLOAT_EQ(bottle->getRotation(), 0);
    // Before the hint begins the hand may be at either of its two resting places, and both are
    // accepted.
    EXPECT_TRUE(farAway(hand()->getPosition()) || hand()->getPosition() == Vec2(1000, 0));

    // From 4 s the hand shows the sponge's way, from the tray to the head.
    float nearTray = 1e9f, nearHead = 1e9f;
    // 75 frames run from 3.9 s to about 5.15 s. The hand keeps moving, so the test records its
    // closest approach to each end of the way instead of its place at one instant.
    for (int frame = 0; frame < 75; ++frame) {
        session->frames(1);
        nearTray = std::min(nearTray, (hand()->getPosition() - Vec2(397, 617.5f)).length());
        nearHead = std::min(nearHead, (hand()->getPosition() - Vec2(564, 494.5f)).length());
    }
    EXPECT_LT(nearTray, 1);
    EXPECT_LT(nearHead, 1);
    EXPECT_GT(hand()->getNumberOfRunningActions(), 0u);

    // The bottle can pour again until the sponge is picked up, without a second hand.
    tapNode("Shampoo_Bottal.png");
    // Just past the 4 s at which this second pour would show the hint again; a single action means
    // that the movement was not stacked on the one already running.
    session->wait(4.1);
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 1u);
}

TEST_F(BathTest, TheSpongeRubsFoamEverySecondMoveAndPicksUpWhereItStopped) {
    openBath();
    playBubbleGame();
    shampooAndWaitForLather();

    // Pick up: the tray empties, the bottle is used up, the rubbing sound loops.
    const Vec2 onTray = probe::screenCentre(tray());
    size_t mark = this->mark();
    session->down(onTray);
    // The sponge is taken when the finger goes down, so both sounds are in the trace before any
    // move or release.
    EXPECT_EQ(sounds(since(mark)), (std::vector<std::string>{"sfx play \"tap_button.mp3\" loop=false",
                                                             "sfx play \"facial_mask.mp3\" loop=true"}));
    EXPECT_TRUE(bath()->isSpongeHeld());
    EXPECT_EQ(tray()->assetFile(), "Sponge__pickup.png");
    EXPECT_TRUE(find("Sponge.png")->isVisible());
    EXPECT_EQ(opacity("Shampoo_Bottal.png"), Bathview::kUsedUp);
    EXPECT_TRUE(farAway(hand()->getPosition()));

    // Seven moves: seven rubs, three foam steps; the sponge follows the finger.
    const Vec2 rub[] = {{520, 520}, {560, 500}};
    // The finger alternates between two points over the head, so that each call is a real movement
    // with the sponge on the foam.
    for (int k = 0; k < 7; ++k) session->move(rub[k % 2]);
    EXPECT_EQ(bath()->getRubCounter(), 7);
    // Foam rises on every second rub, so seven rubs give 7 / 2 = 3 in whole numbers. The opacity
    // of bububal.png is this same level.
    EXPECT_EQ(bath()->getFoamLevel(), 3);
    EXPECT_EQ(opacity("bububal.png"), 3);
    EXPECT_EQ(opacity("pop04.png"), 10);
    // The finger is given in screen coordinates and the sponge lives in the layer, so the point is
    // converted before the two are compared.
    const Vec2 heldAt = find("Sponge.png")->getPosition(), fingerAt = layer()->convertToNodeSpace(rub[0]);
    EXPECT_NEAR(heldAt.x, fingerAt.x, 1e-2);
    EXPECT_NEAR(heldAt.y, fingerAt.y, 1e-2);

    // Let go: silence, the sponge goes back to the tray, the count stays.
    mark = this->mark();
    session->up(rub[0]);
    EXPECT_EQ(countStarting(since(mark), "sfx stopall"), 1u);
    session->wait(0.3);
    EXPECT_FALSE(find("Sponge.png")->isVisible());
    EXPECT_EQ(find("Sponge.png")->getPosition(), Vec2(372, 654.5f));
    EXPECT_EQ(tray()->assetFile(), "Sponge_Drop.png");
    // The sponge hint was due 4 s after the shampoo tap. The waits since then, 2.1 + 0.3 + 2 = 4.4
    // s, go past that moment, so a hint still pending would have brought the hand back.
    session->wait(2);
    EXPECT_TRUE(farAway(hand()->getPosition())) << "the pending sponge hint was cancelled";

    // The step is not over: a drag anywhere still rubs while the tray and the foam meet.
    EXPECT_TRUE(bath()->isSpongeHeld());
    // Ten frames of dragging give ten moves and so ten rubs, although the finger is nowhere near
    // the head. The count becomes 17 and the foam 17 / 2 = 8.
    session->drag({700, 120}, {720, 140}, 10.0 / 60);
    EXPECT_EQ(bath()->getRubCounter(), 7 + 10);
    EXPECT_EQ(bath()->getFoamLevel(), 8);

    // Picking it up again continues to full foam.
    mark = this->mark();
    session->down(onTray);
    int moves = 0;
    while (bath()->isSpongeHeld() && moves < 1000) session->move(rub[++moves % 2]);
    const std::vector<std::string> done = since(mark);
    // Full foam of 255 takes 510 rubs, and 17 are already counted, which leaves 493. The formula
    // gives the same: 247 steps of two rubs, less the one rub already made towards the next step.
    EXPECT_EQ(moves, (255 - 8) * 2 - 1);
    EXPECT_TRUE(inOrder(done, {"sfx play \"tap_button.mp3\"", "sfx play \"facial_mask.mp3\" loop=true", "sfx stopall",
                               "sfx play \"object_tap_sparkle.mp3\""}));
    EXPECT_EQ(bath()->getFoamLevel(), Bathview::kFoamFull);
    EXPECT_EQ(opacity("bububal.png"), 255);
    EXPECT_EQ(opacity(tray()->assetFile().c_str()), Bathview::kUsedUp);

    // Done: more rubbing counts nothing, letting go is quiet and the tray gives no sponge.
    session->move(rub[0]);
    // Marked after the extra move and before the release. The looping sound was stopped at full
    // foam, so letting go must not send a second stopall.
    mark = this->mark();
    session->up(rub[0]);
    EXPECT_EQ(countStarting(since(mark), "sfx"), 0u);
    // The count stands at 510, the value at which the foam became full, so the extra move above
    // added nothing.
    EXPECT_EQ(bath()->getRubCounter(), 2 * Bathview::kFoamFull);
    session->wait(0.3);
    EXPECT_EQ(tray()->assetFile(), "Sponge_Drop.png");
    EXPECT_EQ(countStarting(tapOn(tray()), "sfx"), 0u);
    EXPECT_FALSE(bath()->isSpongeHeld());
}

TEST_F(BathTest, TheValveTogglesTheShowerAndIgnoresTapsWhileItTurns) {
    openBath();
    EXPECT_EQ(countStarting(tapNode("VAL.png"), "sfx"), 0u) << "locked before the bubble game";
    playBubbleGame();
    Node* valve = find("VAL.png");
    Node* foam = find("bububal.png");
    // Set by hand so that the rinse has something to remove; going through shampoo and sponge is
    // not needed here.
    foam->setOpacity(200);  // as if rubbed

    // Taken before the tap, so that the check below shows one clip added to the queue and the
    // earlier ones kept.
    const size_t queued = queuedBehind();
    std::vector<std::string> got = tapOn(valve);
    EXPECT_EQ(sounds(got), (std::vector<std::string>{"sfx play \"tap_pointout.mp3\" loop=false",
                                                     "sfx play \"shower.mp3\" loop=true"}));
    EXPECT_EQ(valve->getTag(), Bathview::kShowerOn);
    EXPECT_TRUE(find("pink showar2.plist")->isVisible());
    EXPECT_EQ(queuedBehind(), queued + 1) << "queued behind, without clearing";

    // The turn is still running 0.2 s after the tap, and has ended when the next wait brings the
    // total to 0.6 s.
    session->wait(0.2);
    EXPECT_EQ(countStarting(tapOn(valve), "sfx"), 0u) << "still turning";
    EXPECT_EQ(valve->getTag(), Bathview::kShowerOn);
    session->wait(0.4);
    // The rotation may end at any number of full turns; the remainder after dividing by 360 tells
    // whether the valve is upright again.
    EXPECT_NEAR(std::fmod(valve->getRotation(), 360.0f), 0, 1e-3);
    // The total is now 2.1 s, just past the 2 s of rinsing.
    session->wait(1.5);
    EXPECT_EQ(foam->getOpacity(), 0) << "rinsed in 2 s";
    // The shower clip waits its turn behind the clips already queued, so it is checked only after
    // these have had time to play out.
    session->wait(3);
    EXPECT_EQ(playing(), "Shower_Start_time");

    got = tapOn(valve);
    // The tap sound is expected on both sides of stopall, which silences the shower loop and
    // whatever else is playing; the laugh comes last so that it is not cut off.
    EXPECT_EQ(sounds(got), (std::vector<std::string>{"sfx play \"tap_pointout.mp3\" loop=false", "sfx stopall",
                                                     "sfx play \"tap_pointout.mp3\" loop=false",
                                                     "sfx play \"babylaugh.mp3\" loop=false"}));
    EXPECT_EQ(valve->getTag(), Bathview::kShowerOff);
    EXPECT_FALSE(find("pink showar2.plist")->isVisible());
    EXPECT_EQ(playing(), "Full_Happy");
    // One clip waits behind the happy one, so turning the shower off replaces the track instead of
    // adding to it.
    EXPECT_EQ(queuedBehind(), 1u);

    // The turn must finish first, or this tap would be ignored like the one made at 0.2 s. The tag
    // then goes back to on, so the valve can be used repeatedly.
    session->wait(0.6);
    EXPECT_EQ(countStarting(tapOn(valve), "sfx play \"shower.mp3\""), 1u);
    EXPECT_EQ(valve->getTag(), Bathview::kShowerOn);
}

TEST_F(BathTest, TubToysReactOnceAtATime) {
    openBath();
    Node* shelfDuck = find("Duck_toy.png", 0);
    auto* tubDuck = findAs<Sprite>("Duck_toy.png", 1);
    // The tub toy already exists but is invisible, and a tap at its place must do nothing.
    EXPECT_EQ(countStarting(tapOn(tubDuck), "sfx"), 0u) << "not in the tub yet";
    EXPECT_EQ(sounds(tapOn(shelfDuck)), std::vector<std::string>{"sfx play \"tap_button.mp3\" loop=false"});
    EXPECT_FALSE(shelfDuck->isVisible());
    EXPECT_TRUE(tubDuck->isVisible());
    EXPECT_EQ(tubDuck->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(playing(), "Full_Happy");

    const struct {
        const char* file;
        const char* sound;
        double reaction;  // seconds until it is ready again
    } toys[] = {{"Duck_toy.png", "DuckieTrim.mp3", 1.3}, {"boat_toy.png", "ship.mp3", 1.5}};
    EXPECT_EQ(sounds(tapNode("boat_toy.png", 0)), std::vector<std::string>{"sfx play \"tap_button.mp3\" loop=false"});
    // The boat puts the baby back to the plain idle, while the duck above makes it happy.
    EXPECT_EQ(playing(), "Idle_EB");
    EXPECT_TRUE(find("boat_toy.png", 1)->isVisible());
    for (const auto& toy : toys) {
        SCOPED_TRACE(toy.file);
        Node* inTub = find(toy.file, 1);
        EXPECT_EQ(sounds(tapOn(inTub)), std::vector<std::string>{std::string("sfx play \"") + toy.sound + "\" loop=false"});
        // Opacity doubles as the busy flag, so it must change at once, which makes the second tap
        // fail, and return to 255 when the reaction is over.
        EXPECT_EQ(inTub->getOpacity(), Bathview::kToyBusy);
        EXPECT_EQ(countStarting(tapOn(inTub), "sfx"), 0u) << "busy";
        session->wait(toy.reaction);
        EXPECT_EQ(inTub->getOpacity(), 255);
        EXPECT_NEAR(inTub->getRotation(), 0, 1e-3);
    }
    EXPECT_FLOAT_EQ(find("boat_toy.png", 1)->getScaleX(), 0.9f) << "the boat keeps its smaller scale";

    // The duck nods the way it faces: on its way back it is flipped.
    while (!tubDuck->isFlippedX()) session->frames(1);
    tapOn(tubDuck);
    session->wait(0.1);
    // Read 0.1 s into the nod, while the tilt is under way. The flipped duck must tilt to the
    // negative side.
    EXPECT_LT(tubDuck->getRotation(), 0);

    // The ball bounces once at a time.
    Node* ball = find("Ball_toy.png");
    EXPECT_EQ(sounds(tapOn(ball)), std::vector<std::string>{"sfx play \"Main_ball.mp3\" loop=false"});
    EXPECT_EQ(countStarting(tapOn(ball), "sfx"), 0u);
    // Waits until the bounce is over: the scale is back at 1 and the next tap is accepted.
    session->wait(0.5);
    EXPECT_EQ(ball->getScaleX(), 1);
    EXPECT_EQ(countStarting(tapOn(ball), "sfx play \"Main_ball.mp3\""), 1u);
}

TEST_F(BathTest, TheHeadPlaysRandomOnEvenDrawsAndRandom2OnOddOnes) {
    openBath();
    std::vector<std::string> seen;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Random::seed(seed);
        // Looks at the value the game will draw, then seeds again so that the tap gets the same
        // one. A draw of 7 must play Random2 and a draw of 4 Random.
        const int r = Random::randomInt(1, 10);
        Random::seed(seed);
        EXPECT_EQ(countStarting(tapNode("head_dummy.png"), "sfx"), 0u);
        EXPECT_EQ(playing(), r % 2 ? "Random2" : "Random") << "draw " << r;
        EXPECT_EQ(queuedBehind(), 1u);
        seen.push_back(playing());
    }
    // The product is above zero only when both counts are. Without this, six draws of one parity
    // would pass while half of the rule went untested.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Random") * std::count(seen.begin(), seen.end(), "Random2") > 0, true)
        << "both parities were drawn";
}

TEST_F(BathTest, TheHubsFirstThumbnailOpensTheBath) {
    expectThumbnailOpens("Main_Thumb_1.png", "Bathview");
    EXPECT_NE(dynamic_cast<Bathview*>(layer()), nullptr);
}

// A whole bath, event by event: the bubble game, shampoo, sponge to full foam, the shower on
// and off, the home button.
TEST_F(BathTest, AScriptedBathOnBothScreens) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openBath(screen);
        // Marked once the bath is open, so the sounds and scene changes of the set-up stay out of
        // the comparison.
        const size_t from = mark();
        playBubbleGame();
        shampooAndWaitForLather();
        session->down(probe::screenCentre(tray()));
        // Full foam from nothing takes 510 moves; the limit of 600 leaves some room and ends the
        // loop if the sponge is never done.
        for (int k = 0; bath()->isSpongeHeld() && k < 600; ++k) session->move(k % 2 ? Vec2(500, 500) : Vec2(540, 480));
        session->up({540, 480});
        tapNode("VAL.png");
        // Lets the valve finish turning, since a second tap during the turn would be ignored and
        // the shower would stay on.
        session->wait(0.6);
        tapNode("VAL.png");
        tapNode("Main_Level.png");

        std::vector<std::string> got;
        for (const std::string& l : withoutIds(since(from)))
            if (startsWith(l, "sfx") || startsWith(l, "scene") || startsWith(l, "log PlayBubble")) got.push_back(l);
        const std::string once = " loop=false pitch=1 pan=0 gain=1";
        std::vector<std::string> want = {"sfx play \"tap_button.mp3\"" + once};  // the bubble toy
        // All eleven lines come before the first pop because playBubbleGame waits 17 s, past the
        // end of blowing at 16.7 s, before it pops anything.
        for (int i = 1; i <= 11; ++i) want.push_back("log PlayBubble " + std::to_string(i));
        for (int i = 1; i <= 10; ++i) want.push_back("sfx play \"balloon pop.mp3\"" + once);
        // The release after full foam adds no entry of its own, so the valve's first sound follows
        // the sparkle directly.
        want.insert(want.end(), {
            "sfx play \"babylaugh1.mp3\"" + once,                                                  // the tenth pop
            "sfx play \"tap_button.mp3\"" + once,                                                  // shampoo
            "sfx play \"tap_button.mp3\"" + once, "sfx play \"facial_mask.mp3\" loop=true pitch=1 pan=0 gain=1",  // sponge
            "sfx stopall", "sfx play \"object_tap_sparkle.mp3\"" + once,                          // full foam
            "sfx play \"tap_pointout.mp3\"" + once, "sfx play \"shower.mp3\" loop=true pitch=1 pan=0 gain=1",  // on
            "sfx play \"tap_pointout.mp3\"" + once, "sfx stopall", "sfx play \"tap_pointout.mp3\"" + once,
            "sfx play \"babylaugh.mp3\"" + once,                                                   // off
            "sfx stopall", "sfx play \"fill_color.mp3\"" + once,                                  // home
        });
        // This must be fatal: the iterators below go want.size() steps into got, which would be
        // out of range if fewer events had been recorded.
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(want.size())), want);
        // What comes after the exact part is checked more loosely: the scene change has to be
        // there and no sound may follow, but other scene lines are allowed.
        const std::vector<std::string> rest(got.begin() + long(want.size()), got.end());
        EXPECT_TRUE(inOrder(rest, {"scene replace Main_Level fade=0"}));
        EXPECT_EQ(countStarting(rest, "sfx"), 0u);
    }
}
