#include "render/PngFastPath.h"

#if defined(NURSERY_LIBDEFLATE)
#include <libdeflate.h>
#else
#include <zlib.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <memory>
#include <vector>

namespace engine::png {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Chunk {
    uint32_t type = 0;
    std::span<const uint8_t> data;
};

constexpr uint32_t tag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

uint32_t crc32Of(const uint8_t* data, size_t n) {
#if defined(NURSERY_LIBDEFLATE)
    return libdeflate_crc32(0, data, n);
#else
    return uint32_t(crc32_z(0, data, n));
#endif
}

// Inflates the whole zlib stream into exactly `size` bytes at `out`, its Adler-32 checked; false
// for anything else (damaged, shorter, longer, bytes after the stream's end).
bool inflateExactly(std::span<const uint8_t> stream, uint8_t* out, size_t size) {
#if defined(NURSERY_LIBDEFLATE)
    struct Deleter {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, Deleter> inflater(libdeflate_alloc_decompressor());
    size_t usedIn = 0, madeOut = 0;
    return inflater &&
           libdeflate_zlib_decompress_ex(inflater.get(), stream.data(), stream.size(), out, size, &usedIn, &madeOut) ==
               LIBDEFLATE_SUCCESS &&
           usedIn == stream.size() && madeOut == size;
#else
    // Where libdeflate is not to be had, zlib in one call: slower, the same result.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out;
    z.avail_out = uInt(size);
    const bool ok = stream.size() <= 0xffffffffu && size <= 0xffffffffu && inflate(&z, Z_FINISH) == Z_STREAM_END &&
                    z.avail_in == 0 && z.total_out == size;
    inflateEnd(&z);
    return ok;
#endif
}

// The chunk at `pos` with its CRC checked; false when it runs past the end or its CRC is wrong.
bool readChunk(std::span<const uint8_t> file, size_t& pos, Chunk& out) {
    if (file.size() - pos < 12) return false;
    const uint32_t length = be32(&file[pos]);
    if (length > 0x7fffffffu || file.size() - pos - 12 < length) return false;
    const uint8_t* type = &file[pos + 4];
    const uint32_t crc = crc32Of(type, 4 + size_t(length));
    if (crc != be32(type + 4 + length)) return false;
    out.type = be32(type);
    out.data = file.subspan(pos + 8, length);
    pos += 12 + size_t(length);
    return true;
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Undoes a row's filter in place; `prior` is the row above, unfiltered (zeros for the first).
// False for an unknown filter type.
template <size_t Bpp>
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t n) {
    switch (type) {
        case 0: return true;
        case 1:
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - Bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((unsigned(row[i - Bpp]) + prior[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + prior[i]);
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
            return true;
        default: return false;
    }
}

#if defined(__SSE2__)
// Four-channel rows a pixel at a time, the four channels side by side: the filters run along
// the row, so the pixels cannot go in parallel, but the channels can.
__m128i load4(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
void store4(uint8_t* p, __m128i v) {
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

void subRgba(uint8_t* row, size_t n) {
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < n; i += 4) {
        a = _mm_add_epi8(a, load4(row + i));
        store4(row + i, a);
    }
}

// Up does not run along the row: sixteen bytes at a time, whatever the channels.
void up(uint8_t* row, const uint8_t* prior, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
    }
    for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

void averageRgba(uint8_t* row, const uint8_t* prior, size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < n; i += 4) {
        const __m128i b = load4(prior + i);
        // (a + b) >> 1: the rounded-up average less the bit it rounded up.
        const __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(load4(row + i), average);
        store4(row + i, a);
    }
}

void paethRgba(uint8_t* row, const uint8_t* prior, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;  // 16 bits a channel
    for (size_t i = 0; i < n; i += 4) {
        const __m128i b = _mm_unpacklo_epi8(load4(prior + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i sum = _mm_add_epi16(bc, ac);
        const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));     // |p - a|
        const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));     // |p - b|
        const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));   // |p - c|
        // a when pa is the smallest, else b when pb is, else c: the nearer of b and c first,
        // so that only two choices wait for a.
        const __m128i cNearer = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(cNearer, b), _mm_and_si128(cNearer, c));
        const __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
        const __m128i predictor = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
        const __m128i x = _mm_add_epi8(load4(row + i), _mm_packus_epi16(predictor, predictor));
        store4(row + i, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}
#endif

bool unfilterRow(size_t bpp, uint8_t type, uint8_t* row, const uint8_t* prior, size_t n) {
#if defined(__SSE2__)
    if (type == 2) {
        up(row, prior, n);
        return true;
    }
    if (bpp == 4) {
        switch (type) {
            case 1: subRgba(row, n); return true;
            case 3: averageRgba(row, prior, n); return true;
            case 4: paethRgba(row, prior, n); return true;
            default: break;
        }
    }
#endif
    switch (bpp) {
        case 1: return unfilter<1>(type, row, prior, n);
        case 2: return unfilter<2>(type, row, prior, n);
        case 3: return unfilter<3>(type, row, prior, n);
        default: return unfilter<4>(type, row, prior, n);
    }
}

// One unfiltered row of one to three channels as RGBA (straight alpha).
void copyRow(size_t channels, const uint8_t* in, uint8_t* out, size_t width) {
    switch (channels) {
        case 1:
            for (size_t x = 0; x < width; ++x, out += 4) out[0] = out[1] = out[2] = in[x], out[3] = 255;
            return;
        case 2:
            for (size_t x = 0; x < width; ++x, out += 4, in += 2) out[0] = out[1] = out[2] = in[0], out[3] = in[1];
            return;
        case 3:
            for (size_t x = 0; x < width; ++x, out += 4, in += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
            return;
        default: break;  // two channels only: four are inflated in place
    }
}

// What the chunks of a file this path takes say: the picture's size and layout, and its zlib
// stream in parts. False for any other file.
struct Layout {
    uint32_t width = 0, height = 0;
    size_t channels = 0;
    std::vector<std::span<const uint8_t>> parts;
};

bool readLayout(std::span<const uint8_t> file, Layout& out) {
    if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0)
        return false;
    size_t pos = sizeof kSignature;
    Chunk chunk;
    if (!readChunk(file, pos, chunk) || chunk.type != tag("IHDR") || chunk.data.size() != 13) return false;
    const uint8_t* h = chunk.data.data();
    const uint32_t width = be32(h), height = be32(h + 4);
    out.width = width;
    out.height = height;
    const uint8_t depth = h[8], colourType = h[9];
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    if (depth != 8 || h[10] != 0 || h[11] != 0 || h[12] != 0) return false;
    size_t& channels = out.channels;
    switch (colourType) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return false;
    }

    // The IDAT chunks, one after another, then IEND as the file's last bytes.
    std::vector<std::span<const uint8_t>>& parts = out.parts;
    bool ended = false;
    while (pos < file.size()) {
        if (!readChunk(file, pos, chunk)) return false;
        if (chunk.type == tag("IDAT")) {
            parts.push_back(chunk.data);
        } else if (chunk.type == tag("IEND") && chunk.data.empty() && !parts.empty()) {
            ended = true;
            break;
        } else {
            return false;
        }
    }
    return ended && pos == file.size();
}

}  // namespace

std::optional<Image> decodeSimple(std::span<const uint8_t> file) {
    Layout layout;
    if (!readLayout(file, layout)) return std::nullopt;
    const uint32_t width = layout.width, height = layout.height;
    const size_t channels = layout.channels;
    const auto& parts = layout.parts;
    std::vector<uint8_t> joined;
    std::span<const uint8_t> stream = parts.front();
    if (parts.size() > 1) {
        for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
        stream = joined;
    }

    const size_t stride = size_t(width) * channels;
    const size_t rawSize = size_t(height) * (stride + 1);
    const auto inflate = [&](uint8_t* out) { return inflateExactly(stream, out, rawSize); };

    Image image;
    image.width = int(width);
    image.height = int(height);
    const std::vector<uint8_t> zeros(stride, 0);
    if (channels == 4) {
        // RGBA rows are inflated where the picture goes, then each is unfiltered, moved over the
        // filter bytes before it and premultiplied one row later (the row under it still needs
        // its straight values).
        image.pixels.resize(rawSize);
        uint8_t* base = image.pixels.data();
        if (!inflate(base)) return std::nullopt;
        const uint8_t* prior = zeros.data();
        for (size_t y = 0; y < height; ++y) {
            uint8_t* row = base + y * (stride + 1);
            if (!unfilterRow(4, row[0], row + 1, prior, stride)) return std::nullopt;
            if (y > 0) premultiplyAlpha({base + (y - 1) * stride, stride});
            std::memmove(base + y * stride, row + 1, stride);
            prior = base + y * stride;
        }
        premultiplyAlpha({base + (size_t(height) - 1) * stride, stride});
        image.pixels.resize(size_t(height) * stride);
        return image;
    }
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);
    if (!inflate(raw.get())) return std::nullopt;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    const uint8_t* prior = zeros.data();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = raw.get() + y * (stride + 1);
        if (!unfilterRow(channels, row[0], row + 1, prior, stride)) return std::nullopt;
        uint8_t* out = image.pixels.data() + y * image.rowBytes();
        copyRow(channels, row + 1, out, width);
        if (channels == 2) premultiplyAlpha({out, image.rowBytes()});
        prior = row + 1;
    }
    return image;
}

bool simpleSize(std::span<const uint8_t> file, uint32_t& width, uint32_t& height) {
    Layout layout;
    if (!readLayout(file, layout)) return false;
    width = layout.width;
    height = layout.height;
    return true;
}

}  // namespace engine::png
