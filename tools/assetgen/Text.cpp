/*
 * Text is painted by rasterising each character once through FreeType and blending its coverage
 * into the canvas. draw, width and lineHeight first bring the one face to the requested size
 * through setSize, or reach it through glyph, which caches finished bitmaps by size and character.
 * The face's current size is shared state, so metrics may only be read straight after setSize.
 * Without a usable face, widths are 0 and nothing is drawn.
 */
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face face(void* p) { return static_cast<FT_Face>(p); }
}  // namespace

TextPainter::TextPainter(const std::vector<uint8_t>& font) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    // Stored before the face is tried, so the destructor still frees the library when the font
    // can't be read.
    library_ = library;
    FT_Face f = nullptr;
    if (FT_New_Memory_Face(library, font.data(), FT_Long(font.size()), 0, &f) == 0) face_ = f;
}

TextPainter::~TextPainter() {
    // The face goes first, because FT_Done_FreeType also destroys the faces that belong to the
    // library.
    if (face_) FT_Done_Face(face(face_));
    if (library_) FT_Done_FreeType(lib(library_));
}

bool TextPainter::setSize(int px) {
    if (!face_) return false;
    if (px == size_) return true;
    if (FT_Set_Pixel_Sizes(face(face_), 0, FT_UInt(px)) != 0) return false;
    size_ = px;
    return true;
}

// The reference stays valid as the cache grows, since map nodes don't move. A character that fails
// to load is cached too, as an empty glyph with no advance.
const TextPainter::Glyph& TextPainter::glyph(char c, int px) {
    const auto key = std::make_pair(px, c);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    // Only ASCII is written on pictures; anything else shows as a question mark.
    const unsigned char code = static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : '?';
    if (setSize(px) && FT_Load_Char(face(face_), code, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face(face_)->glyph;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        // FreeType counts in 64ths of a pixel; adding 32 rounds to nearest, so 672 (10.5 pixels)
        // gives 11.
        g.advance = int((slot->advance.x + 32) >> 6);
        if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            g.coverage.resize(size_t(g.width) * size_t(g.rows));
            for (int y = 0; y < g.rows; ++y) {
                const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                std::copy(row, row + g.width, g.coverage.begin() + y * g.width);
            }
        } else {
            g.width = g.rows = 0;
        }
    }
    return glyphs_.emplace(key, std::move(g)).first->second;
}

int TextPainter::width(const std::string& text, int px) {
    int w = 0;
    for (char c : text) w += glyph(c, px).advance;
    return w;
}

int TextPainter::lineHeight(int px) {
    if (!setSize(px)) return px;
    const FT_Size_Metrics& m = face(face_)->size->metrics;
    // Rounds up: 950 and -250 span 18.75 pixels and give 19.
    return int((m.ascender - m.descender + 63) >> 6);
}

void TextPainter::draw(Canvas& canvas, const std::string& text, int px, double cx, double cy, const Rgb& colour,
                       const std::vector<float>* clip) {
    if (!setSize(px)) return;
    const FT_Size_Metrics& m = face(face_)->size->metrics;
    const double ascender = double(m.ascender) / 64, descender = double(m.descender) / 64;
    // With cy 50, ascender 15 and descender -4 the baseline is 55.5, rounded to 56.
    const int baseline = int(std::lround(cy + (ascender + descender) / 2));
    int pen = int(std::lround(cx - width(text, px) / 2.0));
    for (char c : text) {
        const Glyph& g = glyph(c, px);
        for (int y = 0; y < g.rows; ++y) {
            const int py = baseline - g.top + y;
            if (py < 0 || py >= canvas.height()) continue;
            for (int x = 0; x < g.width; ++x) {
                const int qx = pen + g.left + x;
                if (qx < 0 || qx >= canvas.width()) continue;
                float ink = g.coverage[size_t(y) * size_t(g.width) + size_t(x)] / 255.0f;
                if (clip) ink *= (*clip)[size_t(py) * size_t(canvas.width()) + size_t(qx)];
                canvas.blend(qx, py, colour, ink);
            }
        }
        pen += g.advance;
    }
}

}  // namespace assetgen
