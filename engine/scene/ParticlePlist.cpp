/*
 * Turns the bytes of an XML particle definition into a ParticleDefinition, or into one error text.
 * The top-level pairs are first indexed by key, then pulled out by typed reads that leave the
 * defaults standing for absent keys. A wrong value does not interrupt those reads: the reader
 * remembers it, and the parser tests for it once, after the last read. The embedded picture comes
 * last, through base64, optional inflating and PNG decoding, so this work is only done for a file
 * whose other values were accepted. The XML document has to outlive the reader, which holds
 * handles into it.
 */
#include "scene/ParticlePlist.h"

#include "platform/Budgets.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/NumberText.h"

namespace engine {

namespace {

// Always returns false, so a bool function can report and leave in one statement. A null `error`
// drops the text but not the failure.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// The result is a view into the caller's characters, so it lasts only as long as they do. Text of
// nothing but whitespace gives an empty view.
std::string_view trimmed(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    // A non-blank character is known to exist here, so the backward search cannot come back with
    // npos.
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// A finite number that fits a float; "" is 0 (exporters write empty integers).
bool parseNumber(std::string_view text, float& out) {
    text = trimmed(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    // The range is tested while the value is still a double, because converting one beyond the
    // float range is undefined. So 1e39 is refused, and `out` keeps its old value on every
    // failure.
    if (!parseNumberText(text, v) || !std::isfinite(v) ||
        std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(v);
    return true;
}

// ---- embedded picture: base64, then gzip, zlib or nothing

int base64Value(unsigned char c) {
    // Digit values follow the base64 alphabet: 'A' is 0, 'a' is 26, '0' is 52. Padding and
    // whitespace also give -1, so the caller has to handle them first.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace anywhere, padding only at the end (and optional).
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;  // base64 digits in the current quantum
    bool padding = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = base64Value(c);
        // A digit after '=' is refused here, which is what keeps padding at the end.
        if (v < 0 || padding) return false;
        // Four digits of six bits make three bytes: "TWFu" is 19, 22, 5, 46, which pack to
        // 0x4D616E, the bytes 77, 97, 110.
        bits = (bits << 6) | uint32_t(v);
        if (++count == 4) {
            out.push_back(uint8_t(bits >> 16));
            out.push_back(uint8_t(bits >> 8));
            out.push_back(uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return false;  // six bits cannot end a byte
    // Two left-over digits hold 12 bits, of which the low 4 are filler: "TQ" is 19, 16, so 1232 >>
    // 4 gives the single byte 77.
    if (count == 2) out.push_back(uint8_t(bits >> 4));
    // Three left-over digits hold 18 bits, two bytes and 2 filler bits: "TWE" gives 77 and 97.
    if (count == 3) {
        out.push_back(uint8_t(bits >> 10));
        out.push_back(uint8_t(bits >> 2));
    }
    return true;
}

// A whole gzip or zlib stream (the header tells which), at most `limit` bytes inflated.
bool inflateStream(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
    z_stream zs{};
    if (inflateInit2(&zs, 32 + MAX_WBITS) != Z_OK) return false;  // 32: detect gzip or zlib
    out.clear();
    zs.next_in = const_cast<Bytef*>(in.data());
    // The cast would cut off a longer input; decodeEmbeddedImage checks that the size fits before
    // calling.
    zs.avail_in = uInt(in.size());
    int status = Z_OK;
    uint8_t chunk[16384];
    while (status == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        status = inflate(&zs, Z_NO_FLUSH);
        // Leaving by break rather than return lets every path reach inflateEnd, which frees zlib's
        // state.
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t produced = sizeof chunk - zs.avail_out;
        // Tested before the chunk is appended, so `out` never grows past the limit, however far a
        // small input would expand.
        if (out.size() + produced > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_OK && produced == 0 && zs.avail_in == 0) status = Z_BUF_ERROR;  // truncated
    }
    inflateEnd(&zs);
    // Only the stream's own end marker counts as success. After a failure `out` may hold the part
    // inflated so far.
    return status == Z_STREAM_END;
}

// `image` is assigned only once the PNG has decoded, so a failure leaves it as it was.
bool decodeEmbeddedImage(std::string_view base64, Image& image, std::string* error) {
    std::vector<uint8_t> packed;
    if (!decodeBase64(base64, packed)) return fail(error, "textureImageData is not base64");
    if (packed.size() > std::numeric_limits<uInt>::max()) return fail(error, "textureImageData is too large");
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG stored uncompressed is recognised by its signature and skips inflating; anything else
    // must be a gzip or zlib stream.
    const bool plainPng = packed.size() >= 8 && std::memcmp(packed.data(), kPngSignature, 8) == 0;
    std::vector<uint8_t> png;
    if (plainPng) png = std::move(packed);
    else if (!inflateStream(packed, kMaxEmbeddedPngBytes, png))
        return fail(error, "textureImageData is neither a PNG nor a whole gzip or zlib stream of one");
    std::string why;
    auto decoded = decodePng(png, &why);
    if (!decoded) return fail(error, "textureImageData: " + why);
    image = std::move(*decoded);
    return true;
}

// ---- the property list

// The values of a plist dictionary by key, read with type checks. The first wrong value makes
// the reader fail; later reads then do nothing.
class DictReader {
public:
    // Walks the siblings in pairs, skipping nodes that are not elements. Only the pairing is
    // checked here; the type of a value is checked when its key is read, so a key nobody asks for
    // may hold any element.
    bool load(const pugi::xml_node& dict, std::string* error) {
        for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            if (std::strcmp(n.name(), "key") != 0) return fail(error, std::string("<") + n.name() + "> where a <key> belongs");
            pugi::xml_node value = n.next_sibling();
            while (value && value.type() != pugi::node_element) value = value.next_sibling();
            if (!value) return fail(error, std::string("key \"") + n.child_value() + "\" has no value");
            // A key given twice keeps its last value. Keys are stored trimmed, so lookups must use
            // the bare name.
            values_[std::string(trimmed(n.child_value()))] = value;
            // Moves on to the value, so that the loop's own step continues after the pair.
            n = value;
        }
        return true;
    }

    // Sets `out` when the key is present; a present value must be a number.
    void number(const char* key, float& out) {
        const pugi::xml_node* node = find(key);
        if (!node) return;
        const char* type = node->name();
        if (std::strcmp(type, "real") != 0 && std::strcmp(type, "integer") != 0) {
            wrong(key, std::string("is a <") + type + ">, not a number");
            return;
        }
        // parseNumber writes only on success, so a bad text leaves the default in `out`.
        if (!parseNumber(node->child_value(), out)) wrong(key, std::string("is not a finite number: \"") + node->child_value() + "\"");
    }

    // "" when absent; a present value must be a string.
    std::string_view string(const char* key) {
        const pugi::xml_node* node = find(key);
        if (!node) return {};
        if (std::strcmp(node->name(), "string") != 0) {
            wrong(key, std::string("is a <") + node->name() + ">, not a <string>");
            return {};
        }
        // The view points into the XML document's text; copy it if it has to outlive the document.
        return node->child_value();
    }

    // Keeps the first message only, so the error names the value that failed first in reading
    // order, not in file order.
    void wrong(const char* key, const std::string& why) {
        if (ok_) error_ = std::string(key) + " " + why;
        ok_ = false;
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    // Null both for an absent key and after any failure, which is how later reads turn into
    // no-ops.
    const pugi::xml_node* find(const char* key) const {
        if (!ok_) return nullptr;
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    // Handles into the XML document, which owns the nodes and their text.
    std::unordered_map<std::string, pugi::xml_node> values_;
    bool ok_ = true;
    std::string error_;
};

// Appends each channel name to the prefix, so "startColor" reads "startColorRed" and so on.
// Channels the file leaves out keep their value in `c`, and nothing is clamped here.
void readColor(DictReader& d, const char* prefix, Color4F& c) {
    const std::string p(prefix);
    d.number((p + "Red").c_str(), c.r);
    d.number((p + "Green").c_str(), c.g);
    d.number((p + "Blue").c_str(), c.b);
    d.number((p + "Alpha").c_str(), c.a);
}

// A blend factor as the file numbers it; anything that is not a whole number in range becomes
// a value no factor has, so the pair is rejected as a whole.
uint32_t factorFrom(float v) {
    // The range test has to precede the cast, since converting an out-of-range float to an integer
    // is undefined. 770 passes unchanged, while -1, 1.5 and 70000 do not.
    if (v < 0 || v > 65535 || v != std::floor(v)) return 0xFFFFFFFFu;
    return uint32_t(v);
}

// Fills `def` even when a value is wrong; the caller must check `d.ok()` before using it. The
// particle count and life have to be read before the emission rate, which may be derived from
// them.
void readConfig(DictReader& d, ParticleDefinition& def) {
    ParticleConfig& c = def.config;

    // Starts from the default, so a missing key keeps it. The count is read as a float and a
    // fraction is dropped: 12.7 becomes 12.
    float maxParticles = float(c.totalParticles);
    d.number("maxParticles", maxParticles);
    if (maxParticles < 0) d.wrong("maxParticles", "is negative");
    // Above the budget the file is refused (parseParticlePlist); one past it is enough to tell.
    c.totalParticles = maxParticles > 0 ? int(std::min(maxParticles, float(budget::kParticles + 1))) : 0;

    d.number("duration", c.duration);
    d.number("particleLifespan", c.life);
    d.number("particleLifespanVariance", c.lifeVar);
    d.number("angle", c.angle);
    d.number("angleVariance", c.angleVar);

    float emitterType = 0;
    d.number("emitterType", emitterType);
    // Compared exactly, so 0.5 is refused too. A missing key means gravity.
    if (emitterType == 0) c.mode = ParticleConfig::EmitterMode::Gravity;
    else if (emitterType == 1) c.mode = ParticleConfig::EmitterMode::Radius;
    else d.wrong("emitterType", "is neither 0 (gravity) nor 1 (radius)");

    // The gravity and radius values are both read whatever the mode, so a malformed number in the
    // unused group still fails the file.
    d.number("gravityx", c.gravity.gravity.x);
    d.number("gravityy", c.gravity.gravity.y);
    d.number("speed", c.gravity.speed);
    d.number("speedVariance", c.gravity.speedVar);
    d.number("radialAcceleration", c.gravity.radialAccel);
    d.number("radialAccelVariance", c.gravity.radialAccelVar);
    d.number("tangentialAcceleration", c.gravity.tangentialAccel);
    d.number("tangentialAccelVariance", c.gravity.tangentialAccelVar);

    d.number("maxRadius", c.radius.startRadius);
    d.number("maxRadiusVariance", c.radius.startRadiusVar);
    d.number("minRadius", c.radius.endRadius);
    d.number("minRadiusVariance", c.radius.endRadiusVar);
    d.number("rotatePerSecond", c.radius.rotatePerSecond);
    d.number("rotatePerSecondVariance", c.radius.rotatePerSecondVar);

    readColor(d, "startColor", c.startColor);
    readColor(d, "startColorVariance", c.startColorVar);
    readColor(d, "finishColor", c.endColor);
    readColor(d, "finishColorVariance", c.endColorVar);

    d.number("startParticleSize", c.startSize);
    d.number("startParticleSizeVariance", c.startSizeVar);
    d.number("finishParticleSize", c.endSize);
    d.number("finishParticleSizeVariance", c.endSizeVar);
    d.number("rotationStart", c.startSpin);
    d.number("rotationStartVariance", c.startSpinVar);
    d.number("rotationEnd", c.endSpin);
    d.number("rotationEndVariance", c.endSpinVar);

    d.number("sourcePositionx", def.sourcePosition.x);
    d.number("sourcePositiony", def.sourcePosition.y);
    d.number("sourcePositionVariancex", c.posVar.x);
    d.number("sourcePositionVariancey", c.posVar.y);

    // Starting from the normal straight-alpha pair means a file naming neither factor gets the
    // normal premultiplied blend, and one naming a single factor keeps the other half of the pair.
    float src = float(blend::SRC_ALPHA), dst = float(blend::ONE_MINUS_SRC_ALPHA);
    d.number("blendFuncSource", src);
    d.number("blendFuncDestination", dst);
    c.blend = premultipliedBlendFor(BlendFunc{factorFrom(src), factorFrom(dst)});

    float rate = 0;
    d.number("emissionRate", rate);
    // A rate of zero or less counts as not given. With 200 particles living 4 seconds the derived
    // rate is 50 a second, which replaces particles about as fast as they expire.
    if (rate > 0) c.emissionRate = rate;
    else c.emissionRate = c.life > 0 ? float(c.totalParticles) / c.life : 0;
}

}  // namespace

BlendFunc premultipliedBlendFor(BlendFunc straight) {
    // Has to come first, as it catches the marker value factorFrom gives for an unusable number.
    if (!straight.isValid()) return BlendFunc::ALPHA_PREMULTIPLIED;
    if (straight == BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA}) return BlendFunc::ALPHA_PREMULTIPLIED;
    if (straight == BlendFunc{blend::SRC_ALPHA, blend::ONE}) return BlendFunc::ADDITIVE;
    return straight;
}

std::optional<ParticleDefinition> parseParticlePlist(std::span<const uint8_t> data, std::string* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) {
        fail(error, std::string("not XML: ") + parsed.description());
        return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "plist") != 0) {
        fail(error, std::string("the root is <") + root.name() + ">, not <plist>");
        return std::nullopt;
    }
    const pugi::xml_node dict = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    // A <plist> without any child element ends here too: pugixml gives a null node, whose name is
    // "".
    if (std::strcmp(dict.name(), "dict") != 0) {
        fail(error, "the property list holds no <dict>");
        return std::nullopt;
    }
    DictReader reader;
    if (!reader.load(dict, error)) return std::nullopt;

    ParticleDefinition def;
    readConfig(reader, def);
    // Copied into a string because the view would dangle once `doc` is destroyed on return.
    def.textureFile = std::string(trimmed(reader.string("textureFileName")));
    const std::string_view imageData = reader.string("textureImageData");
    // Must stay after the last read, the two strings included, or a wrong type there would pass
    // unnoticed.
    if (!reader.ok()) {
        fail(error, reader.error());
        return std::nullopt;
    }
    if (def.config.totalParticles > budget::kParticles) {
        fail(error, std::string(budget::kOverBudget) + "maxParticles is more than " +
                        std::to_string(budget::kParticles));
        return std::nullopt;
    }
    // A blank element counts as no picture rather than as a broken one.
    if (!trimmed(imageData).empty()) {
        Image image;
        if (!decodeEmbeddedImage(imageData, image, error)) return std::nullopt;
        def.embeddedImage = std::move(image);
    }
    return def;
}

}  // namespace engine
