#include "render/TextureCache.h"

#include <vector>

#include "platform/Budgets.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/Image.h"

namespace engine {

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
    bool unreadable = false, missing = false;
    std::string reason;  // the first refusal for cost (size, pixels), for the log line
    Texture2D* texture = nullptr;
    for (const auto& path : paths) {
        if (auto it = textures_.find(path); it != textures_.end()) {
            texture = it->second.get();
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
        if (auto image = decodeImage(data, &error)) {
            texture = Texture2D::createWithImage(std::move(*image), file);
            textures_[path] = texture;
            break;
        }
        unreadable = true;
        if (reason.empty() && budget::isOverBudget(error)) reason = error.substr(budget::kOverBudget.size());
    }
    if (unreadable) logAssetUnreadable(file, reason);
    else if (!texture && missing) logAssetMissing(file);
    return texture ? texture : Texture2D::createEmpty(file);
}

// The cached texture of the first layer's picture that has one.
Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    for (const auto& path : FileUtils::getInstance()->fullPathsForFilename(file))
        if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTextureForKey(const std::string& file) {
    for (const auto& path : FileUtils::getInstance()->fullPathsForFilename(file)) textures_.erase(path);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    std::vector<std::string> unused;
    for (const auto& [path, texture] : textures_)
        if (texture->getReferenceCount() == 1) unused.push_back(path);
    for (const auto& path : unused) textures_.erase(path);
}

}  // namespace engine
