/*
 * Turns one manifest row into the text of a particle property list and a small preview picture.
 * buildParticlePlist first reads and checks the look items, then has particleTexture draw a white
 * picture, which goes through PNG encoding, gzip and base64 so that it can sit inside the text.
 * The emitter values are worked out from the row's size and mode, gathered in a sorted map and
 * written out at the end. Nothing is kept between calls, and the text and the preview are assigned
 * only after the last check that can fail.
 */
#include "Particles.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Canvas.h"
#include "Geometry.h"

namespace assetgen {

namespace {

constexpr int kTextureSize = 32;
// GL blend factors as the files number them.
constexpr int kOne = 1, kSrcAlpha = 770, kOneMinusSrcAlpha = 771;

// Writes at most four decimals and trims the zeros behind them: 0.25 becomes "0.2500" and then
// "0.25". The trimming stops at the decimal point, so 100 becomes "100." and then "100" and keeps
// its own zeros.
std::string number(double v) {
    char buf[64];
    // Values that would round to zero are replaced by a plain 0, otherwise a tiny negative number
    // would be written as "-0".
    std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Three bytes become four digits of six bits each. A remainder of one byte gives two digits and
// "==", one of two bytes gives three digits and "=": the single byte 0x4D yields the indices 19
// and 16, so "TQ==".
std::string base64(const std::string& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t come first because char may be signed, and a byte above 127 would
        // then spread its sign bits over the other two.
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A gzip stream (no name, no time stamp, so the same bytes every time).
bool gzip(const std::string& in, std::string& out) {
    z_stream zs{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The whole input is compressed by a single deflate call, so the output must be large enough
    // beforehand. The resize also has to come before next_out takes the pointer, as it may move
    // the buffer.
    out.resize(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int status = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // Only Z_STREAM_END means that the stream was finished within the buffer; any other status
    // counts as a failure.
    return status == Z_STREAM_END;
}

// The white particle picture; the particle colours tint it.
bool particleTexture(const std::string& kind, engine::Image& out) {
    const double n = kTextureSize;
    Canvas canvas(kTextureSize, kTextureSize);
    const Rgb white{1, 1, 1};
    if (kind == "circle") {
        // A soft disc: solid in the middle, fading out towards the rim.
        for (int y = 0; y < kTextureSize; ++y) {
            for (int x = 0; x < kTextureSize; ++x) {
                // The pixel centre's distance from the middle, as a share of the half width. The
                // opacity is full up to r = 0.65 and falls evenly to nothing at r = 1, so r =
                // 0.825 gives one half.
                const double r = std::hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2);
                canvas.blend(x, y, white, float(std::clamp((1 - r) / 0.35, 0.0, 1.0)));
            }
        }
        out = canvas.toImage();
        return true;
    }
    Region region;
    std::string error;
    ShapeForm shape;
    const Box box{1, 1, n - 2, n - 2};
    if (kind == "star" || kind == "drop") {
        shape.name = kind;
        if (!buildShape(shape, box, region, error)) return false;
    } else if (kind == "spark") {
        // Eight points 45 degrees apart whose radius alternates between 15 and 3 pixels, which
        // makes a star with four thin rays.
        std::vector<Point> points;
        for (int i = 0; i < 8; ++i) {
            const double a = 3.14159265358979323846 / 4 * i;
            const double r = (i % 2 == 0 ? 1.0 : 0.2) * (n / 2 - 1);
            points.push_back({n / 2 + r * std::cos(a), n / 2 + r * std::sin(a)});
        }
        region.add(Solid::fromPolygon(points));
    } else if (kind == "leaf") {
        // A pointed leaf lying diagonally.
        std::vector<Point> points;
        // The outline is computed in the leaf's own axes, u along its length and v across it, and
        // then turned by 0.6 radians. The half width 0.42 * (1 - u * u) is zero at u = -1 and u =
        // 1, which gives the two tips.
        const double c = std::cos(0.6), s = std::sin(0.6);
        for (int i = 0; i <= 40; ++i) {
            const double u = -1 + 2.0 * i / 40;
            const double v = 0.42 * (1 - u * u);
            points.push_back({n / 2 + (u * c - v * s) * (n / 2 - 1), n / 2 + (u * s + v * c) * (n / 2 - 1)});
        }
        // The other edge runs back from 39 to 1 and leaves out both ends, because the first loop
        // has already added the tips and the polygon must not hold them twice.
        for (int i = 39; i > 0; --i) {
            const double u = -1 + 2.0 * i / 40;
            const double v = -0.42 * (1 - u * u);
            points.push_back({n / 2 + (u * c - v * s) * (n / 2 - 1), n / 2 + (u * s + v * c) * (n / 2 - 1)});
        }
        region.add(Solid::fromPolygon(points));
    } else if (kind == "confetti") {
        region.add(Solid::roundedBox({n * 0.3, n * 0.08, n * 0.4, n * 0.84}, 2));
    } else {
        return false;
    }
    RegionPaint paint;
    paint.fill = white;
    if (kind == "leaf") {
        // The midrib, darker so the leaf reads as one in any tint.
        const double c = std::cos(0.6), s = std::sin(0.6);
        paint.pattern = [c, s, n](double x, double y) {
            // Turns the pixel back into the leaf's axes, the inverse of the rotation used for the
            // outline, so that the rib follows the leaf. It is at full strength up to 0.2 pixels
            // from the midline, gone at 1.2, and ends 13 pixels from the middle, short of the
            // tips.
            const double u = (x - n / 2) * c + (y - n / 2) * s, v = -(x - n / 2) * s + (y - n / 2) * c;
            return float(std::clamp(1.2 - std::fabs(v), 0.0, 1.0) * (std::fabs(u) < n / 2 - 3 ? 1 : 0));
        };
        paint.patternColour = {0.55f, 0.55f, 0.55f};
    }
    paintRegion(canvas, region, paint);
    out = canvas.toImage();
    return true;
}

}  // namespace

bool buildParticlePlist(const ManifestRow& row, std::string& out, engine::Image& preview, std::string& error) {
    const Look& look = row.look;
    const std::string mode = look.get("mode");
    if (mode != "burst" && mode != "endless" && mode != "stream" && mode != "fall" && mode != "rise") {
        error = "mode must be burst, endless, stream, fall or rise";
        return false;
    }
    Rgb start, end;
    if (!parseColour(look.get("color"), start) || !parseColour(look.get("color2"), end)) {
        error = "color and color2 must be #RRGGBB";
        return false;
    }
    const double count = look.number("count", 0, error), life = look.number("life", 0, error);
    const double duration = look.number("duration", -1, error), angle = look.number("angle", 90, error);
    const double spread = look.number("spread", 0, error), speed = look.number("speed", 0, error);
    const double size = look.number("size", 16, error);
    // number() reports a bad value only through `error`, so this one test covers the seven reads
    // above. It relies on `error` being empty when the function is called.
    if (!error.empty()) return false;
    double gravityX = 0, gravityY = 0;
    // Without a gravity item both parts stay 0; when the item is there, both numbers must be
    // readable.
    if (look.has("gravity") && std::sscanf(look.get("gravity").c_str(), "%lf,%lf", &gravityX, &gravityY) != 2) {
        error = "gravity must be x,y";
        return false;
    }
    // Besides making no sense for an emitter, a life of zero would be a divisor in the emission
    // rate below.
    if (count <= 0 || life <= 0) {
        error = "count and life must be positive";
        return false;
    }
    const std::string textureKind = look.get("texture", "circle");
    engine::Image texture;
    if (!particleTexture(textureKind, texture)) {
        error = "unknown texture " + textureKind;
        return false;
    }
    const auto png = engine::encodePng(texture);
    std::string packed;
    if (!png || !gzip(*png, packed)) {
        error = "the texture could not be encoded";
        return false;
    }

    const bool burst = mode == "burst";
    // A burst comes from a point and its particles fly the extent; a glow emits within the
    // middle of its extent, so that its particles, drifting out, fill it; the other modes emit
    // over the whole extent (a line for falling and rising ones, the nozzle of a stream).
    const double emitting = burst ? 0.05 : mode == "endless" ? 0.3 : 0.5;
    // These are distances to either side of the emitter's position. For a row 200 wide they are 10
    // for a burst, 60 for endless and 100 for the other modes, which is the whole width.
    const double spreadX = row.width * emitting, spreadY = row.height * emitting;
    const bool additive = textureKind == "spark" || textureKind == "star" || mode == "endless";
    const bool spins = textureKind == "leaf" || textureKind == "confetti";
    // A size of 16 ends at 4.8 in a burst, 9.6 in a stream, 22.4 in endless mode and 19.2 when
    // falling or rising.
    const double endSize = mode == "burst" ? size * 0.3 : mode == "stream" ? size * 0.6 : mode == "endless" ? size * 1.4 : size * 1.2;
    const double endAlpha = mode == "stream" ? 0.4 : 0.0;
    // A burst puts its particles out within its duration; the others keep `count` alive.
    const double rate = burst && duration > 0 ? count / duration : count / life;

    std::map<std::string, std::string> v;  // key -> value element, written in key order
    auto real = [&](const std::string& key, double value) { v[key] = "<real>" + number(value) + "</real>"; };
    auto integer = [&](const std::string& key, int value) { v[key] = "<integer>" + std::to_string(value) + "</integer>"; };
    auto colour = [&](const std::string& prefix, const Rgb& c, double alpha) {
        real(prefix + "Red", c.r);
        real(prefix + "Green", c.g);
        real(prefix + "Blue", c.b);
        real(prefix + "Alpha", alpha);
    };
    // Drops the extension. A name without a dot stays whole, since rfind then returns npos and
    // substr takes everything.
    v["configName"] = "<string>" + row.name.substr(0, row.name.rfind('.')) + "</string>";
    integer("emitterType", 0);
    integer("maxParticles", int(std::lround(count)));
    real("duration", duration);
    // With a count of 60 and a life of 2 seconds this is 30 a second; a burst with a duration of
    // 0.1 gets 600. A burst without a positive duration, as with the default of -1, falls back to
    // count / life.
    real("emissionRate", rate);
    real("particleLifespan", life);
    real("particleLifespanVariance", life * 0.25);
    real("angle", angle);
    // The variance applies to both sides of the angle, hence the half: a spread of 40 around 90
    // covers 70 to 110 degrees.
    real("angleVariance", spread / 2);
    real("speed", speed);
    real("speedVariance", speed * 0.3);
    real("gravityx", gravityX);
    real("gravityy", gravityY);
    real("radialAcceleration", 0);
    real("radialAccelVariance", 0);
    real("tangentialAcceleration", 0);
    real("tangentialAccelVariance", 0);
    real("maxRadius", 0);
    real("maxRadiusVariance", 0);
    real("minRadius", 0);
    real("minRadiusVariance", 0);
    real("rotatePerSecond", 0);
    real("rotatePerSecondVariance", 0);
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("sourcePositionVariancex", spreadX);
    real("sourcePositionVariancey", spreadY);
    colour("startColor", start, 1);
    colour("startColorVariance", {0.05f, 0.05f, 0.05f}, 0);
    colour("finishColor", end, endAlpha);
    colour("finishColorVariance", {0, 0, 0}, 0);
    real("startParticleSize", size);
    real("startParticleSizeVariance", size * 0.25);
    real("finishParticleSize", endSize);
    real("finishParticleSizeVariance", 0);
    real("rotationStart", 0);
    real("rotationStartVariance", spins ? 180 : 0);
    real("rotationEnd", spins ? 360 : 0);
    real("rotationEndVariance", spins ? 180 : 0);
    integer("blendFuncSource", kSrcAlpha);
    // The source factor is the same for both kinds; with a destination factor of one, particles
    // add their light to the background instead of covering it.
    integer("blendFuncDestination", additive ? kOne : kOneMinusSrcAlpha);
    v["textureFileName"] = "<string></string>";
    v["textureImageData"] = "<string>" + base64(packed) + "</string>";

    constexpr int kZoom = 3;
    preview = engine::Image(kTextureSize * kZoom, kTextureSize * kZoom);
    for (int y = 0; y < preview.height; ++y) {
        for (int x = 0; x < preview.width; ++x) {
            // Integer division repeats each texel as a 3 by 3 block, so the preview is 96 pixels a
            // side with hard pixel edges.
            const uint8_t* t = texture.at(x / kZoom, y / kZoom);
            uint8_t* p = preview.pixels.data() + (size_t(y) * size_t(preview.width) + size_t(x)) * 4;
            const float tint[3] = {start.r, start.g, start.b};
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::lround(t[c] * tint[c]));
            p[3] = t[3];
        }
    }

    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : v) out += "\t<key>" + key + "</key>\n\t" + value + "\n";
    out += "</dict>\n</plist>\n";
    return true;
}

}  // namespace assetgen
