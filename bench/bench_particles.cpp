// Particle costs.
//   - BM_TwoSystemsFrame: two systems of about 200 live particles each (one in gravity mode with
//     spin, one in radius mode) advance one 1/60 s step and are visited and submitted, with a
//     renderer that records the geometry and hands nothing to a driver: the engine's own work
//     per frame.
//   - BM_LoadBurstWithEmbeddedTexture: what a tap's burst costs to create: read the definition,
//     parse it, and inflate and decode its embedded 32 x 32 picture.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/AutoreleasePool.h"
#include "base/Random.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "scene/ParticleSystem.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// Records like a renderer with pixels and executes the queue without a driver.
class RecordingRenderer : public Renderer {
public:
    bool hasPixels() const override { return true; }
    Size getFramePixels() const override { return Size(1024, 768); }

protected:
    bool drawGeometry(const Command&) override { return true; }
};

Texture2D* dotTexture() {
    Image image(16, 16);
    // Opaque white reads the same with straight or premultiplied alpha, so no conversion is
    // needed.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = 255;
    return Texture2D::createWithImage(std::move(image), "dot");
}

// 200 alive in the steady state: 400 a second living 0.5 s.
ParticleSystem* steadySystem(ParticleSystem::EmitterMode mode, Vec2 at) {
    // The limit covers the longest life: 400 a second for 0.55 s is 220, while the mean life of
    // 0.5 s gives 200.
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(220);
    ps->setTexture(dotTexture());
    ps->setEmitterMode(mode);
    ps->setEmissionRate(400);
    ps->setLife(0.5f, 0.05f);
    ps->setAngle(90, 180);
    ps->setSpeed(120, 40);
    // Both systems get the settings of both modes, so they differ only in mode and position.
    ps->setGravity(Vec2(0, -200));
    ps->setStartRadius(80, 10);
    ps->setEndRadius(0);
    ps->setRotatePerSecond(180, 30);
    ps->setStartSize(12, 4);
    ps->setEndSize(2);
    ps->setStartSpin(0, 90);
    ps->setEndSpin(360, 90);
    ps->setStartColor({1, 0.8f, 0.2f, 1}, {0, 0.2f, 0.2f, 0});
    ps->setEndColor({1, 1, 1, 0});
    ps->setPosVar(Vec2(20, 5));
    ps->setPosition(at);
    return ps;
}

void BM_TwoSystemsFrame(benchmark::State& state) {
    // Seeded before the systems are built and warmed up, so that values drawn from this generator
    // repeat from run to run.
    Random::seed(1);
    RefPtr<Scene> scene = Scene::create();
    ParticleSystem* a = steadySystem(ParticleSystem::EmitterMode::Gravity, Vec2(300, 400));
    ParticleSystem* b = steadySystem(ParticleSystem::EmitterMode::Radius, Vec2(700, 400));
    scene->addChild(a);
    scene->addChild(b);
    // The scene keeps both systems alive from here on, which is why the plain pointers a and b
    // stay usable after the drain.
    AutoreleasePool::instance().drain();
    RecordingRenderer renderer;
    renderer.setDrawsScreenEveryFrame(true);
    const float dt = 1.0f / 60;
    for (int i = 0; i < 120; ++i) {  // two seconds: the steady state
        a->update(dt);
        b->update(dt);
    }
    for (auto _ : state) {
        // Stepped by hand with a fixed dt, so the simulated time doesn't depend on how long an
        // iteration takes.
        a->update(dt);
        b->update(dt);
        renderer.beginFrame();
        scene->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
    }
    // Read once after the loop: the live count left by the last step, both systems together, so
    // about 400.
    state.counters["particles"] = double(a->getParticleCount() + b->getParticleCount());
    state.counters["draw_calls"] = renderer.getDrawCallCount();
}
BENCHMARK(BM_TwoSystemsFrame)->Unit(benchmark::kMicrosecond);

std::string gzip(const std::string& data) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream, so a single deflate call with Z_FINISH
    // can take all the input. The string is cut to total_out afterwards.
    std::string out(deflateBound(&zs, uLong(data.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, padding a short last group
// with '='. The single byte 'M' (77) gives 19, then 16, so "TQ=="; empty input gives an empty
// string.
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed: a byte of 0xFF would
        // otherwise widen to all ones and spoil the other digits.
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 2]));
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Building the picture and the definition happens once, before timing; the loop measures only
// creation and release.
void BM_LoadBurstWithEmbeddedTexture(benchmark::State& state) {
    Image picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Squared distance from (16, 16). At 10 pixels it is 100 and the value 155; from 256
            // on the value is 0, since 255 - d2 would turn negative and wrap to a bright one. The
            // four equal channels are white premultiplied by its alpha.
            const int d2 = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            uint8_t* p = picture.pixels.data() + (size_t(y) * 32 + size_t(x)) * 4;
            p[0] = p[1] = p[2] = p[3] = d2 < 256 ? uint8_t(255 - d2) : 0;  // a soft dot
        }
    // 400 particles a second for 0.1 s is 40, exactly maxParticles. No burst.png is written beside
    // the definition, so the picture has to come from the embedded data.
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>maxParticles</key><integer>40</integer>\n<key>duration</key><real>0.1</real>\n"
        "<key>particleLifespan</key><real>0.6</real>\n<key>emissionRate</key><real>400</real>\n"
        "<key>speed</key><real>150</real>\n<key>angleVariance</key><real>180</real>\n"
        "<key>startParticleSize</key><real>24</real>\n<key>finishParticleSize</key><real>4</real>\n"
        "<key>startColorAlpha</key><real>1</real>\n<key>finishColorAlpha</key><real>0</real>\n"
        "<key>blendFuncSource</key><integer>770</integer>\n<key>blendFuncDestination</key><integer>1</integer>\n"
        "<key>textureFileName</key><string>burst.png</string>\n"
        "<key>textureImageData</key><string>" +
        base64(gzip(*encodePng(picture))) + "</string>\n</dict>\n</plist>\n";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "nursery-bench-particles";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loop reads it.
    std::ofstream(dir / "burst.plist", std::ios::binary) << plist;
    // FileUtils is shared by the whole program, so it is reset before and after, to keep one
    // benchmark's paths out of another's.
    FileUtils::getInstance()->reset();
    FileUtils::getInstance()->setDefaultResourceRootPath(dir.string());
    for (auto _ : state) {
        ParticleSystem* ps = ParticleSystem::create("burst.plist");
        benchmark::DoNotOptimize(ps->getTexture());
        // Nothing else holds the new system, so draining here frees it in each iteration. Without
        // this the systems would pile up over the run; the release is part of the measured time.
        AutoreleasePool::instance().drain();
    }
    // Reset before the directory goes, so that the resource root doesn't point at a deleted path.
    FileUtils::getInstance()->reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadBurstWithEmbeddedTexture)->Unit(benchmark::kMicrosecond);

}  // namespace
