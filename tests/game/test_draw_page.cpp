// The drawing page, driven headless on the generated asset pack: its layout from the node boxes,
// paging with the arrows' enabled state, strokes read back from the paint layer's pixels, the
// eraser and the current-tool rule, clearing, saving the whole page, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "drawing/DrawPage.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "SceneTest.h"
#include "start/AppDelegate.h"
#include "TestScreens.h"

using namespace engine;

namespace {

constexpr Color3B kPencil1{122, 82, 177}, kPencil2{214, 42, 133}, kPencil5{34, 127, 197};
constexpr Color3B kGrey{166, 166, 166}, kWhite{255, 255, 255};

std::optional<Image> decodeFile(const std::string& path) {
    std::string bytes;
    FileUtils::readFile(path, bytes);
    return decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// A pixel of a picture with rows from the top, at a point given from the bottom.
Color4B pixelFromBottom(const Image& image, Vec2 p) {
    const uint8_t* px = image.at(int(p.x), image.height - 1 - int(p.y));
    return {px[0], px[1], px[2], px[3]};
}

// The pencil's colour, fully opaque (the GPU's rounding may differ by one).
::testing::AssertionResult paintIs(Color4B actual, Color3B colour) {
    auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    if (near(actual.r, colour.r) && near(actual.g, colour.g) && near(actual.b, colour.b) && actual.a == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "paint (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ", " << int(actual.a) << ")";
}

::testing::AssertionResult rgbaNear(Color4B a, Color4B b) {
    auto near = [](int x, int y) { return std::abs(x - y) <= 2; };
    if (near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ", " << int(a.a)
                                         << ") is not (" << int(b.r) << ", " << int(b.g) << ", " << int(b.b) << ", "
                                         << int(b.a) << ")";
}

class DrawPageTest : public SceneTest {
protected:
    DrawPage* page() const { return dynamic_cast<DrawPage*>(layer()); }
    Sprite* pencil(int i) { return findAs<Sprite>("Draw_Pencil" + std::to_string(i) + ".png"); }
    Sprite* tool(int k) { return findAs<Sprite>("ColorBtn" + std::to_string(k) + ".png"); }
    Sprite* lineDrawing() {
        for (Node* child : layer()->getChildren())
            if (child->assetFile().rfind("DrawPage_", 0) == 0) return static_cast<Sprite*>(child);
        return nullptr;
    }

    // A stroke across the middle of the drawing, from a quarter of its width to three quarters,
    // in the layer's space, and the same on screen.
    std::pair<Vec2, Vec2> strokeInLayer() {
        const Rect box = lineDrawing()->getBoundingBox();
        return {{box.getMinX() + box.size.width / 4, box.getMidY()}, {box.getMaxX() - box.size.width / 4, box.getMidY()}};
    }
    // Drags across the stroke in `seconds` (one move a frame).
    void stroke(double seconds) {
        const auto [a, b] = strokeInLayer();
        session->drag(onScreen(a), onScreen(b), seconds);
    }

    Image paint() { return page()->getPaintLayer()->readPixels(); }

    // The straight pixel of the picture a sprite of the layer shows at a point of the layer's
    // space (clear outside it; the page's sprites stand unscaled and upright).
    Color4B pictureAt(const Node* node, Vec2 p) {
        auto it = pictures.find(node->assetFile());
        if (it == pictures.end()) {
            const auto image = decodeFile(assetPackDir() + "/" + node->assetFile());
            it = pictures.emplace(node->assetFile(), image ? *image : Image()).first;
        }
        const Image& image = it->second;
        const Vec2 q = p - node->getBoundingBox().origin;
        if (q.x < 0 || q.y < 0 || q.x >= float(image.width) || q.y >= float(image.height)) return {0, 0, 0, 0};
        return pixelFromBottom(image, q);
    }
    std::map<std::string, Image> pictures;
    // The paint at every whole unit along the stroke.
    std::vector<Color4B> alongTheStroke() {
        const Image image = paint();
        const auto [a, b] = strokeInLayer();
        std::vector<Color4B> out;
        for (float x = a.x; x <= b.x; x += 1) out.push_back(pixelFromBottom(image, {x, a.y}));
        return out;
    }
    bool noPaintAnywhere() {
        const Image image = paint();
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            if (image.pixels[i]) return false;
        return !image.pixels.empty();
    }
};

// ---- layout

TEST_F(DrawPageTest, StartsOnTheFourthDrawingWithTheBackArrowDisabledAndPencilOneSelected) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open("DrawPage", w, h);
        EXPECT_EQ(page()->getPageNumber(), 1);
        EXPECT_EQ(page()->getCurrentTool(), DrawPage::kMagic);
        EXPECT_EQ(lineDrawing()->assetFile(), "DrawPage_4.png");
        EXPECT_EQ(find("Draw_Back.png")->getOpacity(), 254);
        EXPECT_EQ(find("Draw_Back.png")->getColor(), kGrey);
        EXPECT_EQ(find("Draw_Next.png")->getOpacity(), 255);
        EXPECT_EQ(find("Draw_Next.png")->getColor(), kWhite);
        EXPECT_EQ(probe::screenBox(find("Draw_Next.png")).getMaxY(), 183);  // hangs from its top edge
        EXPECT_EQ(probe::screenBox(find("Draw_Back.png")).getMinY(), 687);  // stands on its bottom edge
        EXPECT_TRUE(noPaintAnywhere());
        EXPECT_EQ(page()->getPaintLayer()->getContentSize(), Size(1024, 768));

        // Pencils from y 717 down and tool buttons from 575 down, each 7 units under the last;
        // every one reachable on screen.
        for (int i = 1; i <= DrawPage::kPencils; ++i) {
            EXPECT_EQ(pencil(i)->getColor(), i == 1 ? kGrey : kWhite) << i;
            EXPECT_EQ(pencil(i)->getPositionX(), float(iphonePos) + 1065);
            if (i > 1) {
                EXPECT_EQ(pencil(i - 1)->getBoundingBox().getMinY() - 7, pencil(i)->getBoundingBox().getMaxY());
            }
            EXPECT_LT(probe::screenBox(pencil(i)).getMinX(), 1024 - 40) << "pencil " << i << " shows too little";
        }
        EXPECT_EQ(pencil(1)->getPositionY(), 717);
        EXPECT_EQ(tool(1)->getPosition(), Vec2(60 - float(iphonePos), 690));
        EXPECT_EQ(tool(2)->getPositionY(), 575);
        for (int k = 3; k <= DrawPage::kTools; ++k)
            EXPECT_EQ(tool(k - 1)->getBoundingBox().getMinY() - 7, tool(k)->getBoundingBox().getMaxY());
        for (int k = 1; k <= DrawPage::kTools; ++k) EXPECT_GE(probe::screenBox(tool(k)).getMinX(), 0);

        // On the wide screen the squeezed layer shows the frame again on both sides.
        EXPECT_EQ(layer()->getScaleX(), isIphone5 ? 0.75f : 1.0f);
        const auto frames = findAll("Draw_Bg.png");
        ASSERT_EQ(frames.size(), isIphone5 ? 3u : 1u);
        if (isIphone5) {
            EXPECT_EQ(frames[0]->getLocalZOrder(), -1);
            EXPECT_EQ(frames[0]->getPositionX(), 512 + 1024);
            EXPECT_EQ(frames[1]->getPositionX(), 512 - 1024);
        }
    }
}

// ---- paging

TEST_F(DrawPageTest, TheArrowsPageOneToTenAndEmptyThePage) {
    open("DrawPage");
    Node* next = find("Draw_Next.png");
    Node* back = find("Draw_Back.png");
    stroke(0.2);
    ASSERT_FALSE(noPaintAnywhere());

    auto events = tapOn(next);
    EXPECT_EQ(countStarting(events, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(lineDrawing()->assetFile(), "DrawPage_2.png");
    EXPECT_EQ(back->getOpacity(), 255);
    EXPECT_EQ(back->getColor(), kWhite);
    EXPECT_TRUE(noPaintAnywhere());

    // While its pulse runs, the arrow ignores taps.
    EXPECT_EQ(countStarting(tapOn(next), "sfx play"), 0u);
    EXPECT_EQ(page()->getPageNumber(), 2);
    session->wait(0.3);

    tapOn(back);
    EXPECT_EQ(lineDrawing()->assetFile(), "DrawPage_1.png");
    EXPECT_EQ(back->getOpacity(), 254);
    EXPECT_EQ(back->getColor(), kGrey);
    session->wait(0.3);
    EXPECT_EQ(countStarting(tapOn(back), "sfx play"), 0u);  // disabled at page 1
    EXPECT_EQ(page()->getPageNumber(), 1);

    for (int p = 2; p <= DrawPage::kPages; ++p) {
        tapOn(next);
        session->wait(0.3);
        EXPECT_EQ(lineDrawing()->assetFile(), "DrawPage_" + std::to_string(p) + ".png");
    }
    EXPECT_EQ(next->getOpacity(), 254);
    EXPECT_EQ(next->getColor(), kGrey);
    EXPECT_EQ(countStarting(tapOn(next), "sfx play"), 0u);  // disabled at page 10
    EXPECT_EQ(page()->getPageNumber(), DrawPage::kPages);
}

// ---- painting

TEST_F(DrawPageTest, AStrokeLeavesAContinuousLineHoweverFast) {
    for (auto [w, h, wide, shift] : kScreens) {
        for (double seconds : {1.0, 0.05, 1.0 / 60}) {  // 60 moves, 3 moves, one move
            SCOPED_TRACE(std::to_string(w) + " in " + std::to_string(seconds) + " s");
            open("DrawPage", w, h);
            stroke(seconds);
            for (Color4B c : alongTheStroke()) ASSERT_TRUE(paintIs(c, kPencil1));
            // The brush's width and nothing more: 40 units off the line stays clean.
            const auto [a, b] = strokeInLayer();
            EXPECT_EQ(pixelFromBottom(paint(), (a + b) * 0.5f + Vec2(0, 40)).a, 0);
        }
    }
}

// The same touch on the drawing, with a move that goes nowhere and with one that goes 30 units:
// only the second paints, from where it went down to where it went.
TEST_F(DrawPageTest, ATouchPaintsOnlyWhenItMoves) {
    const struct {
        const char* what;
        Vec2 move;
    } cases[] = {{"no move", {0, 0}}, {"one move", {30, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open("DrawPage");
        const Vec2 from = strokeInLayer().first, to = from + c.move;
        session->down(onScreen(from));
        session->move(onScreen(to));
        session->up(onScreen(to));
        if (c.move == Vec2(0, 0)) {
            EXPECT_TRUE(noPaintAnywhere());
            continue;
        }
        const Image image = paint();
        for (Vec2 p : {from, (from + to) * 0.5f, to}) EXPECT_TRUE(paintIs(pixelFromBottom(image, p), kPencil1));
        EXPECT_EQ(pixelFromBottom(image, from + Vec2(0, 40)).a, 0);  // the brush's width and no more
    }
}

TEST_F(DrawPageTest, APencilPaintsInItsColourAndShowsAsSelected) {
    open("DrawPage");
    const auto events = tapOn(pencil(5));
    EXPECT_EQ(countStarting(events, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_EQ(pencil(5)->getColor(), kGrey);
    EXPECT_EQ(pencil(1)->getColor(), kWhite);
    EXPECT_EQ(page()->getSelectedPencil(), 5);
    EXPECT_EQ(page()->getCurrentTool(), DrawPage::kMagic);  // choosing a pencil is no tool
    stroke(0.2);
    for (Color4B c : alongTheStroke()) ASSERT_TRUE(paintIs(c, kPencil5));
}

// The eraser rubs paint away and stays the current tool, ignored, until the page is cleared,
// even when a pencil has been chosen meanwhile.
TEST_F(DrawPageTest, TheEraserRemovesPaintAndOnlyClearingGivesItBack) {
    open("DrawPage");
    tapOn(pencil(5));
    stroke(0.2);

    auto events = tapOn(tool(DrawPage::kEraser));
    EXPECT_EQ(countStarting(events, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_TRUE(page()->isEraserOn());
    EXPECT_EQ(page()->getCurrentTool(), DrawPage::kEraser);
    for (int i = 1; i <= DrawPage::kPencils; ++i) EXPECT_EQ(pencil(i)->getColor(), kWhite) << i;
    stroke(0.05);
    for (Color4B c : alongTheStroke()) ASSERT_EQ(c.a, 0);
    EXPECT_TRUE(noPaintAnywhere());  // the eraser is wider than the brush

    session->wait(0.5);
    EXPECT_EQ(countStarting(tapOn(tool(DrawPage::kEraser)), "sfx play"), 0u);

    tapOn(pencil(2));
    EXPECT_FALSE(page()->isEraserOn());
    stroke(0.2);
    for (Color4B c : alongTheStroke()) ASSERT_TRUE(paintIs(c, kPencil2));
    EXPECT_EQ(countStarting(tapOn(tool(DrawPage::kEraser)), "sfx play"), 0u);
    EXPECT_FALSE(page()->isEraserOn());

    // Clearing empties the paint but keeps the page; then the eraser answers again.
    tapOn(find("Draw_Next.png"));
    stroke(0.2);
    session->wait(0.5);
    events = tapOn(tool(DrawPage::kClear));
    EXPECT_EQ(countStarting(events, "sfx play \"ObjTap.mp3\""), 1u);
    EXPECT_TRUE(noPaintAnywhere());
    EXPECT_EQ(page()->getPageNumber(), 2);
    EXPECT_EQ(page()->getCurrentTool(), DrawPage::kHome);
    EXPECT_EQ(page()->getSelectedPencil(), 1);
    EXPECT_EQ(pencil(1)->getColor(), kGrey);
    EXPECT_EQ(pencil(2)->getColor(), kWhite);
    session->wait(0.5);
    tapOn(tool(DrawPage::kEraser));
    EXPECT_TRUE(page()->isEraserOn());
}

// ---- saving

TEST_F(DrawPageTest, SavingWritesTheWholePageAndHandsItToTheAlbum) {
    for (auto [w, h, wide, shift] : kScreens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open("DrawPage", w, h);
        stroke(0.2);
        const std::string file = (std::filesystem::path(session->writableDir()) / "Image_Save.png").string();
        ASSERT_FALSE(std::filesystem::exists(file));
        const auto events = tapOn(tool(DrawPage::kSave));
        EXPECT_TRUE(inOrder(events, {"sfx play \"ObjTap.mp3\"", "host SaveImageToAlbum"}));
        EXPECT_EQ(page()->getCurrentTool(), DrawPage::kMagic);  // saving is no mode
        const auto saved = decodeFile(file);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->width, 1024);
        ASSERT_EQ(saved->height, 768);
        // The game finds the file it wrote, as it finds its pictures.
        RefPtr<Sprite> reopened = Sprite::create("Image_Save.png");
        EXPECT_EQ(reopened->getContentSize(), Size(1024, 768));

        // Each picture shows in the saved page where nothing drawn later covers it: a fully
        // opaque patch of it where every later node is clear. The page is saved as the layer
        // draws, so squeezed on the wide screen, as it shows.
        const std::vector<Node*>& children = layer()->getChildren();
        const Image paintNow = paint();
        auto clearAt = [&](Node* n, Vec2 p) {
            return n == page()->getPaintLayer() ? pixelFromBottom(paintNow, p).a == 0 : pictureAt(n, p).a == 0;
        };
        for (const std::string name : {"Draw_white_p.png", "DrawPage_4.png", "Draw_Bg.png", "Draw_Side_Panel.png",
                                       "Draw_Pencil3.png", "ColorBtn4.png", "Draw_Next.png"}) {
            SCOPED_TRACE(name);
            Node* node = probe::childrenShowing(layer(), name).back();
            const auto later = std::find(children.begin(), children.end(), node) + 1;
            const Rect box = node->getBoundingBox();
            std::optional<Vec2> at;
            for (float y = box.getMinY() + 3; y < box.getMaxY() - 3 && !at; y += 3)
                for (float x = box.getMinX() + 3; x < box.getMaxX() - 3 && !at; x += 3) {
                    const Vec2 p(x, y), shown = onScreen(p);
                    if (shown.x < 3 || shown.x >= 1021 || y < 3 || y >= 765 || pictureAt(node, p).a != 255) continue;
                    bool uniform = true;
                    for (float dy = -3; dy <= 3 && uniform; dy += 1)
                        for (float dx = -3; dx <= 3 && uniform; dx += 1) {
                            const Vec2 q = p + Vec2(dx, dy);
                            const Color4B c = pictureAt(node, q), here = pictureAt(node, p);
                            uniform = c.r == here.r && c.g == here.g && c.b == here.b && c.a == here.a &&
                                      std::all_of(later, children.end(), [&](Node* n) { return clearAt(n, q); });
                        }
                    if (uniform) at = p;
                }
            ASSERT_TRUE(at) << "no uncovered pixel";
            const Color4B want = pictureAt(node, *at), got = pixelFromBottom(*saved, onScreen(*at));
            EXPECT_TRUE(rgbaNear(got, want)) << "at " << at->x << ", " << at->y;
        }
        // And the paint, under the line drawing.
        const auto [a, b] = strokeInLayer();
        int painted = 0;
        for (float x = a.x; x <= b.x; x += 7) {
            const Color4B p = pixelFromBottom(paintNow, {x, a.y});
            const Color4B s = pixelFromBottom(*saved, onScreen({x, a.y}));
            const Color4B line = pictureAt(lineDrawing(), {x, a.y});
            if (line.a == 0 && paintIs(p, kPencil1)) painted += paintIs(s, kPencil1);
        }
        EXPECT_GT(painted, 10);
    }
}

// A page that cannot be written is not handed to the album (it would get an old picture, or
// none); the engine says why.
TEST_F(DrawPageTest, APageThatCannotBeWrittenIsNotHandedToTheAlbum) {
    open("DrawPage");
    // A folder in the way of the file.
    std::filesystem::create_directories(std::filesystem::path(session->writableDir()) / "Image_Save.png" / "in-the-way");
    const auto events = tapOn(tool(DrawPage::kSave));
    EXPECT_TRUE(exactly(effects(events), {"sfx play \"ObjTap.mp3\"",
                                          "log render texture: \"Image_Save.png\" not saved: the file cannot be written: Is a directory"}));
    EXPECT_EQ(probe::runningSceneName(), "DrawPage");
}

// ---- leaving

// Tool buttons act once more when they are not the current tool: home and the magic pictures
// answer both as tools and as their own rule.
TEST_F(DrawPageTest, HomeAndTheMagicPicturesLeaveBehindAHalfSecondFade) {
    const struct {
        const char* what;
        int before;  // a tool used first, or 0
        int button;
        size_t taps, replaces, ads;
        const char* target;
    } cases[] = {
        {"magic at start", 0, DrawPage::kMagic, 1, 1, 1, "Magic_View"},
        {"magic after the eraser", DrawPage::kEraser, DrawPage::kMagic, 2, 2, 1, "Magic_View"},
        {"home at start", 0, DrawPage::kHome, 2, 1, 0, "Main_Level"},
        {"home after clearing", DrawPage::kClear, DrawPage::kHome, 1, 1, 0, "Main_Level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open("DrawPage");
        if (c.before) {
            tapOn(tool(c.before));
            session->wait(0.5);
        }
        const auto events = tapOn(tool(c.button));
        EXPECT_EQ(countStarting(events, "sfx play \"ObjTap.mp3\""), c.taps);
        EXPECT_EQ(countStarting(events, "scene replace " + std::string(c.target) + " fade=0.5"), c.replaces);
        EXPECT_EQ(countStarting(events, "scene replace"), c.replaces);
        EXPECT_EQ(countStarting(events, "host showFullAd"), c.ads);
        session->wait(0.6);
        EXPECT_EQ(probe::runningSceneName(), c.target);
    }
}

// A whole visit, event by event.
TEST_F(DrawPageTest, AScriptedVisitGivesExactlyItsEvents) {
    open("DrawPage");
    const std::string tap = "sfx play \"ObjTap.mp3\" loop=false pitch=1 pan=0 gain=1";
    auto step = [&](auto&& action) {
        const size_t from = mark();
        action();
        session->wait(0.5);
        return effects(since(from));
    };
    EXPECT_TRUE(exactly(step([&] { stroke(0.3); }), {}));
    EXPECT_TRUE(exactly(step([&] { tapOn(find("Draw_Next.png")); }), {tap}));
    EXPECT_TRUE(exactly(step([&] { tapOn(pencil(3)); }), {tap}));
    EXPECT_TRUE(exactly(step([&] { stroke(0.1); }), {}));
    EXPECT_TRUE(exactly(step([&] { tapOn(tool(DrawPage::kEraser)); }), {tap}));
    EXPECT_TRUE(exactly(step([&] { tapOn(tool(DrawPage::kEraser)); }), {}));
    EXPECT_TRUE(exactly(step([&] { tapOn(tool(DrawPage::kClear)); }), {tap}));
    EXPECT_TRUE(exactly(step([&] { tapOn(tool(DrawPage::kSave)); }), {tap, "host SaveImageToAlbum"}));
    EXPECT_TRUE(exactly(step([&] { tapOn(find("Draw_Back.png")); }), {tap}));
    EXPECT_TRUE(exactly(step([&] { tapOn(find("Draw_Back.png")); }), {}));
    // The magic button is not the current tool after clearing: it answers as a tool and then
    // by its own rule.
    EXPECT_TRUE(exactly(step([&] { tapOn(tool(DrawPage::kMagic)); }),
                        {tap, "scene replace Magic_View fade=0.5", "host showFullAd", tap,
                         "scene replace Magic_View fade=0.5"}));
}

}  // namespace
