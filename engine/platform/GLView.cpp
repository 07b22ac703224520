/*
 * Maps points between the frame's pixels and design units, flipping y, and hands over queued input
 * in one batch.
 */
#include "platform/GLView.h"

namespace engine {

namespace {
GLContextAttrs gContextAttrs;
}

void GLView::setGLContextAttrs(GLContextAttrs attrs) { gContextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return gContextAttrs; }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // A refused size keeps the previous one, so the scales never divide by a zero design size.
    if (width <= 0 || height <= 0) return;
    design_ = Size(width, height);
}

// With a 960x640 frame and a 480x320 design both scales are 2, so pixel (100, 40) becomes (50,
// 300).
Vec2 GLView::viewToDesign(Vec2 p) const {
    return {p.x / getScaleX(), (frame_.height - p.y) / getScaleY()};
}

Vec2 GLView::designToView(Vec2 d) const {
    return {d.x * getScaleX(), frame_.height - d.y * getScaleY()};
}

std::vector<InputEvent> GLView::takeQueuedInput() {
    std::vector<InputEvent> out;
    // The swap empties the queue, so events queued while this batch is handled wait for the next
    // call.
    out.swap(input_);
    return out;
}

}  // namespace engine
