#pragma once
// Texture atlases in the line-based page/region format that skeleton exports come with.
//
// An atlas is a list of pages (one image each) and the regions packed into them. Both layouts of
// the format are read: the older one (region keys "xy", "size", "orig", "offset", rotate
// true/false) and the newer one ("bounds", "offsets", rotate in degrees). Textures are not loaded
// here: the caller passes a loader that turns a page file name into an opaque handle, so this
// module does not depend on the renderer.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::skeleton {

// Lookups by string_view without building a std::string.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

// What the texture loader hands back for a page: an opaque handle (null when the image could not
// be loaded) and the image's pixel size (0 when unknown).
struct AtlasTexture {
    std::shared_ptr<void> handle;
    int width = 0;
    int height = 0;
};

// Called once per page, after the whole atlas text has been read successfully, with the page
// image's file name (the atlas file's directory joined with the page name).
using AtlasTextureLoader = std::function<AtlasTexture(const std::string& file)>;

struct AtlasPage {
    std::string name;          // as written in the atlas
    std::string file;          // the name the texture loader was given
    int width = 0, height = 0; // from the "size" line, else from the loaded texture
    bool premultipliedAlpha = false;
    std::shared_ptr<void> texture;
};

struct AtlasRegion {
    std::string name;
    int page = 0;                  // index into Atlas::pages()
    int x = 0, y = 0;              // top-left corner in the page, in pixels, y down
    int width = 0, height = 0;     // the packed image's size, before rotation
    int degrees = 0;               // 0, 90, 180 or 270: counter-clockwise rotation in the page
    int offsetX = 0, offsetY = 0;  // stripped whitespace left of and below the packed image
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    // The region's rectangle in the page in texture coordinates (v down).
    float u = 0, v = 0, u2 = 0, v2 = 0;

    // Maps a point of the packed image (0..1 each way, v down) to page texture coordinates,
    // undoing the rotation the packer applied.
    void packedToPage(float pu, float pv, float& outU, float& outV) const;
    // The same for a point of the original image, before whitespace was stripped.
    void originalToPage(float ou, float ov, float& outU, float& outV) const;
};

class Atlas {
public:
    const std::vector<AtlasPage>& pages() const { return pages_; }
    const std::vector<AtlasRegion>& regions() const { return regions_; }
    // The first region of that name, or null.
    const AtlasRegion* findRegion(std::string_view name) const;
    const AtlasPage& pageOf(const AtlasRegion& region) const { return pages_[size_t(region.page)]; }

private:
    friend class AtlasParser;
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
    StringMap<size_t> byName_;
};

// Reads an atlas from text. On a malformed text returns null and, when `error` is given, says
// why; loads no texture in that case. A region that does not lie within its page makes the
// whole atlas unreadable too (its error starts with kAtlasRegionOutsidePage); when the page's
// size is known only from its texture, that texture has been requested by then. Logs nothing. `pageDirectory` is prefixed to each page name
// (with a '/' between when it has none) before the loader is called.
std::shared_ptr<Atlas> parseAtlas(std::string_view text, const std::string& pageDirectory,
                                  const AtlasTextureLoader& textures, std::string* error = nullptr);

inline constexpr const char* kAtlasRegionOutsidePage = "region outside its page";

// For an error of parseAtlas that is not plain damage (a region outside its page), logs
// `atlas refused: "NAME": ERROR`; logs nothing for other errors.
void logAtlasRefusal(const std::string& error, std::string_view name);

// The same, logging `asset unreadable: "NAME"` once when the text is malformed (after the
// refusal line, for a region outside its page).
std::shared_ptr<Atlas> loadAtlasFromMemory(std::string_view text, const std::string& name,
                                           const std::string& pageDirectory,
                                           const AtlasTextureLoader& textures);

// Reads the file through FileUtils (which logs a missing file); page images are looked up beside
// the atlas file. Null, with one log line, when the file is missing or malformed.
std::shared_ptr<Atlas> loadAtlas(const std::string& file, const AtlasTextureLoader& textures);

}  // namespace engine::skeleton
