#pragma once
// Shared by the picture, texture, sprite and renderer suites: pictures made in memory and
// written as PNG files, pixel comparisons, and a fixture with a GL renderer (skipped where no
// OpenGL ES context can be had).
#include <gtest/gtest.h>
#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "EngineFixture.h"
#include "TestSupport.h"
#include "base/Color.h"
#include "platform/FileUtils.h"
#include "render/HeadlessContext.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/Node.h"
#include "scene/Stage.h"

namespace rendertest {

// A picture of one straight-alpha colour, stored premultiplied.
inline engine::Image solid(int w, int h, engine::Color4B straight) {
    engine::Image image(w, h);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = straight.r;
        image.pixels[i + 1] = straight.g;
        image.pixels[i + 2] = straight.b;
        image.pixels[i + 3] = straight.a;
    }
    engine::premultiplyAlpha(image.pixels);
    return image;
}

// Paints the rectangle [x0, x1) x [y0, y1) (y from the top) of a picture.
inline void fill(engine::Image& image, int x0, int y0, int x1, int y1, engine::Color4B straight) {
    const engine::Image one = solid(1, 1, straight);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + c] = one.pixels[c];
}

// Writes a picture as a PNG file and returns its full path.
inline std::string writePng(const TempDir& dir, const std::string& name, const engine::Image& image) {
    const auto png = engine::encodePng(image);
    return dir.write(name, png ? *png : std::string());
}

// The straight-alpha pixels a PNG file holds, read without the engine; empty when it is no PNG.
inline std::vector<uint8_t> rawPngPixels(const std::string& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    size_t size = 0;
    std::vector<uint8_t> out;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        out.resize(size);
        if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, 0) != 0) out.clear();
    }
    spng_ctx_free(ctx);
    return out;
}

// A pixel with y counted from the bottom, as design space and GL count it.
inline engine::Color4B fromBottom(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.at(x, image.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult near(engine::Color4B actual, engine::Color4B expected, int tolerance = 2) {
    auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", "
                                         << int(actual.b) << ", " << int(actual.a) << ") is not ("
                                         << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b)
                                         << ", " << int(expected.a) << ") within " << tolerance;
}

constexpr engine::Color4B kClear{0, 0, 0, 0};

// The engine fixture (every singleton put back, so the texture cache starts empty) with pictures
// looked up in a temporary asset directory and a temporary writable directory.
class AssetFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(assets.path);
        engine::FileUtils::getInstance()->setWritablePath(writable.path);
    }
    // The log lines of the trace.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (e.rfind("log ", 0) == 0) out.push_back(e.substr(4));
        return out;
    }

    TempDir assets, writable;
};

// The same with a GL renderer on a headless context; skipped when there is none.
class PixelFixture : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        installRenderer(engine::Size(1024, 768));
    }
    void installRenderer(engine::Size framePixels) {
        engine::Stage& stage = engine::Stage::get();
        stage.view()->setFrameSize(framePixels);
        stage.setRenderer(engine::createHeadlessRenderer(framePixels));
        renderer = &stage.renderer();
        if (!renderer->hasPixels()) GTEST_SKIP() << "no OpenGL ES context here";
        trace.clear();
    }
    // Draws `root` alone onto the screen and reads the screen back.
    bool capture(engine::Node* root, engine::Image& out) {
        return renderer->captureScreen(
            [root](engine::Renderer& r) { root->visit(r, engine::AffineTransform::identity()); }, out);
    }

    engine::Renderer* renderer = nullptr;
};

}  // namespace rendertest
