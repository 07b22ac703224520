/*
 * Draws, clears, clips and target changes are queued as commands and replayed in order by
 * render(), which hands them to hooks such as uploadGeometry, bindTarget and drawGeometry.
 * Positions are transformed as they are queued, so consecutive draws with the same texture and
 * blend can share one command. targets_ tracks targets and clips while queueing, and bound_ tracks
 * them again while executing; the two must see matching pushes and pops. beginFrame makes the
 * screen accept commands where it is to be drawn, and endFrame closes whatever is still open,
 * executes the queue and presents.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Log.h"

namespace engine {

namespace {

Image whitePixel() {
    Image image(1, 1);
    image.pixels = {255, 255, 255, 255};
    return image;
}

// Blending works on premultiplied values: straight (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
Color4F premultiplied(Color4F c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// NaN, infinite, zero and negative sizes all count as no area, so the clip code never does
// arithmetic on them.
bool hasArea(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && r.size.width > 0 && r.size.height > 0;
}

// The common part of two clips; an empty rectangle when they do not overlap.
Rect intersection(const Rect& a, const Rect& b) {
    if (!hasArea(a) || !hasArea(b)) return Rect();
    // Spans 0..100 and 60..150 share 60..100, a width of 40. Clips that only touch along an edge
    // count as not overlapping.
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    if (x1 <= x0 || y1 <= y0) return Rect();
    return {x0, y0, x1 - x0, y1 - y0};
}

Vertex vertexAt(const AffineTransform& m, float x, float y, Color4B c, Vec2 uv) {
    return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, c.r, c.g, c.b, c.a, uv.x, uv.y};
}

}  // namespace

Projection Projection::ortho(Size size) {
    // An empty size would divide by zero. Otherwise 0..width maps to -1..1: for a width of 800 the
    // scale is 0.0025, and 800 * 0.0025 - 1 = 1.
    if (size.width <= 0 || size.height <= 0) return {};
    return {2.0f / size.width, 2.0f / size.height, -1.0f, -1.0f};
}

// Called after the queue has been executed: dropping keepAlive sooner could release textures that
// its commands still refer to.
void Renderer::Queue::clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
    targets.clear();
    clears.clear();
    clips.clear();
    functions.clear();
    keepAlive.clear();
}

Renderer::Renderer() : white_(Texture2D::createWithImage(whitePixel(), "(white)")) {}

Renderer::~Renderer() = default;

// ---- the frame

void Renderer::beginFrame() {
    closeOpenTargets();
    screenLive_ = presentsFrames() || drawsScreenEveryFrame_;
    if (screenLive_) queueClear(Color4F{0, 0, 0, 0});
}

void Renderer::endFrame() {
    // Must come before render(), so that the pops and clip changes it queues are executed in this
    // frame.
    closeOpenTargets();
    render();
    if (screenLive_ && presentsFrames()) present();
    screenLive_ = false;
}

void Renderer::closeOpenTargets() {
    // Targets go first, since popping one drops its clips with it; the clips counted afterwards
    // belong to the bottom target, which is never popped.
    if (targets_.size() > 1) {
        log("renderer: %zu render target(s) begun and not ended; ended now", targets_.size() - 1);
        while (targets_.size() > 1) popTarget();
    }
    if (const size_t open = getClipDepth()) {
        log("renderer: %zu clip(s) pushed and not popped; popped now", open);
        while (getClipDepth() > 0) popClipRect();
    }
}

// ---- queueing

bool Renderer::isLive() const {
    switch (targets_.back().kind) {
        case TargetKind::Screen: return screenLive_;
        case TargetKind::Texture: return true;
        case TargetKind::Discard: return false;
    }
    return false;
}

// An empty clip stack means unclipped, while a clip without area hides everything, so geometry
// under it is not even queued.
bool Renderer::acceptsGeometry() const {
    const auto& clips = targets_.back().clips;
    return hasPixels() && isLive() && (clips.empty() || hasArea(clips.back()));
}

// Returns a command with room for vertexCount more vertices. The caller must append its vertices
// and indices at once and raise both counts, before anything else is queued. Only the last command
// is considered for merging, because joining an earlier one would change the painting order.
Renderer::Command& Renderer::geometryCommand(Texture2D* texture, const BlendFunc& blend, size_t vertexCount) {
    const BlendFunc used = blend.isValid() ? blend : BlendFunc::ALPHA_PREMULTIPLIED;
    auto& commands = queue_.commands;
    if (!commands.empty()) {
        Command& last = commands.back();
        if (last.kind == Command::Kind::Geometry && last.texture == texture && last.blend == used &&
            last.vertexCount + vertexCount <= kMaxVerticesPerDraw)
            return last;
    }
    Command c;
    c.kind = Command::Kind::Geometry;
    c.blend = used;
    c.texture = texture;
    c.firstVertex = uint32_t(queue_.vertices.size());
    c.firstIndex = uint32_t(queue_.indices.size());
    // One entry per command is enough, as every draw merged into it uses the same texture.
    queue_.keepAlive.emplace_back(texture);
    commands.push_back(c);
    return commands.back();
}

void Renderer::drawQuad(Texture2D* texture, const BlendFunc& blend, const AffineTransform& m, Size size,
                        const QuadTexCoords& uv, Color4B color) {
    if (!acceptsGeometry() || !texture || texture->isEmpty()) return;
    Command& cmd = geometryCommand(texture, blend, 4);
    // Indices count from the command's own first vertex, not from the start of the queue. The
    // third quad of a batch has base 8 and indices 8, 9, 10, 10, 9, 11; both triangles wind the
    // same way.
    const auto base = uint16_t(cmd.vertexCount);
    const float w = size.width, h = size.height;
    auto& v = queue_.vertices;
    v.push_back(vertexAt(m, 0, 0, color, uv.bottomLeft));
    v.push_back(vertexAt(m, w, 0, color, uv.bottomRight));
    v.push_back(vertexAt(m, 0, h, color, uv.topLeft));
    v.push_back(vertexAt(m, w, h, color, uv.topRight));
    const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                              uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
    queue_.indices.insert(queue_.indices.end(), quad, quad + 6);
    cmd.vertexCount += 4;
    cmd.indexCount += 6;
}

void Renderer::drawTriangles(Texture2D* texture, const BlendFunc& blend, const AffineTransform& m,
                             std::span<const Vertex> vertices, std::span<const uint16_t> indices) {
    if (!acceptsGeometry() || !texture || texture->isEmpty()) return;
    if (vertices.empty() || indices.empty() || vertices.size() > kMaxVerticesPerDraw) return;
    // All indices are checked before anything is appended. Once rebased, one out of range could
    // reach another draw's vertices.
    for (uint16_t i : indices)
        if (i >= vertices.size()) return;
    Command& cmd = geometryCommand(texture, blend, vertices.size());
    const uint32_t base = cmd.vertexCount;
    auto& out = queue_.vertices;
    for (const Vertex& p : vertices) {
        Vertex q = p;
        q.x = m.a * p.x + m.c * p.y + m.tx;
        q.y = m.b * p.x + m.d * p.y + m.ty;
        out.push_back(q);
    }
    // With 4 vertices already in the command, index 2 becomes 6.
    for (uint16_t i : indices) queue_.indices.push_back(uint16_t(base + i));
    cmd.vertexCount += uint32_t(vertices.size());
    cmd.indexCount += uint32_t(indices.size());
}

// Going through the white texture lets consecutive solid rectangles batch like other quads, with
// the vertex colour deciding the result.
void Renderer::drawSolidRect(const AffineTransform& toWorld, Size size, Color4B color, const BlendFunc& blend) {
    const Vec2 c(0.5f, 0.5f);  // the middle of the one white texel
    drawQuad(white_.get(), blend, toWorld, size, QuadTexCoords{c, c, c, c}, color);
}

void Renderer::addCustomCommand(std::function<void()> fn) {
    // Tests isLive() rather than acceptsGeometry(), so a function queued under an empty clip still
    // runs.
    if (!fn || !isLive()) return;
    Command c;
    c.kind = Command::Kind::Custom;
    c.payload = uint32_t(queue_.functions.size());
    queue_.functions.push_back(std::move(fn));
    queue_.commands.push_back(c);
}

// The read happens when the queue reaches it, after the draws queued before it; done is called
// then, not from here. In a target that is not live, done is never called.
void Renderer::addReadPixelCommand(int x, int y, std::function<void(Color4B)> done) {
    if (!done) return;
    addCustomCommand([this, x, y, done = std::move(done)] {
        uint8_t p[4] = {0, 0, 0, 0};
        readPixels(x, y, 1, 1, p);
        done(Color4B{p[0], p[1], p[2], p[3]});
    });
}

// ---- targets

void Renderer::pushTarget(const RenderTarget& target) {
    if (!target.texture || target.texture->isEmpty()) {
        // A discarding target keeps the caller's push and pop paired when there is no texture to
        // draw into.
        pushDiscardTarget();
        return;
    }
    // The new target starts with no clips; those of the outer target do not apply inside it.
    targets_.push_back(QueuedTarget{TargetKind::Texture, {}});
    Command c;
    c.kind = Command::Kind::PushTarget;
    c.payload = uint32_t(queue_.targets.size());
    queue_.targets.push_back(target);
    queue_.keepAlive.emplace_back(target.texture);
    queue_.commands.push_back(c);
}

void Renderer::pushDiscardTarget() { targets_.push_back(QueuedTarget{TargetKind::Discard, {}}); }

void Renderer::popTarget() {
    if (targets_.size() == 1) return;
    const QueuedTarget& top = targets_.back();
    if (!top.clips.empty())
        log("renderer: %zu clip(s) pushed into a render target and not popped; dropped with it", top.clips.size());
    // Copied out because top refers to the element that pop_back destroys. Only texture targets
    // queued a push, so only they queue a pop.
    const TargetKind popped = top.kind;
    targets_.pop_back();  // its clips go with it: the outer target's clip holds again
    if (popped != TargetKind::Texture) return;
    Command c;
    c.kind = Command::Kind::PopTarget;
    queue_.commands.push_back(c);
}

void Renderer::clearTarget(Color4F color) {
    if (isLive()) queueClear(color);
}

void Renderer::queueClear(Color4F straight) {
    Command c;
    c.kind = Command::Kind::Clear;
    c.payload = uint32_t(queue_.clears.size());
    queue_.clears.push_back(premultiplied(straight));
    queue_.commands.push_back(c);
}

// ---- clipping

void Renderer::pushClipRect(const Rect& worldRect) {
    const std::optional<Rect> before = getClipRect();
    auto& clips = targets_.back().clips;
    // An unusable rectangle is still pushed, as an empty clip, so that the matching pop removes
    // the right entry. Each entry is already intersected with the ones below it, so popping needs
    // no recalculation.
    const Rect own = hasArea(worldRect) ? worldRect : Rect();
    clips.push_back(clips.empty() ? own : intersection(clips.back(), own));
    queueClip(before);
}

void Renderer::popClipRect() {
    const std::optional<Rect> before = getClipRect();
    auto& clips = targets_.back().clips;
    if (clips.empty()) {
        log("renderer: a clip popped with none pushed into the current target; ignored");
        return;
    }
    clips.pop_back();
    queueClip(before);
}

std::optional<Rect> Renderer::getClipRect() const {
    const auto& clips = targets_.back().clips;
    if (clips.empty()) return std::nullopt;
    return clips.back();
}

void Renderer::queueClip(const std::optional<Rect>& before) {
    // Nothing of a discarding target executes, so its clips have nothing to follow. The
    // screen's clips are queued even while it is not drawn, so that executing the queue keeps
    // the same clip state as building it.
    if (targets_.back().kind == TargetKind::Discard) return;
    auto& commands = queue_.commands;
    const std::optional<Rect> after = getClipRect();
    // Clip changes with nothing in between are one change; one that ends where it started
    // (a clip pushed and popped with nothing drawn inside) is none, and lets the geometry on
    // either side batch.
    if (!commands.empty() && commands.back().kind == Command::Kind::Clip) {
        // Popping clip A and then pushing B gives one change from A to B. The last clip command
        // always owns the last entry of clips, which is why both can be popped together.
        ClipChange& last = queue_.clips[commands.back().payload];
        last.after = after;
        if (last.after == last.before) {
            queue_.clips.pop_back();
            commands.pop_back();
        }
        return;
    }
    if (after == before) return;
    Command c;
    c.kind = Command::Kind::Clip;
    c.payload = uint32_t(queue_.clips.size());
    queue_.clips.push_back(ClipChange{before, after});
    commands.push_back(c);
}

// ---- execution

void Renderer::render() {
    // A custom command may call render(); the nested call returns and leaves its commands to the
    // loop below.
    if (executing_) return;
    executing_ = true;
    unsigned drawCalls = 0;
    beginExecution();
    // Commands queued by a custom command (or a render target's read-back) while this runs are
    // executed in a further round.
    while (!queue_.commands.empty()) {
        // Swapping lets running commands queue new ones without disturbing the list being
        // iterated. running_ is cleared after each round, so the next swap hands queue_ an empty
        // queue.
        std::swap(queue_, running_);
        execute(running_, drawCalls);
        running_.clear();
    }
    endExecution();
    drawCalls_ = drawCalls;
    executing_ = false;
}

void Renderer::execute(Queue& q, unsigned& drawCalls) {
    uploadGeometry(q.vertices, q.indices);
    // bound_ outlives a round: a target pushed in one may be popped in a later one, so each round
    // binds the current target afresh.
    bindTarget(bound_.back());
    for (const Command& c : q.commands) {
        switch (c.kind) {
            case Command::Kind::Geometry:
                if (drawGeometry(c)) ++drawCalls;
                break;
            case Command::Kind::PushTarget: {
                const RenderTarget& t = q.targets[c.payload];
                // Holds its own reference, because the queue's keepAlive is cleared after the
                // round while the target may stay bound.
                bound_.push_back(BoundTarget{RefPtr<Texture2D>(t.texture), t.projection, t.viewport, std::nullopt});
                bindTarget(bound_.back());
                break;
            }
            case Command::Kind::PopTarget:
                if (bound_.size() > 1) bound_.pop_back();
                bindTarget(bound_.back());
                break;
            case Command::Kind::Clear: clearBound(q.clears[c.payload]); break;
            case Command::Kind::Custom:
                beforeCustomCommand();
                q.functions[c.payload]();
                afterCustomCommand();
                break;
            case Command::Kind::Clip:
                // The clip is kept with its target, so that it is still known when an inner target
                // is popped and this one is bound again.
                bound_.back().clip = q.clips[c.payload].after;
                setClip(bound_.back().clip);
                break;
        }
    }
}

bool Renderer::readPixels(int, int, int width, int height, uint8_t* out) {
    // Zeroes are written even though the read fails: addReadPixelCommand ignores the result and
    // would then pass on transparent black.
    if (out && width > 0 && height > 0) std::fill(out, out + size_t(width) * size_t(height) * 4, uint8_t(0));
    return false;
}

bool Renderer::readTexture(Texture2D&, Image& out) {
    out = Image();
    return false;
}

bool Renderer::captureScreen(const std::function<void(Renderer&)>& draw, Image& out) {
    out = Image();
    if (!hasPixels()) return false;
    // Earlier work is finished first, so that it cannot mix with the capture. This also ends any
    // target or clip the caller still had open.
    closeOpenTargets();
    render();
    const bool wasLive = screenLive_;
    // Lets the screen accept commands even outside a frame; the previous state is put back once
    // the capture has been executed.
    screenLive_ = true;
    queueClear(Color4F{0, 0, 0, 0});
    if (draw) draw(*this);
    closeOpenTargets();
    render();
    screenLive_ = wasLive;
    return readScreen(out);
}

}  // namespace engine
