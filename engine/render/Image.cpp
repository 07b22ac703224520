#include "render/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <spng.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Budgets.h"
#include "render/PngFastPath.h"

namespace engine {

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Metadata chunks are not used; these limits only keep a hostile file from making the decoder
// hold on to large amounts of memory for them.
constexpr size_t kMaxChunkBytes = 16u << 20;
// 64 MiB for all kept chunks together, against 16 MiB for a single one.
constexpr size_t kMaxChunkCacheBytes = 64u << 20;

// Returning nullopt_t lets a decoder report and return in one statement. A null `error` drops the
// text.
std::nullopt_t fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// What a PNG costs, judged from its header and its chunks' lengths before anything is
// allocated: its pixels must be within the budget, and its compressed pixels (the IDAT
// chunks) enough for the rows the header promises. False, with the reason, for one that is
// not; a file this cannot make sense of is left to the decoder to refuse.
bool pngWithinBudget(std::span<const uint8_t> data, std::string* error) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 33 || std::memcmp(data.data(), kSignature, 8) != 0 || std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return true;
    const uint64_t width = be32(data.data() + 16), height = be32(data.data() + 20);
    const unsigned depth = data[24], colourType = data[25];
    if (width * height > budget::kPicturePixels) {
        if (error)
            *error = std::string(budget::kOverBudget) + std::to_string(width) + "x" + std::to_string(height) + " is " +
                     std::to_string(width * height) + " pixels, at most " + std::to_string(budget::kPicturePixels);
        return false;
    }
    unsigned channels = 0;
    switch (colourType) {
        case 0: case 3: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return true;
    }
    // Interlaced rows need a little more; the plain layout is the least any file can hold.
    const uint64_t rows = height * ((width * channels * depth + 7) / 8 + 1);
    uint64_t compressed = 0;
    for (size_t pos = 8; pos + 8 <= data.size();) {
        const uint64_t length = be32(data.data() + pos);
        const bool idat = std::memcmp(data.data() + pos + 4, "IDAT", 4) == 0;
        const uint64_t present = std::min<uint64_t>(length, data.size() - pos - 8);
        if (idat) compressed += present;
        if (std::memcmp(data.data() + pos + 4, "IEND", 4) == 0 || present < length) break;
        pos += size_t(length) + 12;
    }
    if ((compressed + 1) * budget::kDeflateMaxRatio < rows) {
        if (error)
            *error = std::string(budget::kOverBudget) + std::to_string(width) + "x" + std::to_string(height) +
                     " needs " + std::to_string(rows) + " bytes of rows, more than " + std::to_string(compressed) +
                     " compressed bytes can hold";
        return false;
    }
    return true;
}

void Image::flipRows() {
    const size_t row = rowBytes();
    std::vector<uint8_t> tmp(row);
    // With an odd height the middle row stays put: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels.data() + size_t(top) * row;
        uint8_t* b = pixels.data() + size_t(bottom) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

// Each colour becomes round(c * a / 255). For v = c * a + 127 (at most 65152),
// (v + 1 + (v >> 8)) >> 8 is exactly v / 255, which lets four pixels go at once in 16-bit lanes.
void premultiplyAlpha(std::span<uint8_t> rgba) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // Takes two pixels widened to 16-bit lanes and copies each pixel's alpha into its four lanes
    // to multiply by. The alpha lanes then hold alpha times alpha, so the mask restores them from
    // the input.
    const auto twoPixels = [&](__m128i px) {
        __m128i alpha = _mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3));
        alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(px, alpha), half);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
        return _mm_or_si128(_mm_andnot_si128(alphaLanes, q), _mm_and_si128(alphaLanes, px));
    };
    for (; i + 16 <= rgba.size(); i += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba.data() + i));
        const __m128i lo = twoPixels(_mm_unpacklo_epi8(px, zero)), hi = twoPixels(_mm_unpackhi_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba.data() + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // Finishes the up to three pixels left by the 16-byte steps, or does them all without SSE2.
    // Both ways must round alike: colour 200 with alpha 128 gives (25600 + 127) / 255 = 100.
    for (; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
    }
}

// Rounds to nearest, so premultiplying again restores any colour not above its alpha: 100 with
// alpha 128 becomes 199, and 199 * 128 / 255 rounds back to 100. A colour above its alpha is
// clamped to 255, and alpha 0 gives black instead of a division by zero.
void unpremultiplyAlpha(std::span<uint8_t> rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

std::optional<Image> decodePng(std::span<const uint8_t> data, std::string* error) {
    if (!pngWithinBudget(data, error)) return std::nullopt;
    // Most files take the quick path; what it does not take, spng decides.
    if (auto image = png::decodeSimple(data)) return image;
    Context ctx(spng_ctx_new(0));
    if (!ctx) return fail(error, "out of memory");
    spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide);
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    if (int e = spng_set_png_buffer(ctx.get(), data.data(), data.size()))
        return fail(error, spng_strerror(e));

    spng_ihdr ihdr{};
    if (int e = spng_get_ihdr(ctx.get(), &ihdr)) return fail(error, spng_strerror(e));
    size_t size = 0;
    if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
        return fail(error, spng_strerror(e));

    Image image;
    image.width = int(ihdr.width);
    image.height = int(ihdr.height);
    if (size != image.rowBytes() * size_t(image.height)) return fail(error, "unexpected size");
    image.pixels.resize(size);
    // Transparency chunks apply (a palette or colour key with alpha); gamma is left as stored,
    // as every engine draws art.
    if (int e = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return fail(error, spng_strerror(e));
    premultiplyAlpha(image.pixels);
    return image;
}

std::optional<std::string> encodePng(const Image& image) {
    if (image.empty() || image.pixels.size() != image.rowBytes() * size_t(image.height)) return std::nullopt;
    // The caller's picture is const and stays premultiplied, so the division is done on a copy.
    std::vector<uint8_t> straight = image.pixels;
    unpremultiplyAlpha(straight);

    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return std::nullopt;
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(image.width);
    ihdr.height = uint32_t(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_ihdr(ctx.get(), &ihdr)) return std::nullopt;
    if (spng_encode_image(ctx.get(), straight.data(), straight.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
        return std::nullopt;
    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
    // std::free accepts null, so one branch covers both a missing buffer and an error that comes
    // with one.
    if (!buffer || error) {
        std::free(buffer);
        return std::nullopt;
    }
    std::string out(static_cast<const char*>(buffer), length);
    std::free(buffer);  // the buffer is the caller's once taken
    return out;
}

}  // namespace engine
