#include "render/TextureCache.h"

#include <algorithm>
#include <vector>

#include "base/AutoreleasePool.h"
#include "platform/Budgets.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/BackgroundDecode.h"
#include "render/Image.h"
#include "render/PngFastPath.h"

namespace engine {

namespace {

size_t decodedBytes(const Texture2D& texture) {
    return size_t(texture.getPixelsWide()) * size_t(texture.getPixelsHigh()) * 4;
}

// Only the cache holds it.
bool unused(const Texture2D& texture) { return texture.getReferenceCount() == 1; }

}  // namespace

TextureCache* TextureCache::getInstance() {
    // Never destroyed: textures may still be referenced by nodes and a renderer when static
    // destructors run, and their GPU copies must not be freed after the context has gone.
    static TextureCache* instance = new TextureCache();
    return instance;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    // The layers' pictures of that name, top first: the first that decodes is the texture, so a
    // broken picture in an upper layer leaves the one below it on show.
    const std::vector<std::string> paths = FileUtils::getInstance()->fullPathsForFilename(file);
    if (paths.empty()) {
        logAssetMissing(file);
        return Texture2D::createEmpty(file);
    }
    ++requests_;
    bool unreadable = false, missing = false;
    std::string reason;  // the first refusal for cost (size, pixels), for the log line
    Texture2D* texture = nullptr;
    for (const auto& path : paths) {
        if (auto it = textures_.find(path); it != textures_.end()) {
            it->second.lastRequest = requests_;
            texture = it->second.texture.get();
            break;
        }
        std::vector<uint8_t> data;
        const FileUtils::ReadStatus status = FileUtils::readFile(path, data);
        if (status != FileUtils::ReadStatus::Ok) {
            (status == FileUtils::ReadStatus::Missing ? missing : unreadable) = true;
            if (reason.empty()) reason = FileUtils::refusalReason(status, path);
            continue;
        }
        ++decodes_;
        std::string error;
        uint32_t width = 0, height = 0;
        // A picture over its budget is refused by its header, before anything is allocated.
        if (pngWithinBudget(data, &error) && png::simpleSize(data, width, height)) {
            texture = Texture2D::createDecoding(int(width), int(height), BackgroundDecode::start(std::move(data)), file);
            decoding_.push_back({texture, path});
        } else if (auto image = error.empty() ? decodeImage(data, &error) : std::nullopt) {
            texture = Texture2D::createWithImage(std::move(*image), file);
        } else {
            unreadable = true;
            if (reason.empty() && budget::isOverBudget(error)) reason = error.substr(budget::kOverBudget.size());
            continue;
        }
        textures_[path] = Entry{texture, requests_};
        held_ += decodedBytes(*texture);
        keepWithinBudget();
        break;
    }
    if (unreadable) logAssetUnreadable(file, reason);
    else if (!texture && missing) logAssetMissing(file);
    return texture ? texture : Texture2D::createEmpty(file);
}

// The cached texture of the first layer's picture that has one.
Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    for (const auto& path : FileUtils::getInstance()->fullPathsForFilename(file))
        if (auto it = textures_.find(path); it != textures_.end()) return it->second.texture.get();
    return nullptr;
}

TextureCache::Map::iterator TextureCache::erase(Map::iterator it) {
    held_ -= decodedBytes(*it->second.texture);
    if (!decoding_.empty())
        std::erase_if(decoding_, [&](const Decoding& d) { return d.texture == it->second.texture.get(); });
    return textures_.erase(it);
}

void TextureCache::removeTextureForKey(const std::string& file) {
    for (const auto& path : FileUtils::getInstance()->fullPathsForFilename(file))
        if (auto it = textures_.find(path); it != textures_.end()) erase(it);
}

void TextureCache::finishDecoding() {
    std::vector<Decoding> decoding;
    decoding.swap(decoding_);
    for (Decoding& d : decoding) {
        if (d.texture->finishDecoding()) continue;
        logAssetUnreadable(d.texture->getName());
        if (auto it = textures_.find(d.path); it != textures_.end() && it->second.texture.get() == d.texture) erase(it);
    }
}

void TextureCache::removeAllTextures() {
    decoding_.clear();
    textures_.clear();
    held_ = 0;
}

size_t TextureCache::removeUnusedTextures() {
    size_t dropped = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (unused(*it->second.texture)) {
            it = erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

void TextureCache::setBudgetBytes(size_t bytes) {
    budget_ = bytes;
    keepWithinBudget();
}

void TextureCache::keepWithinBudget() {
    if (held_ <= budget_) return;
    std::vector<Map::iterator> candidates;
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (unused(*it->second.texture)) candidates.push_back(it);
    std::sort(candidates.begin(), candidates.end(),
              [](const Map::iterator& a, const Map::iterator& b) { return a->second.lastRequest < b->second.lastRequest; });
    for (const Map::iterator& it : candidates) {
        if (held_ <= budget_) break;
        // This may run in the middle of a frame, while a caller still holds a texture handed
        // out earlier without having retained it yet: it lives on until the frame's end.
        it->second.texture->retain();
        it->second.texture->autorelease();
        erase(it);
    }
}

std::vector<Texture2D*> TextureCache::getCachedTextures() const {
    std::vector<Texture2D*> out;
    out.reserve(textures_.size());
    for (const auto& [path, entry] : textures_) out.push_back(entry.texture.get());
    return out;
}

}  // namespace engine
