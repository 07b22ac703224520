#pragma once
// Shared helpers for the skeleton runtime tests: a captured log, a fake texture loader, a
// scratch directory for file loading, and loading from inline JSON that fails the test loudly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace skeleton_test {

// Log lines (trace lines without time stamp and "log " prefix) while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::trace::setSink([this](const std::string& line) {
            std::string text = line.substr(line.find(' ') + 1);
            if (text.rfind("log ", 0) == 0) lines.push_back(text.substr(4));
        });
    }
    ~LogCapture() { engine::trace::setSink(nullptr); }
};

// A fresh directory under /tmp, removed with everything in it.
struct TempDir {
    std::string path;  // with a trailing '/'
    TempDir() {
        char name[] = "/tmp/nursery-skeleton-XXXXXX";
        path = std::string(mkdtemp(name)) + "/";
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path + name, std::ios::binary) << content;
    }
};

// Hands out a distinct non-null handle per page file and reports the given size.
struct FakeTextures {
    std::vector<std::string> requested;
    int width = 0, height = 0;
    engine::skeleton::AtlasTextureLoader loader() {
        return [this](const std::string& file) {
            requested.push_back(file);
            return engine::skeleton::AtlasTexture{std::make_shared<std::string>(file), width, height};
        };
    }
};

inline std::shared_ptr<const engine::skeleton::SkeletonData> loadOrFail(
    const std::string& json, std::shared_ptr<const engine::skeleton::Atlas> atlas = nullptr, float scale = 1) {
    std::string error;
    auto data = engine::skeleton::parseSkeletonData(json, std::move(atlas), scale, &error);
    EXPECT_TRUE(data) << error;
    return data;
}

inline std::shared_ptr<const engine::skeleton::Atlas> atlasOrFail(const std::string& text, FakeTextures& textures) {
    std::string error;
    auto atlas = engine::skeleton::parseAtlas(text, "", textures.loader(), &error);
    EXPECT_TRUE(atlas) << error;
    return atlas;
}

}  // namespace skeleton_test
