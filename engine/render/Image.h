#pragma once
// Pictures in memory and the PNG format. In memory a picture is RGBA, 8 bits a channel, rows
// from the top, each colour premultiplied by its alpha (what the renderer blends with). A PNG
// file holds straight alpha, like every PNG; decoding premultiplies and encoding divides the
// alpha out again, so a picture survives a save and a load unchanged.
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

void premultiplyAlpha(std::span<uint8_t> rgba);
void unpremultiplyAlpha(std::span<uint8_t> rgba);

}  // namespace engine
