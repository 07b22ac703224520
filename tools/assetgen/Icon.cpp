/*
 * Holds one face design as constants on a 256-unit square and renders it two ways. The raster path
 * multiplies the units by the icon's pixel size over 256 and paints regions onto a canvas; the SVG
 * path writes the units unscaled under a matching viewBox. Both take the discs from the same table
 * and the smile from the same outline function, and both go background, face, details, smile,
 * since later shapes cover earlier ones.
 */
#include "Icon.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Canvas.h"

namespace assetgen {

namespace {

// The icon's shapes on a 256-unit square, painted in this order.
constexpr double kUnits = 256;

// Position and radius are in icon units. The colour stays a hex string because the SVG takes it
// verbatim, while the canvas needs it parsed.
struct Disc {
    double cx, cy, r;
    const char* colour;
    float alpha;
};

constexpr const char* kSky = "#7ec8e3";
constexpr const char* kSkin = "#ffd9b3";
constexpr const char* kSkinEdge = "#d9a06f";
constexpr const char* kMouth = "#c0504d";
constexpr double kBackgroundInset = 8, kBackgroundRadius = 48;
constexpr double kFaceEdge = 5;
constexpr Disc kFace = {128, 140, 84, kSkin, 1};
constexpr Disc kDetails[] = {
    {128, 54, 16, "#8b5a2b", 1},  // the curl of hair
    {98, 126, 11, "#3a2a20", 1},  // eyes
    {158, 126, 11, "#3a2a20", 1},
    {80, 160, 15, "#ff9fb2", 0.8f},  // cheeks
    {176, 160, 15, "#ff9fb2", 0.8f},
};
// The smile: a band between two arcs about (128, 146), from 25 to 155 degrees below it.
constexpr double kSmileCx = 128, kSmileCy = 146, kSmileInner = 30, kSmileOuter = 40;
// Degrees. With y pointing down, angles between 0 and 180 have a positive sine and so fall below
// the centre.
constexpr double kSmileFrom = 25, kSmileTo = 155;
constexpr int kSmileSteps = 24;

std::vector<Point> smileOutline(double scale) {
    std::vector<Point> points;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= kSmileSteps; ++i) {
        const double a = (kSmileFrom + (kSmileTo - kSmileFrom) * i / kSmileSteps) * pi / 180;
        points.push_back({(kSmileCx + kSmileOuter * std::cos(a)) * scale, (kSmileCy + kSmileOuter * std::sin(a)) * scale});
    }
    // The inner arc runs backwards so that the polygon goes round the band; in the forward
    // direction its edges would cross. Each arc gives 25 points, 50 in all.
    for (int i = kSmileSteps; i >= 0; --i) {
        const double a = (kSmileFrom + (kSmileTo - kSmileFrom) * i / kSmileSteps) * pi / 180;
        points.push_back({(kSmileCx + kSmileInner * std::cos(a)) * scale, (kSmileCy + kSmileInner * std::sin(a)) * scale});
    }
    return points;
}

Rgb colourOf(const char* hex) {
    Rgb c;
    parseColour(hex, c);
    return c;
}

Region discRegion(const Disc& d, double scale) {
    Region region;
    // A box with sides of 2r and corner radius r is a circle: the face at scale 1 is a 168-unit
    // box at (44, 56) with radius 84.
    region.add(Solid::roundedBox({(d.cx - d.r) * scale, (d.cy - d.r) * scale, 2 * d.r * scale, 2 * d.r * scale}, d.r * scale));
    return region;
}

void paintDisc(Canvas& canvas, const Disc& d, double scale) {
    RegionPaint paint;
    paint.fill = colourOf(d.colour);
    paint.fillAlpha = d.alpha;
    paintRegion(canvas, discRegion(d, scale), paint);
}

}  // namespace

engine::Image drawIcon(int size) {
    // kUnits is a double, so small sizes keep their fraction: 48 gives 0.1875.
    const double scale = size / kUnits;
    Canvas canvas(size, size);
    Region background;
    const double side = (kUnits - 2 * kBackgroundInset) * scale;
    background.add(Solid::roundedBox({kBackgroundInset * scale, kBackgroundInset * scale, side, side}, kBackgroundRadius * scale));
    RegionPaint sky;
    sky.fill = colourOf(kSky);
    paintRegion(canvas, background, sky);

    RegionPaint face;
    face.fill = colourOf(kFace.colour);
    face.outline = colourOf(kSkinEdge);
    // Widths are in pixels, so the edge must scale too: 5 units become 0.9375 at size 48.
    face.outlineWidth = kFaceEdge * scale;
    paintRegion(canvas, discRegion(kFace, scale), face);
    for (const Disc& d : kDetails) paintDisc(canvas, d, scale);

    Region smile;
    smile.add(Solid::fromPolygon(smileOutline(scale)));
    RegionPaint mouth;
    mouth.fill = colourOf(kMouth);
    paintRegion(canvas, smile, mouth);
    return canvas.toImage();
}

std::string iconSvg() {
    std::string svg;
    // Bounds a single formatted piece, terminator included; snprintf cuts off anything longer. The
    // smile's points are therefore added one at a time.
    char line[256];
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        svg += line;
    };
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" viewBox=\"0 0 %g %g\">\n", kUnits, kUnits, kUnits, kUnits);
    const double side = kUnits - 2 * kBackgroundInset;
    add("  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", kBackgroundInset, kBackgroundInset, side, side,
        kBackgroundRadius, kSky);
    // The outline is painted inside the face's edge, as the pictures paint it.
    add("  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\"/>\n", kFace.cx, kFace.cy,
        kFace.r - kFaceEdge / 2, kFace.colour, kSkinEdge, kFaceEdge);
    for (const Disc& d : kDetails) {
        add("  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"", d.cx, d.cy, d.r, d.colour);
        if (d.alpha < 1) add(" fill-opacity=\"%g\"", double(d.alpha));
        svg += "/>\n";
    }
    svg += "  <polygon fill=\"";
    svg += kMouth;
    svg += "\" points=\"";
    bool first = true;
    // Scale 1 keeps icon units; the first point comes out as "164.25,162.90".
    for (const Point& p : smileOutline(1)) {
        add(first ? "%.2f,%.2f" : " %.2f,%.2f", p.x, p.y);
        first = false;
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

}  // namespace assetgen
