// Atlas text of arbitrary bytes: parsing never crashes, a malformed text loads no texture (but a
// region found outside a page only its texture could size), and whatever loads is consistent:
// every region within an existing page and found by its name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "skeleton/Atlas.h"

using namespace engine::skeleton;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t loads = 0;
    std::string error;
    const auto atlas = parseAtlas(text, "dir", [&loads](const std::string&) {
        ++loads;
        return AtlasTexture{std::make_shared<int>(1), 128, 64};
    }, &error);
    if (!atlas) {
        if (loads != 0 && error.rfind(kAtlasRegionOutsidePage, 0) != 0) std::abort();
        return 0;
    }
    if (loads != atlas->pages().size()) std::abort();
    for (const AtlasRegion& region : atlas->regions()) {
        if (region.page < 0 || size_t(region.page) >= atlas->pages().size()) std::abort();
        const AtlasPage& page = atlas->pages()[size_t(region.page)];
        const bool sideways = region.degrees == 90 || region.degrees == 270;
        const long long w = sideways ? region.height : region.width, h = sideways ? region.width : region.height;
        if (page.width > 0 && page.height > 0 &&
            (region.x < 0 || region.y < 0 || region.x + w > page.width || region.y + h > page.height)) {
            std::abort();
        }
        const AtlasRegion* found = atlas->findRegion(region.name);
        if (!found || found->name != region.name) std::abort();
        float u = 0, v = 0;
        region.packedToPage(0.5f, 0.5f, u, v);
        region.originalToPage(0.25f, 0.75f, u, v);
    }
    return 0;
}
