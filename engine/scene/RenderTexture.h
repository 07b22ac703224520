#pragma once
// A node holding a drawing surface of a fixed pixel size (8-bit RGBA, transparent to start
// with): nodes visited between begin() and end() are drawn into it, in the renderer's queue at
// that place. Shown in the scene like a sprite of its content; its content size is its pixel
// size and its anchor the centre.
//
// Drawing into it: by default design units land on its pixels one to one, origin at its
// bottom-left, whatever the node's own position (a node at (x, y) with no parent draws at pixel
// (x, y)). With keep-matrix on, it takes the screen's projection instead, through a virtual
// viewport: the window's design rectangle `fullRect` spans as many pixels as `fullViewport` is
// large (the frame's pixels by default), placed so that the target's pixel (0, 0) sees the
// design point `origin`; the target then holds what that part of the screen would show.
//
// Until something is drawn into it, it is known to be transparent: it costs nothing on the GPU
// (no surface made, cleared or drawn) until its first begin(), and shows as the nothing it is.
// A clear to transparent with nothing drawn after it makes it so again.
//
// A render texture of zero size logs one line and is an empty node: begin() and end() still
// pair up, and what is drawn between them goes nowhere.
//
//   RenderTexture* canvas = RenderTexture::create(1024, 768);
//   canvas->setPosition(512, 384);  // shown centred, like a sprite of its content
//   layer->addChild(canvas);
//   canvas->begin();                // what is visited now is drawn into it
//   brush->setPosition(100, 200);   // lands on pixel (100, 200)
//   brush->visit(Stage::get().renderer(), AffineTransform::identity());
//   canvas->end();
//   canvas->saveToFile("drawing.png");  // into the writable directory; false if not written
//   canvas->clear(0, 0, 0, 0);          // transparent again
#include <optional>
#include <string>

#include "base/Color.h"
#include "render/BlendFunc.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "scene/Node.h"

namespace engine {

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);

    const char* typeName() const override { return "RenderTexture"; }
    Texture2D* getTexture() const { return texture_.get(); }
    bool isEmpty() const { return !texture_ || texture_->isEmpty(); }
    // Whether nothing has been drawn into it since it was made or last cleared to transparent.
    bool isBlank() const { return blank_; }

    // ---- drawing into it (queued in the director's renderer)
    void begin();
    // Begins and clears to a straight-alpha colour.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears to a colour at once (in the queue), outside begin() / end().
    void clear(float r, float g, float b, float a);

    void setKeepMatrix(bool keep) { keepMatrix_ = keep; }
    bool isKeepMatrix() const { return keepMatrix_; }
    // In effect with keep-matrix on. Without it being set the window is the full rectangle
    // and the frame in pixels the full viewport, with the origin at (0, 0).
    void setVirtualViewport(Vec2 origin, const Rect& fullRect, const Rect& fullViewport);

    // Auto-draw on: each visit draws the render texture's children into it (after clearing it
    // to the auto-clear colour, when one is set), in its own pixel space. Children are never
    // drawn onto the screen directly. Off by default.
    void setAutoDraw(bool on) { autoDraw_ = on; }
    bool isAutoDraw() const { return autoDraw_; }
    void setAutoClearColor(std::optional<Color4F> color) { autoClear_ = color; }

    // How the content is blended where the node is shown.
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // ---- reading it back (these execute the renderer's queue first)
    // The content, premultiplied RGBA with rows from the top; empty under the null renderer.
    Image readPixels();
    // Writes the content as a PNG with straight alpha into the writable directory, atomically.
    // False, with a log line saying why, when there are no pixels or the file cannot be written.
    bool saveToFile(const std::string& fileName);

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    RenderTexture(int width, int height);
    RenderTarget target(const Renderer& renderer) const;
    void beginOn(Renderer& renderer);
    void endOn(Renderer& renderer);

    RefPtr<Texture2D> texture_;
    bool keepMatrix_ = false;
    bool viewportSet_ = false;
    Vec2 viewportOrigin_;
    Rect fullRect_;
    Rect fullViewport_;
    bool autoDraw_ = false;
    bool blank_ = true;
    std::optional<Color4F> autoClear_;
    BlendFunc blend_;
    int openBegins_ = 0;  // begin() calls not yet ended
};

}  // namespace engine
