// Fruit picking, driven headless on the generated asset pack: the fruit that drops, the basket
// the child drags, the catch test, the goal at 50 and the end of the drops at 55, the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scene/Label.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

// The background shares the prefix of the fruits and has to be left out by name; otherwise it
// would count as a fruit that never falls.
bool isFruit(const Node* node) {
    const std::string file = node->assetFile();
    return startsWith(file, "Fruit_Mini_") && file != "Fruit_Mini_Game_Bg.png";
}

// The frame of a trace line.
long frameOf(const std::string& line) { return std::lround(std::stod(line.substr(0, line.find(' '))) * 60); }

// Fixture for the picking game. The helpers look their nodes up afresh on each call, so they stay
// right after a scene is reopened, but a pointer kept by a test ends with its fruit or scene.
class FruitTest : public SceneTest {
protected:
    void openGame(int width = 1024, int height = 768) { open("Fruit_miniGame", width, height); }

    // The fruits on the layer, oldest first.
    static std::vector<Node*> fruits() {
        std::vector<Node*> out;
        for (Node* child : layer()->getChildren())
            if (isFruit(child)) out.push_back(child);
        // Tags grow with each drop, starting at 501, so sorting by tag gives the age. The child
        // order would not do, since a caught fruit moves to another z order. Caught fruits that
        // are still shrinking are in the list too.
        std::sort(out.begin(), out.end(), [](const Node* a, const Node* b) { return a->getTag() < b->getTag(); });
        return out;
    }
    static Node* basketBack() { return find("Fruit_Basket_Back.png"); }
    static Node* basketFront() { return find("Fruit_Basket_Front.png", 0); }
    // The zone uses the same image as the basket's front, so the index alone separates them: 0 is
    // the drawn front, 1 the hidden zone.
    static Node* catchZone() { return find("Fruit_Basket_Front.png", 1); }
    static Label* counter() { return findAs<Label>("FRABK.TTF"); }
    static Node* nextButton() { return find("Main_Next.png"); }
    // Where a point of the layer is on screen (the layer is squeezed on wide screens).
    // Holds `fruit` still at `offset` from the catch zone's middle.
    static void hold(Node* fruit, Vec2 offset) {
        // Without this the fall would go on and move the fruit away from the offset in the next
        // frame.
        fruit->stopAllActions();
        fruit->setPosition(catchZone()->getPosition() + offset);
    }
    std::vector<std::string> logLines(size_t from, const std::string& prefix) const {
        std::vector<std::string> out;
        // Compares with the "log " mark and then cuts those four characters, so "log counter 1"
        // comes back as "counter 1".
        for (const std::string& e : since(from))
            if (startsWith(e, "log " + prefix)) out.push_back(e.substr(4));
        return out;
    }
};

}  // namespace

TEST_F(FruitTest, LaysOutTheCornerAndTheBasketAndSqueezesTheLayerOnWideScreens) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        openGame(width, height);
        // The shift pushes the corner items outward, to the left for the way back and to the right
        // for the counter and the next button.
        const float ip = shift;
        EXPECT_FLOAT_EQ(layer()->getScaleX(), wide ? 0.75f : 1);
        EXPECT_EQ(find("Main_Level.png")->getPosition(), Vec2(70 - ip, 700));
        EXPECT_EQ(find("Main_Level.png")->getLocalZOrder(), 100);
        EXPECT_EQ(nextButton()->getPosition(), Vec2(ip + 954.5f, 710));
        EXPECT_FALSE(nextButton()->isVisible());
        // The counter, its plate and the next button share one corner; the button stays hidden
        // until the goal, when it takes the counter's place.
        EXPECT_EQ(find("Fruit_Counting_Button.png")->getPosition(), Vec2(ip + 954.5f, 707.5f));
        EXPECT_EQ(counter()->getPosition(), Vec2(ip + 954.5f, 710));
        EXPECT_EQ(counter()->getString(), "0");
        EXPECT_EQ(counter()->getFontSize(), 50);
        EXPECT_EQ(counter()->getDimensions(), Size(450, 55));
        EXPECT_EQ(counter()->getTextColor(), (Color4B{155, 37, 251, 255}));
        EXPECT_TRUE(counter()->isBold());
        // The leaves: the first two above the fruit, the rest behind it.
        EXPECT_EQ(find("Tree_Leaf_1.png")->getLocalZOrder(), 5);
        EXPECT_EQ(find("Tree_Leaf_2.png")->getLocalZOrder(), 4);
        EXPECT_EQ(find("Tree_Leaf_5.png")->getLocalZOrder(), 1);
        EXPECT_EQ(basketBack()->getPosition(), Vec2(512, 174));
        EXPECT_FLOAT_EQ(basketFront()->getScaleX(), 0.8f);
        EXPECT_FLOAT_EQ(basketFront()->getScaleY(), 0.7f);
        // The catch zone: never drawn, red, a flat box over the basket's mouth.
        EXPECT_FALSE(catchZone()->isVisible());
        EXPECT_EQ(catchZone()->getColor(), (Color3B{255, 0, 0}));
        // 58 units above the basket's own position; the drag test expects this height to stay the
        // same while the basket moves.
        EXPECT_EQ(catchZone()->getPosition(), Vec2(512, 232));
        EXPECT_FLOAT_EQ(catchZone()->getScaleX(), 0.7f);
        EXPECT_FLOAT_EQ(catchZone()->getScaleY(), 0.4f);
    }
}

TEST_F(FruitTest, DropsOneFruitAtOnceThenOneASecondAfterAPauseOfOneToFiveSeconds) {
    std::vector<long> pauses;
    // Fixed seeds make the run repeatable, and eight of them give the random pause room to differ.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The seed must be set before the scene is made, so the options are filled in here instead
        // of calling openGame().
        Options options = packOptions(1024, 768, "Fruit_miniGame");
        options.seed = seed;
        start(options);
        // Even the longest pause leaves enough to check: with 5 s, fruits drop at 0, 5, 6, 7 and 8
        // s.
        session->wait(9);
        std::vector<long> drops;
        std::vector<std::string> numbers;
        // Reads the raw trace, because the time at the front of each line is needed as well as the
        // text.
        for (const std::string& line : trace) {
            const std::string text = line.substr(line.find(' ') + 1);
            if (!startsWith(text, "log fruit tag = ")) continue;
            // Rounded to whole frames, so a stamp of 2.0167 s becomes frame 121 and the
            // differences can be compared exactly.
            drops.push_back(frameOf(line));
            numbers.push_back(text.substr(16));
        }
        ASSERT_GE(drops.size(), 4u);
        EXPECT_EQ(drops[0], 0) << "the first fruit drops when the scene is made";
        for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1));
        // The timer fires a whole number of seconds after the scene was made.
        const long pause = drops[1];
        EXPECT_GE(pause, 60);
        EXPECT_LE(pause, 5 * 60);
        EXPECT_EQ(pause % 60, 0);
        pauses.push_back(pause);
        // Starts at 2, as the gap between the first two drops is the random pause.
        for (size_t i = 2; i < drops.size(); ++i) EXPECT_EQ(drops[i] - drops[i - 1], 60);
    }
    std::sort(pauses.begin(), pauses.end());
    EXPECT_NE(pauses.front(), pauses.back()) << "the first pause is drawn at random";
}

TEST_F(FruitTest, FruitsFallFromTheCrownAndLeaveThroughTheBottom) {
    openGame();
    // Far from all fruits, so each one lives through its whole fall.
    catchZone()->setPositionX(-1000);  // catch nothing
    std::set<int> seen;
    std::set<std::string> kinds;
    float lowestX = 1024, highestX = 0;
    for (int frame = 0; frame < 120 * 60; ++frame, session->frames(1)) {
        for (const Node* fruit : fruits()) {
            // A tag seen before is skipped, so the checks below apply only to the frame in which a
            // fruit first shows.
            if (!seen.insert(fruit->getTag()).second) continue;
            // As it appears: at the top, at a whole x, in front of the back leaves.
            EXPECT_GT(fruit->getPositionY(), 678);
            EXPECT_EQ(fruit->getPositionX(), std::floor(fruit->getPositionX()));
            lowestX = std::min(lowestX, fruit->getPositionX());
            highestX = std::max(highestX, fruit->getPositionX());
            EXPECT_EQ(fruit->getLocalZOrder(), 4);
            EXPECT_FLOAT_EQ(fruit->getScaleX(), 1);
            kinds.insert(fruit->assetFile());
        }
    }
    // With the longest pause, 120 s give one fruit at the start and 115 from 5 s to 119 s, 116 in
    // all; the limit leaves one to spare.
    EXPECT_GE(seen.size(), 115u);
    EXPECT_GE(lowestX, 104);
    EXPECT_LE(highestX, 944);
    EXPECT_LT(lowestX, 150) << "the drops spread over the whole width";
    EXPECT_GT(highestX, 900);
    EXPECT_EQ(kinds.size(), 10u) << "all ten fruits show up";

    // A fruit falls to y -100 in 10 s and then removes itself: never more than 11 on the layer.
    EXPECT_LE(fruits().size(), 11u);
    // Waits for the next fruit to appear, so that its fall is timed from its first frame.
    const int before = fruits().back()->getTag();
    while (fruits().back()->getTag() == before) session->frames(1);
    Node* newest = fruits().back();
    const int tag = newest->getTag();
    const float x = newest->getPositionX();
    // One frame short of the 10 s fall, while the fruit must still exist. The ASSERT on the tag
    // guards the reads of newest that follow.
    session->frames(10 * 60 - 1);
    ASSERT_EQ(layer()->getChildByTag(tag), newest);
    // A fall of more than 778 units in 600 frames is about 1.3 units a frame, so the tolerance
    // covers the one frame still to go.
    EXPECT_NEAR(newest->getPositionY(), -100, 1.5);
    EXPECT_EQ(newest->getPositionX(), x);
    session->frames(2);
    EXPECT_EQ(layer()->getChildByTag(tag), nullptr);
}

TEST_F(FruitTest, TheBasketFollowsADragThatStartsOnItWithinItsRange) {
    for (auto [width, height, wide, ip] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        openGame(width, height);
        // A drag that starts beside the basket leaves it where it is.
        session->drag(onScreen({300, 174}), onScreen({600, 174}), 0.3);
        EXPECT_EQ(basketBack()->getPosition(), Vec2(512, 174));

        // The range in layer units; a shift of 0 gives 167 to 857, and a wide screen widens it on
        // both sides.
        const float left = 167 - ip, right = ip + 857;
        session->down(probe::screenCentre(basketBack()));
        // A move beyond the range is ignored, not cut to the limit. With a shift of 0, x 862
        // leaves the basket at 600, 856 is followed, 162 leaves it at 856 and 168 is followed. The
        // rows build on each other, so their order matters.
        const struct {
            float toX;
            float basketX;  // where the basket then stands
        } moves[] = {{600, 600}, {right + 5, 600}, {right - 1, right - 1}, {left - 5, right - 1}, {left + 1, left + 1}, {400, 400}};
        for (const auto& m : moves) {
            SCOPED_TRACE("to x " + std::to_string(m.toX));
            // The finger is at y 300, well above the basket, to show that only x is followed.
            session->move(onScreen({m.toX, 300}));
            // (Touches reach the layer through the window's pixels, so a point may move a little.)
            EXPECT_NEAR(basketBack()->getPositionX(), m.basketX, 0.5);
            EXPECT_EQ(basketBack()->getPositionY(), 184) << "it jumps to 184 on the first move";
            EXPECT_EQ(basketFront()->getPosition(), basketBack()->getPosition());
            // Back, front and zone must keep the same x; if the zone lagged behind, fruit would be
            // caught beside the basket.
            EXPECT_EQ(catchZone()->getPositionX(), basketBack()->getPositionX());
            EXPECT_EQ(catchZone()->getPositionY(), 232);
        }
        session->up(onScreen({400, 300}));
        // Once let go, a drag elsewhere does not move it.
        session->drag(onScreen({700, 500}), onScreen({650, 500}), 0.2);
        EXPECT_NEAR(basketBack()->getPositionX(), 400, 0.5);
    }
}

TEST_F(FruitTest, AFruitIsCaughtWhenItMeetsTheZoneBelowItsMiddleAndWithinReach) {
    // A catch needs four things at once: the boxes meet, the fruit is not above the zone's middle,
    // it is less than about 100 units away, and its opacity is not 254. Each failing row breaks
    // just one of them. The last row shows that 254 alone marks a caught fruit, not any value
    // below 255.
    const struct {
        const char* what;
        Vec2 offset;
        uint8_t opacity;
        bool caught;
    } cases[] = {
        {"in the middle", {0, 0}, 255, true},
        {"a little lower", {0, -50}, 255, true},
        {"just above the middle", {0, 1}, 255, false},
        {"99 to the side", {99, 0}, 255, true},
        {"101 to the side, boxes still meeting", {101, 0}, 255, false},
        {"within reach below, boxes apart", {0, -95}, 255, false},
        {"already caught", {0, 0}, 254, false},
        {"any other opacity", {0, 0}, 253, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each row, so the counter starts at 0 and a catch logs "counter 1".
        openGame();
        Node* fruit = fruits().front();
        hold(fruit, c.offset);
        fruit->setOpacity(c.opacity);
        const size_t from = mark();
        // A single frame is enough for the catch test to run once, and too short for a second
        // catch.
        session->frames(1);
        EXPECT_EQ(logLines(from, "counter").size(), c.caught ? 1u : 0u);
        if (!c.caught) continue;
        EXPECT_TRUE(inOrder(since(from), {"log ballon_view 1", "log counter 1", "sfx play \"liquid Drop.mp3\""}));
        EXPECT_EQ(counter()->getString(), "1");
        EXPECT_EQ(fruit->getOpacity(), 254);
        EXPECT_EQ(fruit->getLocalZOrder(), 2);
        // Into the basket, shrinking, then gone.
        session->frames(6);
        EXPECT_LT(fruit->getScaleX(), 0.8f);
        // The tag is saved while the node still exists; after the next frames the pointer may no
        // longer be used.
        const int tag = fruit->getTag();
        // 6 and 8 frames make 14, so the caught fruit is gone within a quarter of a second.
        session->frames(8);
        EXPECT_EQ(layer()->getChildByTag(tag), nullptr);
    }
}

TEST_F(FruitTest, TwoFruitsInTheZoneAreCaughtInTwoFramesOldestFirst) {
    openGame();
    // The first pause lasts at most 5 s, so 5.1 s is enough for a second fruit with any seed.
    session->wait(5.1);  // the second fruit has dropped
    std::vector<Node*> two = fruits();
    ASSERT_GE(two.size(), 2u);
    // The younger fruit is placed first, so being caught first depends on age and not on who
    // reached the zone first. Both offsets lie inside the catch limits.
    hold(two[1], {10, -5});
    hold(two[0], {-10, -5});
    size_t from = mark();
    // One frame takes one fruit only; the second waits for the next frame although it already
    // meets the zone.
    session->frames(1);
    EXPECT_EQ(logLines(from, "counter"), std::vector<std::string>{"counter 1"});
    EXPECT_EQ(two[0]->getOpacity(), 254);
    EXPECT_NE(two[1]->getOpacity(), 254);
    from = mark();
    session->frames(1);
    EXPECT_EQ(logLines(from, "counter"), std::vector<std::string>{"counter 2"});
    EXPECT_EQ(two[1]->getOpacity(), 254);
}

TEST_F(FruitTest, TheCatchTestLooksAtEveryFruitOnTheLayerAndNoOtherInTagOrder) {
    openGame();
    catchZone()->setPositionX(-1000);
    session->wait(200);  // some 200 fruits dropped, about 11 still falling
    const std::vector<Node*> falling = fruits();
    ASSERT_GE(falling.size(), 9u);
    const size_t from = mark();
    session->frames(1);
    std::vector<std::string> expected;
    // The log counts fruits from 1 while the tags start at 501, so tag 695 is logged as
    // "ballon_view 195".
    for (const Node* fruit : falling) expected.push_back("ballon_view " + std::to_string(fruit->getTag() - 500));
    // Comparing whole lists finds a skipped fruit, an extra node and a wrong order alike.
    EXPECT_EQ(logLines(from, "ballon_view"), expected);
}

TEST_F(FruitTest, TheNextButtonsAreaOpensTheJuiceSceneEvenBeforeItShows) {
    for (auto [width, height, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        openGame(width, height);
        ASSERT_FALSE(nextButton()->isVisible());
        // The touch goes to the button's box, which reacts although the button is not drawn.
        const std::vector<std::string> got = tapOn(nextButton());
        EXPECT_TRUE(inOrder(got, {"log Vec2(", "host showFullAd", "sfx stopall", "music stop",
                                  "sfx play \"fill_color.mp3\"", "scene replace fruit_juice fade=0.8"}));
        const auto bursts = probe::childrenShowing(layer(), "Blast_Creck.plist");
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts.front()->getPosition(), nextButton()->getPosition());
        // The fade of 0.8 s is 48 frames; one more and the new scene is running.
        session->frames(49);
        EXPECT_EQ(probe::runningSceneName(), "fruit_juice");
    }
}

// A child who keeps the basket under the lowest falling fruit for three minutes catches every
// fruit: the leaves fall at 50, the drops stop at 55, the fruit still falling is caught too.
TEST_F(FruitTest, ABasketThatFollowsTheFruitCatchesThemAll) {
    for (auto [width, height, wide, ip] : kScreens) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        openGame(width, height);
        // The finger stays down for the whole game, as the basket follows only a drag that began
        // on it.
        session->down(probe::screenCentre(basketBack()));
        for (int frame = 0; frame < 3 * 60 * 60; ++frame) {
            const Node* lowest = nullptr;
            // Fruits already caught keep opacity 254 while they shrink; following them would hold
            // the basket back from the next one.
            for (const Node* fruit : fruits())
                if (fruit->getOpacity() != 254 && (!lowest || fruit->getPositionY() < lowest->getPositionY())) lowest = fruit;
            // Moves outside the range are ignored, so x is limited here to keep the basket moving.
            // Even with a shift of 0 the outermost drops stay in reach: x 104 is 63 units from the
            // limit 167, and x 944 is 87 from 857. With nothing to catch, the basket returns to
            // the middle.
            const float x = lowest ? std::clamp(lowest->getPositionX(), 167 - ip, ip + 857) : 512;
            session->move(onScreen({x, 184}));
        }
        session->up(onScreen({512, 184}));

        // Every catch counted in turn, each with its sound.
        const std::vector<std::string> all = since(0);
        std::vector<std::string> counts, drops;
        size_t goalAt = 0, lastDropAt = 0, fiftyFifthAt = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (startsWith(all[i], "log counter ")) counts.push_back(all[i].substr(12));
            if (startsWith(all[i], "log fruit tag = ")) { drops.push_back(all[i]); lastDropAt = i; }
            if (all[i] == "log counter 50") goalAt = i;
            if (all[i] == "log counter 55") fiftyFifthAt = i;
        }
        // The total may exceed 55, because fruits already in the air when the drops stop are still
        // caught and counted.
        ASSERT_GE(counts.size(), 55u);
        for (size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(counts[i], std::to_string(i + 1));
        EXPECT_EQ(counts.size(), drops.size()) << "no fruit was missed";
        EXPECT_EQ(countStarting(all, "sfx play \"liquid Drop.mp3\""), counts.size());
        // The goal: the fanfare right after the fiftieth catch's drop sound, and only then.
        EXPECT_EQ(countStarting(all, "sfx play \"ViewDone.mp3\""), 1u);
        EXPECT_TRUE(inOrder({all.begin() + long(goalAt), all.end()},
                            {"log counter 50", "sfx play \"liquid Drop.mp3\"", "sfx play \"ViewDone.mp3\""}));
        EXPECT_LT(lastDropAt, fiftyFifthAt) << "no fruit drops after the 55th catch";

        EXPECT_FALSE(counter()->isVisible());
        // The counter is hidden at the goal but its text goes on counting to the last fruit.
        EXPECT_EQ(counter()->getString(), std::to_string(counts.size()));
        EXPECT_TRUE(nextButton()->isVisible());
        EXPECT_GT(nextButton()->getNumberOfRunningActions(), 0u) << "the next button pulses";
        const auto leaves = probe::childrenShowing(layer(), "Leaf.plist");
        // One emitter, although the count runs on past 50: the goal is celebrated once.
        ASSERT_EQ(leaves.size(), 1u);
        EXPECT_EQ(leaves.front()->getPosition(), Vec2(512, 800));
        EXPECT_EQ(leaves.front()->getLocalZOrder(), 10);
        EXPECT_TRUE(fruits().empty());

        EXPECT_TRUE(inOrder(tapOn(nextButton()), {"host showFullAd", "scene replace fruit_juice fade=0.8"}));
    }
}
