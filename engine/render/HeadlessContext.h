#pragma once
// An OpenGL ES 2 context without a window or display, from EGL: the surfaceless platform where
// the EGL implementation offers it (Mesa does; with no GPU its software rasteriser runs it),
// else the default display with a small pixel buffer. The screen of such a context is a
// framebuffer object of the frame's pixel size, made by the renderer.
#include <memory>
#include <string>

#include "base/Math.h"
#include "render/GLContext.h"
#include "render/Renderer.h"

namespace engine {

// Null, with the reason in `error`, when no context can be had.
std::unique_ptr<GLContext> createHeadlessContext(Size framePixels, std::string& error);

// A GL renderer on a headless context of `framePixels`; when there is none, one log line says
// why and the null renderer is returned.
std::unique_ptr<Renderer> createHeadlessRenderer(Size framePixels);

}  // namespace engine
