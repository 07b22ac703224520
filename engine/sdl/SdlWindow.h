#pragma once
// A desktop window from SDL2 with an OpenGL ES 2 context for the renderer: resizable, with a
// desktop-sized full-screen mode. The window owns the GL context; context() hands the renderer
// a view of it, which must not outlive the window.
//
// The picture keeps the shape the window opened with: at that shape it fills the drawable
// exactly; resized (or full screen) to another shape, it is the largest rectangle of the
// opening shape, centred, and the rest of the drawable shows bands of kBandColor.
#include <cstdint>
#include <memory>
#include <string>

#include "base/Color.h"
#include "base/Math.h"
#include "platform/GLView.h"
#include "render/GLContext.h"

struct SDL_Window;

namespace engine {

class SdlWindow {
public:
    // Opens a window of `width` x `height` pixels with an OpenGL ES 2.0 context of `attrs`
    // (colour, depth and stencil bits, multisampling). Starts SDL's video subsystem for the
    // window's life. Null, with the reason in `error`, when there is no display or no such
    // context.
    static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height,
                                           const GLContextAttrs& attrs, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    uint32_t id() const;
    // The size of the GL drawable in pixels (what the renderer draws and screenshots show).
    Size drawableSize() const;
    // The size in window coordinates, the unit of mouse events; equal to the drawable size
    // except on screens that scale windows up.
    Size windowSize() const;

    // Where the picture is drawn, in drawable pixels from the top-left.
    Rect pictureRect() const { return fitShape(drawableSize(), openedShape_); }
    // The largest rectangle of `shape`'s aspect inside `area`, centred, in whole pixels; all of
    // `area` when the two shapes differ by less than a pixel's rounding.
    static Rect fitShape(Size area, Size shape);
    // The bands' colour: a neutral dark grey.
    static constexpr Color4B kBandColor{24, 24, 24, 255};

    bool isFullscreen() const;
    // Desktop-sized full screen on and off; false when the system refuses.
    bool setFullscreen(bool on);

    // The context for createRenderer: current on this window, presents every frame.
    std::unique_ptr<GLContext> context();

private:
    SdlWindow(SDL_Window* window, void* glContext, Size openedShape)
        : window_(window), glContext_(glContext), openedShape_(openedShape) {}

    SDL_Window* window_;
    void* glContext_;  // SDL_GLContext
    Size openedShape_;  // the size asked for at opening: its aspect is the picture's
};

}  // namespace engine
