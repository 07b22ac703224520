/*
 * Builds textures from a decoded picture, a pending decode or nothing at all, and settles their
 * pixels. Each factory turns unusable input into an empty 0 x 0 texture, so callers get an
 * autoreleased object either way. A pending decode is held until finishDecoding() takes its
 * result; GPU copies are left to gpu_.owner.
 */
#include "render/Texture2D.h"

#include "render/BackgroundDecode.h"

namespace engine {

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> pixels, std::string name, bool renderTarget)
    : width_(width),
      height_(height),
      cpuPixels_(std::move(pixels)),
      name_(std::move(name)),
      bottomUp_(renderTarget),
      renderTarget_(renderTarget) {}

Texture2D::~Texture2D() {
    // Still set only if nobody collected the result, since finishDecoding() resets it.
    if (decode_) decode_->cancel();
    if (gpu_.owner) gpu_.owner->textureDestroyed(*this);
}

Texture2D* Texture2D::createWithImage(Image image, std::string name) {
    if (image.empty() || image.pixels.size() != image.rowBytes() * size_t(image.height))
        return createEmpty(std::move(name));
    return autoreleased(new Texture2D(image.width, image.height, std::move(image.pixels), std::move(name), false));
}

Texture2D* Texture2D::createEmpty(std::string name) {
    return autoreleased(new Texture2D(0, 0, {}, std::move(name), false));
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return createEmpty();
    return autoreleased(new Texture2D(width, height, {}, {}, true));
}

Texture2D* Texture2D::createDecoding(int width, int height, std::shared_ptr<BackgroundDecode> decode,
                                     std::string name) {
    if (width <= 0 || height <= 0 || !decode) return createEmpty(std::move(name));
    auto* texture = autoreleased(new Texture2D(width, height, {}, std::move(name), false));
    texture->decode_ = std::move(decode);
    return texture;
}

// Repeat calls don't wait: the decode is taken once, and decodeFailed_ remembers a failure.
// Without a decode the answer is true, even for an empty texture.
bool Texture2D::finishDecoding() {
    if (decode_) {
        std::optional<Image> image = decode_->take();
        decode_.reset();
        // The size was already given out, so it can't change now: 64 x 32 pixels arriving for a 64
        // x 64 texture count as failure.
        if (image && image->width == width_ && image->height == height_ &&
            image->pixels.size() == image->rowBytes() * size_t(height_))
            cpuPixels_ = std::move(image->pixels);
        else
            decodeFailed_ = true;
    }
    return !decodeFailed_;
}

void Texture2D::evictFromGpu() {
    if (gpu_.owner) gpu_.owner->evict(*this);
}

}  // namespace engine
