// JPEG decoding of arbitrary bytes: never a crash, never a call of exit() from inside the
// decoder, nothing over the pixel budget decodes, and whatever decodes is a whole opaque
// picture that the encoder can write again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/Budgets.h"
#include "render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = engine::decodeJpeg(std::span<const uint8_t>(data, size));
    if (!image) return 0;
    if (image->empty() || image->width > int(engine::kMaxImageSide) || image->height > int(engine::kMaxImageSide) ||
        image->pixels.size() != image->rowBytes() * size_t(image->height) ||
        uint64_t(image->width) * uint64_t(image->height) > engine::budget::kPicturePixels)
        std::abort();
    for (size_t a = 3; a < image->pixels.size(); a += 4)
        if (image->pixels[a] != 255) std::abort();
    const auto jpeg = engine::encodeJpeg(*image);
    if (!jpeg) std::abort();
    const auto again = engine::decodeJpeg(std::span(reinterpret_cast<const uint8_t*>(jpeg->data()), jpeg->size()));
    if (!again || again->width != image->width || again->height != image->height) std::abort();
    return 0;
}
