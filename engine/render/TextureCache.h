#pragma once
// Textures by file, so that a picture shown by many nodes is read and decoded once.
//
// Entries are keyed by the file's full path as FileUtils finds it at the time of the request,
// so a file that a search path shadows, or one that appears in the writable directory later,
// is picked up as the lookup rules say. A file that cannot be found or decoded gives an empty
// texture and exactly one log line per request; nothing is kept for it, so a later request
// tries again. A file may be PNG or JPEG, whatever its name says: its first bytes tell.
//
// Decoding: a PNG whose chunks are sound is decoded on a worker thread (render/BackgroundDecode.h)
// and its texture handed out at once, its size read from the header; finishDecoding() waits for
// every decode under way (the director calls it in each frame before drawing). A picture whose
// pixels then turn out not to decode (its zlib stream damaged under sound checksums) logs its
// one "asset unreadable" line there, draws transparent, and is not kept. Any other file is
// decoded on the spot, as before.
//
// Memory: the cache is not the owner of what is on show, only a way to find it again. An entry
// whose only reference is the cache's is unused; removeUnusedTextures() drops every such entry
// (the director does so once a new scene is on show). The decoded pixels held by the cache stay
// under a budget: when a new picture takes them past it, unused entries are dropped, the least
// recently requested first, until they fit again (what is in use stays, even over the budget).
// A dropped picture asked for again is simply read and decoded again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of a file; never null (empty for a missing or broken file). The cache keeps
    // its own reference; the caller retains what it keeps.
    Texture2D* addImage(const std::string& file);
    // The cached texture of a file, or null; reads nothing.
    Texture2D* getTextureForKey(const std::string& file) const;

    // Waits for every picture still being decoded; reports and forgets those that failed.
    void finishDecoding();

    // Forget a file (for instance after writing a new version of it).
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    // Drops the textures no one but the cache holds; returns how many were dropped. Call it
    // between frames (or at a frame's end): a texture handed out earlier in the same frame and
    // not retained yet would go with them.
    size_t removeUnusedTextures();

    // The decoded bytes (4 a pixel) the cache may hold, in use or not, before it drops unused
    // pictures to make room. 512 MiB unless set; 0 keeps nothing that is not in use.
    static constexpr size_t kDefaultBudgetBytes = size_t(512) << 20;
    void setBudgetBytes(size_t bytes);
    size_t getBudgetBytes() const { return budget_; }
    // Decoded bytes of every cached picture, in use or not.
    size_t getHeldBytes() const { return held_; }

    size_t size() const { return textures_.size(); }
    // The cached textures, in no particular order (for tests and statistics).
    std::vector<Texture2D*> getCachedTextures() const;
    // Pictures decoded since the process started (for tests and statistics).
    size_t getDecodeCount() const { return decodes_; }

private:
    TextureCache() = default;

    struct Entry {
        RefPtr<Texture2D> texture;
        uint64_t lastRequest = 0;  // the request counter when it was last asked for
    };
    using Map = std::unordered_map<std::string, Entry>;  // by full path

    Map::iterator erase(Map::iterator it);
    // Drops unused entries, oldest request first, until the held bytes fit the budget.
    void keepWithinBudget();

    Map textures_;
    struct Decoding {
        Texture2D* texture;  // held by its entry: an entry erased leaves this list too
        std::string path;
    };
    std::vector<Decoding> decoding_;  // in the order they were asked for
    size_t budget_ = kDefaultBudgetBytes;
    size_t held_ = 0;
    uint64_t requests_ = 0;
    size_t decodes_ = 0;
};

}  // namespace engine
