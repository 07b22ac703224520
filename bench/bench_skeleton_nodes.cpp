// Skeleton nodes as the scenes use them: the pack's baby loaded cold (and its atlas page alone)
// and made from the skeleton cache, a node of a smaller rig made from the cache, and a frame of
// 20 skeleton nodes stepped and posed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "action/Scheduler.h"
#include "base/AutoreleasePool.h"
#include "base/FrameClock.h"
#include "core/Director.h"
#include "kit/mHelper.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

// A baby-sized rig: 30 bones in a chain of limbs, one region slot each, an animation that
// turns every bone.
struct Pack {
    std::string dir;
    Pack() {
        char name[] = "/tmp/nursery-bench-XXXXXX";
        dir = mkdtemp(name);
        std::string json = R"({"bones":[{"name":"root"})";
        std::string slots, skin, timelines;
        std::string atlas = "page.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        for (int i = 1; i <= 30; ++i) {
            const std::string b = "b" + std::to_string(i);
            json += ",{\"name\":\"" + b + "\",\"parent\":\"" + (i % 5 == 1 ? std::string("root") : "b" + std::to_string(i - 1)) +
                    "\",\"length\":20,\"x\":10}";
            slots += std::string(i > 1 ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"" + b +
                     "\",\"attachment\":\"r" + std::to_string(i) + "\"}";
            skin += std::string(i > 1 ? "," : "") + "\"s" + std::to_string(i) + "\":{\"r" + std::to_string(i) +
                    "\":{\"width\":30,\"height\":20}}";
            timelines += std::string(i > 1 ? "," : "") + "\"" + b +
                         R"(":{"rotate":[{"time":0,"angle":0,"curve":[0.25,0,0.75,1]},{"time":0.5,"angle":20},{"time":1,"angle":0}]})";
            atlas += "r" + std::to_string(i) + "\n  rotate: false\n  xy: " + std::to_string((i % 8) * 32) + ", " +
                     std::to_string((i / 8) * 32) + "\n  size: 30, 20\n  orig: 30, 20\n  offset: 0, 0\n  index: -1\n";
        }
        json += "],\"slots\":[" + slots + "],\"skins\":{\"default\":{" + skin + "}},\"animations\":{\"Idle\":{\"bones\":{" +
                timelines + "}}}}";
        std::ofstream(dir + "/rig.json") << json;
        std::ofstream(dir + "/rig.atlas") << atlas;
        Image page;
        page.width = page.height = 256;
        page.pixels.assign(256 * 256 * 4, 200);
        std::ofstream(dir + "/page.png", std::ios::binary) << *encodePng(page);
        FileUtils::getInstance()->setDefaultResourceRootPath(dir);
    }
    ~Pack() { std::filesystem::remove_all(dir); }
};

// The pack's baby, the largest skeleton the scenes show: its JSON, its atlas and the atlas's
// 2048 x 2048 page. Null (and the benchmark skipped) without a pack beside the benchmark.
bool usePack(benchmark::State& state) {
    std::error_code ec;
    const auto pack = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "assets";
    if (ec || !std::filesystem::exists(pack / "baby.json")) {
        state.SkipWithError("no asset pack beside the benchmark");
        return false;
    }
    FileUtils::getInstance()->setDefaultResourceRootPath(pack.string());
    return true;
}

// Cold: the JSON parsed, the atlas read and its page decoded, as the first scene that shows the
// baby does with nothing cached. The page is decoded on a worker thread while the JSON is
// parsed: the time is wall time, up to the decoded pixels.
void BM_BabySkeletonCold(benchmark::State& state) {
    if (!usePack(state)) return;
    for (auto _ : state) {
        RefPtr<SkeletonRenderer> renderer = SkeletonRenderer::create("baby.json", "baby.atlas", 1);
        benchmark::DoNotOptimize(renderer->getSkeletonData().get());
        TextureCache::getInstance()->finishDecoding();
        state.PauseTiming();
        renderer.reset();
        TextureCache::getInstance()->removeAllTextures();  // each round decodes the page again
        AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    Director::reset();
}
BENCHMARK(BM_BabySkeletonCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page alone: read and decoded into a texture (wall time, the decode on a worker).
void BM_BabyPageDecode(benchmark::State& state) {
    if (!usePack(state)) return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextureCache::getInstance()->addImage("baby.png"));
        TextureCache::getInstance()->finishDecoding();
        state.PauseTiming();
        TextureCache::getInstance()->removeAllTextures();
        AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    Director::reset();
}
BENCHMARK(BM_BabyPageDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cached: a baby node made on the skeleton cache's data, as every later scene does.
void BM_BabySkeletonCached(benchmark::State& state) {
    if (!usePack(state)) return;
    skeleRendererCache.clear();
    RefPtr<SkeletonAnimation> warm = mHelper::createAnimation("baby.json", "baby.atlas", 1);
    for (auto _ : state) {
        RefPtr<SkeletonAnimation> node = mHelper::createAnimation("baby.json", "baby.atlas", 1);
        benchmark::DoNotOptimize(node.get());
        AutoreleasePool::instance().drain();
    }
    warm.reset();
    skeleRendererCache.clear();
    TextureCache::getInstance()->removeAllTextures();
    Director::reset();
}
BENCHMARK(BM_BabySkeletonCached)->Unit(benchmark::kMicrosecond);

void BM_CachedSkeletonNode(benchmark::State& state) {
    Pack pack;
    skeleRendererCache.clear();
    RefPtr<SkeletonAnimation> warm = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    for (auto _ : state) {
        RefPtr<SkeletonAnimation> node = mHelper::createAnimation("rig.json", "rig.atlas", 1);
        benchmark::DoNotOptimize(node.get());
        AutoreleasePool::instance().drain();
    }
    skeleRendererCache.clear();
    Director::reset();
}
BENCHMARK(BM_CachedSkeletonNode)->Unit(benchmark::kMicrosecond);

void BM_TwentySkeletonsOneFrame(benchmark::State& state) {
    Pack pack;
    skeleRendererCache.clear();
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < 20; ++i) {
        SkeletonAnimation* node = mHelper::createAnimation("rig.json", "rig.atlas", 1);
        node->setPosition(float(50 * i), 300);
        node->setAnimation(0, "Idle", true);
        scene->addChild(node);
    }
    scene->onEnter();
    AutoreleasePool::instance().drain();
    Scheduler& scheduler = Stage::get().scheduler();
    NullRenderer renderer;
    for (auto _ : state) {
        FrameClock::advance();
        scheduler.update(1.0f / 60);  // every node steps its tracks and poses its skeleton
        scene->visit(renderer, AffineTransform::identity());
    }
    scene->onExit();
    scene.reset();
    skeleRendererCache.clear();
    Director::reset();
}
BENCHMARK(BM_TwentySkeletonsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
