#pragma once
// Writing short lines of text on a canvas with a TrueType font through FreeType. One painter
// per thread: a FreeType face is not to be shared between threads.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace assetgen {

class TextPainter {
public:
    // `font` must outlive the painter (FreeType reads the face from it).
    explicit TextPainter(const std::vector<uint8_t>& font);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // False when the bytes are not a font FreeType can read.
    bool ok() const { return face_ != nullptr; }

    // The advance width of `text` at `px` pixels an em.
    int width(const std::string& text, int px);
    // Ascender minus descender at `px`.
    int lineHeight(int px);
    // Writes `text` centred on (cx, cy). With `clip` (one coverage per canvas pixel) the ink
    // is kept where the clip is.
    void draw(Canvas& canvas, const std::string& text, int px, double cx, double cy, const Rgb& colour,
              const std::vector<float>* clip = nullptr);

private:
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };
    const Glyph& glyph(char c, int px);
    bool setSize(int px);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    int size_ = 0;
    std::map<std::pair<int, char>, Glyph> glyphs_;
};

}  // namespace assetgen
