/*
 * Rasterises shapes given as signed distances, negative inside, into a float RGBA buffer with
 * premultiplied alpha. paintRegion turns each distance into coverage and blends fill, pattern and
 * outline in that order, so later layers cover earlier ones. toImage rounds the buffer to bytes,
 * and shrinkToFit averages an image down to a size limit.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

}  // namespace

// Takes only '#' and six hex digits: "#ff8000" gives 1, 128/255 and 0. A failure leaves out
// untouched, as it is written last.
bool parseColour(const std::string& text, Rgb& out) {
    if (text.size() != 7 || text[0] != '#') return false;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hexDigit(text[size_t(1 + 2 * i)]), lo = hexDigit(text[size_t(2 + 2 * i)]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = float(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2]};
    return true;
}

float luminance(const Rgb& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 4, 0.0f) {}

void Canvas::blend(int x, int y, const Rgb& colour, float coverage) {
    if (coverage <= 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float src[4] = {colour.r * coverage, colour.g * coverage, colour.b * coverage, coverage};
    blendPremultiplied(x, y, src);
}

void Canvas::blendPremultiplied(int x, int y, const float rgba[4]) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    // Source-over: white at coverage 0.5 on opaque black gives colour 0.5 + 0 * 0.5 = 0.5 and
    // alpha 0.5 + 1 * 0.5 = 1.
    const float keep = 1 - rgba[3];
    for (int c = 0; c < 4; ++c) p[c] = rgba[c] + p[c] * keep;
}

engine::Image Canvas::toImage() const {
    engine::Image image(width_, height_);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        const float a = std::clamp(pixels_[i + 3], 0.0f, 1.0f);
        const int alpha = int(std::lround(a * 255));
        image.pixels[i + 3] = uint8_t(alpha);
        for (size_t c = 0; c < 3; ++c) {
            // A premultiplied channel never exceeds its alpha.
            const int v = int(std::lround(std::clamp(pixels_[i + c], 0.0f, a) * 255));
            image.pixels[i + c] = uint8_t(std::min(v, alpha));
        }
    }
    return image;
}

// Returns, row by row, each pixel's coverage inside the outline, or its whole coverage when there
// is none; pixels outside stay 0.
std::vector<float> paintRegion(Canvas& canvas, const Region& region, const RegionPaint& paint) {
    const int w = canvas.width(), h = canvas.height();
    std::vector<float> interior(size_t(w) * size_t(h), 0.0f);
    const double band = paint.outline ? paint.outlineWidth : 0.0;
    // Work tile by tile: the distance at a tile's centre bounds it everywhere in the tile, so a
    // tile far from every edge is wholly outside (skipped) or wholly inside (no outline).
    constexpr int kTile = 16;
    // Half a tile's diagonal, about 11.3, plus a pixel of margin. The bound holds as long as
    // distance() changes by no more than 1 per pixel moved.
    const double reach = kTile * 0.5 * std::sqrt(2.0) + 1.0;

    auto shade = [&](int x, int y, double d) {
        // An edge through the pixel's centre (d = 0) gives 0.5; coverage is full from d = -0.5
        // inwards and gone at 0.5.
        const float cover = clamp01(0.5 - d);
        // The same ramp moved inwards by the outline's width: with a band of 3, inner is 0.5 at d
        // = -3. The outline's ink is cover - inner.
        const float inner = band > 0 ? clamp01(0.5 - (d + band)) : cover;
        if (cover <= 0) return;
        interior[size_t(y) * size_t(w) + size_t(x)] = inner;
        if (paint.fill) canvas.blend(x, y, *paint.fill, cover * paint.fillAlpha);
        if (paint.pattern && inner > 0) {
            const float strength = std::clamp(paint.pattern(x + 0.5, y + 0.5), 0.0f, 1.0f);
            if (strength > 0) canvas.blend(x, y, paint.patternColour, inner * strength * std::max(paint.fillAlpha, 0.6f));
        }
        if (paint.outline && cover > inner) {
            float ink = (cover - inner) * paint.outlineAlpha;
            // Diagonal dashes: x + y from 0 to 5 is inked, 6 to 11 is blank, and so on.
            if (paint.dashedOutline && ((x + y) / 6) % 2 != 0) ink = 0;
            canvas.blend(x, y, *paint.outline, ink);
        }
    };

    for (int ty = 0; ty < h; ty += kTile) {
        for (int tx = 0; tx < w; tx += kTile) {
            const int x1 = std::min(tx + kTile, w), y1 = std::min(ty + kTile, h);
            const double centre = region.distance(tx + kTile * 0.5, ty + kTile * 0.5);
            if (centre > reach) continue;                   // wholly outside
            const bool solid = centre < -(reach + band);    // wholly inside the outline
            for (int y = ty; y < y1; ++y) {
                for (int x = tx; x < x1; ++x) shade(x, y, solid ? -kTile * 4.0 - band : region.distance(x + 0.5, y + 0.5));
            }
        }
    }
    return interior;
}

engine::Image shrinkToFit(const engine::Image& image, int maxW, int maxH) {
    if (image.empty()) return image;
    // The 1.0 stops enlarging. An image of 400x200 limited to 100x100 gets scale 0.25 and becomes
    // 100x50.
    const double scale = std::min({1.0, double(maxW) / image.width, double(maxH) / image.height});
    const int w = std::max(1, int(std::lround(image.width * scale)));
    const int h = std::max(1, int(std::lround(image.height * scale)));
    if (w == image.width && h == image.height) return image;
    engine::Image out(w, h);
    // Each target pixel averages the source pixels whose centres fall in its footprint.
    for (int y = 0; y < h; ++y) {
        // Footprints meet without gaps or overlap: 5 rows shrunk to 2 give rows 0-1 and 2-4. The
        // max keeps at least one row in each, so count is never 0.
        const int sy0 = int(double(y) * image.height / h), sy1 = std::max(sy0 + 1, int(double(y + 1) * image.height / h));
        for (int x = 0; x < w; ++x) {
            const int sx0 = int(double(x) * image.width / w), sx1 = std::max(sx0 + 1, int(double(x + 1) * image.width / w));
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned count = 0;
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const uint8_t* p = image.at(sx, sy);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++count;
                }
            }
            uint8_t* q = out.pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Adding half of count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 =
            // 2.
            for (int c = 0; c < 4; ++c) q[c] = uint8_t((sum[c] + count / 2) / count);
        }
    }
    return out;
}

}  // namespace assetgen
