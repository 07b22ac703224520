#pragma once
// What a visit asks of the renderer. The GL renderer draws; the null renderer (no GL context,
// or a headless frame nobody looks at) accepts everything and draws nothing.
#include "base/Color.h"
#include "base/Math.h"

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // A solid rectangle of `size` at the origin of `toWorld`, in premultiplied colour.
    virtual void drawSolidRect(const AffineTransform& toWorld, Size size, Color4B color) {
        (void)toWorld; (void)size; (void)color;
    }
};

class NullRenderer : public Renderer {};

}  // namespace engine
