#pragma once
// Pictures in memory, and the PNG and JPEG formats. In memory a picture is RGBA, 8 bits a
// channel, rows from the top, each colour premultiplied by its alpha (what the renderer blends
// with). A PNG file holds straight alpha, like every PNG; decoding premultiplies and encoding
// divides the alpha out again, so a picture survives a save and a load unchanged. A JPEG file
// has no alpha: it decodes opaque.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, premultiplied RGBA, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    size_t rowBytes() const { return size_t(width) * 4; }
    // The four channels of one pixel (x from the left, y from the top).
    const uint8_t* at(int x, int y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    void flipRows();
};

// The largest picture the engine decodes, per side: larger files are refused as unreadable
// before their pixels are allocated.
constexpr uint32_t kMaxImageSide = 8192;

// Decodes a whole PNG file. nullopt when the bytes are not a complete, valid PNG (truncated,
// corrupt, failed checksum, too large); `error` then says why.
std::optional<Image> decodePng(std::span<const uint8_t> data, std::string* error = nullptr);

// Encodes a premultiplied picture as an 8-bit RGBA PNG with straight alpha. nullopt for an empty
// picture or a failure of the encoder.
std::optional<std::string> encodePng(const Image& image);

// Decodes a whole JPEG file, baseline or progressive, greyscale, YCbCr or RGB, as an opaque
// picture. nullopt when the bytes are not a complete, valid JPEG (truncated, corrupt, CMYK, too
// large); `error` then says why.
std::optional<Image> decodeJpeg(std::span<const uint8_t> data, std::string* error = nullptr);
// Whether the bytes start as a JPEG file does (FF D8 FF).
bool isJpeg(std::span<const uint8_t> data);

// A picture file in either format, told apart by its first bytes, whatever its name says.
std::optional<Image> decodeImage(std::span<const uint8_t> data, std::string* error = nullptr);
// What a PNG costs, judged from its header and its chunks' lengths before anything is
// allocated: its pixels must be within the budget, and its compressed pixels (the IDAT
// chunks) enough for the rows the header promises. False, with the reason, for one that is
// not; a file this cannot make sense of is left to the decoder to refuse. decodeImage checks
// it too; a caller that sizes a texture from the header alone must check it first.
bool pngWithinBudget(std::span<const uint8_t> data, std::string* error = nullptr);

struct JpegOptions {
    int quality = 90;          // 1..100
    bool progressive = false;  // a progressive file rather than a baseline one
    bool greyscale = false;    // one channel (the luma of the colours)
};
// Encodes a picture as JPEG (for tools and tests; the game only reads JPEG). The alpha is
// dropped: the colours are written as they look over black. nullopt for an empty picture or a
// failure of the encoder.
std::optional<std::string> encodeJpeg(const Image& image, const JpegOptions& options = {});

void premultiplyAlpha(std::span<uint8_t> rgba);
void unpremultiplyAlpha(std::span<uint8_t> rgba);

}  // namespace engine
