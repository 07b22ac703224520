#pragma once
// A picture being drawn: premultiplied RGBA in floats, rows from the top, and the painting of
// regions (fill, pattern, outline) with anti-aliased edges.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "render/Image.h"

namespace assetgen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// "#RRGGBB"; false for anything else.
bool parseColour(const std::string& text, Rgb& out);
float luminance(const Rgb& c);
Rgb mix(const Rgb& a, const Rgb& b, float t);

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Composites `colour` at `coverage` (0..1) over pixel (x, y).
    void blend(int x, int y, const Rgb& colour, float coverage);
    // Composites a premultiplied RGBA pixel over (x, y).
    void blendPremultiplied(int x, int y, const float rgba[4]);
    const float* at(int x, int y) const { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }

    engine::Image toImage() const;

private:
    int width_, height_;
    std::vector<float> pixels_;
};

// How a region is painted. Coverage of the interior (the region shrunk by the outline) is
// returned per pixel, so that text can be kept inside the shape.
struct RegionPaint {
    std::optional<Rgb> fill;
    float fillAlpha = 1;
    // A second colour laid over the fill where pattern(x, y) is above 0 (its value is the
    // strength, 0..1); none when empty.
    std::function<float(double x, double y)> pattern;
    Rgb patternColour;
    std::optional<Rgb> outline;
    float outlineAlpha = 1;
    double outlineWidth = 3;
    bool dashedOutline = false;
};

// Paints `region` and returns the interior coverage (width × height floats).
std::vector<float> paintRegion(Canvas& canvas, const Region& region, const RegionPaint& paint);

// Averages the picture down so that it fits `maxW` × `maxH` (never enlarged).
engine::Image shrinkToFit(const engine::Image& image, int maxW, int maxH);

}  // namespace assetgen
