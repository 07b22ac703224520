/*
 * Opens an EGL display, creates an OpenGL ES 2 context on it and hands that context to a renderer.
 * Creation checks the frame size, takes the shared display, binds the API, picks a configuration
 * and makes the context, adding a pixel buffer only where the display needs one. A failing step
 * returns null with a reason, which is logged before the null renderer takes over. The display
 * stays open for later contexts, while a context object destroys its own context and surface.
 */
#include "render/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/Log.h"
#include "render/GLRenderer.h"

namespace engine {

namespace {

// Matches whole names in a space-separated list: "EGL_KHR_image" is not found in
// "EGL_KHR_image_base", because the match is followed by '_' rather than a space or the end. A
// null list counts as empty.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The display, opened once for the process and kept: EGL does not count initialisations, so
// terminating it under one context would end every other context on it.
struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfacelessContexts = false;  // contexts can be current without a surface
    // Filled exactly when `display` is EGL_NO_DISPLAY.
    std::string error;
};

const Display& display() {
    // The lambda runs on the first call only, so a failure is kept too: later calls get the same
    // error without another try.
    static const Display d = [] {
        Display out;
        EGLDisplay dpy = EGL_NO_DISPLAY;
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            auto getPlatformDisplay =
                reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay) dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (dpy != EGL_NO_DISPLAY && !eglInitialize(dpy, nullptr, nullptr)) dpy = EGL_NO_DISPLAY;
        }
        // Also reached when the surfaceless display was found but failed to initialise, since dpy
        // is then reset. Past this block, any other value is an initialised display.
        if (dpy == EGL_NO_DISPLAY) {
            dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (dpy != EGL_NO_DISPLAY && !eglInitialize(dpy, nullptr, nullptr)) dpy = EGL_NO_DISPLAY;
        }
        if (dpy == EGL_NO_DISPLAY) {
            out.error = "no EGL display (neither the surfaceless platform nor a default display)";
            return out;
        }
        out.display = dpy;
        out.surfacelessContexts = hasExtension(eglQueryString(dpy, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        return out;
    }();
    return d;
}

class HeadlessContext final : public GLContext {
public:
    HeadlessContext(EGLDisplay display, EGLContext context, EGLSurface surface, Size frame)
        : display_(display), context_(context), surface_(surface), frame_(frame) {}
    ~HeadlessContext() override {
        // EGL keeps a destroyed context alive while it is current, so it is released first.
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    }

    bool makeCurrent() override {
        if (eglGetCurrentContext() == context_) return true;
        return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
    }
    void swapBuffers() override {}
    Size framebufferSize() const override { return frame_; }
    bool presentsFrames() const override { return false; }

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
    Size frame_;
};

}  // namespace

std::unique_ptr<GLContext> createHeadlessContext(Size framePixels, std::string& error) {
    // Fractions are cut off: 640.9 becomes 640, and 0.5 becomes 0 and is refused.
    const int width = int(framePixels.width), height = int(framePixels.height);
    if (width <= 0 || height <= 0) {
        error = "a frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return nullptr;
    }
    const Display& d = display();
    if (d.display == EGL_NO_DISPLAY) {
        error = d.error;
        return nullptr;
    }
    // The binding belongs to the calling thread and decides what kind of context eglCreateContext
    // makes, so it is set on each call, before that.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL has no OpenGL ES";
        return nullptr;
    }
    // A surface type of 0 demands nothing. Leaving the attribute out would demand window support,
    // EGL's default, which a display without windows may not offer.
    const EGLint configAttributes[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_SURFACE_TYPE, d.surfacelessContexts ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match, so the count is checked as well.
    if (!eglChooseConfig(d.display, configAttributes, &config, 1, &count) || count < 1) {
        error = "no EGL configuration for OpenGL ES 2 with 8-bit RGBA";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL cannot create an OpenGL ES 2 context";
        return nullptr;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!d.surfacelessContexts) {
        // The renderer draws into its own framebuffer object; the buffer only makes the
        // context current.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(d.display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            // No HeadlessContext owns the context yet, so it has to be destroyed by hand here.
            eglDestroyContext(d.display, context);
            error = "EGL cannot create a pixel buffer";
            return nullptr;
        }
    }
    return std::make_unique<HeadlessContext>(d.display, context, surface, Size(float(width), float(height)));
}

std::unique_ptr<Renderer> createHeadlessRenderer(Size framePixels) {
    std::string error;
    auto context = createHeadlessContext(framePixels, error);
    if (!context) {
        log("renderer: no OpenGL ES context (%s); running without pixels", error.c_str());
        return std::make_unique<NullRenderer>();
    }
    return createRenderer(std::move(context));
}

}  // namespace engine
