#pragma once
// The page's canvas with a WebGL 1 context (the GL ES 2 subset the renderer keeps to), made
// with emscripten's HTML5 API. The canvas either fits the page (its size in CSS pixels times
// the device pixel ratio, followed as the page resizes) or keeps a fixed size in pixels.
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
    // Fits the canvas to its box on the page (called again when the page resizes); returns
    // whether the size in pixels changed.
    bool fitToPage();
    // A fixed size in pixels, shown at that many CSS pixels divided by the device pixel ratio.
    void setFixedSize(int width, int height);
    bool hasFixedSize() const { return fixed_; }
    // A point in CSS pixels from the page's viewport (a mouse or touch event's client point),
    // in drawing-buffer pixels from the canvas' top-left corner.
    Vec2 clientToPixels(double clientX, double clientY) const;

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
    bool presenting_ = true;
};

}  // namespace engine
