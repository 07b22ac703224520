/*
 * Turns the look items of a row into a PictureDesign and draws that design as an image.
 * pictureFromRow starts a fresh design and passes it to applyLook, which fills in the shape,
 * colours, boxes and frame. drawPicture then builds the shape's region, cuts the holes and paints
 * it; the coverage mask that painting returns tells writeBlock where text may go. Failures are
 * reported as false with a message, and a design may be partly filled by then.
 */
#include "Picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads "x,y,w,h" such as "10,20,300,40". std::from_chars does not skip spaces, so "10, 20,300,40"
// is refused, as are text after the fourth number and a width or height that is not positive.
// `out` is written only on success.
bool parseBox(const std::string& text, Box& out) {
    double v[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        const auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec != std::errc()) return false;
        p = next;
        if (i < 3) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    if (p != end || v[2] <= 0 || v[3] <= 0) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Reads "3/8" as frame 3 of 8, counting from 1. Each number must fill its side of the slash, which
// the pointer checks ensure, so "3/8x" fails, and so do "0/8" and "9/8".
bool parseFrame(const std::string& text, int& frame, int& frames) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    const auto a = std::from_chars(text.data(), text.data() + slash, frame);
    const auto b = std::from_chars(text.data() + slash + 1, text.data() + text.size(), frames);
    return a.ec == std::errc() && b.ec == std::errc() && a.ptr == text.data() + slash &&
           b.ptr == text.data() + text.size() && frames > 0 && frame >= 1 && frame <= frames;
}

// Takes a signed distance to a band's edge in pixels, positive inside. The edge itself gets one
// half, 0.5 inside gets full coverage and 0.5 outside none, which softens the edge over one pixel.
float coverageOfBand(double distanceIntoBand) { return float(std::clamp(distanceIntoBand + 0.5, 0.0, 1.0)); }

// Stripes across the shape that move by 1/n of their period from one frame to the next.
std::function<float(double, double)> shiftingStripes(const Box& box, int frame, int frames) {
    const double period = std::max(10.0, std::min(box.w, box.h) / 3);
    // Frame 1 has no offset and the last frame stops one step short of a full period, so the loop
    // closes without a repeated picture: with a period of 40 and four frames the offsets are 0,
    // 10, 20 and 30.
    const double offset = period * (frame - 1) / frames;
    return [period, offset](double x, double y) {
        // The 0.5 * x slants the stripes. std::fmod keeps the sign of its input, so a negative
        // remainder is lifted into 0..1 before use.
        double t = std::fmod((y + 0.5 * x - offset) / period, 1.0);
        if (t < 0) t += 1;
        // The first half of the period is stripe and the second half gap. This is the distance to
        // the nearer edge as a share of the period, negative in the gap: t = 0.25 with a period of
        // 40 lies 10 pixels inside.
        const double inside = t < 0.5 ? std::min(t, 0.5 - t) : -std::min(t - 0.5, 1 - t);
        return coverageOfBand(inside * period);
    };
}

// Three spokes from the centre that turn with the frames.
std::function<float(double, double)> turningSpokes(const Box& box, double turnDegrees) {
    const double turn = turnDegrees * kPi / 180;
    return [box, turn](double x, double y) {
        // Scales the box to -1..1 both ways, with v pointing up, so the spokes suit boxes that are
        // not square. The hub within a radius of 0.2 stays free of them.
        const double u = (x - box.cx()) / (box.w / 2), v = (box.cy() - y) / (box.h / 2);
        if (u * u + v * v < 0.04) return 0.0f;
        // The cosine of three times the angle peaks three times a turn. A spoke begins where it
        // passes 0.8 and is full from 0.9 on; adding the turn moves the peaks clockwise in the
        // picture.
        const double k = std::cos(3 * (std::atan2(v, u) + turn));
        return float(std::clamp((k - 0.8) * 10, 0.0, 1.0));
    };
}

struct TextLine {
    std::string text;
    int px = 0;
};

// The stretch of the shape's interior that every row from y0 to y1 shares around x = cx:
// its left edge and width (0 when cx lies outside the shape on one of the rows).
std::pair<double, double> interiorSpan(const std::vector<float>& clip, int w, int h, double cx, int y0, int y1) {
    // `clip` holds one coverage value per pixel, row by row, and 0.5 or more counts as inside. On
    // each row the run of inside pixels around x is found and the runs are intersected, so a left
    // of 10 and a right of 29 give {10, 20}.
    const int x = std::clamp(int(cx), 0, w - 1);
    int left = 0, right = w - 1;
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y) {
        const float* row = &clip[size_t(y) * size_t(w)];
        if (row[x] < 0.5f) return {cx, 0};
        int l = x, r = x;
        while (l > 0 && row[l - 1] >= 0.5f) --l;
        while (r < w - 1 && row[r + 1] >= 0.5f) ++r;
        left = std::max(left, l);
        right = std::min(right, r);
    }
    return {double(left), double(right + 1 - left)};
}

// Writes the lines as one block centred on (box centre, centreY): first sized to the box (the
// block at most 94% of its height), then each line shrunk until it fits the shape's interior
// where it sits, and centred there.
void writeBlock(std::vector<TextLine> lines, const Box& box, double centreY, const Rgb& colour, TextPainter& text,
                Canvas& canvas, const std::vector<float>& clip) {
    constexpr int kMinPx = 6;
    auto blockHeight = [&] {
        int h = 0;
        for (const TextLine& line : lines) h += text.lineHeight(line.px);
        return h;
    };
    // The block's height: at most the interior's height through the block's centre.
    double room = box.h * 0.94;
    {
        const int w = canvas.width(), h = canvas.height();
        const int x = std::clamp(int(box.cx()), 0, w - 1), y = std::clamp(int(centreY), 0, h - 1);
        if (clip[size_t(y) * size_t(w) + size_t(x)] >= 0.5f) {
            int top = y, bottom = y;
            while (top > 0 && clip[size_t(top - 1) * size_t(w) + size_t(x)] >= 0.5f) --top;
            while (bottom < h - 1 && clip[size_t(bottom + 1) * size_t(w) + size_t(x)] >= 0.5f) ++bottom;
            // The block is centred on centreY, so the nearer edge limits both halves: 40 pixels
            // above and 20 below leave 2 * 20 * 0.96 = 38.4, not 60. If the centre pixel lies
            // outside the shape, the limit from the box stays.
            room = std::min(room, 2 * std::min(centreY - top, bottom + 1 - centreY) * 0.96);
        }
    }
    // Lines that cannot fit at the smallest size are left out, the large label first.
    while (lines.size() > 1 && int(lines.size()) * text.lineHeight(kMinPx) > room) lines.erase(lines.begin());
    // Each round takes one pixel off every line still above the minimum. Labels start at 56 at
    // most, so 50 rounds bring them down to 6 and the limit of 60 is not what ends the loop for
    // them.
    for (int tries = 0; tries < 60 && blockHeight() > room; ++tries) {
        bool shrunk = false;
        for (TextLine& line : lines) {
            if (line.px > kMinPx) {
                --line.px;
                shrunk = true;
            }
        }
        if (!shrunk) break;
    }
    std::vector<std::pair<double, double>> spans(lines.size());
    // Shrinking a line lowers the block and moves its lines to other rows, where the shape may be
    // wider or narrower. The spans are therefore measured again in up to three passes, while sizes
    // only go down.
    for (int pass = 0; pass < 3; ++pass) {
        double y = centreY - blockHeight() / 2.0;
        for (size_t i = 0; i < lines.size(); ++i) {
            TextLine& line = lines[i];
            const int h = text.lineHeight(line.px);
            spans[i] = interiorSpan(clip, canvas.width(), canvas.height(), box.cx(), int(y) + 1, int(y + h) - 1);
            // This `room` is a width and hides the outer one, which is a height. A span of 100
            // leaves 90 pixels; without a span the box's width decides.
            const double room = spans[i].second > 0 ? spans[i].second * 0.92 - 2 : box.w * 0.88;
            while (line.px > kMinPx && text.width(line.text, line.px) > room) --line.px;
            y += h;
        }
    }
    double y = centreY - blockHeight() / 2.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int h = text.lineHeight(lines[i].px);
        // Centring in the measured span instead of the box keeps text inside a lopsided shape.
        const double cx = spans[i].second > 0 ? spans[i].first + spans[i].second / 2 : box.cx();
        text.draw(canvas, lines[i].text, lines[i].px, cx, y + h / 2.0, colour, &clip);
        y += h;
    }
}

}  // namespace

// Only the shape is required; an absent item leaves what the design already holds. `error` must be
// empty on entry, because the alpha check takes any text in it as a failure.
bool applyLook(const Look& look, PictureDesign& out, std::string& error) {
    out.shape.name = look.get("shape");
    if (out.shape.name.empty()) {
        error = "no shape";
        return false;
    }
    if (look.has("color") && !parseColour(look.get("color"), out.colour)) {
        error = "bad color " + look.get("color");
        return false;
    }
    if (look.has("outline") && !parseColour(look.get("outline"), out.outline)) {
        error = "bad outline " + look.get("outline");
        return false;
    }
    // "none" leaves lineFill unset, so the interior of a lineart picture stays transparent.
    const std::string fill = look.get("fill", "none");
    if (fill != "none") {
        Rgb c;
        if (!parseColour(fill, c)) {
            error = "bad fill " + fill;
            return false;
        }
        out.lineFill = c;
    }
    out.alpha = float(look.number("alpha", 1, error));
    if (!error.empty()) return false;
    if (out.alpha < 0 || out.alpha > 1) {
        error = "alpha is not within 0..1";
        return false;
    }
    if (look.has("dir")) {
        out.shape.dir = parseDirection(look.get("dir"));
        if (out.shape.dir == Direction::None) {
            error = "bad dir " + look.get("dir");
            return false;
        }
    }
    if (look.has("open")) out.shape.open = parseOpenings(look.get("open"));
    if (look.has("draw")) {
        Box b;
        if (!parseBox(look.get("draw"), b)) {
            error = "bad draw " + look.get("draw");
            return false;
        }
        out.draw = b;
    }
    if (look.has("hole")) {
        Box b;
        if (!parseBox(look.get("hole"), b)) {
            error = "bad hole " + look.get("hole");
            return false;
        }
        out.holes.push_back(b);
    }
    const std::string style = look.get("style");
    if (style == "hitarea") out.style = PictureDesign::Style::HitArea;
    else if (style == "plain") out.style = PictureDesign::Style::Plain;
    else if (!style.empty()) {
        error = "unknown style " + style;
        return false;
    }
    out.label = look.get("text");
    if (look.has("frame")) {
        if (!parseFrame(look.get("frame"), out.frame, out.frames)) {
            error = "bad frame " + look.get("frame");
            return false;
        }
        // A frame must say how it differs from the others. "shift" and "rotate" select a pattern
        // in drawPicture; "level" adds neither a pattern nor a turn.
        out.vary = look.get("vary");
        if (out.vary != "level" && out.vary != "shift" && out.vary != "rotate") {
            error = "frames need vary=level|shift|rotate";
            return false;
        }
        // Frame 1 is not turned and the last stops one step before 360, so frame 3 of 8 stands at
        // 90 degrees.
        if (out.vary == "rotate") out.shape.turnDegrees = 360.0 * (out.frame - 1) / out.frames;
    }
    return true;
}

bool pictureFromRow(const ManifestRow& row, PictureDesign& out, std::string& error) {
    // Starts from the defaults so that a design used for an earlier row does not pass on its holes
    // or label.
    out = PictureDesign();
    out.name = row.name;
    out.width = row.width;
    out.height = row.height;
    out.lineart = row.kind == "lineart";
    if (out.width <= 0 || out.height <= 0) {
        error = "a picture needs a width and a height";
        return false;
    }
    if (row.kind == "frames" && !row.look.has("frame")) {
        error = "a frames row needs frame=i/n";
        return false;
    }
    return applyLook(row.look, out, error);
}

bool drawPicture(const PictureDesign& design, TextPainter& text, engine::Image& out, std::string& error) {
    Canvas canvas(design.width, design.height);
    // The shape and the text sizes follow this box, while the canvas keeps the full size of the
    // picture.
    const Box box = design.draw.value_or(Box{0, 0, double(design.width), double(design.height)});
    Region region;
    if (!buildShape(design.shape, box, region, error)) return false;
    for (const Box& hole : design.holes) region.cut(Solid::roundedBox(hole, 0));

    const double smallSide = std::min(box.w, box.h);
    RegionPaint paint;
    switch (design.style) {
        case PictureDesign::Style::HitArea:
            paint.outline = design.outline;
            paint.outlineAlpha = 0.15f;
            paint.outlineWidth = 2;
            paint.dashedOutline = true;
            break;
        case PictureDesign::Style::Plain:
            paint.fill = design.colour;
            paint.fillAlpha = design.alpha;
            break;
        case PictureDesign::Style::Normal:
            if (design.lineart) {
                paint.fill = design.lineFill;
                paint.outline = design.colour;
                // One pixel for every 90 of the shorter side, but no less than 3: a side of 450
                // gives 5, a side of 200 gives 3.
                paint.outlineWidth = std::max(3.0, std::round(smallSide / 90));
            } else {
                paint.fill = design.colour;
                paint.fillAlpha = design.alpha;
                paint.outline = design.outline;
                paint.outlineWidth = smallSide < 40 ? 2 : 3;
            }
            if (design.vary == "shift") paint.pattern = shiftingStripes(box, design.frame, design.frames);
            if (design.vary == "rotate") paint.pattern = turningSpokes(box, design.shape.turnDegrees);
            // The pattern must stand out from the fill, so light colours get a darker one and the
            // rest a lighter one.
            paint.patternColour = luminance(design.colour) > 0.75f ? mix(design.colour, {0, 0, 0}, 0.22f)
                                                                 : mix(design.colour, {1, 1, 1}, 0.4f);
            break;
    }
    const std::vector<float> interior = paintRegion(canvas, region, paint);

    if (design.style == PictureDesign::Style::Normal) {
        Rgb ink{32 / 255.0f, 32 / 255.0f, 32 / 255.0f};
        // White text is used only on a dark fill that is at least half opaque; a fainter fill lets
        // the unknown background through.
        if (design.lineart) ink = design.colour;
        else if (design.alpha >= 0.5f && luminance(design.colour) < 0.45f) ink = {1, 1, 1};
        std::vector<TextLine> lines;
        const int namePx = int(std::clamp(std::lround(smallSide / 10), 9L, 15L));
        if (!design.label.empty()) lines.push_back({design.label, int(std::clamp(std::lround(box.h * 0.22), 8L, 56L))});
        if (design.frames > 0) {
            const int labelPx = lines.empty() ? namePx : lines.back().px;
            // The frame line takes the larger of 0.7 of the label and 1.3 of the name. A label of
            // 40 with a name of 12 gives 28; without a label the name's 12 gives 16.
            lines.push_back({"frame " + std::to_string(design.frame) + "/" + std::to_string(design.frames),
                             int(std::clamp(std::lround(std::max(labelPx * 0.7, namePx * 1.3)), 9L, 36L))});
        }
        // The name goes last because writeBlock drops lines from the front when space is short, so
        // the name is what remains.
        lines.push_back({design.name, namePx});
        writeBlock(std::move(lines), box, box.y + box.h * textCentreFraction(design.shape), ink, text, canvas, interior);
    }
    out = canvas.toImage();
    return true;
}

}  // namespace assetgen
