// The three magic colouring pictures, driven headless on the generated asset pack: each part
// is touched where its picture shows and no part above it does (found from the pictures'
// pixels and the parts' boxes, never from assumed sizes), coloured topmost first, celebrated
// at N - 1, and the buttons lead between the pictures and back to the drawing page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "drawing/Magic_View.h"
#include "drawing/Magic_View_1_1.h"
#include "drawing/Magic_View_2.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "SceneTest.h"
#include "start/AppDelegate.h"
#include "TestScreens.h"

using namespace engine;
using MagicViewKit::Board;

namespace {

struct PictureCase {
    const char* scene;
    const MagicViewKit::Picture& (*picture)();
    const char* first;   // where the first button leads
    const char* second;  // and the second
    bool adOnCreation;
};
const PictureCase kPictures[] = {
    {"Magic_View", &Magic_View::picture, "Magic_View_1_1", "Magic_View_2", false},
    {"Magic_View_1_1", &Magic_View_1_1::picture, "Magic_View", "Magic_View_2", true},
    {"Magic_View_2", &Magic_View_2::picture, "Magic_View_1_1", "Magic_View", true},
};

class MagicViewTest : public SceneTest {
protected:
    const Board& board() const {
        if (auto* v = dynamic_cast<Magic_View*>(layer())) return v->getBoard();
        if (auto* v = dynamic_cast<Magic_View_1_1*>(layer())) return v->getBoard();
        return dynamic_cast<Magic_View_2&>(*layer()).getBoard();
    }

    // The alpha of the picture `sprite` shows at a point on screen (design units); 0 outside.
    int alphaAt(const Sprite* sprite, Vec2 screen) {
        const Image& image = pixelsOf(sprite->assetFile());
        const Vec2 p = sprite->convertToNodeSpace(screen);
        const int x = int(std::floor(p.x)), y = image.height - 1 - int(std::floor(p.y));
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
        return image.at(x, y)[3];
    }
    // Whether the part shows solidly all around the point (so that the one pixel the hit test
    // reads is surely on it), or is clear all around it.
    bool solidAround(const Sprite* part, Vec2 at) { return minMaxAround(part, at).first >= 250; }
    bool clearAround(const Sprite* part, Vec2 at) { return minMaxAround(part, at).second == 0; }

    // A point on screen where part k's line drawing shows and no part above it does: there a
    // touch colours part k. The one nearest the middle of the part's box on screen, away from
    // the buttons drawn over the picture (a touch there also leaves it).
    std::optional<Vec2> touchPointFor(int k) {
        const Board& b = board();
        const Rect box = probe::screenBox(b.linePart(k));
        std::vector<Rect> buttons;
        for (Node* child : layer()->getChildren())
            if (child->getLocalZOrder() > b.partCount() && dynamic_cast<Sprite*>(child))
                buttons.push_back(probe::screenBox(child));
        // Nearest to the middle first.
        std::vector<Vec2> candidates;
        for (float y = std::max(box.getMinY(), 4.0f); y < std::min(box.getMaxY(), 764.0f); y += 3)
            for (float x = std::max(box.getMinX(), 4.0f); x < std::min(box.getMaxX(), 1020.0f); x += 3)
                candidates.emplace_back(x, y);
        const Vec2 middle(box.getMidX(), box.getMidY());
        std::sort(candidates.begin(), candidates.end(),
                  [&](Vec2 a, Vec2 c) { return a.distance(middle) < c.distance(middle); });
        for (const Vec2 at : candidates) {
            if (!solidAround(b.linePart(k), at)) continue;
            if (std::any_of(buttons.begin(), buttons.end(), [&](const Rect& r) { return r.containsPoint(at); })) continue;
            bool covered = false;
            for (int j = k + 1; j <= b.partCount() && !covered; ++j) covered = !clearAround(b.linePart(j), at);
            if (!covered) return at;
        }
        return std::nullopt;
    }
    // A point inside part k's box where its picture is clear, over part `below`, which shows
    // there, with nothing else above `below`.
    std::optional<Vec2> fallThroughPoint(int k, int below) {
        const Board& b = board();
        const Rect box = probe::screenBox(b.linePart(k));
        for (float y = box.getMinY() + 2; y < box.getMaxY() - 2; y += 2)
            for (float x = box.getMinX() + 2; x < box.getMaxX() - 2; x += 2) {
                const Vec2 at(x, y);
                if (x < 4 || y < 4 || x > 1020 || y > 764 || !solidAround(b.linePart(below), at)) continue;
                bool clear = true;
                for (int j = below + 1; j <= b.partCount() && clear; ++j) clear = clearAround(b.linePart(j), at);
                if (clear) return at;
            }
        return std::nullopt;
    }

    // Colours parts N down to 2: the picture is celebrated.
    void colourAllButOne() {
        for (int k = board().partCount(); k >= 2; --k) {
            const auto at = touchPointFor(k);
            ASSERT_TRUE(at) << "part " << k;
            tapAt(*at);
        }
        ASSERT_EQ(board().getColouredCount(), board().partCount() - 1);
    }

private:
    std::pair<int, int> minMaxAround(const Sprite* part, Vec2 at) {
        int lo = 255, hi = 0;
        for (float dy : {-2.f, 0.f, 2.f})
            for (float dx : {-2.f, 0.f, 2.f}) {
                const int a = alphaAt(part, at + Vec2(dx, dy));
                lo = std::min(lo, a);
                hi = std::max(hi, a);
            }
        return {lo, hi};
    }
    const Image& pixelsOf(const std::string& file) {
        auto it = pictures.find(file);
        if (it == pictures.end()) {
            std::string bytes;
            FileUtils::readFile(assetPackDir() + "/" + file, bytes);
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            it = pictures.emplace(file, image ? *image : Image()).first;
        }
        return it->second;
    }
    std::map<std::string, Image> pictures;
};

bool showsOnScreen(const Node* node) {
    const Rect r = probe::screenBox(node);
    return r.getMinX() >= 0 && r.getMaxX() <= 1024 && r.getMinY() >= 0 && r.getMaxY() <= 768;
}

// Every part of every picture can be coloured, on a 4:3 and a wide screen; the clap, the
// bubbles and the buttons come once, when all parts but one are coloured.
TEST_F(MagicViewTest, EveryPartColoursAndThePictureIsCelebratedAtAllButOne) {
    for (const PictureCase& c : kPictures) {
        for (auto [w, h, wide, shift] : kScreens) {
            SCOPED_TRACE(std::string(c.scene) + " on " + std::to_string(w) + "x" + std::to_string(h));
            open(c.scene, w, h);
            const Board& b = board();
            const int n = b.partCount();
            EXPECT_EQ(n, int(c.picture().parts.size()));
            EXPECT_EQ(layer()->getScaleX(), isIphone5 ? c.picture().wideScreenScaleX : 1.0f);

            for (int k = n; k >= 1; --k) {
                SCOPED_TRACE("part " + std::to_string(k));
                const auto at = touchPointFor(k);
                ASSERT_TRUE(at) << "part " << k << " shows nowhere on screen";
                const size_t from = mark();
                session->tap(*at);
                const auto events = since(from);
                EXPECT_EQ(b.getColouredCount(), n - k + 1);
                EXPECT_FALSE(b.linePart(k)->isVisible());
                EXPECT_TRUE(b.colourPart(k)->isVisible());
                EXPECT_EQ(countStarting(events, "sfx play \"fill_color.mp3\""), 1u);
                const bool celebration = b.getColouredCount() == n - 1;
                EXPECT_EQ(countStarting(events, "sfx play \"effect_clap.mp3\""), celebration ? 1u : 0u);
                EXPECT_EQ(findAll("StarColor.plist").size(), size_t(n - k + 1));
                ASSERT_EQ(probe::runningSceneName(), c.scene);
                // Until the celebration the buttons lie off-screen, hidden.
                for (const char* button : {c.picture().first.picture, c.picture().second.picture}) {
                    EXPECT_EQ(find(button)->isVisible(), b.getColouredCount() >= n - 1) << button;
                    EXPECT_EQ(showsOnScreen(find(button)), b.getColouredCount() >= n - 1) << button;
                }
            }
            EXPECT_EQ(findAll("Bubble_1.plist").size(), 1u);
            const Vec2 first = find(c.picture().first.picture)->getPosition();
            const Vec2 second = find(c.picture().second.picture)->getPosition();
            EXPECT_EQ(first, Vec2(float(iphonePos) + 820, 710));
            EXPECT_EQ(second, Vec2(float(iphonePos) + 950, 710));
        }
    }
}

// A touch on a clear pixel of a part reaches the part under it; a coloured part only sounds; a
// touch on no part does nothing.
TEST_F(MagicViewTest, ClearPixelsFallThroughAndColouredPartsOnlySound) {
    open("Magic_View");
    const Board& b = board();
    // Piece 2 (a star) stands on piece 1: beside the star's points piece 1 shows.
    const auto beside = fallThroughPoint(2, 1);
    ASSERT_TRUE(beside);
    ASSERT_TRUE(probe::screenBox(b.linePart(2)).containsPoint(*beside));
    tapAt(*beside);
    EXPECT_EQ(b.getColouredCount(), 1);
    EXPECT_TRUE(b.colourPart(1)->isVisible());
    EXPECT_FALSE(b.colourPart(2)->isVisible());

    const auto again = tapAt(*beside);
    EXPECT_EQ(b.getColouredCount(), 1);
    EXPECT_EQ(countStarting(again, "sfx play"), 1u);
    EXPECT_EQ(countStarting(again, "sfx play \"fill_color.mp3\""), 1u);
    EXPECT_EQ(findAll("StarColor.plist").size(), 1u);

    // The bottom of the screen, below every part.
    const auto nothing = tapAt({512, 4});
    EXPECT_EQ(countStarting(nothing, "sfx play"), 0u);
    EXPECT_EQ(b.getColouredCount(), 1);
}

// Where parts overlap the higher one wins: a point on both colours only the higher.
TEST_F(MagicViewTest, WhereTwoPartsShowTheHigherOneIsColoured) {
    open("Magic_View");
    const Board& b = board();
    const Rect top = probe::screenBox(b.linePart(15)), under = probe::screenBox(b.linePart(13));
    ASSERT_TRUE(top.intersectsRect(under));
    std::optional<Vec2> both;
    for (float y = top.getMinY(); y < top.getMaxY() && !both; y += 2)
        for (float x = top.getMinX(); x < top.getMaxX() && !both; x += 2)
            if (solidAround(b.linePart(15), {x, y}) && solidAround(b.linePart(13), {x, y})) both = Vec2(x, y);
    ASSERT_TRUE(both);
    tapAt(*both);
    EXPECT_TRUE(b.colourPart(15)->isVisible());
    EXPECT_FALSE(b.colourPart(13)->isVisible());
}

// The buttons lead to the other two pictures behind a 0.1 s fade, with the colouring cue.
TEST_F(MagicViewTest, TheButtonsLeadToTheOtherPictures) {
    for (const PictureCase& c : kPictures) {
        for (int which : {0, 1}) {
            SCOPED_TRACE(std::string(c.scene) + " button " + std::to_string(which + 1));
            open(c.scene);
            colourAllButOne();
            Node* button = find(which == 0 ? c.picture().first.picture : c.picture().second.picture);
            const char* target = which == 0 ? c.first : c.second;
            const Vec2 at = probe::screenCentre(button);
            const size_t from = mark();
            session->down(at);
            // One picture takes its buttons as the touch begins, the others as it ends.
            EXPECT_EQ(countStarting(since(from), "scene replace"), c.picture().buttonsOnTouchBegan ? 1u : 0u);
            session->up(at);
            const auto events = since(from);
            EXPECT_TRUE(inOrder(events, {"sfx play \"fill_color.mp3\"", "scene replace " + std::string(target) + " fade=0.1"}));
            EXPECT_EQ(countStarting(events, "scene replace"), 1u);
            session->wait(0.2);
            EXPECT_EQ(probe::runningSceneName(), target);
        }
    }
}

// A whole visit of the first picture and on to the second, event by event.
TEST_F(MagicViewTest, AScriptedVisitGivesExactlyItsEvents) {
    open("Magic_View");
    EXPECT_FALSE(hasEvent("host showFullAd"));
    const Board& b = board();
    const std::string colour = "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1";
    auto step = [&](Vec2 at) {
        const size_t from = mark();
        session->tap(at);
        session->wait(0.3);
        return effects(since(from));
    };
    const int n = b.partCount();
    const Vec2 top = *touchPointFor(n);
    EXPECT_TRUE(exactly(step(top), {colour}));
    EXPECT_TRUE(exactly(step(top), {colour}));  // already coloured
    EXPECT_TRUE(exactly(step({512, 4}), {}));    // on no part
    for (int k = n - 1; k >= 3; --k) EXPECT_TRUE(exactly(step(*touchPointFor(k)), {colour})) << k;
    EXPECT_TRUE(exactly(step(*touchPointFor(2)), {colour, "sfx play \"effect_clap.mp3\""}));
    EXPECT_TRUE(exactly(step(*touchPointFor(1)), {colour}));  // the last part: no second celebration
    // The button stands over the coloured first part: the touch sounds it as it begins, and
    // leads on as it ends.
    ASSERT_EQ(b.linePart(1)->isVisible(), false);
    EXPECT_TRUE(exactly(step(probe::screenCentre(find("Magic_Btn2.png"))),
                        {colour, colour, "host showFullAd", "scene replace Magic_View_1_1 fade=0.1"}));
    EXPECT_EQ(probe::runningSceneName(), "Magic_View_1_1");
    const size_t from = mark();
    session->key(6);
    EXPECT_TRUE(exactly(effects(since(from)),
                        {"sfx stopall", "music stop", colour, "scene replace DrawPage fade=0"}));
}

TEST_F(MagicViewTest, TheExitButtonStandsOnTopFlippedAndPulsesAsItLeaves) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        EXPECT_EQ(hasEvent("host showFullAd"), c.adOnCreation);
        EXPECT_EQ(find("Main_Exit.png")->getLocalZOrder(), c.picture().exitZ);
        EXPECT_TRUE(static_cast<Sprite*>(find("Main_Exit.png"))->isFlippedX());
        const auto exit = tapNode("Main_Exit.png");
        EXPECT_TRUE(inOrder(exit, {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace DrawPage fade=0"}));
        EXPECT_EQ(find("Main_Exit.png")->getNumberOfRunningActions(), 1u);  // the press pulse
        // The back key: in the navigation table.
    }
}

}  // namespace
