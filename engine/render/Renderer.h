#pragma once
// The renderer. A visit queues what it draws; the renderer executes the queue in order, at the
// end of the frame or at once when told (render()). Consecutive geometry with the same texture
// and blend function (and so the same target and clip) becomes one draw call; a clip change
// between two pieces of geometry always separates them.
//
// Targets: the screen is the bottom of a stack of targets; a render texture's begin pushes its
// texture and end pops it, inside the queue, so what is drawn between them lands in it at its
// place in the order.
//
// Clipping: pushClipRect limits what is drawn into the current target to a rectangle of that
// target's design space, until the matching popClipRect. Nested clips intersect. Each target
// has its own clip stack: a target pushed inside a clip starts unclipped, and popping it brings
// the outer target's clip back. On the GPU a pixel is inside the clip when its centre is (the
// rule that decides which pixels a quad covers, so a quad and a clip of the same rectangle
// cover the same pixels). Clears ignore the clip: clearTarget always clears the whole target.
// Geometry queued while the clip has no area is dropped; custom commands still run, with the
// clip applied to the GPU state they find. The clip holds across custom commands.
//
// What is drawn when: render targets and custom commands queued into them always run. The
// screen is drawn only between beginFrame and endFrame of a context that shows its frames (a
// window), when drawing every frame is asked for, or while a screenshot is taken; otherwise
// whatever targets the screen is dropped as it is queued, so long headless runs stay cheap.
//
// This class is the whole queue; a GL renderer executes it. Without a GL context the base class
// serves as the null renderer: no pixels, but targets are tracked and the custom commands queued
// into render targets still run, in order, when the queue is executed.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/Color.h"
#include "base/Math.h"
#include "base/Ref.h"
#include "render/BlendFunc.h"
#include "render/Image.h"
#include "render/Texture2D.h"

namespace engine {

// A vertex as the GPU gets it: position in the target's design space, premultiplied colour,
// texture coordinate.
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 20);

// Texture coordinates of the corners of a quad.
struct QuadTexCoords {
    Vec2 bottomLeft, bottomRight, topLeft, topRight;
};

// Design units to the GPU's normalised device coordinates: ndc = p * scale + offset.
struct Projection {
    float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    // (0, 0) .. size onto the whole target.
    static Projection ortho(Size size);
    bool operator==(const Projection&) const = default;
};

// A rectangle of target pixels, origin bottom-left.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport&) const = default;
};

// Where a render texture draws: its texture and how design space lands on it.
struct RenderTarget {
    Texture2D* texture = nullptr;
    Projection projection;
    Viewport viewport;
};

class Renderer {
public:
    // The largest number of vertices one draw call takes (16-bit indices, as GL ES 2 has).
    static constexpr size_t kMaxVerticesPerDraw = 65536;

    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Whether this renderer makes pixels: false for the null renderer.
    virtual bool hasPixels() const { return false; }
    // The screen's size in pixels; 0 x 0 without pixels.
    virtual Size getFramePixels() const { return {}; }
    // Whether the screen is shown every frame (a window) rather than only on request.
    virtual bool presentsFrames() const { return false; }

    // ---- the frame: the director calls these around the visit of the running scene
    void beginFrame();
    void endFrame();
    // Draw the screen in every frame even without a window (off by default).
    void setDrawsScreenEveryFrame(bool on) { drawsScreenEveryFrame_ = on; }

    // ---- drawing, queued at the current target
    // A textured quad of `size` at the origin of `toWorld`; `color` premultiplied. Nothing is
    // queued for an empty texture.
    void drawQuad(Texture2D* texture, const BlendFunc& blend, const AffineTransform& toWorld, Size size,
                  const QuadTexCoords& texCoords, Color4B color);
    // Indexed triangles; vertex positions are in node space and go through `toWorld`, colours
    // are premultiplied. Consecutive calls with the same texture and blend batch together, like
    // quads. A call with an index out of range or more than kMaxVerticesPerDraw vertices is
    // dropped whole.
    void drawTriangles(Texture2D* texture, const BlendFunc& blend, const AffineTransform& toWorld,
                       std::span<const Vertex> vertices, std::span<const uint16_t> indices);
    // A solid rectangle of `size` at the origin of `toWorld`, in premultiplied colour.
    void drawSolidRect(const AffineTransform& toWorld, Size size, Color4B color,
                       const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED);
    // Runs `fn` at this place in the queue, with the current target bound.
    void addCustomCommand(std::function<void()> fn);
    // Reads the pixel (x, y) of the current target (pixels from its bottom-left) at this place
    // in the queue and hands it (premultiplied RGBA) to `done`; all zero without pixels.
    void addReadPixelCommand(int x, int y, std::function<void(Color4B)> done);

    // ---- targets
    void pushTarget(const RenderTarget& target);
    // A target that swallows everything (a render texture that could not be made).
    void pushDiscardTarget();
    // Back to the previous target; the screen is never popped.
    void popTarget();
    // Clears the whole current target to a straight-alpha colour, whatever the clip.
    void clearTarget(Color4F color);
    size_t getTargetDepth() const { return targets_.size() - 1; }

    // ---- clipping, queued at the current target
    // Limits drawing into the current target to `worldRect` (design units of the target)
    // within the clip already set there. A rectangle with no area (or a negative or NaN size)
    // clips everything away.
    void pushClipRect(const Rect& worldRect);
    // Back to the clip before the last push into the current target. A pop with nothing
    // pushed into the current target is ignored, with a log line.
    void popClipRect();
    // The current target's clip as the queue is built (the intersection of its pushed
    // rectangles); nullopt while it is unclipped.
    std::optional<Rect> getClipRect() const;
    size_t getClipDepth() const { return targets_.back().clips.size(); }
    // The design size the screen shows: design space from (0, 0) to it covers the whole screen
    // (exact fit). Whoever runs the frame loop tells it before drawing the screen.
    void setDesignSize(Size size) { designSize_ = size; }
    Size getDesignSize() const { return designSize_; }
    // Design space onto the whole screen.
    Projection screenProjection() const { return Projection::ortho(designSize_); }

    // ---- execution
    // Executes everything queued so far, now. Called from inside a custom command it does
    // nothing: what the command queued runs right after it, in the same execution.
    void render();
    bool isExecuting() const { return executing_; }
    // Draw calls made by the last execution of the queue.
    unsigned getDrawCallCount() const { return drawCalls_; }

    // ---- reading pixels back
    // From the target being executed into (inside a custom command), RGBA premultiplied, rows
    // from the bottom as GL has them. Without pixels `out` is zeroed and false returned.
    virtual bool readPixels(int x, int y, int width, int height, uint8_t* out);
    // The whole content of a texture (a render target's included), rows from the top. Does
    // not execute the queue.
    virtual bool readTexture(Texture2D& texture, Image& out);
    // Executes the queue, clears the screen, lets `draw` queue what the screen shows (with
    // the screen live, as in a frame), executes that and reads the screen back (frame pixels,
    // rows from the top). False without pixels, and then `draw` is not called.
    bool captureScreen(const std::function<void(Renderer&)>& draw, Image& out);

protected:
    struct Command {
        enum class Kind : uint8_t { Geometry, PushTarget, PopTarget, Clear, Custom, Clip };
        Kind kind = Kind::Geometry;
        BlendFunc blend;
        Texture2D* texture = nullptr;  // kept alive by the queue
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t firstIndex = 0, indexCount = 0;  // indices count from firstVertex
        uint32_t payload = 0;                     // target, clear colour, function or clip index
    };
    // A target while the queue runs: null texture for the screen.
    struct BoundTarget {
        RefPtr<Texture2D> texture;
        Projection projection;
        Viewport viewport;
        std::optional<Rect> clip;  // in the target's design space, while one is set
    };

    // ---- what a device does while the queue executes
    virtual void beginExecution() {}
    virtual void endExecution() {}
    virtual void uploadGeometry(std::span<const Vertex>, std::span<const uint16_t>) {}
    // Returns whether a draw call was made.
    virtual bool drawGeometry(const Command&) { return false; }
    // Called on every target change, the target carrying its clip.
    virtual void bindTarget(const BoundTarget&) {}
    // The clip of the bound target changed.
    virtual void setClip(const std::optional<Rect>&) {}
    virtual void clearBound(Color4F /*premultiplied*/) {}
    virtual void beforeCustomCommand() {}
    virtual void afterCustomCommand() {}
    virtual bool readScreen(Image&) { return false; }
    virtual void present() {}

    const BoundTarget& boundTarget() const { return bound_.back(); }

private:
    enum class TargetKind : uint8_t { Screen, Texture, Discard };
    // A clip command: the clip it sets, and the one in force before it.
    struct ClipChange {
        std::optional<Rect> before, after;
    };
    // A target as the queue is built.
    struct QueuedTarget {
        TargetKind kind;
        std::vector<Rect> clips;  // the effective clip after each push, innermost last
    };
    struct Queue {
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        std::vector<RenderTarget> targets;
        std::vector<Color4F> clears;
        std::vector<ClipChange> clips;
        std::vector<std::function<void()>> functions;
        std::vector<RefPtr<Texture2D>> keepAlive;
        void clear();
    };

    bool isLive() const;
    bool acceptsGeometry() const;
    // The command the next geometry joins: the last one when texture and blend match and the
    // vertices fit, else a new one.
    Command& geometryCommand(Texture2D* texture, const BlendFunc& blend, size_t vertexCount);
    void queueClear(Color4F straight);
    // Queues the current target's clip as the one to execute with from here on; `before` is
    // the clip the change started from.
    void queueClip(const std::optional<Rect>& before);
    // Ends the targets left begun, and the clips left pushed into the screen.
    void closeOpenTargets();
    void execute(Queue& queue, unsigned& drawCalls);

    Queue queue_;
    Queue running_;
    std::vector<QueuedTarget> targets_{QueuedTarget{TargetKind::Screen, {}}};  // as the queue is built
    std::vector<BoundTarget> bound_{BoundTarget{}};         // as the queue runs
    RefPtr<Texture2D> white_;
    Size designSize_;
    bool screenLive_ = false;
    bool drawsScreenEveryFrame_ = false;
    bool executing_ = false;
    unsigned drawCalls_ = 0;
};

// The renderer without pixels.
class NullRenderer : public Renderer {};

}  // namespace engine
