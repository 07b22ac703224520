// A page has no headless GL context: the game always draws on the page's canvas (WebCanvas).
// These stand in for render/HeadlessContext.cpp, which needs a desktop EGL, in the browser
// build, so that code reaching for a headless context gets the null renderer.
#include "platform/Log.h"
#include "render/HeadlessContext.h"

namespace engine {

std::unique_ptr<GLContext> createHeadlessContext(Size, std::string& error) {
    error = "a page has no headless GL context";
    return nullptr;
}

std::unique_ptr<Renderer> createHeadlessRenderer(Size) {
    log("renderer: a page has no headless GL context; drawing nothing");
    return std::make_unique<NullRenderer>();
}

}  // namespace engine
