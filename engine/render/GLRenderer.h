#pragma once
// The OpenGL ES 2 renderer (the subset WebGL 1 also has), drawing with a context someone else
// made: EGL headless (HeadlessContext.h) or a window.
#include <memory>

#include "render/GLContext.h"
#include "render/Renderer.h"

namespace engine {

// A renderer drawing with `context`. When there is no context, or the context cannot be made
// current or cannot run the renderer's shaders, it logs one line saying why and returns the
// null renderer: the game runs on without pixels.
std::unique_ptr<Renderer> createRenderer(std::unique_ptr<GLContext> context);

}  // namespace engine
