/*
 * Turns the text of an atlas into pages and regions, and maps points of a region's image to
 * texture coordinates on its page. A parser object reads the text line by line into a new atlas,
 * checks that the regions fit their pages, asks the caller's loader for the textures, and only
 * then works out coordinates and the name index. That order matters, because a page without a size
 * in its header gets it from its texture, and coordinates are fractions of that size. A failure at
 * any step gives null and a reason, which the loading functions at the end turn into log lines.
 */
#include "skeleton/Atlas.h"

#include <algorithm>
#include <charconv>

#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace engine::skeleton {

namespace {

// '\n' is left out because the text is already split there; '\r' is in, so files with CRLF line
// ends read the same.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the caller's text, so whatever has to outlive that text must be copied
// into a string. A line of blanks comes back empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Control characters other than tabs never occur in an atlas; they mean binary data.
bool hasControlCharacters(std::string_view s) {
    for (char c : s) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // names would be taken for binary data.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') return true;
    }
    return false;
}

// "a, b, c" into exactly `count` integers.
bool parseInts(std::string_view value, int* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = value.find(',');
        std::string_view item = trim(value.substr(0, comma));
        // std::from_chars takes a minus sign but no plus sign, so a leading '+' is dropped first.
        if (!item.empty() && item.front() == '+') item.remove_prefix(1);
        const char* end = item.data() + item.size();
        const auto [ptr, ec] = std::from_chars(item.data(), end, out[i]);
        // This rejects empty items, numbers too big for an int (through ec) and trailing text such
        // as "12px". Items before the bad one have already been written to `out`, so callers must
        // not use it after a failure.
        if (item.empty() || ec != std::errc() || ptr != end) return false;
        // A comma must be missing exactly at the last item. With count 2, "1" fails at the first
        // item for want of a comma, and "1,2,3" fails at the second for having one.
        if ((comma == std::string_view::npos) != (i + 1 == count)) return false;
        if (comma != std::string_view::npos) value.remove_prefix(comma + 1);
    }
    return true;
}

// An empty image gives 0 here instead of a division by zero, which would spread infinities or NaN
// into the coordinates.
float ratio(float part, float whole) { return whole > 0 ? part / whole : 0; }

}  // namespace

void AtlasRegion::packedToPage(float pu, float pv, float& outU, float& outV) const {
    // Where the point lands in the region's rectangle in the page, after the packer's rotation.
    float fx = pu, fy = pv;
    // At 90 degrees the image's top-left corner (0, 0) becomes (0, 1), the bottom-left of the
    // rectangle, which is a counter-clockwise turn. The parser stores only 0, 90, 180 and 270, so
    // the default case is the unrotated one.
    switch (degrees) {
        case 90: fx = pv; fy = 1 - pu; break;
        case 180: fx = 1 - pu; fy = 1 - pv; break;
        case 270: fx = 1 - pv; fy = pu; break;
        default: break;
    }
    outU = u + fx * (u2 - u);
    outV = v + fy * (v2 - v);
}

void AtlasRegion::originalToPage(float ou, float ov, float& outU, float& outV) const {
    // The packed image sits offsetX from the original's left and offsetY from its bottom.
    const float top = float(originalHeight - offsetY - height);
    // With an original height of 100, offsetY 10 and a packed height of 60, top is 30, so ov 0.5
    // gives (50 - 30) / 60 = 1/3. Points in the stripped border fall outside 0..1 and are not
    // clamped, so they map outside the region's rectangle.
    const float pu = ratio(ou * float(originalWidth) - float(offsetX), float(width));
    const float pv = ratio(ov * float(originalHeight) - top, float(height));
    packedToPage(pu, pv, outU, outV);
}

// The pointer leads into the atlas's own vector, so it must not be used after the atlas is gone.
const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &regions_[it->second];
}

// Reads the text line by line: a page name after a blank line (or at the start), "key: value"
// lines for the page header until the first line without a colon, which names a region, and
// "key: value" lines for that region until the next region name or blank line.
class AtlasParser {
public:
    explicit AtlasParser(std::string* error) : error_(error) {}

    // Any failure returns null, and the half-filled atlas is released with the local pointer.
    std::shared_ptr<Atlas> parse(std::string_view text, const std::string& pageDirectory,
                                 const AtlasTextureLoader& textures) {
        auto atlas = std::make_shared<Atlas>();
        atlas_ = atlas.get();
        size_t lineNumber = 0;
        while (!text.empty()) {
            const size_t newline = text.find('\n');
            const std::string_view raw = text.substr(0, newline);
            // A last line without a newline uses up all the remaining text, which ends the loop.
            text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
            ++lineNumber;
            if (!readLine(raw)) return fail("line " + std::to_string(lineNumber) + ": " + why_);
        }
        if (atlas->pages_.empty()) return fail("no page");
        if (atlas->regions_.empty()) return fail("no region");
        // regionState_ runs parallel to regions_, so the same index serves both.
        for (size_t i = 0; i < atlas->regions_.size(); ++i) {
            const RegionState& state = regionState_[i];
            if (!(state.hasXY && state.hasSize)) {
                return fail("region \"" + atlas->regions_[i].name + "\" has no bounds");
            }
        }
        // Pages whose header gives their size are checked before any texture is loaded; the
        // others once their texture says how big they are.
        if (const std::string outside = regionOutsidePage(); !outside.empty()) return fail(outside);
        loadTextures(pageDirectory, textures);
        if (const std::string outside = regionOutsidePage(); !outside.empty()) return fail(outside);
        for (size_t i = 0; i < atlas->regions_.size(); ++i) {
            computeTextureCoordinates(atlas->regions_[i]);
            // try_emplace keeps the entry already there, so among regions of the same name the
            // first one is found by name; the others stay reachable through regions().
            atlas->byName_.try_emplace(atlas->regions_[i].name, i);
        }
        return atlas;
    }

private:
    // The parser's own bookkeeping beside the public region fields.
    struct RegionState {
        bool hasXY = false, hasSize = false, hasOriginal = false;
    };

    bool readLine(std::string_view raw) {
        if (hasControlCharacters(raw)) return bad("binary data");
        const std::string_view line = trim(raw);
        // Several blank lines in a row do no more than one, since they only set the same flags
        // again.
        if (line.empty()) {
            expectPage_ = true;
            inRegion_ = false;
            return true;
        }
        // This comes before the search for a colon, so a page name may contain one. A region name
        // may not, as its line would be read as a key.
        if (expectPage_) {
            AtlasPage page;
            page.name = std::string(line);
            atlas_->pages_.push_back(std::move(page));
            expectPage_ = false;
            inRegion_ = false;
            hasSize_.push_back(false);
            return true;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            AtlasRegion region;
            region.name = std::string(line);
            // There is at least one page by now, because expectPage_ starts out true and the first
            // non-blank line therefore adds one.
            region.page = int(atlas_->pages_.size() - 1);
            atlas_->regions_.push_back(std::move(region));
            regionState_.emplace_back();
            inRegion_ = true;
            return true;
        }
        const std::string_view key = trim(line.substr(0, colon));
        const std::string_view value = trim(line.substr(colon + 1));
        return inRegion_ ? readRegionKey(key, value) : readPageKey(key, value);
    }

    bool readPageKey(std::string_view key, std::string_view value) {
        AtlasPage& page = atlas_->pages_.back();
        if (key == "size") {
            int size[2];
            if (!parseInts(value, size, 2) || size[0] < 0 || size[1] < 0) return bad("bad page size");
            page.width = size[0];
            page.height = size[1];
            // Marks the size as given, so loadTextures will not replace it with the texture's.
            hasSize_.back() = true;
        } else if (key == "pma") {
            if (value != "true" && value != "false") return bad("bad pma");
            page.premultipliedAlpha = value == "true";
        }
        // format, filter, repeat and scale do not change how regions map onto the page.
        return true;
    }

    bool readRegionKey(std::string_view key, std::string_view value) {
        AtlasRegion& region = atlas_->regions_.back();
        RegionState& state = regionState_.back();
        int v[4];
        if (key == "bounds") {
            if (!parseInts(value, v, 4)) return bad("bad bounds");
            setPosition(region, v[0], v[1]);
            if (!setSize(region, v[2], v[3])) return bad("negative size");
            state.hasXY = state.hasSize = true;
        } else if (key == "xy") {
            if (!parseInts(value, v, 2)) return bad("bad xy");
            setPosition(region, v[0], v[1]);
            state.hasXY = true;
        } else if (key == "size") {
            if (!parseInts(value, v, 2)) return bad("bad size");
            if (!setSize(region, v[0], v[1])) return bad("negative size");
            state.hasSize = true;
        } else if (key == "offsets") {
            if (!parseInts(value, v, 4) || v[2] < 0 || v[3] < 0) return bad("bad offsets");
            region.offsetX = v[0];
            region.offsetY = v[1];
            region.originalWidth = v[2];
            region.originalHeight = v[3];
            state.hasOriginal = true;
        } else if (key == "offset") {
            if (!parseInts(value, v, 2)) return bad("bad offset");
            region.offsetX = v[0];
            region.offsetY = v[1];
        } else if (key == "orig") {
            if (!parseInts(value, v, 2) || v[0] < 0 || v[1] < 0) return bad("bad orig");
            region.originalWidth = v[0];
            region.originalHeight = v[1];
            state.hasOriginal = true;
        } else if (key == "rotate") {
            if (value == "true") region.degrees = 90;
            else if (value == "false") region.degrees = 0;
            else if (!parseInts(value, v, 1) || v[0] % 90 != 0) return bad("bad rotate");
            else region.degrees = ((v[0] % 360) + 360) % 360;
        } else if (key == "index") {
            if (!parseInts(value, v, 1)) return bad("bad index");
            region.index = v[0];
        }
        // split, pad and custom keys are nine-patch or user data, not needed to draw.
        if (!state.hasOriginal) {
            // This runs after every key, so the original size follows the packed size until "orig"
            // or "offsets" gives one. The keys may therefore come in any order.
            region.originalWidth = region.width;
            region.originalHeight = region.height;
        }
        return true;
    }

    static void setPosition(AtlasRegion& region, int x, int y) {
        region.x = x;
        region.y = y;
    }
    // Checks both values before writing, so a refused size leaves the region as it was.
    static bool setSize(AtlasRegion& region, int width, int height) {
        if (width < 0 || height < 0) return false;
        region.width = width;
        region.height = height;
        return true;
    }

    void loadTextures(const std::string& directory, const AtlasTextureLoader& textures) {
        std::string prefix = directory;
        // An empty directory stays empty; adding a slash would turn the page names into absolute
        // paths.
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        for (size_t i = 0; i < atlas_->pages_.size(); ++i) {
            AtlasPage& page = atlas_->pages_[i];
            page.file = prefix + page.name;
            // Without a loader the pages still get their file names, but those with no size in the
            // header stay at 0 x 0.
            if (!textures) continue;
            AtlasTexture texture = textures(page.file);
            page.texture = std::move(texture.handle);
            if (!hasSize_[i]) {
                page.width = std::max(texture.width, 0);
                page.height = std::max(texture.height, 0);
            }
        }
    }

    // A description of the first region that does not lie within its page (of known size), or "".
    // Such a region would map outside the texture and give attachments absurd sizes.
    std::string regionOutsidePage() const {
        for (const AtlasRegion& region : atlas_->regions_) {
            const AtlasPage& page = atlas_->pages_[size_t(region.page)];
            // On the first pass this skips pages still waiting for their texture's size; the
            // second pass catches them if the size is known by then.
            if (page.width <= 0 || page.height <= 0) continue;
            const bool sideways = region.degrees == 90 || region.degrees == 270;
            // At 90 or 270 degrees a 40 x 20 image takes up 20 x 40 on the page. The wider type
            // keeps x + w from overflowing when the file holds huge numbers.
            const long long w = sideways ? region.height : region.width;
            const long long h = sideways ? region.width : region.height;
            if (region.x >= 0 && region.y >= 0 && region.x + w <= page.width && region.y + h <= page.height) continue;
            // The message has to begin with this constant, because logAtlasRefusal recognises the
            // error by it.
            return std::string(kAtlasRegionOutsidePage) + ": \"" + region.name + "\" at " + std::to_string(region.x) + ", " +
                   std::to_string(region.y) + " size " + std::to_string(w) + " x " + std::to_string(h) + " on page \"" +
                   page.name + "\" of " + std::to_string(page.width) + " x " + std::to_string(page.height);
        }
        return {};
    }

    void computeTextureCoordinates(AtlasRegion& region) const {
        const AtlasPage& page = atlas_->pages_[size_t(region.page)];
        const bool sideways = region.degrees == 90 || region.degrees == 270;
        const double w = sideways ? region.height : region.width;
        const double h = sideways ? region.width : region.height;
        const double pw = page.width, ph = page.height;
        if (pw <= 0 || ph <= 0) return;  // no size known: the region cannot be mapped
        // A region at x 64, 32 wide, on a page 256 wide gets u 0.25 and u2 0.375. When the early
        // return above is taken, all four stay 0 and every point maps to (0, 0).
        region.u = float(region.x / pw);
        region.v = float(region.y / ph);
        region.u2 = float((region.x + w) / pw);
        region.v2 = float((region.y + h) / ph);
    }

    std::shared_ptr<Atlas> fail(const std::string& why) {
        if (error_) *error_ = why;
        return nullptr;
    }
    bool bad(const char* why) {
        why_ = why;
        return false;
    }

    std::string* error_;
    std::string why_;
    // Borrowed from the shared pointer held in parse, so it is valid only while parse runs.
    Atlas* atlas_ = nullptr;
    bool expectPage_ = true;
    bool inRegion_ = false;
    std::vector<RegionState> regionState_;  // per region: which keys it had
    std::vector<bool> hasSize_;  // per page: whether the header gave the size
};

std::shared_ptr<Atlas> parseAtlas(std::string_view text, const std::string& pageDirectory,
                                  const AtlasTextureLoader& textures, std::string* error) {
    // Each call needs a new parser, since parse does not reset the flags and per-page lists left
    // by an earlier text.
    return AtlasParser(error).parse(text, pageDirectory, textures);
}

std::shared_ptr<Atlas> loadAtlasFromMemory(std::string_view text, const std::string& name,
                                           const std::string& pageDirectory,
                                           const AtlasTextureLoader& textures) {
    std::string error;
    auto atlas = parseAtlas(text, pageDirectory, textures, &error);
    if (!atlas) {
        logAtlasRefusal(error, name);
        logAssetUnreadable(name);
    }
    return atlas;
}

void logAtlasRefusal(const std::string& error, std::string_view name) {
    // rfind with position 0 tests only the start of the string, so this is a prefix check. Errors
    // tied to a line start with "line" and never match.
    if (error.rfind(kAtlasRegionOutsidePage, 0) == 0) logLine("atlas refused: \"" + std::string(name) + "\": " + error);
}

std::shared_ptr<Atlas> loadAtlas(const std::string& file, const AtlasTextureLoader& textures) {
    const size_t slash = file.rfind('/');
    // The slash is kept, so loadTextures adds no second one; a file name without a slash gives an
    // empty directory.
    const std::string directory = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    // The first layer's atlas that parses; FileUtils logs a missing or broken one.
    std::shared_ptr<Atlas> atlas;
    FileUtils::getInstance()->loadFirstAccepted(file, FileUtils::AcceptText([&](std::string& text, const std::string&) {
        std::string error;
        atlas = parseAtlas(text, directory, textures, &error);
        if (!atlas) logAtlasRefusal(error, file);
        // False turns this text down. `atlas` is null at that point, so if no text is accepted the
        // function returns null.
        return atlas != nullptr;
    }));
    return atlas;
}

}  // namespace engine::skeleton
