/*
 * Turns a string into a texture with FreeType in two stages and draws it as one quad. relayout
 * decodes, measures and wraps the text and sets the content size at once; renderIfNeeded
 * rasterises the kept layout later, when getTexture or draw finds textureStale_ set. Setters that
 * change the metrics run relayout, while those that change only colour or alignment just set the
 * flag. Labels that use the same font file share one face through a cache, so the face's size is
 * shared state that both stages set again before they load glyphs.
 */
#include "scene/Label.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/JsonWriter.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "scene/Sprite.h"

namespace engine {

namespace {

// The FreeType library, one for the process. Every face holds a reference to it, so faces and
// the library go in whatever order the process tears them down.
class FreeTypeLibrary {
public:
    static std::shared_ptr<FreeTypeLibrary> instance() {
        // Runs start once. A failed start is kept as null, so it is logged a single time and not
        // tried again.
        static const std::shared_ptr<FreeTypeLibrary> library = start();
        return library;
    }
    ~FreeTypeLibrary() { FT_Done_FreeType(handle_); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library handle() const { return handle_; }

private:
    explicit FreeTypeLibrary(FT_Library handle) : handle_(handle) {}
    static std::shared_ptr<FreeTypeLibrary> start() {
        FT_Library handle = nullptr;
        if (FT_Init_FreeType(&handle) != 0) {
            log("label: FreeType cannot be started; labels show no text");
            return nullptr;
        }
        // The constructor is private, which rules out make_shared.
        return std::shared_ptr<FreeTypeLibrary>(new FreeTypeLibrary(handle));
    }
    FT_Library handle_;
};

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; every byte that does not start a well-formed sequence (overlong forms,
// surrogates and values past U+10FFFF included) becomes one U+FFFD.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = uint8_t(s[i]);
        if (b0 < 0x80) {
            // ASCII bytes are their own code points.
            out.push_back(b0);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0, min = 0;
        // The lead byte gives the length, its payload bits, and the smallest value that needs that
        // length. A stray continuation byte (0x80 to 0xBF) matches no pattern and leaves the
        // length at 0, which fails the test below.
        if ((b0 & 0xE0) == 0xC0) { length = 2; cp = b0 & 0x1F; min = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { length = 3; cp = b0 & 0x0F; min = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { length = 4; cp = b0 & 0x07; min = 0x10000; }
        // Tested before any continuation byte is read, so a sequence cut off by the end of the
        // string is not read past it.
        bool ok = length > 0 && i + size_t(length) <= s.size();
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC,
        // the euro sign.
        for (int k = 1; ok && k < length; ++k) {
            const auto b = uint8_t(s[i + size_t(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (b & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(ok ? cp : kReplacement);
        // A bad sequence skips its first byte alone, so decoding picks up again at the next byte:
        // C0 80 gives two replacement characters, and a valid character after a broken lead byte
        // survives.
        i += ok ? size_t(length) : 1;
    }
    return out;
}

// 26.6 fixed point (FreeType's unit for positions) to whole pixels.
long floorPixels(FT_Pos v) { return long(std::floor(double(v) / 64.0)); }
// Rounding goes toward positive infinity, so a part of a pixel gets a whole one: 65 gives 2, and
// -65 gives -1.
long ceilPixels(FT_Pos v) { return long(std::ceil(double(v) / 64.0)); }

// Sets the face's size; false when the font refuses it.
bool setFaceSize(FT_Face face, float fontSize) {
    // The range test also keeps the conversion to 26.6 below within bounds.
    if (!std::isfinite(fontSize) || fontSize <= 0 || fontSize > 4096) return false;
    // At 72 dpi a point is a pixel, so fontSize is the em in pixels. A width of 0 means the same
    // as the height.
    return FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(fontSize * 64)), 72, 72) == 0;
}

// How much bold thickens the glyphs: about a twentieth of the em, at least one pixel.
FT_Pos boldStrength(float fontSize) { return std::max<FT_Pos>(64, FT_Pos(std::lround(fontSize * 64 / 20))); }

// Loads a glyph into the face's slot, thickened for bold. Outlines are preferred, so bold and
// outline work; a font with bitmaps only gives its bitmaps.
bool loadGlyph(FT_Face face, FT_UInt index, bool bold, FT_Pos strength) {
    // The first try ignores embedded bitmaps and fails for a glyph that has nothing else; the
    // second accepts them.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return false;
    if (bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&face->glyph->outline, strength);
    return true;
}

// Max-combines a rendered glyph into a coverage plane (rows from the top), clipped to the plane.
void blitCoverage(std::vector<uint8_t>& plane, int width, int height, const FT_Bitmap& bitmap, int left, int top) {
    // Other pixel modes, and bitmaps stored from the bottom row up (negative pitch), draw nothing.
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!gray && !mono) || bitmap.pitch < 0 || !bitmap.buffer) return;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const long y = long(top) + long(r);
        if (y < 0 || y >= height) continue;
        const uint8_t* row = bitmap.buffer + size_t(r) * size_t(bitmap.pitch);
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const long x = long(left) + long(c);
            if (x < 0 || x >= width) continue;
            // Mono rows hold eight pixels a byte, leftmost in the highest bit: column 10 is byte 1
            // shifted right by 5. A set bit counts as full coverage.
            const uint8_t v = gray ? row[c] : (((row[c >> 3] >> (7 - (c & 7))) & 1) ? 255 : 0);
            uint8_t& dst = plane[size_t(y) * size_t(width) + size_t(x)];
            // Taking the maximum keeps neighbouring glyphs that overlap from erasing each other or
            // overflowing the byte.
            dst = std::max(dst, v);
        }
    }
}

// Renders a glyph object (consumed) as a bitmap and blits it with its origin at (x, baseline).
void renderGlyph(FT_Glyph glyph, std::vector<uint8_t>& plane, int width, int height, long x, long baseline) {
    // The last argument makes FreeType free the source glyph and put the bitmap glyph in its
    // place. On failure the pointer still holds the source, so the one FT_Done_Glyph below is
    // right in both cases.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
        // bitmap->top counts upward from the baseline to the top row, while rows in the plane
        // count downward, hence the subtraction.
        blitCoverage(plane, width, height, bitmap->bitmap, int(x + bitmap->left), int(baseline - bitmap->top));
    }
    FT_Done_Glyph(glyph);
}

// Clamps before rounding, because converting a float outside the range of the integer type is
// undefined.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }

}  // namespace

// An open face with everything it depends on. The destructor body closes the face first, and only
// then do the members go, bytes before library, so the face never outlives either. The bytes must
// not be changed or resized while the face is open.
struct Label::Font {
    std::shared_ptr<FreeTypeLibrary> library;
    std::vector<uint8_t> bytes;  // FreeType reads the face from these for as long as it lives
    FT_Face face = nullptr;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// One line of glyphs, positions in 26.6 from the line's pen origin.
struct TextLine {
    struct Glyph {
        FT_UInt index;
        FT_Pos x;
    };
    std::vector<Glyph> glyphs;
    FT_Pos inkLeft = 0;  // <= 0: how far ink reaches left of the origin
    FT_Pos right = 0;    // the furthest of the pen's end and the ink's right edge
    // The line's width in whole pixels, ink included.
    long extent() const { return ceilPixels(right - inkLeft); }
};

}  // namespace

// The result of relayout, kept so that renderIfNeeded can place glyphs without measuring again. It
// holds glyph indices and positions but no bitmaps, so it stays valid when only colours or
// alignment change.
struct Label::Layout {
    std::vector<TextLine> lines;
    long ascender = 0, lineHeight = 0;   // pixels
    long pad = 0;                        // the outline's room on every side
    long textWidth = 0, textHeight = 0;  // the block of lines, padding included
};

namespace {

// A character as measured for line breaking.
struct Measured {
    FT_UInt index = 0;
    FT_Pos advance = 0;
    FT_Pos inkLeft = 0, inkRight = 0;  // relative to the pen; equal when the glyph has no ink
    bool space = false;
};

// Measures one character at the face's current size, so setFaceSize must have succeeded first. A
// tab is measured and drawn as a single space.
Measured measure(FT_Face face, char32_t cp, bool bold, FT_Pos strength) {
    Measured m;
    m.space = cp == U' ' || cp == U'\t';
    m.index = FT_Get_Char_Index(face, m.space ? U' ' : cp);
    // A glyph that cannot be loaded has no advance and no ink, so it takes up no room in the line.
    if (!loadGlyph(face, m.index, bold, strength)) return m;
    const FT_GlyphSlot slot = face->glyph;
    // Emboldening widens the outline but not the slot's advance, so the same strength is added
    // here to keep bold letters from running together.
    m.advance = slot->advance.x + (bold ? strength : 0);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        // The control box encloses the curves' control points, so it can be larger than the ink
        // but never cuts any of it off.
        FT_Outline_Get_CBox(&slot->outline, &box);
        if (box.xMax > box.xMin) {
            m.inkLeft = box.xMin;
            m.inkRight = box.xMax;
        }
    } else if (slot->metrics.width > 0) {
        m.inkLeft = slot->metrics.horiBearingX;
        m.inkRight = slot->metrics.horiBearingX + slot->metrics.width;
    }
    return m;
}

// Places characters [begin, end) of a paragraph on one line, with kerning.
TextLine placeLine(FT_Face face, const std::vector<Measured>& items, size_t begin, size_t end) {
    TextLine line;
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (size_t i = begin; i < end; ++i) {
        const Measured& m = items[i];
        // Index 0 is both the start of the line and the font's missing glyph; neither is kerned
        // with what follows.
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern{0, 0};
            if (FT_Get_Kerning(face, previous, m.index, FT_KERNING_DEFAULT, &kern) == 0) pen += kern.x;
        }
        line.glyphs.push_back({m.index, pen});
        if (m.inkRight > m.inkLeft) {
            // Ink may reach outside the pen's range, as with a slanted letter. Both edges are kept
            // so that the line's extent has room for it.
            line.inkLeft = std::min(line.inkLeft, pen + m.inkLeft);
            line.right = std::max(line.right, pen + m.inkRight);
        }
        pen += m.advance;
        line.right = std::max(line.right, pen);
        previous = m.index;
    }
    return line;
}

// Greedy word wrap of one paragraph into lines no wider than maxWidth (26.6; 0 for no limit).
// Breaks after spaces; a word wider than the limit is broken between characters. Spaces at the
// end of a line do not count, and a wrapped line does not start with spaces.
void wrapParagraph(FT_Face face, const std::vector<Measured>& items, FT_Pos maxWidth,
                   std::vector<TextLine>& out) {
    const size_t n = items.size();
    // An empty paragraph still gives one line without glyphs, so blank lines keep their height.
    if (n == 0) {
        out.emplace_back();
        return;
    }
    size_t start = 0;
    while (start < n) {
        FT_Pos width = 0;
        size_t i = start, afterSpace = start;
        for (; i < n; ++i) {
            const Measured& m = items[i];
            // Requiring i > start puts at least one character on each line, so the loop advances
            // even when a single glyph is wider than the limit. Spaces never cause a break. The
            // sum counts advances only; kerning is applied later, in placeLine.
            if (maxWidth > 0 && i > start && !m.space && width + m.advance > maxWidth) break;
            width += m.advance;
            if (m.space) afterSpace = i + 1;
        }
        // If everything fitted, the line takes the rest; otherwise it goes back to just after the
        // last space, or cuts the word when there is none. With a limit of 640 and 128 per
        // character, "ab cdef" stops at index 5 ('e'), afterSpace is 3, and the lines are "ab" and
        // "cdef".
        const size_t end = i < n && afterSpace > start ? afterSpace : i;
        size_t last = end;
        while (last > start && items[last - 1].space) --last;
        out.push_back(placeLine(face, items, start, last));
        start = end;
        while (start < n && items[start].space) ++start;
    }
}

}  // namespace

namespace {
// Fonts by full path. Font is private to Label: the map holds it opaquely.
std::unordered_map<std::string, std::shared_ptr<void>>& fontCache() {
    static std::unordered_map<std::string, std::shared_ptr<void>> cache;
    return cache;
}
}  // namespace

size_t Label::releaseUnusedFonts() {
    // A use count of 1 means the cache is the sole owner, so no label holds the font. Returns how
    // many fonts were dropped.
    return std::erase_if(fontCache(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::shared_ptr<Label::Font> Label::loadFont(const std::string& file) {
    auto& cache = fontCache();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    // Keyed by resolved path, so different names for one file share a font. The cast back from
    // void is valid because this function alone fills the map, and only with Font.
    if (!path.empty())
        if (auto it = cache.find(path); it != cache.end()) return std::static_pointer_cast<Font>(it->second);
    // Reading logs the missing or unreadable file itself.
    auto bytes = FileUtils::getInstance()->getDataFromFile(file);
    // Failures are not cached, so a later label with the same font tries to load it again.
    if (!bytes) return nullptr;
    auto library = FreeTypeLibrary::instance();
    if (!library) return nullptr;
    auto font = std::make_shared<Font>();
    font->library = std::move(library);
    // The bytes are given to the font before the face is opened, because FreeType keeps a pointer
    // to them and does not copy.
    font->bytes = std::move(*bytes);
    if (font->bytes.empty() ||
        FT_New_Memory_Face(font->library->handle(), font->bytes.data(), FT_Long(font->bytes.size()), 0, &font->face) != 0 ||
        !FT_IS_SCALABLE(font->face)) {
        logAssetUnreadable(file);
        return nullptr;
    }
    // measure looks glyphs up by Unicode code point, so the face needs its Unicode character map.
    FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
    cache[path] = font;
    return font;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                            TextHAlignment hAlign, TextVAlignment vAlign) {
    return autoreleased(new Label(text, fontFile, fontSize, dimensions, hAlign, vAlign));
}

Label::Label(std::string text, std::string fontFile, float fontSize, Size dimensions, TextHAlignment hAlign,
             TextVAlignment vAlign)
    : text_(std::move(text)),
      fontFile_(std::move(fontFile)),
      fontSize_(fontSize),
      dimensions_(dimensions),
      hAlign_(hAlign),
      vAlign_(vAlign) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    font_ = loadFont(fontFile_);
    relayout();
}

Label::~Label() = default;

void Label::writeDumpFields(JsonWriter& out) const { out.field("text", text_); }

void Label::setString(const std::string& text) {
    // Setting the same text again costs only this comparison, and the texture is kept.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(Color4B color) {
    if (color == textColor_) return;
    textColor_ = color;
    // Colours are baked into the texture but do not affect any measurement, so repainting is
    // enough.
    textureStale_ = true;
}

void Label::enableOutline(Color4B color, int width) {
    width = std::max(width, 0);
    if (color == outlineColor_ && width == outlineWidth_) return;
    // The width sets the padding around the text, and with it the wrapping and the content size; a
    // change of colour alone needs no new layout.
    const bool resize = width != outlineWidth_;
    outlineColor_ = color;
    outlineWidth_ = width;
    if (resize) relayout();
    else textureStale_ = true;
}

void Label::enableBold() {
    if (bold_) return;
    bold_ = true;
    relayout();
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == hAlign_ && vAlign == vAlign_) return;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    // Line breaks and sizes do not depend on alignment, which is applied when the texture is
    // rendered.
    textureStale_ = true;
}

size_t Label::getLineCount() const { return layout_ ? layout_->lines.size() : 0; }

// Rebuilds the lines and the content size. Without a font, text or usable size it still stores an
// empty layout, so the line count is 0 and a dimension not fixed by the box becomes 0.
void Label::relayout() {
    textureStale_ = true;
    auto layout = std::make_unique<Layout>();
    // A zero, negative or non-finite dimension means that the text decides that side.
    const float boxWidth = std::isfinite(dimensions_.width) ? std::max(dimensions_.width, 0.0f) : 0.0f;
    const float boxHeight = std::isfinite(dimensions_.height) ? std::max(dimensions_.height, 0.0f) : 0.0f;
    if (font_ && !text_.empty() && setFaceSize(font_->face, fontSize_)) {
        FT_Face face = font_->face;
        const FT_Size_Metrics& metrics = face->size->metrics;
        layout->ascender = ceilPixels(metrics.ascender);
        // The descender is negative, so the difference is the full height from top to bottom.
        // Taking the larger value keeps lines from overlapping in fonts whose stated line height
        // is smaller.
        layout->lineHeight = std::max(ceilPixels(metrics.height), ceilPixels(metrics.ascender - metrics.descender));
        layout->pad = outlineWidth_;
        const FT_Pos strength = boldStrength(fontSize_);
        // The outline's padding is taken off both sides: a box of 100 with an outline of 2 leaves
        // 96 pixels, or 6144. The floor of one pixel matters because 0 would mean no limit to
        // wrapParagraph.
        const FT_Pos maxWidth =
            boxWidth > 0 ? std::max<FT_Pos>(64, FT_Pos((boxWidth - 2.0f * float(layout->pad)) * 64)) : 0;
        std::vector<Measured> paragraph;
        const std::u32string chars = decodeUtf8(text_);
        // The extra pass at i == size closes the last paragraph, so "a\n" gives two lines, the
        // second empty. Carriage returns are dropped, so "\r\n" counts as one break.
        for (size_t i = 0; i <= chars.size(); ++i) {
            if (i == chars.size() || chars[i] == U'\n') {
                wrapParagraph(face, paragraph, maxWidth, layout->lines);
                paragraph.clear();
            } else if (chars[i] != U'\r') {
                paragraph.push_back(measure(face, chars[i], bold_, strength));
            }
        }
        long widest = 0;
        for (const auto& line : layout->lines) widest = std::max(widest, line.extent());
        layout->textWidth = widest + 2 * layout->pad;
        layout->textHeight = long(layout->lines.size()) * layout->lineHeight + 2 * layout->pad;
    }
    setContentSize(Size(boxWidth > 0 ? boxWidth : float(layout->textWidth),
                        boxHeight > 0 ? boxHeight : float(layout->textHeight)));
    layout_ = std::move(layout);
}

Texture2D* Label::getTexture() {
    renderIfNeeded();
    return texture_ && !texture_->isEmpty() ? texture_.get() : nullptr;
}

void Label::renderIfNeeded() {
    if (!textureStale_) return;
    // Cleared before any early return, so a label that cannot be rendered is not tried again on
    // every frame, only after its next change.
    textureStale_ = false;
    texture_.reset();
    const Size size = getContentSize();
    // Rounded up so that a fractional content size is fully covered, and capped at the largest
    // image side; text beyond the cap is clipped.
    const int width = int(std::min<float>(std::ceil(size.width), float(kMaxImageSide)));
    const int height = int(std::min<float>(std::ceil(size.height), float(kMaxImageSide)));
    if (!font_ || !layout_ || layout_->lines.empty() || width <= 0 || height <= 0) return;
    FT_Face face = font_->face;
    // Another label may have set the shared face to a different size since relayout, and the
    // stored positions are right only at this label's size.
    if (!setFaceSize(face, fontSize_)) return;

    const Layout& layout = *layout_;
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> fill(pixels, 0), border;
    FT_Stroker stroker = nullptr;
    // If no stroker can be made, border stays empty and the text is drawn without an outline.
    if (outlineWidth_ > 0 && FT_Stroker_New(font_->library->handle(), &stroker) == 0) {
        FT_Stroker_Set(stroker, FT_Fixed(outlineWidth_) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        border.assign(pixels, 0);
    }
    const FT_Pos strength = boldStrength(fontSize_);
    // Negative when the text is taller than the picture: Top then loses the last lines, Bottom the
    // first, and centring some of both. blitCoverage does the clipping.
    const long blockTop = vAlign_ == TextVAlignment::Top      ? 0
                          : vAlign_ == TextVAlignment::Bottom ? height - layout.textHeight
                                                              : (height - layout.textHeight) / 2;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        const long lineWidth = line.extent() + 2 * layout.pad;
        const long left = hAlign_ == TextHAlignment::Left    ? 0
                          : hAlign_ == TextHAlignment::Right ? width - lineWidth
                                                             : (width - lineWidth) / 2;
        // Subtracting inkLeft (zero or negative) moves the pen right, so that the leftmost ink
        // starts just inside the padding. With left 40, pad 2 and inkLeft -32 the origin is 2720,
        // and the ink begins at 2688, exactly pixel 42.
        const FT_Pos origin = FT_Pos(left + layout.pad) * 64 - line.inkLeft;
        // Rows count from the top: with blockTop 10, pad 2, ascender 30 and line height 40, the
        // second line's baseline is row 82.
        const long baseline = blockTop + layout.pad + layout.ascender + long(i) * layout.lineHeight;
        for (const TextLine::Glyph& g : line.glyphs) {
            if (!loadGlyph(face, g.index, bold_, strength)) continue;
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
            // Adding 32, half a pixel, before the floor rounds to the nearest whole pixel.
            const long x = floorPixels(origin + g.x + 32);
            if (stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Glyph stroked = nullptr;
                // Stroking replaces the glyph it is given, so it works on a copy and the original
                // remains for the fill.
                if (FT_Glyph_Copy(glyph, &stroked) == 0) {
                    // The arguments ask for the outside border and for the source to be freed on
                    // success. On failure the copy is still there and is freed below.
                    if (FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) == 0)
                        renderGlyph(stroked, border, width, height, x, baseline);
                    else
                        FT_Done_Glyph(stroked);
                }
            }
            renderGlyph(glyph, fill, width, height, x, baseline);
        }
    }
    if (stroker) FT_Stroker_Done(stroker);

    // The text over its border, premultiplied.
    Image image(width, height);
    const Color4B t = textColor_, o = outlineColor_;
    for (size_t p = 0; p < pixels; ++p) {
        const float fa = float(fill[p]) / 255.0f * float(t.a) / 255.0f;
        // The border shows only where the text leaves room. Solid text at alpha 128 gives fa of
        // about 0.50, so an opaque border below it adds the other 0.50 and the pixel ends up fully
        // opaque.
        const float ba = border.empty() ? 0.0f : float(border[p]) / 255.0f * float(o.a) / 255.0f * (1.0f - fa);
        uint8_t* out = image.pixels.data() + p * 4;
        out[0] = toByte(float(t.r) * fa + float(o.r) * ba);
        out[1] = toByte(float(t.g) * fa + float(o.g) * ba);
        out[2] = toByte(float(t.b) * fa + float(o.b) * ba);
        out[3] = toByte(255.0f * (fa + ba));
    }
    texture_ = Texture2D::createWithImage(std::move(image), "(label " + fontFile_ + ")");
}

void Label::draw(Renderer& renderer, const AffineTransform& toWorld) {
    // Returning before getTexture means that drawing without pixels does not rasterise any text.
    if (!renderer.hasPixels()) return;
    Texture2D* texture = getTexture();
    if (!texture) return;
    const float w = float(texture->getPixelsWide()), h = float(texture->getPixelsHigh());
    // The picture's top-left corner sits at the content's top-left corner, one pixel a unit.
    const AffineTransform at = toWorld * AffineTransform::translation(0, getContentSize().height - h);
    renderer.drawQuad(texture, blend_, at, Size(w, h), texCoordsFor(*texture, Rect(0, 0, w, h), false, false),
                      premultipliedColor(color_, getDisplayedOpacity()));
}

}  // namespace engine
