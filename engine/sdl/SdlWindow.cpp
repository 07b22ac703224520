#include "sdl/SdlWindow.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {

namespace {

class SdlGLContext final : public GLContext {
public:
    SdlGLContext(const SdlWindow& owner, SDL_Window* window, SDL_GLContext context)
        : owner_(owner), window_(window), context_(context) {}

    bool makeCurrent() override {
        if (SDL_GL_GetCurrentContext() == context_) return true;
        return SDL_GL_MakeCurrent(window_, context_) == 0;
    }
    void swapBuffers() override { SDL_GL_SwapWindow(window_); }
    Size framebufferSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return Size(float(w), float(h));
    }
    bool presentsFrames() const override { return true; }
    Rect pictureArea() const override {
        // GL counts rows from the bottom.
        const Rect r = owner_.pictureRect();
        const Size drawable = framebufferSize();
        return Rect(r.getMinX(), drawable.height - r.getMaxY(), r.size.width, r.size.height);
    }
    Color4F bandColor() const override {
        const Color4B c = SdlWindow::kBandColor;
        return Color4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
    }

private:
    const SdlWindow& owner_;
    SDL_Window* window_;
    SDL_GLContext context_;
};

void requestContext(const GLContextAttrs& a) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount > 0 ? a.multisamplingCount : 0);
}

std::set<std::string> loadedObjects() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// The GL driver that a window loads keeps one-time allocations that it never frees, and it is
// unloaded with the last window, so each window opened after that would lose them again. What
// the window loaded stays loaded for the process's life instead (the headless display is kept
// open for the same reason).
void keepLoaded(const std::set<std::string>& before) {
    for (const std::string& name : loadedObjects())
        if (!before.count(name)) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height,
                                           const GLContextAttrs& attrs, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a window of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return nullptr;
    }
    // A click that focuses the window is also a touch: a child does not click twice.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const std::set<std::string> loadedBefore = loadedObjects();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Where no display answers SDL falls back on drivers that show nothing; a window nobody
    // sees is no window, unless SDL_VIDEODRIVER asks for one of them.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    requestContext(attrs);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        error = std::string("no window with an OpenGL ES 2 context (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL ES 2 context (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    keepLoaded(loadedBefore);
    // Frames wait for the display's refresh where the driver can; the runner paces them too.
    SDL_GL_SetSwapInterval(1);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, context, Size(float(width), float(height))));
}

SdlWindow::~SdlWindow() {
    if (SDL_GL_GetCurrentContext() == glContext_) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(glContext_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

Size SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Size(float(w), float(h));
}

Size SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Size(float(w), float(h));
}

bool SdlWindow::isFullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindow::setFullscreen(bool on) {
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

Rect SdlWindow::fitShape(Size area, Size shape) { return fitPicture(area, shape); }

std::unique_ptr<GLContext> SdlWindow::context() { return std::make_unique<SdlGLContext>(*this, window_, glContext_); }

}  // namespace engine
