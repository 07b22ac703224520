// Labels: TrueType text laid out and rendered into a picture. The content size follows the text
// (and is right at once after a change), a box wraps and aligns, the outline surrounds the text
// colour, broken UTF-8 and broken or missing fonts never crash and log once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EngineTest.h"
#include "base/JsonWriter.h"
#include "scene/Label.h"
#include "scene/RenderTexture.h"

namespace {

using engine::Color4B;
using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;
using rendertest::fromBottom;
using rendertest::kBlue;
using rendertest::kRed;
using rendertest::near;

const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core

std::string readWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where a picture has ink: the bounding box of its non-transparent pixels (x, y from the top).
struct Ink {
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    bool any() const { return maxX >= 0; }
};

Ink inkOf(engine::Texture2D* texture) {
    Ink ink;
    if (!texture) return ink;
    const auto& px = texture->cpuPixels();
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] > 0) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

// The font under the game's file name, in the fixture's asset directory.
template <class Base>
class WithFont : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        const std::string font = readWhole(kSystemFont);
        ASSERT_FALSE(font.empty()) << "the tests need " << kSystemFont << " (Debian package fonts-dejavu-core)";
        this->assets.write("FRABK.TTF", font);
    }
};

using LabelTest = WithFont<rendertest::AssetFixture>;
using LabelPixelTest = WithFont<rendertest::PixelFixture>;

TEST_F(LabelTest, ContentSizeFollowsTheTextAtOnce) {
    Label* label = Label::createWithTTF("Hi", "FRABK.TTF", 40);
    ASSERT_TRUE(label->hasFont());
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 20);
    EXPECT_GE(one.height, 40);  // at least the em

    label->setString("Hi there, baby");
    EXPECT_GT(label->getContentSize().width, one.width * 3);
    EXPECT_EQ(label->getContentSize().height, one.height);
    EXPECT_EQ(label->getString(), "Hi there, baby");

    label->setString("Hi\nHi\nHi");
    EXPECT_EQ(label->getLineCount(), 3u);
    EXPECT_EQ(label->getContentSize().width, one.width);
    EXPECT_EQ(label->getContentSize().height, one.height * 3);

    label->setString("Hi");
    label->enableOutline({255, 255, 255, 255}, 3);
    EXPECT_EQ(label->getContentSize(), Size(one.width + 6, one.height + 6));
    label->enableBold();
    EXPECT_GT(label->getContentSize().width, one.width + 6);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getTexture(), nullptr);

    engine::JsonWriter out;
    label->setString("55");
    out.beginObject();
    label->writeDumpFields(out);
    out.endObject();
    EXPECT_EQ(out.str(), R"({"text":"55"})");
    EXPECT_EQ(label->assetFile(), "FRABK.TTF");
    EXPECT_TRUE(logs().empty());
}

TEST_F(LabelTest, ABoxWrapsWordsAndAlignsTheText) {
    Label* label = Label::createWithTTF("one two three four five six", "FRABK.TTF", 30, Size(200, 200));
    EXPECT_EQ(label->getContentSize(), Size(200, 200));
    EXPECT_GE(label->getLineCount(), 3u);
    const Ink wrapped = inkOf(label->getTexture());
    ASSERT_TRUE(wrapped.any());
    EXPECT_LT(wrapped.maxX, 200);
    // A word wider than the box is broken between characters rather than overflowing it.
    label->setString("abcdefghijklmnopqrstuvwxyz");
    EXPECT_GE(label->getLineCount(), 2u);
    EXPECT_LT(inkOf(label->getTexture()).maxX, 200);

    // Where "Hi" lands in a 300 x 100 box.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int minX, maxX, minY, maxY;  // bounds the ink's box must lie within
    };
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 60, 0, 50},
        {TextHAlignment::Right, TextVAlignment::Top, 240, 300, 0, 50},
        {TextHAlignment::Center, TextVAlignment::Center, 120, 180, 25, 75},
        {TextHAlignment::Left, TextVAlignment::Bottom, 0, 60, 50, 100},
    };
    for (const Case& c : cases) {
        Label* box = Label::createWithTTF("Hi", "FRABK.TTF", 30, Size(300, 100), c.h, c.v);
        const Ink ink = inkOf(box->getTexture());
        ASSERT_TRUE(ink.any());
        EXPECT_GE(ink.minX, c.minX) << int(c.h) << "/" << int(c.v);
        EXPECT_LE(ink.maxX, c.maxX) << int(c.h) << "/" << int(c.v);
        EXPECT_GE(ink.minY, c.minY) << int(c.h) << "/" << int(c.v);
        EXPECT_LE(ink.maxY, c.maxY) << int(c.h) << "/" << int(c.v);
    }
    // Centred: the ink sits in the middle of the box within a pixel or two.
    Label* centred = Label::createWithTTF("Hi", "FRABK.TTF", 30, Size(300, 100), TextHAlignment::Center);
    const Ink ink = inkOf(centred->getTexture());
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 150, 3);
}

TEST_F(LabelTest, SetStringRendersAgainOnlyWhenTheTextChanges) {
    Label* label = Label::createWithTTF("1", "FRABK.TTF", 50);
    engine::Texture2D* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getTexture(), first);  // nothing changed
    label->setString("1");
    EXPECT_EQ(label->getTexture(), first);
    label->setString("10");
    engine::Texture2D* second = label->getTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_GT(second->getPixelsWide(), first->getPixelsWide());
    label->setTextColor({155, 37, 251, 255});
    EXPECT_NE(label->getTexture(), second);
}

TEST_F(LabelTest, MissingOrBrokenFontsLogOnceAndShowNothing) {
    Label* missing = Label::createWithTTF("Tap On Number", "gone.ttf", 35);
    EXPECT_FALSE(missing->hasFont());
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    missing->setString("still nothing");
    missing->enableOutline({255, 255, 255, 255}, 3);
    EXPECT_EQ(missing->getTexture(), nullptr);
    EXPECT_EQ(logs(), std::vector<std::string>{"asset missing: \"gone.ttf\""});

    Label* boxed = Label::createWithTTF("0", "gone.ttf", 50, Size(450, 55));
    EXPECT_EQ(boxed->getContentSize(), Size(450, 55));

    assets.write("broken.ttf", "this is no font at all");
    trace.clear();
    Label* broken = Label::createWithTTF("x", "broken.ttf", 20);
    EXPECT_EQ(broken->getContentSize(), Size(0, 0));
    EXPECT_EQ(logs(), std::vector<std::string>{"asset unreadable: \"broken.ttf\""});

    // Sizes that are no size show nothing either.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(Label::createWithTTF("x", "FRABK.TTF", size)->getContentSize(), Size(0, 0));
}

TEST_F(LabelTest, Utf8TextOfEveryKindLaysOut) {
    Label* label = Label::createWithTTF("B\xC3\xA9" "b\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xF0\x9F\x8D\xBC", "FRABK.TTF", 30);
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_NE(label->getTexture(), nullptr);
    // Broken sequences: stray continuation bytes, an overlong form, a surrogate, a truncated
    // sequence at the end. Each shows as one replacement character, and the rest still lays out.
    const char* broken[] = {"\x80\xBF", "a\xC0\xAF" "b", "\xED\xA0\x80", "ok\xE6\x97", "\xFF\xFE\xFD"};
    for (const char* text : broken) {
        label->setString(text);
        EXPECT_GT(label->getContentSize().width, 0) << text;
        EXPECT_NE(label->getTexture(), nullptr);
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(LabelPixelTest, TheOutlineSurroundsTheTextColour) {
    Label* label = Label::createWithTTF("I", "FRABK.TTF", 80);
    label->setTextColor(kRed);
    label->enableOutline(kBlue, 3);
    const Size size = label->getContentSize();
    const int w = int(size.width), h = int(size.height);
    label->setPosition(size.width / 2, size.height / 2);
    engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
    rt->beginWithClear(0, 0, 0, 0);
    label->visit(*renderer, engine::AffineTransform::identity());
    rt->end();
    const engine::Image out = rt->readPixels();
    ASSERT_EQ(out.width, w);

    // Across the middle of the stem: transparent, outline, text, outline, transparent.
    const int row = h / 2;
    int firstInk = -1, lastInk = -1, firstText = -1, lastText = -1;
    for (int x = 0; x < w; ++x) {
        const Color4B p = fromBottom(out, x, row);
        if (p.a > 0) {
            if (firstInk < 0) firstInk = x;
            lastInk = x;
        }
        if (near(p, kRed, 8)) {
            if (firstText < 0) firstText = x;
            lastText = x;
        }
    }
    ASSERT_GE(firstText, 0) << "no pixel of the text colour";
    EXPECT_TRUE(near(fromBottom(out, 0, row), rendertest::kClear, 0));
    EXPECT_TRUE(near(fromBottom(out, firstText - 2, row), kBlue, 8));
    EXPECT_TRUE(near(fromBottom(out, lastText + 2, row), kBlue, 8));
    EXPECT_GE(firstText - firstInk, 2);
    EXPECT_GE(lastInk - lastText, 2);

    // The node's colour tints the whole picture, as for a sprite.
    label->setColor({0, 0, 0});
    rt->beginWithClear(0, 0, 0, 0);
    label->visit(*renderer, engine::AffineTransform::identity());
    rt->end();
    EXPECT_TRUE(near(fromBottom(rt->readPixels(), (firstText + lastText) / 2, row), {0, 0, 0, 255}, 2));
}

}  // namespace
