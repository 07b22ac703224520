#pragma once
// Textures by file, so that a picture shown by many nodes is read and decoded once.
//
// Entries are keyed by the file's full path as FileUtils finds it at the time of the request,
// so a file that a search path shadows, or one that appears in the writable directory later,
// is picked up as the lookup rules say. A file that cannot be found or decoded gives an empty
// texture and exactly one log line per request; nothing is kept for it, so a later request
// tries again. A file may be PNG or JPEG, whatever its name says: its first bytes tell.
#include <cstddef>
#include <string>
#include <unordered_map>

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

    // Forget a file (for instance after writing a new version of it).
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    // Drops the textures no node uses any more.
    void removeUnusedTextures();

    size_t size() const { return textures_.size(); }
    // Pictures decoded since the process started (for tests and statistics).
    size_t getDecodeCount() const { return decodes_; }

private:
    TextureCache() = default;

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;  // by full path
    size_t decodes_ = 0;
};

}  // namespace engine
