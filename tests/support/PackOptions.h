#pragma once
// Headless options on the generated asset pack, which the build writes beside nursery.
#include <filesystem>
#include <string>

#include "SessionFixture.h"

inline std::string assetPackDir() {
    return (std::filesystem::path(NURSERY_BINARY).parent_path() / "assets").string();
}

inline Options packOptions(int width = 1024, int height = 768, const char* scene = nullptr) {
    Options o = headlessOptions(width, height);
    o.assets = assetPackDir();
    if (scene) o.scene = scene;
    return o;
}
