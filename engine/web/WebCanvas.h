#pragma once
// The page's canvas with a WebGL 1 context (the GL ES 2 subset the renderer keeps to), made
// with emscripten's HTML5 API. The canvas either fits the page (its size in CSS pixels times
// the device pixel ratio, followed as the page resizes) or keeps a fixed size in pixels.
//
// Fitting the page, the canvas keeps the shape the page had when it was first fitted: then it
// fills the page exactly; when the page later takes another shape (a resized window, full
// screen, a turned device) it is the largest box of that first shape, centred, and the page's
// background shows as bands around it. Touches on the bands miss the canvas.
#include <memory>
#include <string>

#include "base/Math.h"
#include "platform/GLView.h"
#include "render/GLContext.h"

namespace engine {

class WebCanvas {
public:
    // `selector` is the canvas' CSS selector ("#canvas"). Null, with the reason in `error`, when
    // the browser gives no WebGL context.
    static std::unique_ptr<WebCanvas> open(const std::string& selector, const GLContextAttrs& attrs, std::string& error);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // The context the renderer draws with; the canvas must outlive it.
    std::unique_ptr<GLContext> context();

    // The drawing buffer's size in pixels.
    Size pixelSize() const;
    // Fits the canvas to the page as above (called again when the page resizes); returns
    // whether the size in pixels changed.
    bool fitToPage();
    // The shape to keep, when it is not the page's at the first fit (a page launched in
    // portrait plays turned to landscape).
    void keepShape(Size shape) { shape_ = shape; }
    // The largest box of `shape`'s aspect inside `page`, centred (x, y from the top-left); all
    // of `page` when the two shapes differ by less than a pixel.
    static Rect fitShape(Size page, Size shape);
    // A fixed size in pixels, shown at that many CSS pixels divided by the device pixel ratio.
    void setFixedSize(int width, int height);
    bool hasFixedSize() const { return fixed_; }
    // A point in CSS pixels from the page's viewport (a mouse or touch event's client point),
    // in drawing-buffer pixels from the canvas' top-left corner.
    Vec2 clientToPixels(double clientX, double clientY) const;
    // The other way: drawing-buffer pixels to a client point in CSS pixels.
    Vec2 pixelsToClient(Vec2 pixels) const;

    const std::string& selector() const { return selector_; }

    // Whether frames are drawn on the canvas (the default). Off, the renderer draws the screen
    // only when a screenshot asks for it, as it does headless: for replays faster than the
    // browser could show them, which would queue up more drawing than the GPU can keep up with.
    void setPresenting(bool on) { presenting_ = on; }
    bool presenting() const { return presenting_; }

private:
    WebCanvas(std::string selector, int handle) : selector_(std::move(selector)), handle_(handle) {}

    std::string selector_;
    int handle_;
    bool fixed_ = false;
    Size shape_;  // the page's size (CSS pixels) when first fitted: the canvas keeps its aspect
    bool presenting_ = true;
};

}  // namespace engine
