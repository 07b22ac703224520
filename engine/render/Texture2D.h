#pragma once
// A picture the renderer can draw: its pixel size (one pixel of art is one design unit), and its
// pixels, on the CPU until a GL renderer first draws it, then on the GPU only. The size is known
// without any GL context, so content sizes and hit tests do not depend on the renderer.
//
// A texture may be made while its picture is still being decoded on another thread: its size is
// known from the file's header, and its pixels are waited for when first needed (or when the
// texture cache ends the decodes of a frame).
//
// A render target's texture starts transparent and is drawn into by the GPU; its rows are stored
// bottom first, as framebuffer content is, and sprites showing it flip it upright.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math.h"
#include "base/Ref.h"
#include "render/Image.h"

namespace engine {

class BackgroundDecode;
class Texture2D;

// Whoever keeps a texture's GPU copy (the GL renderer that uploaded it).
class TextureResidency {
public:
    // The texture is being destroyed: delete its GPU objects.
    virtual void textureDestroyed(Texture2D& texture) = 0;
    // Take the texture off the GPU, bringing its pixels back to the CPU copy first.
    virtual void evict(Texture2D& texture) = 0;

protected:
    ~TextureResidency() = default;
};

class Texture2D : public Ref {
public:
    // A texture of a decoded picture; `name` is the file it came from.
    static Texture2D* createWithImage(Image image, std::string name = {});
    // A texture with no pixels: what a missing or broken file gives.
    static Texture2D* createEmpty(std::string name = {});
    // The drawing surface of a render target, transparent to start with.
    static Texture2D* createRenderTarget(int width, int height);
    // A texture of `width` x `height` pixels whose picture `decode` is decoding.
    static Texture2D* createDecoding(int width, int height, std::shared_ptr<BackgroundDecode> decode,
                                     std::string name);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    const std::string& getName() const { return name_; }
    // Rows stored from the bottom (framebuffer content).
    bool isBottomUp() const { return bottomUp_; }
    bool isRenderTarget() const { return renderTarget_; }
    // Whether its picture is still being decoded.
    bool isDecoding() const { return decode_ != nullptr; }
    // Waits for the picture, if it is being decoded. False when it did not decode (or not to the
    // size its header gave): the texture then has no pixels and draws transparent.
    bool finishDecoding();

    // ---- for the renderer
    // The CPU copy of the pixels in storage order (empty once the GPU holds them, and for a
    // render target that has never been taken off the GPU).
    std::vector<uint8_t>& cpuPixels() {
        if (decode_) finishDecoding();
        return cpuPixels_;
    }
    struct Gpu {
        TextureResidency* owner = nullptr;
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
    };
    Gpu& gpu() { return gpu_; }
    // Takes the texture off whatever GPU holds it, keeping its pixels.
    void evictFromGpu();

private:
    Texture2D(int width, int height, std::vector<uint8_t> pixels, std::string name, bool renderTarget);

    int width_;
    int height_;
    std::vector<uint8_t> cpuPixels_;
    std::string name_;
    bool bottomUp_;
    bool renderTarget_;
    Gpu gpu_;
    std::shared_ptr<BackgroundDecode> decode_;
    bool decodeFailed_ = false;
};

}  // namespace engine
