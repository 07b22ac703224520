#include "render/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Log.h"

namespace engine {

namespace {

constexpr GLuint kPosition = 0, kColor = 1, kTexCoord = 2;

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying lowp vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texture coordinates need more than medium precision to address every texel of a large
// picture; high precision is optional in fragment shaders, so it is used where there is one.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

GLuint compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
    error = std::string("shader does not compile: ") + info;
    glDeleteShader(shader);
    return 0;
}

// The pixels of `viewport` whose centres lie inside the design-space rectangle `clip`, as a
// scissor box: the same pixels the rasteriser fills for a quad of that rectangle, so clipped
// geometry is cut exactly where a quad with the clip's edges would end. A centre on the low
// edge is inside, one on the high edge is not.
Viewport scissorBox(const Rect& clip, const Projection& p, const Viewport& viewport) {
    // Beyond any framebuffer, and small enough for an int.
    constexpr double kLimit = double(1 << 24);
    auto toPixel = [](double design, float scale, float offset, int origin, int extent) {
        return origin + (design * scale + offset + 1.0) * 0.5 * extent;
    };
    // The first pixel whose centre (k + 0.5) is at or past `edge`.
    auto firstPixelFrom = [&](double edge) {
        const double k = std::ceil(edge - 0.5);
        return std::isnan(k) ? 0 : int(std::clamp(k, 0.0, kLimit));  // no pixel lies below 0
    };
    double x0 = toPixel(clip.getMinX(), p.scaleX, p.offsetX, viewport.x, viewport.width);
    double x1 = toPixel(clip.getMaxX(), p.scaleX, p.offsetX, viewport.x, viewport.width);
    double y0 = toPixel(clip.getMinY(), p.scaleY, p.offsetY, viewport.y, viewport.height);
    double y1 = toPixel(clip.getMaxY(), p.scaleY, p.offsetY, viewport.y, viewport.height);
    if (x1 < x0) std::swap(x0, x1);  // a mirroring projection
    if (y1 < y0) std::swap(y0, y1);
    const int left = firstPixelFrom(x0), right = firstPixelFrom(x1);
    const int bottom = firstPixelFrom(y0), top = firstPixelFrom(y1);
    return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
}

class GLRenderer final : public Renderer, private TextureResidency {
public:
    explicit GLRenderer(std::unique_ptr<GLContext> context) : context_(std::move(context)) {}
    ~GLRenderer() override;
    bool init(std::string& error);

    bool hasPixels() const override { return true; }
    Size getFramePixels() const override { return context_->framebufferSize(); }
    bool presentsFrames() const override { return context_->presentsFrames(); }
    bool readPixels(int x, int y, int width, int height, uint8_t* out) override;
    bool readTexture(Texture2D& texture, Image& out) override;

protected:
    void beginExecution() override;
    void endExecution() override;
    void uploadGeometry(std::span<const Vertex> vertices, std::span<const uint16_t> indices) override;
    bool drawGeometry(const Command& c) override;
    void bindTarget(const BoundTarget& target) override;
    void setClip(const std::optional<Rect>& clip) override;
    void clearBound(Color4F color) override;
    void beforeCustomCommand() override;
    void afterCustomCommand() override;
    bool readScreen(Image& out) override;
    void present() override { context_->swapBuffers(); }

private:
    void textureDestroyed(Texture2D& texture) override;
    void evict(Texture2D& texture) override;

    bool makeResident(Texture2D& texture);
    bool makeFramebuffer(Texture2D& texture);
    void deleteGpuObjects(Texture2D& texture);
    // Reads a framebuffer's pixels, rows in GL order (bottom first).
    bool readFramebuffer(GLuint framebuffer, int width, int height, std::vector<uint8_t>& out);
    // Binds the current target's framebuffer if something else was bound since; false when the
    // target cannot be drawn into.
    bool applyTarget();
    // Sets the scissor from the current target's clip if it may be stale; after applyTarget.
    void applyClip();
    // Clears the whole bound framebuffer, whatever the clip.
    void clearFramebuffer(Color4F premultiplied);
    void useProgramState();
    Size frame() const { return context_->framebufferSize(); }
    // The screen's viewport: the context's picture area, checked against the screen.
    Viewport pictureViewport() const;

    std::unique_ptr<GLContext> context_;
    GLuint program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLint projectionLocation_ = -1;
    GLint maxTextureSize_ = 0;
    RefPtr<Texture2D> screen_;  // the screen when the context has none of its own
    std::unordered_set<Texture2D*> resident_;
    std::unordered_set<std::string> oversizeLogged_;

    // The current target; bound lazily, so that a screen nobody draws costs nothing.
    BoundTarget target_;
    bool targetDirty_ = true;
    bool targetBroken_ = false;
    const Texture2D* targetTexture_ = nullptr;
    Projection projection_;
    Viewport viewport_;
    // The GL scissor matches target_.clip on the bound target.
    bool scissorValid_ = false;

    // What the GL state holds, while stateValid_.
    bool stateValid_ = false;
    GLuint boundTexture_ = 0;
    BlendFunc blend_;
    Projection uploadedProjection_;
    uint32_t attribBase_ = UINT32_MAX;
};

bool GLRenderer::init(std::string& error) {
    if (!context_) {
        error = "no OpenGL ES context";
        return false;
    }
    if (!context_->makeCurrent()) {
        error = "the OpenGL ES context cannot be made current";
        return false;
    }
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kColor, "a_color");
    glBindAttribLocation(program_, kTexCoord, "a_texCoord");
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "shader program does not link";
        return false;
    }
    projectionLocation_ = glGetUniformLocation(program_, "u_projection");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    if (glGetError() != GL_NO_ERROR || maxTextureSize_ <= 0) {
        error = "the OpenGL ES context does not work";
        return false;
    }
    return true;
}

GLRenderer::~GLRenderer() {
    target_ = BoundTarget{};
    screen_.reset();
    const std::vector<Texture2D*> resident(resident_.begin(), resident_.end());
    if (!context_ || !context_->makeCurrent()) {
        // The GPU copies are lost with the context; the textures must not point here.
        for (Texture2D* t : resident) t->gpu() = Texture2D::Gpu{};
        return;
    }
    // Textures outlive the renderer (the cache keeps them): they take their pixels back.
    for (Texture2D* t : resident) evict(*t);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (program_) glDeleteProgram(program_);
    glFinish();
}

// ---- textures on the GPU

bool GLRenderer::makeResident(Texture2D& t) {
    auto& gpu = t.gpu();
    if (gpu.owner == this) return gpu.texture != 0;
    if (gpu.owner) {
        // On another renderer's GPU: bring it over.
        gpu.owner->evict(t);
        context_->makeCurrent();
        stateValid_ = false;
        targetDirty_ = true;
    }
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    if (t.isEmpty()) return false;
    if (w > maxTextureSize_ || h > maxTextureSize_) {
        if (oversizeLogged_.insert(t.getName()).second)
            log("renderer: \"%s\" is %dx%d pixels, more than the GPU's %d: not drawn", t.getName().c_str(), w, h,
                maxTextureSize_);
        return false;
    }
    auto& pixels = t.cpuPixels();
    const bool hasPixels = pixels.size() == size_t(w) * size_t(h) * 4;
    // GL ES leaves a texture made without data undefined: a fresh render target is cleared below.
    std::vector<uint8_t> zeros;
    if (!hasPixels && !t.isRenderTarget()) zeros.assign(size_t(w) * size_t(h) * 4, 0);

    // Earlier errors must not be taken for this upload's (bounded: a lost context keeps one).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 hasPixels ? pixels.data() : zeros.empty() ? nullptr : zeros.data());
    boundTexture_ = name;
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        boundTexture_ = 0;
        return false;
    }
    gpu.owner = this;
    gpu.texture = name;
    resident_.insert(&t);
    if (t.isRenderTarget() && !hasPixels) {
        if (!makeFramebuffer(t)) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
        clearFramebuffer(Color4F{0, 0, 0, 0});
        targetDirty_ = true;
    }
    std::vector<uint8_t>().swap(pixels);  // the GPU holds them now
    return true;
}

bool GLRenderer::makeFramebuffer(Texture2D& t) {
    auto& gpu = t.gpu();
    if (gpu.framebuffer) return true;
    if (gpu.owner != this || !gpu.texture) return false;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    targetDirty_ = true;
    if (!complete) {
        glDeleteFramebuffers(1, &fbo);
        return false;
    }
    gpu.framebuffer = fbo;
    return true;
}

void GLRenderer::deleteGpuObjects(Texture2D& t) {
    auto& gpu = t.gpu();
    if (gpu.framebuffer) {
        glDeleteFramebuffers(1, &gpu.framebuffer);
        targetDirty_ = true;
    }
    if (gpu.texture) {
        if (boundTexture_ == gpu.texture) boundTexture_ = 0;
        glDeleteTextures(1, &gpu.texture);
    }
    gpu = Texture2D::Gpu{};
    resident_.erase(&t);
}

void GLRenderer::textureDestroyed(Texture2D& t) {
    context_->makeCurrent();
    deleteGpuObjects(t);
}

void GLRenderer::evict(Texture2D& t) {
    context_->makeCurrent();
    auto& pixels = t.cpuPixels();
    if (pixels.empty() && makeFramebuffer(t)) readFramebuffer(t.gpu().framebuffer, t.getPixelsWide(), t.getPixelsHigh(), pixels);
    deleteGpuObjects(t);
}

bool GLRenderer::readFramebuffer(GLuint framebuffer, int width, int height, std::vector<uint8_t>& out) {
    out.assign(size_t(width) * size_t(height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    targetDirty_ = true;
    return glGetError() == GL_NO_ERROR;
}

// ---- executing the queue

void GLRenderer::beginExecution() {
    context_->makeCurrent();
    stateValid_ = false;  // another renderer or a custom command may have used the context
}

void GLRenderer::endExecution() {
    // Whoever uses the context next (a window presenting, another renderer) finds no scissor.
    glDisable(GL_SCISSOR_TEST);
    scissorValid_ = false;
}

void GLRenderer::useProgramState() {
    if (stateValid_) return;
    glUseProgram(program_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // mirrored nodes turn their triangles around
    scissorValid_ = false;  // applyClip sets it from the clip before the next draw
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(blend_.src, blend_.dst);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glUniform4f(projectionLocation_, projection_.scaleX, projection_.scaleY, projection_.offsetX, projection_.offsetY);
    uploadedProjection_ = projection_;
    attribBase_ = UINT32_MAX;
    stateValid_ = true;
}

void GLRenderer::uploadGeometry(std::span<const Vertex> vertices, std::span<const uint16_t> indices) {
    if (vertices.empty()) return;
    useProgramState();
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size_bytes()), indices.data(), GL_STREAM_DRAW);
    attribBase_ = UINT32_MAX;
}

bool GLRenderer::drawGeometry(const Command& c) {
    if (!makeResident(*c.texture) || !applyTarget()) return false;
    if (c.texture == targetTexture_) return false;  // a texture cannot be drawn into itself
    useProgramState();
    applyClip();
    if (boundTexture_ != c.texture->gpu().texture) {
        boundTexture_ = c.texture->gpu().texture;
        glBindTexture(GL_TEXTURE_2D, boundTexture_);
    }
    if (!(blend_ == c.blend)) {
        blend_ = c.blend;
        glBlendFunc(blend_.src, blend_.dst);
    }
    if (!(uploadedProjection_ == projection_)) {
        uploadedProjection_ = projection_;
        glUniform4f(projectionLocation_, projection_.scaleX, projection_.scaleY, projection_.offsetX,
                    projection_.offsetY);
    }
    if (attribBase_ != c.firstVertex) {
        // GL ES 2 has no base vertex: each draw call points the attributes at its own vertices.
        attribBase_ = c.firstVertex;
        const auto* base = reinterpret_cast<const char*>(uintptr_t(c.firstVertex) * sizeof(Vertex));
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, x));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), base + offsetof(Vertex, r));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
    }
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(c.firstIndex) * sizeof(uint16_t)));
    return true;
}

void GLRenderer::bindTarget(const BoundTarget& target) {
    target_ = target;
    targetDirty_ = true;
    scissorValid_ = false;
}

void GLRenderer::setClip(const std::optional<Rect>& clip) {
    target_.clip = clip;
    scissorValid_ = false;
}

void GLRenderer::applyClip() {
    if (scissorValid_) return;
    scissorValid_ = true;
    if (!target_.clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Viewport box = scissorBox(*target_.clip, projection_, viewport_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

bool GLRenderer::applyTarget() {
    if (!targetDirty_) return !targetBroken_;
    targetDirty_ = false;
    Viewport viewport;
    GLuint framebuffer = 0;
    Texture2D* texture = target_.texture.get();
    if (texture) {
        viewport = target_.viewport;
        projection_ = target_.projection;
    } else {
        viewport = pictureViewport();
        projection_ = screenProjection();
        if (!presentsFrames()) {
            if (!screen_) screen_ = Texture2D::createRenderTarget(viewport.width, viewport.height);
            texture = screen_.get();
        }
    }
    targetTexture_ = texture;
    targetBroken_ = texture && (!makeResident(*texture) || !makeFramebuffer(*texture));
    if (texture && !targetBroken_) framebuffer = texture->gpu().framebuffer;
    targetDirty_ = false;  // making the texture resident may have bound its framebuffer
    viewport_ = viewport;
    scissorValid_ = false;  // the clip's pixels depend on the projection and viewport
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    return !targetBroken_;
}

void GLRenderer::clearBound(Color4F c) {
    if (!applyTarget()) return;
    const Size size = frame();
    const bool banded = !targetTexture_ && !(viewport_ == Viewport{0, 0, int(size.width), int(size.height)});
    if (!banded) {
        clearFramebuffer(c);
        return;
    }
    // The bands around a picture that keeps its aspect take the band colour; the picture the
    // colour asked for.
    const Color4F band = context_->bandColor();
    clearFramebuffer(Color4F{band.r * band.a, band.g * band.a, band.b * band.a, band.a});
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    scissorValid_ = false;
}

Viewport GLRenderer::pictureViewport() const {
    const Size size = frame();
    const Rect area = context_->pictureArea();
    const Viewport whole{0, 0, int(size.width), int(size.height)};
    const Viewport picture{int(area.getMinX()), int(area.getMinY()), int(area.size.width), int(area.size.height)};
    // A picture area outside the screen, or with none, is taken as the whole screen.
    if (picture.width <= 0 || picture.height <= 0 || picture.x < 0 || picture.y < 0 ||
        picture.x + picture.width > whole.width || picture.y + picture.height > whole.height)
        return whole;
    return picture;
}

void GLRenderer::clearFramebuffer(Color4F c) {
    glDisable(GL_SCISSOR_TEST);  // a clear takes the whole target, clipped or not
    scissorValid_ = false;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLRenderer::beforeCustomCommand() {
    // The command finds its target bound and the clip as the scissor, should it draw itself.
    if (applyTarget()) applyClip();
}

void GLRenderer::afterCustomCommand() {
    // The command may have used GL itself: its framebuffer, program, blend and scissor.
    stateValid_ = false;
    targetDirty_ = true;
    scissorValid_ = false;
}

// ---- reading back

bool GLRenderer::readPixels(int x, int y, int width, int height, uint8_t* out) {
    if (!out || width <= 0 || height <= 0) return false;
    std::fill(out, out + size_t(width) * size_t(height) * 4, uint8_t(0));  // outside the target stays zero
    if (!isExecuting()) {
        context_->makeCurrent();
        bindTarget(boundTarget());
    }
    if (!applyTarget()) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

bool GLRenderer::readTexture(Texture2D& t, Image& out) {
    out = Image();
    if (t.isEmpty()) return false;
    context_->makeCurrent();
    if (!makeResident(t) || !makeFramebuffer(t)) return false;
    Image image(t.getPixelsWide(), t.getPixelsHigh());
    if (!readFramebuffer(t.gpu().framebuffer, image.width, image.height, image.pixels)) return false;
    if (t.isBottomUp()) image.flipRows();
    out = std::move(image);
    return true;
}

bool GLRenderer::readScreen(Image& out) {
    context_->makeCurrent();
    const Size size = frame();
    Image image(int(size.width), int(size.height));
    if (image.empty()) return false;
    GLuint fbo = 0;
    if (!presentsFrames()) {
        if (!screen_ || !makeFramebuffer(*screen_)) return false;
        fbo = screen_->gpu().framebuffer;
    }
    if (!readFramebuffer(fbo, image.width, image.height, image.pixels)) return false;
    image.flipRows();
    out = std::move(image);
    return true;
}

}  // namespace

std::unique_ptr<Renderer> createRenderer(std::unique_ptr<GLContext> context) {
    auto renderer = std::make_unique<GLRenderer>(std::move(context));
    std::string error;
    if (renderer->init(error)) return renderer;
    logWarning("renderer: %s; running without pixels", error.c_str());
    return std::make_unique<NullRenderer>();
}

}  // namespace engine
