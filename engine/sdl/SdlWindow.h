#pragma once
// A desktop window from SDL2 with an OpenGL ES 2 context for the renderer: resizable, with a
// desktop-sized full-screen mode. The window owns the GL context; context() hands the renderer
// a view of it, which must not outlive the window.
#include <cstdint>
#include <memory>
#include <string>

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

    bool isFullscreen() const;
    // Desktop-sized full screen on and off; false when the system refuses.
    bool setFullscreen(bool on);

    // The context for createRenderer: current on this window, presents every frame.
    std::unique_ptr<GLContext> context();

private:
    SdlWindow(SDL_Window* window, void* glContext) : window_(window), glContext_(glContext) {}

    SDL_Window* window_;
    void* glContext_;  // SDL_GLContext
};

}  // namespace engine
