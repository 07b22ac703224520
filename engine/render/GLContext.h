#pragma once
// An OpenGL ES 2 context the renderer draws with. Headless, EGL supplies one with no window
// (HeadlessContext.h); a window runner supplies its own (for instance from SDL2).
#include "base/Color.h"
#include "base/Math.h"

namespace engine {

class GLContext {
public:
    virtual ~GLContext() = default;
    // Makes the context current on this thread; false when that fails.
    virtual bool makeCurrent() = 0;
    // Shows the frame just drawn (a window); nothing headless.
    virtual void swapBuffers() = 0;
    // The size of the screen in pixels.
    virtual Size framebufferSize() const = 0;
    // Whether the context has a visible default framebuffer that shows every frame. Without
    // one (headless) the renderer draws the screen into a framebuffer object of
    // framebufferSize(), and only when asked to.
    virtual bool presentsFrames() const = 0;
    // Where on the screen the picture is drawn, in whole pixels from the bottom-left: all of it
    // unless the context keeps an aspect ratio (a window resized to another shape). The rest
    // of the screen is filled with bandColor() before each frame.
    virtual Rect pictureArea() const {
        const Size s = framebufferSize();
        return Rect(0, 0, s.width, s.height);
    }
    virtual Color4F bandColor() const { return Color4F{0, 0, 0, 1}; }
};

// The largest rectangle of `shape`'s aspect inside `area`, centred, in whole pixels; all of
// `area` when the two shapes differ by less than a pixel's rounding. (A picture that keeps the
// shape it opened with, between bands.)
Rect fitPicture(Size area, Size shape);

}  // namespace engine
