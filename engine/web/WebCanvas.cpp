/*
 * Creates the canvas' WebGL context, sizes the canvas and converts points between the page and the
 * drawing buffer. Two sizes are kept apart throughout: the CSS box the page lays out and the
 * buffer's pixels, related by the device pixel ratio. Both are read back from the page whenever
 * needed, so the conversions follow the latest fit. The canvas owns the WebGL handle, while the
 * context objects it hands out only borrow it.
 */
#include "web/WebCanvas.h"

#include <emscripten/em_asm.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The canvas' box on the page, in CSS pixels from the viewport's top-left corner.
struct CssBox {
    double left = 0, top = 0, width = 0, height = 0;
};

CssBox cssBox(const std::string& selector) {
    CssBox box;
    box.left = EM_ASM_DOUBLE({ return document.querySelector(UTF8ToString($0)).getBoundingClientRect().left; },
                             selector.c_str());
    box.top = EM_ASM_DOUBLE({ return document.querySelector(UTF8ToString($0)).getBoundingClientRect().top; },
                            selector.c_str());
    emscripten_get_element_css_size(selector.c_str(), &box.width, &box.height);
    return box;
}

class WebGLContext final : public GLContext {
public:
    explicit WebGLContext(const WebCanvas& canvas, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle)
        : canvas_(canvas), handle_(handle) {}
    bool makeCurrent() override {
        // Skips the browser call when this context is already current.
        if (emscripten_webgl_get_current_context() == handle_) return true;
        return emscripten_webgl_make_context_current(handle_) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    // The browser shows the frame when the animation-frame callback returns.
    void swapBuffers() override {}
    Size framebufferSize() const override { return canvas_.pixelSize(); }
    bool presentsFrames() const override { return canvas_.presenting(); }

private:
    // Borrowed, like the handle: destroying this object leaves the WebGL context alive until the
    // WebCanvas goes.
    const WebCanvas& canvas_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle_;
};

}  // namespace

std::unique_ptr<WebCanvas> WebCanvas::open(const std::string& selector, const GLContextAttrs& a, std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // WebGL takes yes-or-no requests, so any bit count above zero, 1 or 8 alike, asks for the
    // buffer.
    attrs.alpha = a.alphaBits > 0;
    attrs.depth = a.depthBits > 0;
    attrs.stencil = a.stencilBits > 0;
    attrs.antialias = a.multisamplingCount > 0;
    attrs.premultipliedAlpha = true;
    // The browser may discard the buffer once it has shown it, so pixels have to be read back in
    // the same callback that drew them.
    attrs.preserveDrawingBuffer = false;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    attrs.enableExtensionsByDefault = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(selector.c_str(), &attrs);
    // Valid handles are positive; zero or a negative value is a failure, and its number goes into
    // the message.
    if (handle <= 0) {
        error = "the browser gives no WebGL context (error " + std::to_string(int(handle)) + ")";
        return nullptr;
    }
    emscripten_webgl_make_context_current(handle);
    return std::unique_ptr<WebCanvas>(new WebCanvas(selector, int(handle)));
}

WebCanvas::~WebCanvas() { emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(handle_)); }

std::unique_ptr<GLContext> WebCanvas::context() {
    return std::make_unique<WebGLContext>(*this, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(handle_));
}

Size WebCanvas::pixelSize() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(selector_.c_str(), &w, &h);
    return Size(float(w), float(h));
}

Rect WebCanvas::fitShape(Size page, Size shape) {
    const Rect whole(0, 0, page.width, page.height);
    // Written as a negation so that a NaN side also ends here, and so that no division by zero
    // follows.
    if (!(page.width > 0 && page.height > 0 && shape.width > 0 && shape.height > 0)) return whole;
    const double aspect = double(shape.width) / double(shape.height);
    const double width = double(page.height) * aspect;
    if (std::fabs(width - page.width) <= 1) return whole;
    // Full height, bands left and right: a 400x300 shape in a 1000x500 page gets width 666.7 at x
    // 166.7. In a 300x600 page the width would be 800, so the code below takes the full width
    // instead, with height 225 at y 187.5.
    if (width < page.width) return Rect(float((page.width - width) / 2), 0, float(width), page.height);
    const double height = double(page.width) / aspect;
    return Rect(0, float((page.height - height) / 2), page.width, float(height));
}

bool WebCanvas::fitToPage() {
    if (fixed_) return false;
    const double pageW = EM_ASM_DOUBLE({ return window.innerWidth; });
    const double pageH = EM_ASM_DOUBLE({ return window.innerHeight; });
    // A page without area leaves the last layout, buffer and shape as they were.
    if (pageW <= 0 || pageH <= 0) return false;
    const Size page{float(pageW), float(pageH)};
    // Runs only while no shape is set, so a keepShape() call before the first fit wins.
    if (!(shape_.width > 0)) shape_ = page;
    const Rect box = fitShape(page, shape_);
    EM_ASM({
        var s = document.querySelector(UTF8ToString($0)).style;
        s.position = 'fixed';
        s.left = $1 + 'px'; s.top = $2 + 'px'; s.width = $3 + 'px'; s.height = $4 + 'px';
    }, selector_.c_str(), box.getMinX(), box.getMinY(), box.size.width, box.size.height);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, int(std::lround(box.size.width * ratio)));
    const int h = std::max(1, int(std::lround(box.size.height * ratio)));
    const Size now = pixelSize();
    // Setting a canvas' size clears its buffer even when the numbers are the same, so an unchanged
    // size is left alone. The CSS box may still have moved by then.
    if (int(now.width) == w && int(now.height) == h) return false;
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    return true;
}

void WebCanvas::setFixedSize(int width, int height) {
    fixed_ = true;
    emscripten_set_canvas_element_size(selector_.c_str(), width, height);
    const double ratio = emscripten_get_device_pixel_ratio();
    emscripten_set_element_css_size(selector_.c_str(), width / ratio, height / ratio);
}

Vec2 WebCanvas::clientToPixels(double clientX, double clientY) const {
    const CssBox box = cssBox(selector_);
    const Size pixels = pixelSize();
    // With a box 400 wide at left 100 and a buffer 800 wide, clientX 150 becomes 100. Points off
    // the canvas are not clamped, and a box without extent uses scale 1.
    const double sx = box.width > 0 ? pixels.width / box.width : 1, sy = box.height > 0 ? pixels.height / box.height : 1;
    return Vec2(float((clientX - box.left) * sx), float((clientY - box.top) * sy));
}

Vec2 WebCanvas::pixelsToClient(Vec2 p) const {
    const CssBox box = cssBox(selector_);
    const Size pixels = pixelSize();
    const double sx = pixels.width > 0 ? box.width / pixels.width : 1, sy = pixels.height > 0 ? box.height / pixels.height : 1;
    return Vec2(float(box.left + p.x * sx), float(box.top + p.y * sy));
}

}  // namespace engine
