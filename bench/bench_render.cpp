// Rendering costs.
//
// A typical frame: a 1024 x 768 background, 40 sprites of 100 to 300 units (some rotated,
// scaled or tinted, each with its own picture) and two particle systems of about 200 particles.
//   - BM_TypicalFrameEngineCpu: the engine's own work (visit, vertices, batching, walking the
//     queue) with a renderer that records everything and hands nothing to a driver.
//   - BM_TypicalFrameLlvmpipe: the whole frame drawn by the GL renderer on the headless context
//     (on a machine without a GPU: Mesa's llvmpipe), until its pixels are there.
//   - BM_TypicalFrameSdl2: the same sprites through SDL2's own renderer into a target texture of
//     the same size, as the peer to compare with (built when the program is linked with SDL2
//     and NURSERY_BENCH_SDL2 is defined).
//   - BM_TypicalFrameSfml: the same sprites through SFML's sprite API (sf::Sprite into an
//     sf::RenderTexture of the same size), the second peer (built with NURSERY_BENCH_SFML). SFML
//     needs an X display: without one, the frame is drawn under an Xvfb server started for it,
//     as the window tests do.
// Painting and reading back:
//   - BM_BrushStroke*: 1000 brush stamps into a window-sized render texture, each a new sprite
//     from the file, as the drawing page paints (engine work only, and the whole stroke on GL).
//   - BM_OnePixelReadback: one pixel test: a sprite into a 1 x 1 target and read back.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "render/HeadlessContext.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/ParticleSystem.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Stage.h"
#include "scene/Sprite.h"

#ifdef NURSERY_BENCH_SDL2
#include <SDL2/SDL.h>
#endif
#ifdef NURSERY_BENCH_SFML
#include <SFML/Graphics.hpp>

#include "VirtualDisplay.h"
#endif

using namespace engine;

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSprites = 40;

// Records like a renderer with pixels and executes the queue without a driver.
class RecordingRenderer : public Renderer {
public:
    bool hasPixels() const override { return true; }
    Size getFramePixels() const override { return Size(kWidth, kHeight); }

protected:
    bool drawGeometry(const Command&) override { return true; }
};

Image picture(int w, int h, uint8_t seed) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.pixels.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            p[0] = uint8_t(seed * 37 + x);
            p[1] = uint8_t(seed * 91 + y);
            p[2] = uint8_t(seed * 13);
            p[3] = edge ? 0 : 255;  // transparent margins, as cut-out art has
        }
    premultiplyAlpha(image.pixels);
    return image;
}

struct SpriteSpec {
    float x, y, w, h, scale, rotation;
    Color3B tint;
    uint8_t opacity;
};

// The 40 sprites, the same in every run.
std::vector<SpriteSpec> typicalSprites() {
    std::vector<SpriteSpec> out;
    for (int i = 0; i < kSprites; ++i) {
        SpriteSpec s;
        s.w = float(100 + (i * 53) % 201);
        s.h = float(100 + (i * 97) % 201);
        s.x = float(60 + (i * 149) % 900);
        s.y = float(60 + (i * 211) % 650);
        s.scale = i % 3 == 0 ? 0.8f + float(i % 5) * 0.1f : 1.0f;
        s.rotation = i % 4 == 1 ? float(i * 17 % 360) : 0.0f;
        s.tint = i % 5 == 2 ? Color3B{166, 166, 166} : Color3B::white();
        s.opacity = i % 7 == 3 ? 200 : 255;
        out.push_back(s);
    }
    return out;
}

RefPtr<Scene> typicalScene() {
    RefPtr<Scene> scene = Scene::create();
    Sprite* background = Sprite::createWithTexture(Texture2D::createWithImage(picture(kWidth, kHeight, 0), "bg"));
    background->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(background);
    uint8_t seed = 1;
    for (const SpriteSpec& layout : typicalSprites()) {
        Sprite* s = Sprite::createWithTexture(Texture2D::createWithImage(picture(int(layout.w), int(layout.h), seed++)));
        s->setPosition(layout.x, layout.y);
        s->setScale(layout.scale);
        s->setRotation(layout.rotation);
        s->setColor(layout.tint);
        s->setOpacity(layout.opacity);
        scene->addChild(s);
    }
    // Two endless emitters of about 200 live particles each, warmed up to their steady state.
    for (int i = 0; i < 2; ++i) {
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(250);
        p->setTexture(Texture2D::createWithImage(picture(32, 32, seed++)));
        p->setDuration(-1);
        p->setLife(1, 0.2f);
        p->setEmissionRate(200);
        p->setAngle(90, 40);
        p->setSpeed(120, 30);
        p->setGravity(Vec2(0, -60));
        p->setStartSize(24, 8);
        p->setEndSize(8);
        p->setPosition(300.0f + 400.0f * float(i), 200);
        scene->addChild(p);
        for (int f = 0; f < 90; ++f) p->update(1.0f / 60);
    }
    AutoreleasePool::instance().drain();
    return scene;
}

void frame(Renderer& renderer, Scene& scene) {
    renderer.beginFrame();
    scene.visit(renderer, AffineTransform::identity());
    renderer.endFrame();
}

// Waits until the GPU has drawn everything.
void syncGpu() { glFinish(); }

std::unique_ptr<Renderer> glRenderer(benchmark::State& state) {
    auto renderer = createHeadlessRenderer(Size(kWidth, kHeight));
    if (!renderer->hasPixels()) state.SkipWithError("no OpenGL ES context");
    return renderer;
}

void BM_TypicalFrameEngineCpu(benchmark::State& state) {
    RefPtr<Scene> scene = typicalScene();
    RecordingRenderer renderer;
    renderer.setDrawsScreenEveryFrame(true);
    for (auto _ : state) frame(renderer, *scene);
    state.counters["draw_calls"] = renderer.getDrawCallCount();
}
BENCHMARK(BM_TypicalFrameEngineCpu)->Unit(benchmark::kMicrosecond);

void BM_TypicalFrameLlvmpipe(benchmark::State& state) {
    RefPtr<Scene> scene = typicalScene();
    auto renderer = glRenderer(state);
    if (!renderer->hasPixels()) return;
    renderer->setDrawsScreenEveryFrame(true);
    frame(*renderer, *scene);  // uploads the textures once
    syncGpu();
    for (auto _ : state) {
        frame(*renderer, *scene);
        syncGpu();
    }
    state.counters["draw_calls"] = renderer->getDrawCallCount();
    scene.reset();
}
BENCHMARK(BM_TypicalFrameLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- painting and reading back

// The brush picture among the packaged assets, with the writable directory searched first, as
// the game has it.
struct BrushAssets {
    std::string dir;
    BrushAssets() {
        char name[] = "/tmp/nursery-bench-XXXXXX";
        dir = std::string(mkdtemp(name)) + "/";
        std::filesystem::create_directory(dir + "writable");
        Image brush(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
                uint8_t* p = brush.pixels.data() + (size_t(y) * 24 + size_t(x)) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = d < 11 ? 255 : 0;
            }
        std::ofstream(dir + "Brush_1.png", std::ios::binary) << *encodePng(brush);
        FileUtils::getInstance()->setSearchPaths({dir + "writable"});
        FileUtils::getInstance()->setDefaultResourceRootPath(dir);
    }
    ~BrushAssets() {
        FileUtils::getInstance()->reset();
        TextureCache::getInstance()->removeAllTextures();
        std::filesystem::remove_all(dir);
    }
};

// One stroke across the page: stamps one unit apart, as a fast finger leaves them.
void stroke(Renderer& renderer, RenderTexture& paint) {
    paint.begin();
    for (int k = 0; k < 1000; ++k) {
        Sprite* stamp = Sprite::create("Brush_1.png");
        stamp->setPosition(12.0f + float(k), 300.0f + float(k % 40));
        stamp->setColor({122, 82, 177});
        stamp->visit(renderer, AffineTransform::identity());
    }
    paint.end();
}

void BM_BrushStrokeEngineCpu(benchmark::State& state) {
    BrushAssets assets;
    Stage::get().setRenderer(std::make_unique<RecordingRenderer>());
    Renderer& renderer = Stage::get().renderer();
    RefPtr<RenderTexture> paint = RenderTexture::create(kWidth, kHeight);
    for (auto _ : state) {
        stroke(renderer, *paint);
        renderer.render();
        AutoreleasePool::instance().drain();
    }
    state.counters["draw_calls"] = renderer.getDrawCallCount();
    paint.reset();
    Stage::get().setRenderer(nullptr);
}
BENCHMARK(BM_BrushStrokeEngineCpu)->Unit(benchmark::kMicrosecond);

void BM_BrushStrokeLlvmpipe(benchmark::State& state) {
    BrushAssets assets;
    Stage::get().setRenderer(glRenderer(state));
    Renderer& renderer = Stage::get().renderer();
    if (!renderer.hasPixels()) return;
    RefPtr<RenderTexture> paint = RenderTexture::create(kWidth, kHeight);
    for (auto _ : state) {
        stroke(renderer, *paint);
        renderer.render();
        syncGpu();
        AutoreleasePool::instance().drain();
    }
    state.counters["draw_calls"] = renderer.getDrawCallCount();
    paint.reset();
    Stage::get().setRenderer(nullptr);
}
BENCHMARK(BM_BrushStrokeLlvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

class PixelProbe : public Node {
public:
    static PixelProbe* create() { return autoreleased(new PixelProbe()); }
    void draw(Renderer& r, const AffineTransform&) override {
        r.addCustomCommand([this, &r] { r.readPixels(0, 0, 1, 1, pixel); });
    }
    uint8_t pixel[4] = {};
};

void BM_OnePixelReadback(benchmark::State& state) {
    Stage::get().setRenderer(glRenderer(state));
    Renderer& renderer = Stage::get().renderer();
    if (!renderer.hasPixels()) return;
    RefPtr<RenderTexture> target = RenderTexture::create(1, 1);
    target->setKeepMatrix(true);
    target->setVirtualViewport(Vec2(0, 0), Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight));
    RefPtr<PixelProbe> probe = PixelProbe::create();
    RefPtr<Sprite> sprite = Sprite::createWithTexture(Texture2D::createWithImage(picture(300, 200, 7)));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(-150, -100);
    for (auto _ : state) {
        target->beginWithClear(0, 0, 0, 0);
        sprite->visit(renderer, AffineTransform::identity());
        probe->visit(renderer, AffineTransform::identity());
        target->end();
        renderer.render();
        benchmark::DoNotOptimize(probe->pixel);
    }
    sprite.reset();
    target.reset();
    probe.reset();
    Stage::get().setRenderer(nullptr);
}
BENCHMARK(BM_OnePixelReadback)->Unit(benchmark::kMicrosecond)->UseRealTime();

#ifdef NURSERY_BENCH_SDL2
// The same 41 sprites through SDL2's renderer (its GLES2 back end where it can run headless,
// else its software one), into a target texture of the frame's size.
void BM_TypicalFrameSdl2(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display here
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, state.range(0) ? "opengles2" : "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN |
                                          (state.range(0) ? SDL_WINDOW_OPENGL : 0));
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_RendererInfo info{};
    if (r) SDL_GetRendererInfo(r, &info);
    if (!r || std::string(info.name) != (state.range(0) ? "opengles2" : "software")) {
        state.SkipWithError((std::string("no SDL2 renderer: ") + SDL_GetError()).c_str());
        if (r) SDL_DestroyRenderer(r);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    state.SetLabel(info.name);
    auto texture = [r](const Image& image) {
        Image straight = image;
        unpremultiplyAlpha(straight.pixels);
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, image.width,
                                           image.height);
        SDL_UpdateTexture(t, nullptr, straight.pixels.data(), image.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return t;
    };
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
    SDL_Texture* background = texture(picture(kWidth, kHeight, 0));
    std::vector<SDL_Texture*> textures;
    const auto specs = typicalSprites();
    uint8_t seed = 1;
    for (const SpriteSpec& s : specs) textures.push_back(texture(picture(int(s.w), int(s.h), seed++)));
    auto drawFrame = [&] {
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, background, nullptr, nullptr);
        for (size_t i = 0; i < specs.size(); ++i) {
            const SpriteSpec& s = specs[i];
            SDL_SetTextureColorMod(textures[i], s.tint.r, s.tint.g, s.tint.b);
            SDL_SetTextureAlphaMod(textures[i], s.opacity);
            const float w = s.w * s.scale, h = s.h * s.scale;
            const SDL_FRect dst{s.x - w / 2, float(kHeight) - s.y - h / 2, w, h};
            SDL_RenderCopyExF(r, textures[i], nullptr, &dst, s.rotation, nullptr, SDL_FLIP_NONE);
        }
        uint8_t pixel[4];
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);  // waits for the pixels
        benchmark::DoNotOptimize(pixel);
    };
    drawFrame();
    for (auto _ : state) drawFrame();
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyTexture(background);
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_TypicalFrameSdl2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

#ifdef NURSERY_BENCH_SFML
// The same 41 sprites through SFML: one sf::Sprite each (origin at its centre, scaled, rotated
// clockwise, tinted), into an sf::RenderTexture of the frame's size, read back one pixel so
// that the frame is drawn when the time is taken.
void BM_TypicalFrameSfml(benchmark::State& state) {
    std::unique_ptr<VirtualDisplay> display;
    const char* shown = std::getenv("DISPLAY");
    if (!shown || !*shown) {
        if (!VirtualDisplay::installed()) {
            state.SkipWithError("no X display and no Xvfb for SFML");
            return;
        }
        display = std::make_unique<VirtualDisplay>();
        if (display->name().empty()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        setenv("DISPLAY", display->name().c_str(), 1);
    }
    {
        sf::RenderTexture target;
        if (!target.create(kWidth, kHeight)) {
            state.SkipWithError("SFML made no render texture");
            return;
        }
        auto texture = [](const Image& image) {
            Image straight = image;
            unpremultiplyAlpha(straight.pixels);
            auto t = std::make_unique<sf::Texture>();
            t->create(unsigned(image.width), unsigned(image.height));
            t->update(straight.pixels.data());
            t->setSmooth(true);
            return t;
        };
        const auto specs = typicalSprites();
        auto backgroundTexture = texture(picture(kWidth, kHeight, 0));
        sf::Sprite background(*backgroundTexture);
        std::vector<std::unique_ptr<sf::Texture>> textures;
        std::vector<sf::Sprite> sprites;
        uint8_t seed = 1;
        for (const SpriteSpec& s : specs) textures.push_back(texture(picture(int(s.w), int(s.h), seed++)));
        for (size_t i = 0; i < specs.size(); ++i) {
            const SpriteSpec& s = specs[i];
            sf::Sprite sprite(*textures[i]);
            sprite.setOrigin(s.w / 2, s.h / 2);
            sprite.setPosition(s.x, float(kHeight) - s.y);
            sprite.setScale(s.scale, s.scale);
            sprite.setRotation(s.rotation);
            sprite.setColor(sf::Color(s.tint.r, s.tint.g, s.tint.b, s.opacity));
            sprites.push_back(sprite);
        }
        auto drawFrame = [&] {
            target.clear(sf::Color::Transparent);
            target.draw(background);
            for (const sf::Sprite& sprite : sprites) target.draw(sprite);
            target.display();
            uint8_t pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the pixels
            benchmark::DoNotOptimize(pixel);
        };
        if (!target.setActive(true)) {
            state.SkipWithError("SFML's context could not be made current");
            return;
        }
        drawFrame();
        for (auto _ : state) drawFrame();
        state.SetLabel("sfml");
    }
    if (display) unsetenv("DISPLAY");
}
BENCHMARK(BM_TypicalFrameSfml)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
