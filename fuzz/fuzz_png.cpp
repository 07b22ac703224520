// PNG decoding of arbitrary bytes: never a crash, nothing over the pixel budget decodes, and
// whatever decodes survives an encode and a second decode unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/Budgets.h"
#include "render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = engine::decodePng(std::span<const uint8_t>(data, size));
    if (!image) return 0;
    if (image->empty() || image->pixels.size() != image->rowBytes() * size_t(image->height)) std::abort();
    if (uint64_t(image->width) * uint64_t(image->height) > engine::budget::kPicturePixels) std::abort();
    const auto png = engine::encodePng(*image);
    if (!png) std::abort();
    const auto again = engine::decodePng(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
    if (!again || again->width != image->width || again->height != image->height || again->pixels != image->pixels)
        std::abort();
    return 0;
}
