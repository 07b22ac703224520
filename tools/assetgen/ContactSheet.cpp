/*
 * Lays titled sections of captioned pictures out as a grid on one white RGB raster and saves it as
 * a PNG. writeSheet first adds up the title and row heights to size the sheet, then walks the
 * sections again with a running top that grows by the same amounts, so the two passes must change
 * together. Captions are split by wrap, drawn by label on small canvases of their own, and
 * composited through Sheet::put like the pictures. The file is opened only once the encoding has
 * succeeded.
 */
#include "ContactSheet.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Canvas.h"

namespace assetgen {

namespace {

constexpr int kGap = 6;
constexpr int kCaptionPx = 11;
constexpr int kCaptionLines = 2;
constexpr int kTitlePx = 18;

// An opaque RGB picture, rows from the top.
struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    // The raster starts white, so gaps and captions need no background pass.
    Sheet(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 255) {}
    uint8_t* at(int x, int y) { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }

    // The rectangle is clipped to the sheet, so it may overhang an edge.
    void fill(int left, int top, int w, int h, uint8_t grey) {
        for (int y = std::max(0, top); y < std::min(height, top + h); ++y)
            for (int x = std::max(0, left); x < std::min(width, left + w); ++x) std::fill_n(at(x, y), 3, grey);
    }
    // A premultiplied picture over the sheet.
    void put(const engine::Image& picture, int left, int top) {
        for (int y = 0; y < picture.height; ++y) {
            if (top + y < 0 || top + y >= height) continue;
            for (int x = 0; x < picture.width; ++x) {
                if (left + x < 0 || left + x >= width) continue;
                const uint8_t* p = picture.at(x, y);
                uint8_t* q = at(left + x, top + y);
                // Source-over with rounding: a premultiplied value is added as it is and the sheet
                // keeps 255 - alpha of its own. With p = 100, alpha = 128 and q = 255 this gives
                // 100 + (255 * 127 + 127) / 255 = 227. As a premultiplied channel never exceeds
                // its alpha, the sum stays within 255.
                for (int c = 0; c < 3; ++c) q[c] = uint8_t(p[c] + (q[c] * (255 - p[3]) + 127) / 255);
            }
        }
    }
};

// Text drawn on its own small canvas, to be put on the sheet: centred in `width`, or as wide
// as the text when `width` is 0.
engine::Image label(const std::string& line, int px, int width, TextPainter& text) {
    const int h = text.lineHeight(px);
    if (width <= 0) width = text.width(line, px) + 2;
    Canvas canvas(std::max(1, width), h);
    text.draw(canvas, line, px, width / 2.0, h / 2.0, {0.12f, 0.12f, 0.12f});
    return canvas.toImage();
}

// Splits a caption over at most two lines, breaking after '_', ' ', '-' or '.' where it can.
std::vector<std::string> wrap(const std::string& caption, int width, TextPainter& text) {
    if (text.width(caption, kCaptionPx) <= width) return {caption};
    size_t best = std::string::npos;
    // i is where the second line would start, so the separator stays at the end of the first; the
    // last break that fits wins. "btn_play_large" becomes "btn_play_" and "large" if the first
    // part fits.
    for (size_t i = 1; i + 1 < caption.size(); ++i) {
        const char c = caption[i - 1];
        if ((c == '_' || c == ' ' || c == '-' || c == '.') && text.width(caption.substr(0, i), kCaptionPx) <= width) best = i;
    }
    if (best == std::string::npos) {
        // With no usable separator the cut falls after the last character that fits, but never
        // before the first, so the first line cannot be empty.
        best = 1;
        while (best < caption.size() && text.width(caption.substr(0, best + 1), kCaptionPx) <= width) ++best;
    }
    return {caption.substr(0, best), caption.substr(best)};
}

bool encodeRgb(const Sheet& sheet, std::string& out) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return false;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 3);
    // Leaving out the Average and Paeth filters keeps the filter choice cheap on a large sheet.
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE | SPNG_FILTER_CHOICE_SUB | SPNG_FILTER_CHOICE_UP);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(sheet.width);
    ihdr.height = uint32_t(sheet.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    bool ok = spng_set_ihdr(ctx, &ihdr) == 0 &&
              spng_encode_image(ctx, sheet.rgb.data(), sheet.rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    size_t length = 0;
    int error = 0;
    // The finished buffer belongs to the caller, hence the free below; freeing null does nothing,
    // so failures take the same path.
    void* buffer = ok ? spng_get_png_buffer(ctx, &length, &error) : nullptr;
    ok = ok && buffer && !error;
    if (ok) out.assign(static_cast<const char*>(buffer), length);
    std::free(buffer);
    spng_ctx_free(ctx);
    return ok;
}

}  // namespace

bool writeSheet(const std::vector<SheetSection>& sections, int cell, int columns, TextPainter& text,
                const std::string& path, std::string& error) {
    const int lineH = text.lineHeight(kCaptionPx);
    const int cellW = cell + kGap, cellH = cell + lineH * kCaptionLines + kGap;
    const int titleH = text.lineHeight(kTitlePx) + kGap * 2;
    // Rounds up: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows, and an empty section gives 0.
    // columns must be at least 1.
    auto rowsOf = [&](const SheetSection& s) { return int((s.entries.size() + size_t(columns) - 1) / size_t(columns)); };
    int height = kGap;
    for (const SheetSection& s : sections) height += titleH + rowsOf(s) * cellH;
    const int width = kGap + columns * cellW;
    Sheet sheet(width, height);

    int top = kGap;
    for (const SheetSection& s : sections) {
        sheet.put(label(s.title, kTitlePx, 0, text), kGap, top + kGap);
        top += titleH;
        for (size_t i = 0; i < s.entries.size(); ++i) {
            const SheetEntry& e = s.entries[i];
            const int left = kGap + int(i % size_t(columns)) * cellW, cellTop = top + int(i / size_t(columns)) * cellH;
            if (!e.picture.empty()) {
                sheet.fill(left, cellTop, cell, cell, 255);
                // Grey 8-pixel squares over the white fill: even bands start at x = 8, odd ones at
                // 0. The min calls crop the last squares, so with a cell of 20 the band at y = 16
                // is 4 pixels high.
                for (int y = 0; y < cell; y += 8)
                    for (int x = (y / 8) % 2 == 0 ? 8 : 0; x < cell; x += 16) sheet.fill(left + x, cellTop + y, std::min(8, cell - x), std::min(8, cell - y), 220);
                sheet.put(e.picture, left + (cell - e.picture.width) / 2, cellTop + (cell - e.picture.height) / 2);
            }
            const std::vector<std::string> lines = wrap(e.caption, cell, text);
            for (size_t l = 0; l < lines.size() && l < size_t(kCaptionLines); ++l)
                sheet.put(label(lines[l], kCaptionPx, cell, text), left, cellTop + cell + int(l) * lineH);
        }
        top += rowsOf(s) * cellH;
    }
    std::string png;
    if (!encodeRgb(sheet, png)) {
        error = "the sheet could not be encoded";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // A failed open is caught here too: it sets the stream's fail state, the write then does
    // nothing, and flush returns the failed stream.
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assetgen
