#pragma once
// A node showing text in a TrueType font. The text is laid out and rendered on the CPU with
// FreeType into one premultiplied picture, which is drawn like a sprite's quad: one pixel of the
// picture is one design unit, and the node's colour and opacity tint it as they tint a sprite.
//
// Layout: UTF-8 text (a malformed byte shows as U+FFFD), lines broken at '\n'. With a box
// (dimensions) the content size is the box; lines are word-wrapped to the box width (a word
// wider than the box is broken between characters), aligned left, centre or right, and the
// block of lines top, centre or bottom; what does not fit is cut off at the box edges. A box
// dimension of 0 means "as large as the text" on that axis (and no wrapping for a width of 0).
// Without a box the content size is the text's extent: the widest line by the number of lines
// times the font's line height, plus the outline width on every side. Empty text has no extent.
//
// Styles: the text colour and an outline (a border of the given width in pixels around every
// glyph, drawn under it) are part of the picture; bold is synthesized by thickening the glyph
// outlines. Every setter that changes the layout updates the content size at once; the picture
// is rendered again only when something changed, and only when it is drawn (or asked for).
//
// Fonts: a font file is read once per full path and its face kept for every label using it. A
// missing font logs one "asset missing" line, a file that is no font one "asset unreadable"
// line, for each label asking for it; such a label shows nothing (content size: the box, else 0).
// The anchor is the centre.
//
//   Label* title = Label::createWithTTF("Hello", "font.ttf", 48);  // as large as the text
//   title->setTextColor({255, 220, 0, 255});
//   title->enableOutline({0, 0, 0, 255}, 3);
//   title->setPosition(512, 700);
//   layer->addChild(title);
//   title->setString("Well done!");  // the content size follows at once
//   // wrapped to a box 300 wide, as tall as the lines, each line centred
//   Label* note = Label::createWithTTF(text, "font.ttf", 28, Size(300, 0), TextHAlignment::Center);
#include <memory>
#include <string>

#include "base/Color.h"
#include "base/Math.h"
#include "base/Ref.h"
#include "render/BlendFunc.h"
#include "render/Texture2D.h"
#include "scene/Node.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    // `fontSize` is the em size in design units. A size that is not a positive finite number
    // shows no text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = Size(0, 0), TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    ~Label() override;

    const char* typeName() const override { return "Label"; }
    // The font file the label was asked to use.
    std::string assetFile() const override { return fontFile_; }
    void writeDumpFields(JsonWriter& out) const override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    float getFontSize() const { return fontSize_; }
    // Whether the font could be loaded.
    bool hasFont() const { return font_ != nullptr; }

    // Straight-alpha colours; the default text colour is opaque white.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    // A border of `width` pixels around the glyphs; a width of 0 or less removes it.
    void enableOutline(Color4B color, int width);
    int getOutlineWidth() const { return outlineWidth_; }
    void enableBold();
    bool isBold() const { return bold_; }

    void setDimensions(Size dimensions);
    Size getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // The number of lines after wrapping.
    size_t getLineCount() const;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The rendered text (rendered now if it is out of date); null when there is nothing to show.
    Texture2D* getTexture();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // Forgets the fonts no label uses now (their files are read again when asked for); returns
    // how many. Each label renders its own picture, so that goes with the label.
    static size_t releaseUnusedFonts();

private:
    struct Font;
    struct Layout;

    Label(std::string text, std::string fontFile, float fontSize, Size dimensions, TextHAlignment hAlign,
          TextVAlignment vAlign);
    // The face of a font file, shared by every label using that file; null (after one log line)
    // when the file is missing or no font.
    static std::shared_ptr<Font> loadFont(const std::string& file);
    // Breaks the text into lines and sets the content size; the picture is then out of date.
    void relayout();
    void renderIfNeeded();

    std::string text_;
    std::string fontFile_;
    float fontSize_;
    Size dimensions_;
    TextHAlignment hAlign_;
    TextVAlignment vAlign_;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 0};
    int outlineWidth_ = 0;
    bool bold_ = false;
    BlendFunc blend_;

    std::shared_ptr<Font> font_;
    std::unique_ptr<Layout> layout_;
    RefPtr<Texture2D> texture_;
    bool textureStale_ = true;
};

}  // namespace engine
