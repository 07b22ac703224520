// The whole cake chain in one session, played as a child plays it: from the party room through
// the batter, the baking and the decoration back to the party, where the cake is eaten bite by
// bite; then a second cake, with the cake globals carried over from the first. Every stage is
// checked line by line against the trace (sounds with their ids, host requests, scene changes
// with their fades, the log lines), and the state each stage leaves behind, on a 4:3 and a wide
// screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CakeSteps.h"
#include "kit/NumberedNames.h"
#include "party/CakeMake2.h"
#include "scene/Label.h"
#include "TestScreens.h"

using namespace engine;

namespace {


// What a child chooses on the decoration scene: how often each family's button is tapped.
struct Decoration {
    int taps[3];
};

// Trace-line starts, as the scenes write them (every effect plays with pitch 1, pan 0, gain 1).
std::string play(const std::string& sound) { return "sfx play \"" + sound + "\" loop=false pitch=1 pan=0 gain=1 id="; }
std::string loop(const std::string& sound) { return "sfx play \"" + sound + "\" loop=true pitch=1 pan=0 gain=1 id="; }
const std::string kTap = play("ObjTap.mp3");
const std::string kSparkle = play("object_tap_sparkle.mp3");
const std::string kTouchLog = "log Vec2(";
const std::string kPartyTouchLog = "log BgBallon[1]->setPosition(Vec2(";
const std::string kPartyDone = "log CntNo 1";

// The lines of a stage without the echoed input (touches and keys).
std::vector<std::string> withoutInput(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (!startsWith(l, "touch ") && !startsWith(l, "key ")) out.push_back(l);
    return out;
}

// The id a trace line of a played effect ends with ("" when the sound was not played).
std::string idOf(const std::vector<std::string>& lines, const std::string& sound) {
    for (const std::string& l : lines)
        if (startsWith(l, "sfx play \"" + sound + "\"")) return l.substr(l.rfind("id=") + 3);
    return "";
}

class CakeChainTest : public CakeSteps {
protected:
    // Checks the stage's lines, input left out, against `wanted`, each given by its start.
    static void expectStage(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
        EXPECT_TRUE(exactly(withoutInput(lines), wanted));
    }

    static int topping(int family) { return family == 1 ? ToppingNo1 : family == 2 ? ToppingNo2 : ToppingNo3; }

    // ---- the party room, with no cake waiting: the cake icon opens the batter.
    void fromThePartyRoomToTheBatter(const std::string& songId) {
        SCOPED_TRACE("party room to the batter");
        ASSERT_EQ(probe::runningSceneName(), "BirthdayScreen");
        EXPECT_FALSE(CakeOpen);
        ASSERT_NE(cakeIcon(), nullptr);
        EXPECT_TRUE(cakeIcon()->isVisible());

        const size_t from = mark();
        tapOn(cakeIcon());
        EXPECT_EQ(cakeIcon()->getOpacity(), 180);
        session->wait(0.8);  // the fade, and the bowl slides in
        // The song (none yet on a first visit: id 0) is stopped by its id.
        expectStage(since(from), {kPartyTouchLog, "sfx stop " + songId, kTap, "scene replace CakeMake fade=0.4", kPartyDone});
        ASSERT_EQ(probe::runningSceneName(), "CakeMake");
    }

    // ---- the batter: five ingredients, the blender, the bowl to the oven side.
    void makeTheBatter() {
        SCOPED_TRACE("batter");
        const std::vector<std::vector<std::string>> steps = {
            {kTap, kTouchLog, play("Flor_Pouring.mp3"), "sfx stop ", kSparkle},
            {kTap, kTouchLog, play("Suger_Flour.mp3"), "sfx stop ", kSparkle},
            {kTap, kTouchLog, play("MilkFlow.mp3"), "sfx stop ", kSparkle},
            // The baking soda pours at the snap, before the finger is lifted.
            {kTap, play("Flor_Pouring.mp3"), kTouchLog, "sfx stop ", kSparkle},
            {kTap, kTouchLog, play("Soalt.mp3"), "sfx stop ", play("Soalt.mp3"), "sfx stop ", kSparkle},
            {kTap, kTouchLog, play("mixing.mp3"), "sfx stop ", kSparkle},
        };
        const char* sounds[] = {"Flor_Pouring.mp3", "Suger_Flour.mp3", "MilkFlow.mp3", "Flor_Pouring.mp3", "Soalt.mp3", "mixing.mp3"};
        for (int item = CakeMake::kFlour; item <= CakeMake::kBlender; ++item) {
            SCOPED_TRACE("batter item " + std::to_string(item));
            const std::vector<std::string> got = doStep(item);
            expectStage(got, steps[size_t(item - 1)]);
            expectStopsItsOwnSound(got, sounds[item - 1]);
            EXPECT_TRUE(shelf(item)->isVisible()) << "back on its shelf";
        }
        // The bowl: the fade begins at its snap, so the kitchen no longer gets the lifted finger.
        const size_t from = mark();
        doStep(CakeMake::kBowl);
        session->wait(1);
        expectStage(since(from), {kTap, "scene replace CakeMake2 fade=0.5", "log Cake2====FoodNo 1"});
        ASSERT_EQ(probe::runningSceneName(), "CakeMake2");
    }

    // ---- baking: the cream, three pours, the oven with its count-down, three layers.
    void bakeTheCake() {
        SCOPED_TRACE("baking");
        findBakingNodes();
        auto food = [](int step) { return "log Food No" + std::to_string(step); };
        auto guide = [](int step) { return "log Cake2====FoodNo " + std::to_string(step); };

        size_t from = mark();
        makeCream();
        expectStage(since(from), {food(1), kTap, play("Put.mp3"), kTouchLog, kSparkle, guide(2),
                                  food(2), kTap, kTouchLog, play("Suger_Flour.mp3"), "sfx stop ", kSparkle, guide(3),
                                  food(3), kTap, kTouchLog, play("MilkFlow.mp3"), "sfx stop ", kSparkle, guide(4),
                                  food(4), kTap, kTouchLog, play("mixing.mp3"), "sfx stop ", kSparkle, guide(5),
                                  food(5), kTap, kTouchLog, guide(6)});
        for (const char* sound : {"Suger_Flour.mp3", "MilkFlow.mp3", "mixing.mp3"}) expectStopsItsOwnSound(since(from), sound);

        from = mark();
        pourPans();
        std::vector<std::string> pours;
        for (int step = 6; step <= 8; ++step)
            for (const std::string& l : {food(step), kTap, play("Pouring_Mix_1.mp3"), kTouchLog, std::string("sfx stop "), kSparkle, guide(step + 1)})
                pours.push_back(l);
        expectStage(since(from), pours);
        EXPECT_EQ(door()->getOpacity(), CakeMake2::kDoorTappable) << "the oven has come, the pans stand beside it";

        // Open the door, carry the pans in 3, 2, 1, close it.
        from = mark();
        loadOven();
        expectStage(since(from), {food(9), play("Oven_open.mp3"), kTouchLog,
                                  food(9), kTap, play("Put.mp3"), kTouchLog,
                                  food(9), kTap, play("Put.mp3"), kTouchLog,
                                  food(9), kTap, play("Put.mp3"), kTouchLog,
                                  food(9), play("Oven_open.mp3"), kTouchLog});

        // Start, ten seconds of count-down, stop (the oven sound by its id), open.
        from = mark();
        bake();
        const std::vector<std::string> baking = since(from);
        expectStage(baking, {food(9), kTap, loop("Ovan.mp3"), kTouchLog,
                             food(9), "sfx stop " + idOf(baking, "Ovan.mp3"), kTap, guide(9), kTouchLog,
                             food(9), play("Oven_open.mp3"), kTouchLog});
        EXPECT_EQ(findAs<Label>("FRABK.TTF")->getString(), "00");

        from = mark();
        unloadOven();
        expectStage(since(from), {food(9), kTap, play("Put.mp3"), kTouchLog});

        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE("layer " + std::to_string(n));
            from = mark();
            makeLayer(n);
            const std::vector<std::string> got = since(from);
            std::vector<std::string> wanted{food(9), kTap, kTouchLog,
                                            food(9), kTap, play("TakeCream.mp3"), loop("applying_mask.mp3"), kSparkle,
                                            "sfx stop " + idOf(got, "applying_mask.mp3")};
            // After the last layer the knife's next move stops the spreading sound once more,
            // by its cleared id.
            if (n == 3) wanted.push_back("sfx stop 0");
            wanted.push_back(kTouchLog);
            expectStage(got, wanted);
            EXPECT_EQ(layerNode(n)->getChildren().front()->getOpacity(), CakeMake2::kCreamCovered);
        }

        from = mark();
        session->wait(1.5);
        expectStage(since(from), {"scene replace CakeDecoration fade=0.8"});
        session->wait(1.5);  // the fade, and the family buttons slide in
        ASSERT_EQ(probe::runningSceneName(), "CakeDecoration");
    }

    // ---- decoration: each family tapped as chosen. The cake starts with the same decorations
    // whatever the globals hold; each tap moves its family's global on from where the last cake
    // left it.
    void decorate(const Decoration& choice) {
        SCOPED_TRACE("decoration");
        Node* top = probe::childrenShowing(layer(), "Owan_Boul_Cake_2.png").back();
        for (const char* first : {"CakeDec3Item2.png", "CakeDec1Item3.png", "CakeDec2Item1.png"})
            EXPECT_EQ(probe::childrenShowing(top, first).size(), 1u) << first;
        EXPECT_EQ(nextButton()->getScaleX(), 0);

        for (int family = 1; family <= 3; ++family)
            for (int tap = 0; tap < choice.taps[family - 1]; ++tap) {
                const int next = topping(family) % 5 + 1;
                expectStage(tapFamily(family), {kTouchLog, kTap, kSparkle});
                EXPECT_EQ(topping(family), next);
                EXPECT_EQ(probe::childrenShowing(top, numbered("CakeDec%dItem", family) + std::to_string(next) + ".png").size(), 1u);
            }
        session->wait(0.2);  // the next button grows
        ASSERT_FLOAT_EQ(nextButton()->getScaleX(), 1);
    }
    // The next button takes the cake to the party.
    void takeTheCakeToTheParty() {
        SCOPED_TRACE("to the party");
        const size_t from = mark();
        tapOn(nextButton());
        EXPECT_TRUE(CakeOpen);
        session->wait(0.5);
        // One advertisement, and the party room (its skeletons from the cache) behind a fade.
        expectStage(since(from), {kTouchLog, "host showFullAd", kTap, "log skeleRendererCache 2",
                                  "log skeleRendererCache 2", "scene replace BirthdayScreen fade=0.4"});
        ASSERT_EQ(probe::runningSceneName(), "BirthdayScreen");
    }

    // ---- the party: the cake on the table with the chosen toppings, the music box, the bites.
    // Returns the song's effect id.
    std::string eatTheCake() {
        SCOPED_TRACE("party");
        EXPECT_TRUE(CakeOpen);
        EXPECT_FALSE(cakeIcon()->isVisible());
        EXPECT_EQ(child("Hand_indication.png")->getPosition(), Vec2(733.5f, 515)) << "the hand points at the music box";
        EXPECT_EQ(child("Music_Box.json")->getOpacity(), 254);
        const auto cake = probe::childrenShowing(layer(), "Owan_Boul_Cake_2.png");
        EXPECT_EQ(cake.size(), 3u);
        if (cake.size() == 3)
            for (int family = 1; family <= 3; ++family) {
                const std::string file = numbered("CakeDec%dItem", family) + std::to_string(topping(family)) + ".png";
                EXPECT_EQ(probe::childrenShowing(cake[2], file).size(), 1u) << file;
            }
        EXPECT_EQ(checkpoints().size(), 16u);

        std::vector<std::string> got = openMusicBox();
        expectStage(got, {kPartyTouchLog, play("Put.mp3"), loop("HbdSong.mp3"), kPartyDone});
        const std::string songId = idOf(got, "HbdSong.mp3");
        EXPECT_EQ(child("Birthday_Bg.png")->getOpacity(), 254) << "the party has started";
        EXPECT_EQ(child("Hand_indication.png")->getPosition(), Vec2(512, 204));

        // One checkpoint a bite: the fourteenth finishes the cake.
        for (int n = 0; n < 14; ++n) {
            SCOPED_TRACE("bite " + std::to_string(n));
            EXPECT_TRUE(CakeOpen);
            const size_t from = mark();
            bite(n);
            session->wait(1.7);  // the baby chews
            if (n < 13) expectStage(since(from), {play("eat1.mp3"), kPartyTouchLog, kPartyDone});
            else expectStage(since(from), {kSparkle, play("happay.mp3"), kPartyTouchLog, kPartyDone});
        }
        EXPECT_FALSE(CakeOpen);
        EXPECT_TRUE(cakeIcon()->isVisible()) << "ready for another cake";
        EXPECT_FALSE(child("Hand_indication.png")->isVisible()) << "hidden since the first bite";
        const auto bursts = probe::childrenShowing(layer(), "Level_Blast1.plist");
        EXPECT_EQ(bursts.size(), 1u);
        if (!bursts.empty()) {
            EXPECT_EQ(bursts[0]->getPosition(), Vec2(512, 250));
        }
        return songId;
    }

    // One cake from the party room back to the party, eaten; returns the song's id.
    std::string makeACake(const std::string& songId, const Decoration& choice) {
        fromThePartyRoomToTheBatter(songId);
        makeTheBatter();
        bakeTheCake();
        decorate(choice);
        takeTheCakeToTheParty();
        return eatTheCake();
    }

    void expectStopsItsOwnSound(const std::vector<std::string>& lines, const std::string& sound) {
        const std::string id = idOf(lines, sound);
        ASSERT_FALSE(id.empty()) << sound;
        EXPECT_TRUE(inOrder(lines, {play(sound) + id, "sfx stop " + id})) << sound;
    }
};

}  // namespace

TEST_F(CakeChainTest, TwoCakesFromThePartyRoomAndBackInOneSession) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        open("BirthdayScreen", s.width, s.height);
        EXPECT_EQ(setUpEvents(), (std::vector<std::string>{"log skeleRendererCache 1", "log skeleRendererCache 2"}));
        EXPECT_EQ(ToppingNo1 + ToppingNo2 + ToppingNo3, 0) << "a session starts with no toppings chosen";
        EXPECT_EQ(child("Butter_Dish.png"), nullptr) << "no cake on the table";
        EXPECT_EQ(child("Hand_indication.png")->getPosition(), Vec2(218, 460)) << "the hand points at the icon";

        // The first cake: family 3 tapped round all five items.
        const std::string song = makeACake("0", {{2, 1, 5}});
        EXPECT_EQ(ToppingNo1, 2);
        EXPECT_EQ(ToppingNo2, 1);
        EXPECT_EQ(ToppingNo3, 5);

        // The second cake starts each family from the first cake's items; the icon stops the
        // first party's song, still playing, by its id.
        makeACake(song, {{1, 2, 1}});
        EXPECT_EQ(ToppingNo1, 3);
        EXPECT_EQ(ToppingNo2, 3);
        EXPECT_EQ(ToppingNo3, 1) << "wrapped round";

        EXPECT_EQ(countStarting(events(), "host "), 2u) << "one advertisement a cake";
        EXPECT_EQ(countStarting(events(), "sfx stopall"), 0u);
        EXPECT_EQ(countStarting(events(), "log asset missing"), 0u);
        EXPECT_TRUE(inOrder(events(), {"scene run BirthdayScreen", "scene replace CakeMake fade=0.4",
                                       "scene replace CakeMake2 fade=0.5", "scene replace CakeDecoration fade=0.8",
                                       "scene replace BirthdayScreen fade=0.4", "scene replace CakeMake fade=0.4",
                                       "scene replace CakeMake2 fade=0.5", "scene replace CakeDecoration fade=0.8",
                                       "scene replace BirthdayScreen fade=0.4"}));
        EXPECT_EQ(countStarting(events(), "scene "), 9u);
    }
}

// A cake left on the decoration scene by the back key does not reach the party, but its
// toppings are kept: the next cake, made to the end, starts its families from them.
TEST_F(CakeChainTest, ACakeLeftUndecoratedStaysBehindAndTheNextOneGoesOnFromIt) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        open("BirthdayScreen", s.width, s.height);
        fromThePartyRoomToTheBatter("0");
        makeTheBatter();
        bakeTheCake();
        decorate({{1, 1, 1}});
        EXPECT_TRUE(inOrder(key(6), {"sfx stopall", "music stop", play("fill_color.mp3"), "scene replace BirthdayScreen fade=0"}));
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), "BirthdayScreen");
        EXPECT_FALSE(CakeOpen);
        EXPECT_EQ(child("Butter_Dish.png"), nullptr) << "no cake on the table";
        EXPECT_EQ(countStarting(openMusicBox(), "sfx"), 0u) << "the music box waits for a cake";

        makeACake("0", {{1, 2, 4}});
        EXPECT_EQ(ToppingNo1, 2);
        EXPECT_EQ(ToppingNo2, 3);
        EXPECT_EQ(ToppingNo3, 5);
    }
}
