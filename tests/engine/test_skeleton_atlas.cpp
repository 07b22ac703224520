/*
 * Feeds atlas texts to the parser and compares the resulting pages, regions, texture requests and
 * log lines with numbers worked out by hand. The two sample texts hold the same head and arm in
 * different layouts, so one set of expectations can serve both. Textures come from a fake loader
 * that records the paths asked for and reports whatever size a test gives it, which lets a test
 * tell a page size read from the text from one read from the texture. Refusals are checked through
 * captured log lines, and the last test goes through the shared file utilities with a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "fixtures_skeleton/rig.h"
#include "platform/FileUtils.h"
#include "skeleton/Atlas.h"

namespace {

using namespace engine::skeleton;
using skeleton_test::FakeTextures;
using skeleton_test::LogCapture;

// The older layout (leading blank line, xy/size/orig/offset, rotate as a flag): the rig's atlas.
const char* const kOldAtlas = skeleton_test::kRigAtlas;

// The newer layout: bounds, offsets and rotation in degrees.
const char* kNewAtlas = "body.png\r\n"
                        "\tsize: 200, 100\r\n"
                        "\tfilter: Linear, Linear\r\n"
                        "\tpma: true\r\n"
                        "head\r\n"
                        "\tbounds: 10, 20, 40, 30\r\n"
                        "\toffsets: 4, 2, 50, 36\r\n"
                        "arm\r\n"
                        "\tbounds: 100, 0, 20, 60\r\n"
                        "\trotate: 90\r\n";

// Takes a point as fractions of the packed image, (0, 0) being its top-left corner and (1, 0) its
// top-right, and compares where it lands in page uv. The region name and the fractions are
// streamed into the failure text because one caller runs this in a loop over rotations.
void expectUV(const AtlasRegion& r, float pu, float pv, float u, float v) {
    float ou = 0, ov = 0;
    r.packedToPage(pu, pv, ou, ov);
    EXPECT_NEAR(ou, u, 1e-6) << r.name << " at " << pu << "," << pv;
    EXPECT_NEAR(ov, v, 1e-6) << r.name << " at " << pu << "," << pv;
}

TEST(SkeletonAtlas, BothLayoutsDescribeTheSameRegions) {
    for (const char* text : {kOldAtlas, kNewAtlas}) {
        FakeTextures textures;
        auto atlas = skeleton_test::atlasOrFail(text, textures);
        ASSERT_TRUE(atlas);
        const AtlasRegion* head = atlas->findRegion("head");
        const AtlasRegion* arm = atlas->findRegion("arm");
        ASSERT_TRUE(head && arm);
        EXPECT_EQ(atlas->pageOf(*head).width, 200);
        EXPECT_EQ(atlas->pageOf(*head).height, 100);
        EXPECT_EQ(head->x, 10);
        EXPECT_EQ(head->y, 20);
        EXPECT_EQ(head->width, 40);
        EXPECT_EQ(head->height, 30);
        EXPECT_EQ(head->offsetX, 4);
        EXPECT_EQ(head->offsetY, 2);
        EXPECT_EQ(head->originalWidth, 50);
        EXPECT_EQ(head->originalHeight, 36);
        EXPECT_EQ(head->degrees, 0);
        // Page uv is pixels divided by page size: the left edge is 10 / 200, and the bottom edge
        // is y plus height, (20 + 30) / 100.
        EXPECT_FLOAT_EQ(head->u, 10 / 200.0f);
        EXPECT_FLOAT_EQ(head->v2, 50 / 100.0f);
        // A region packed sideways covers its height across the page and its width down it.
        EXPECT_EQ(arm->degrees, 90);
        // The arm is 20 by 60 at (100, 0), but turned 90 degrees it takes up 60 across and 20
        // down, so its right edge is (100 + 60) / 200 and its bottom edge is 20 / 100. Without the
        // swap these would be 0.6 and 0.6.
        EXPECT_FLOAT_EQ(arm->u2, 160 / 200.0f);
        EXPECT_FLOAT_EQ(arm->v2, 20 / 100.0f);
        EXPECT_EQ(arm->originalWidth, 20);  // no offsets given: the packed size
    }
}

TEST(SkeletonAtlas, PagesTheirTexturesAndFlags) {
    FakeTextures textures;
    std::string error;
    auto atlas = parseAtlas(kOldAtlas, "art/baby", textures.loader(), &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages().size(), 2u);
    // Comparing the whole vector fixes the order of the requests as well as the paths: one per
    // page, in page order, with the given directory and a slash put before the page's name.
    EXPECT_EQ(textures.requested, (std::vector<std::string>{"art/baby/body.png", "art/baby/extra.png"}));
    EXPECT_EQ(atlas->pageOf(*atlas->findRegion("star")).name, "extra.png");
    // The fake's texture handle is untyped and points at a string holding the requested path, so
    // the cast shows that the second page kept the texture loaded for it and not the first page's.
    EXPECT_EQ(*static_cast<std::string*>(atlas->pages()[1].texture.get()), "art/baby/extra.png");
    EXPECT_FALSE(atlas->pages()[0].premultipliedAlpha);

    auto pma = parseAtlas(kNewAtlas, "", textures.loader());
    ASSERT_TRUE(pma);
    EXPECT_TRUE(pma->pages()[0].premultipliedAlpha);
}

TEST(SkeletonAtlas, PageSizeComesFromTheHeaderElseFromTheTexture) {
    FakeTextures textures;
    // Neither number matches the 200 x 100 in the header of the text parsed first, so the width
    // found tells which source was used.
    textures.width = 400;
    textures.height = 300;
    auto withHeader = parseAtlas(kNewAtlas, "", textures.loader());
    ASSERT_TRUE(withHeader);
    EXPECT_EQ(withHeader->pages()[0].width, 200);  // the header wins

    // With no size line the uv can only come from the 400 x 300 texture: u is 40 / 400 = 0.1, and
    // v2 is (30 + 30) / 300 = 0.2.
    auto withoutHeader = parseAtlas("p.png\nr\nbounds: 40, 30, 40, 30\n", "", textures.loader());
    ASSERT_TRUE(withoutHeader);
    EXPECT_EQ(withoutHeader->pages()[0].width, 400);
    EXPECT_FLOAT_EQ(withoutHeader->findRegion("r")->u, 0.1f);
    EXPECT_FLOAT_EQ(withoutHeader->findRegion("r")->v2, 0.2f);
}

TEST(SkeletonAtlas, RotatedRegionsMapImageCornersToTheRightPlaces) {
    // Page 100 x 100; the image is 20 wide and 10 tall, packed at (0, 0).
    const std::string header = "p.png\nsize: 100, 100\nr\nbounds: 0, 0, 20, 10\nrotate: ";
    struct Case {
        const char* rotate;
        // page uv of the image's top-left and top-right corners
        float tlU, tlV, trU, trV;
    };
    // A quarter turn packs the 20 x 10 image as 10 wide and 20 high, so its far edges are at u 0.1
    // and v 0.2, while a half turn keeps them at u 0.2 and v 0.1. The flag "true" has to give the
    // same corners as "90".
    const Case cases[] = {
        {"0", 0, 0, 0.2f, 0},
        // counter-clockwise: the top edge becomes the left edge, running upwards
        {"90", 0, 0.2f, 0, 0},
        {"180", 0.2f, 0.1f, 0, 0.1f},
        {"270", 0.1f, 0, 0.1f, 0.2f},
        {"true", 0, 0.2f, 0, 0},
    };
    for (const Case& c : cases) {
        FakeTextures textures;
        auto atlas = skeleton_test::atlasOrFail(header + c.rotate + "\n", textures);
        ASSERT_TRUE(atlas);
        const AtlasRegion& r = *atlas->findRegion("r");
        // The two ends of the top edge are enough to tell the four turns apart, since each turn
        // puts that edge on a different side of the packed rectangle.
        expectUV(r, 0, 0, c.tlU, c.tlV);
        expectUV(r, 1, 0, c.trU, c.trV);
    }
}

TEST(SkeletonAtlas, OriginalImagePointsAccountForStrippedWhitespace) {
    FakeTextures textures;
    auto atlas = skeleton_test::atlasOrFail(kNewAtlas, textures);
    ASSERT_TRUE(atlas);
    const AtlasRegion& head = *atlas->findRegion("head");
    // Original 50 x 36; the packed 40 x 30 part starts 4 from the left and 2 from the bottom,
    // so 4 from the top. Its top-left corner is at (4, 4) of the original.
    float u = 0, v = 0;
    // The arguments are fractions of the original image, measured from its top-left corner,
    // whereas the offset in the text counts from the bottom: 36 - 30 - 2 leaves 4 rows stripped at
    // the top.
    head.originalToPage(4 / 50.0f, 4 / 36.0f, u, v);
    EXPECT_NEAR(u, head.u, 1e-6);
    EXPECT_NEAR(v, head.v, 1e-6);
    // The opposite corner of the packed part is 4 + 40 = 44 across and 4 + 30 = 34 down, which
    // leaves the 2 stripped rows below it.
    head.originalToPage(44 / 50.0f, 34 / 36.0f, u, v);
    EXPECT_NEAR(u, head.u2, 1e-6);
    EXPECT_NEAR(v, head.v2, 1e-6);
}

TEST(SkeletonAtlas, MalformedTextsLoadNothingAndLogOnce) {
    // The length is passed explicitly because the bytes include zeros; built from the pointer
    // alone, the string would end at the first of them.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string cases[] = {
        "",
        "\n\n\n",
        "page.png\nsize: 10, 10\n",                          // no region
        "page.png\nsize: 10\nr\nbounds: 0, 0, 1, 1\n",       // size needs two numbers
        "page.png\nr\nbounds: 0, 0, 1\n",                    // bounds needs four
        "page.png\nr\nbounds: 0, 0, x, 1\n",
        "page.png\nr\nbounds: 0, 0, -4, 1\n",
        "page.png\nr\nxy: 0, 0\n",                           // no size
        "page.png\nr\nbounds: 0, 0, 1, 1\nrotate: 45\n",
        "page.png\nr\nbounds: 0, 0, 1, 1\nrotate: sideways\n",
        "page.png\nr\nbounds: 0, 0, 99999999999, 1\n",
        "page.png\npma: maybe\nr\nbounds: 0, 0, 1, 1\n",
        png,
        "{\n  \"skeleton\": { \"spine\": \"3.8\" },\n  \"bones\": []\n}\n",
    };
    for (const std::string& text : cases) {
        // A fresh capture and a fresh loader for each text, so that the exact comparison below
        // also fails on a second log line and nothing carries over from the previous text.
        LogCapture log;
        FakeTextures textures;
        EXPECT_FALSE(loadAtlasFromMemory(text, "broken.atlas", "", textures.loader())) << text;
        EXPECT_EQ(log.lines, std::vector<std::string>{"asset unreadable: \"broken.atlas\""}) << text;
        EXPECT_TRUE(textures.requested.empty()) << "no texture is loaded for a broken atlas";
    }
}

// A region must lie within its page, whether the header or the texture gives the page's size.
TEST(SkeletonAtlas, ARegionOutsideItsPageIsRefusedWithItsReason) {
    struct Case {
        std::string text;
        int textureSize;  // what the page's texture reports
        bool accepted;
    };
    // The limit is on the packed rectangle, so the 90 degree rows swap width and height first: 32
    // x 40 becomes 40 x 32 and fits in 64 x 32, while 40 x 32 becomes 32 x 40 and is 8 too high.
    // In the last row y 8 plus height 16 gives 24, past the texture's 16.
    const Case cases[] = {
        {"page.png\nsize: 64, 32\nr\nbounds: 0, 0, 64, 32\n", 0, true},  // exactly the page
        {"page.png\nsize: 64, 32\nr\nbounds: 1, 0, 64, 32\n", 0, false},
        {"page.png\nsize: 64, 32\nr\nbounds: -1, 0, 4, 4\n", 0, false},
        {"page.png\nsize: 64, 32\nr\nbounds: 0, 0, 4, 2147483000\n", 0, false},
        {"page.png\nsize: 64, 32\nr\nbounds: 0, 0, 32, 40\nrotate: 90\n", 0, true},  // packed 40 wide, 32 high
        {"page.png\nsize: 64, 32\nr\nbounds: 0, 0, 40, 32\nrotate: 90\n", 0, false},
        {"page.png\nr\nbounds: 0, 0, 16, 16\n", 16, true},
        {"page.png\nr\nbounds: 0, 8, 16, 16\n", 16, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        FakeTextures textures;
        // Rows with a size line use 0 here, so an accepted one also shows that the header's size
        // was used and not the texture's.
        textures.width = textures.height = c.textureSize;
        const bool loaded = loadAtlasFromMemory(c.text, "big.atlas", "", textures.loader()) != nullptr;
        EXPECT_EQ(loaded, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(log.lines.empty()) << c.text;
            continue;
        }
        // Stops the test if the count is off, because the lines below index both entries.
        ASSERT_EQ(log.lines.size(), 2u) << c.text;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test; the coordinates that follow "at" are left open.
        EXPECT_EQ(log.lines[0].rfind("atlas refused: \"big.atlas\": region outside its page: \"r\" at ", 0), 0u)
            << log.lines[0];
        EXPECT_EQ(log.lines[1], "asset unreadable: \"big.atlas\"");
        // A header size is checked before any texture is loaded.
        if (c.textureSize == 0) {
            EXPECT_TRUE(textures.requested.empty()) << c.text;
        }
    }
}

TEST(SkeletonAtlas, LoadsThroughFileUtilsAndReportsAMissingFile) {
    skeleton_test::TempDir dir;
    std::filesystem::create_directories(dir.path + "anim");
    dir.write("anim/baby.atlas", kNewAtlas);
    auto* files = engine::FileUtils::getInstance();
    // The file utilities are one shared object, so state left by an earlier test is cleared before
    // the root path is set, and the root path is cleared again at the end.
    files->reset();
    files->setDefaultResourceRootPath(dir.path);
    FakeTextures textures;
    {
        LogCapture log;
        auto atlas = loadAtlas("anim/baby.atlas", textures.loader());
        ASSERT_TRUE(atlas);
        // The texture path is built from the atlas's own directory, "anim", and stays relative to
        // the resource root; the temporary directory does not appear in it.
        EXPECT_EQ(textures.requested, std::vector<std::string>{"anim/body.png"});
        EXPECT_TRUE(log.lines.empty());
    }
    {
        LogCapture log;
        EXPECT_FALSE(loadAtlas("nothere.atlas", textures.loader()));
        EXPECT_EQ(log.lines, std::vector<std::string>{"asset missing: \"nothere.atlas\""});
    }
    files->reset();
}

}  // namespace
