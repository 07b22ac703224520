/*
 * Captures the screen, with any overlay that is up, and saves it as a PNG; the first step to fail
 * logs its reason and ends the save.
 */
#include "core/Screenshot.h"

#include <cerrno>
#include <cstring>

#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "scene/Stage.h"

namespace engine {

bool saveScreenshot(const std::string& path) {
    // Asked first because captureScreen also returns false without pixels, which would log the
    // wrong reason.
    if (!Stage::get().renderer().hasPixels()) {
        log("screenshot \"%s\" failed: no pixels without an OpenGL ES context", path.c_str());
        return false;
    }
    Image image;
    if (!Director::getInstance()->captureScreen(image)) {
        log("screenshot \"%s\" failed: the screen cannot be read back", path.c_str());
        return false;
    }
    const auto png = encodePng(image);
    if (!png) {
        log("screenshot \"%s\" failed: the picture cannot be encoded", path.c_str());
        return false;
    }
    if (!FileUtils::writeFileAtomically(path, *png)) {
        // Keep other calls from coming between the write and this line: they could change errno.
        log("screenshot \"%s\" failed: the file cannot be written: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
