#include "render/TextureCache.h"

#include <vector>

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
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logAssetMissing(file);
        return Texture2D::createEmpty(file);
    }
    if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();
    std::vector<uint8_t> data;
    switch (FileUtils::readFile(path, data)) {
        case FileUtils::ReadStatus::Ok: break;
        case FileUtils::ReadStatus::Missing: logAssetMissing(file); return Texture2D::createEmpty(file);
        case FileUtils::ReadStatus::Unreadable: logAssetUnreadable(file); return Texture2D::createEmpty(file);
    }
    ++decodes_;
    auto image = decodeImage(data);
    if (!image) {
        logAssetUnreadable(file);
        return Texture2D::createEmpty(file);
    }
    Texture2D* texture = Texture2D::createWithImage(std::move(*image), file);
    textures_[path] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = path.empty() ? textures_.end() : textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (!path.empty()) textures_.erase(path);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    std::vector<std::string> unused;
    for (const auto& [path, texture] : textures_)
        if (texture->getReferenceCount() == 1) unused.push_back(path);
    for (const auto& path : unused) textures_.erase(path);
}

}  // namespace engine
