#pragma once
// Pixel-exact touches on sprites: whether the pixel of a sprite under a point is painted or
// transparent. The sprite is drawn so that the pixel in question lands on the window's pixel
// (0, 0), into a 1 x 1 render target that sees only that pixel, and a helper node queued right
// after it reads the pixel back inside the render queue; the queue is then executed at once.
//
//   Vec2 local = part->convertToNodeSpace(touch->getLocation());
//   if (HitDetectHelper::hitTest(part, local)) { ... the touch is on a painted pixel ... }
//
// The target and the helper node are made on first use and kept for the life of the process,
// so a test allocates nothing.
#include <array>
#include <cstdint>

#include "base/Math.h"
#include "scene/Node.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"

class HitDetectHelper {
public:
    HitDetectHelper() = delete;

    // Reads one pixel of the render target it is drawn into, at its place in the render queue.
    class HitDetectHelperNode : public engine::Node {
    public:
        // A new node reading `point` (window pixels), autoreleased.
        static HitDetectHelperNode* create(const engine::Vec2& point);
        bool init(const engine::Vec2& point);

        const char* typeName() const override { return "HitDetectHelperNode"; }

        // Forgets the last pixel read.
        void reset();
        // Queues the read-back at this place in the renderer's queue.
        void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;
        // Reads the pixel point of the render target being drawn into (RGBA, 8 bits each).
        void readPixel();

        // Byte `index` of the last pixel read: 0 red, 1 green, 2 blue, 3 alpha. Asking before
        // the read-back has run logs an assertion and answers the stored (zero) value; an index
        // outside 0..3 logs an assertion and answers 0.
        uint8_t getPixelValue(int index) const;
        bool getPixelRead() const { return pixelRead_; }
        void setPixelRead(bool read) { pixelRead_ = read; }
        const engine::Vec2& getPixelPoint() const { return pixelPoint_; }
        void setPixelPoint(const engine::Vec2& point) { pixelPoint_ = point; }

    private:
        HitDetectHelperNode() = default;

        std::array<uint8_t, 4> pixelValue_{};
        bool pixelRead_ = false;
        engine::Vec2 pixelPoint_;
        engine::Renderer* queuedOn_ = nullptr;  // the renderer whose queue holds the read command
    };

    // Whether `sprite` has a pixel with any non-zero channel at `point`, an offset from its
    // bottom-left corner in its own units; the sprite is drawn with its scale, so the pixel
    // tested is point / scale of its picture. The sprite's position, anchor, rotation and skew
    // are as they were afterwards. A hidden sprite draws nothing and never hits.
    static bool hitTest(engine::Sprite* sprite, const engine::Vec2& point);

private:
    static engine::RenderTexture* _sharedRenderTexture;
    static HitDetectHelperNode* _helperNode;
};
