/*
 * Draws into a texture of its own and shows that texture as one quad in the scene. begin() and
 * end() push and pop a target on the renderer, with openBegins_ keeping the two balanced; clear(),
 * readPixels() and saveToFile() work on the same texture. In visit() the children are drawn only
 * into the texture, and only with automatic drawing on; the picture itself follows. blank_
 * remembers that the texture was left wholly transparent, so that draw() can skip the quad.
 */
#include "scene/RenderTexture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace engine {

namespace {
Renderer& renderer() { return Stage::get().renderer(); }
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0)
        log("render texture of %dx%d pixels cannot be made: it stays empty", width, height);
    return autoreleased(new RenderTexture(width, height));
}

RenderTexture::RenderTexture(int width, int height) {
    if (width > 0 && height > 0) texture_ = Texture2D::createRenderTarget(width, height);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(texture_ ? texture_->getContentSize() : Size());
}

// Only stored here: target() reads these values at the next begin, and only while keepMatrix_ is
// set. Of fullViewport only the size is used.
void RenderTexture::setVirtualViewport(Vec2 origin, const Rect& fullRect, const Rect& fullViewport) {
    viewportSet_ = true;
    viewportOrigin_ = origin;
    fullRect_ = fullRect;
    fullViewport_ = fullViewport;
}

RenderTarget RenderTexture::target(const Renderer& r) const {
    RenderTarget t;
    t.texture = texture_.get();
    const int w = texture_->getPixelsWide(), h = texture_->getPixelsHigh();
    if (!keepMatrix_) {
        t.projection = Projection::ortho(Size(float(w), float(h)));
        t.viewport = Viewport{0, 0, w, h};
        return t;
    }
    const Size win = Stage::get().designSize();
    Size frame = r.getFramePixels();
    // Without a frame size the design size stands in, so one design unit becomes one pixel.
    if (frame.width <= 0 || frame.height <= 0) frame = win;
    const Rect fullRect = viewportSet_ ? fullRect_ : Rect(Vec2::zero(), win);
    const Size pixels = viewportSet_ ? fullViewport_.size : frame;
    const Vec2 origin = viewportSet_ ? viewportOrigin_ : Vec2::zero();
    if (fullRect.size.width <= 0 || fullRect.size.height <= 0) return t;  // projects nothing
    // fullRect onto the whole viewport, which is pixels.size large and placed so that the
    // design point `origin` lands on the target's pixel (0, 0).
    t.projection = Projection{2.0f / fullRect.size.width, 2.0f / fullRect.size.height,
                              -1.0f - 2.0f * fullRect.origin.x / fullRect.size.width,
                              -1.0f - 2.0f * fullRect.origin.y / fullRect.size.height};
    const float perUnitX = pixels.width / fullRect.size.width;
    const float perUnitY = pixels.height / fullRect.size.height;
    // With a 960x640 design on a 1920x1280 frame and no virtual viewport, perUnitX and perUnitY
    // are 2 and the viewport starts at (0, 0). If the virtual viewport has the same sizes and an
    // origin of (100, 50), it starts at (-200, -100), so design point (100, 50) falls on pixel (0,
    // 0).
    t.viewport = Viewport{int(std::lround((fullRect.origin.x - origin.x) * perUnitX)),
                          int(std::lround((fullRect.origin.y - origin.y) * perUnitY)),
                          int(std::lround(pixels.width)), int(std::lround(pixels.height))};
    return t;
}

void RenderTexture::begin() { beginOn(renderer()); }

void RenderTexture::beginOn(Renderer& r) {
    ++openBegins_;
    blank_ = false;
    // target() dereferences texture_, so an empty render texture pushes a discarding target
    // instead. Something is pushed either way, which gives endOn() its own target to pop.
    if (isEmpty()) r.pushDiscardTarget();
    else r.pushTarget(target(r));
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    renderer().clearTarget(Color4F{r, g, b, a});
}

void RenderTexture::end() { endOn(renderer()); }

void RenderTexture::endOn(Renderer& r) {
    if (openBegins_ == 0) return;  // an end() without its begin() would pop someone else's target
    --openBegins_;
    r.popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    // Has to come before the test below: begin() has reset blank_ and counted itself in
    // openBegins_, which only end() takes back.
    end();
    // Cleared whole to transparent, and no begin() still open to draw more.
    if (r == 0 && g == 0 && b == 0 && a == 0 && openBegins_ == 0) blank_ = true;
}

Image RenderTexture::readPixels() {
    Image image;
    if (isEmpty()) return image;
    renderer().render();
    renderer().readTexture(*texture_, image);
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    const std::string dir = FileUtils::getInstance()->getWritablePath();
    const char* failure = nullptr;
    // Declared out here because failure may point into it until the log call.
    std::string writeError;
    std::string path;
    if (dir.empty()) {
        failure = "no writable directory";
    } else if (isEmpty()) {
        failure = "the render texture has no size";
    } else {
        const Image image = readPixels();
        const auto png = image.empty() ? std::nullopt : encodePng(image);
        path = dir + fileName;
        if (image.empty()) failure = "no pixels without an OpenGL ES context";
        else if (!png) failure = "the picture cannot be encoded";
        else if (!FileUtils::writeFileAtomically(path, *png)) {
            writeError = std::string("the file cannot be written: ") + std::strerror(errno);
            failure = writeError.c_str();
        }
    }
    if (failure) {
        log("render texture: \"%s\" not saved: %s", fileName.c_str(), failure);
        return false;
    }
    // A sprite made from the file later shows this picture, not one decoded before.
    TextureCache::getInstance()->removeTextureForKey(path);
    return true;
}

void RenderTexture::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    if (autoDraw_) {
        beginOn(r);
        if (autoClear_) r.clearTarget(*autoClear_);
        // Children start from the identity, so the place of this node and its parents does not
        // shift them within the texture; it moves only the finished picture.
        for (Node* child : getChildren()) child->visit(r, AffineTransform::identity());
        endOn(r);
    }
    draw(r, parentToWorld * getNodeToParentTransform());
}

void RenderTexture::draw(Renderer& r, const AffineTransform& toWorld) {
    if (isEmpty()) return;
    // A transparent picture (zero in every premultiplied channel) leaves what is under it as it
    // is whenever the blend keeps the destination where the source alpha and colour are 0.
    const uint32_t keeps[] = {blend::ONE, blend::ONE_MINUS_SRC_ALPHA, blend::ONE_MINUS_SRC_COLOR};
    // With ONE_MINUS_SRC_ALPHA a source alpha of 0 gives the destination factor 1 - 0 = 1. Another
    // factor, such as ZERO, can change the pixels below even for a transparent picture, so the
    // quad is drawn then.
    if (blank_ && std::find(std::begin(keeps), std::end(keeps), blend_.dst) != std::end(keeps)) return;
    const Rect all(Vec2::zero(), texture_->getContentSize());
    r.drawQuad(texture_.get(), blend_, toWorld, getContentSize(), texCoordsFor(*texture_, all, false, false),
               premultipliedColor(color_, getDisplayedOpacity()));
}

}  // namespace engine
