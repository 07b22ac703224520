#pragma once
// The view: the window's frame in pixels, the design resolution mapped onto it (exact fit:
// x and y scaled independently to cover the frame), and the queue of input the platform
// delivered since the last frame.
#include <vector>

#include "base/Math.h"
#include "platform/Touch.h"

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
    bool operator==(const GLContextAttrs&) const = default;
};

enum class ResolutionPolicy { ExactFit };

struct InputEvent {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased };
    Kind kind;
    int touchId = 0;
    Vec2 viewPoint;  // window pixels, origin top-left
    KeyCode key = KeyCode::None;
};

class GLView {
public:
    static void setGLContextAttrs(GLContextAttrs attrs);
    static GLContextAttrs getGLContextAttrs();

    explicit GLView(Size frameSize) : frame_(frameSize) {}
    virtual ~GLView() = default;
    virtual const char* kind() const { return "headless"; }

    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    bool hasDesignResolution() const { return design_.width > 0 && design_.height > 0; }
    Size getDesignResolutionSize() const { return design_; }
    float getScaleX() const { return hasDesignResolution() ? frame_.width / design_.width : 1; }
    float getScaleY() const { return hasDesignResolution() ? frame_.height / design_.height : 1; }

    Vec2 viewToDesign(Vec2 pixels) const;
    Vec2 designToView(Vec2 design) const;

    void queue(InputEvent e) { input_.push_back(e); }
    std::vector<InputEvent> takeQueuedInput();

private:
    Size frame_;
    Size design_;
    std::vector<InputEvent> input_;
};

}  // namespace engine
