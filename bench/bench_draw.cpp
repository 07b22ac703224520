// The drawing page's brush and the colouring pictures' pixel test, on the asset pack beside
// the benchmark, with the headless GL renderer: a 1000-unit stroke (1001 brush stamps drawn
// into the paint layer, the queue executed) and one pixel hit test (one forced render pass of
// one sprite into the 1 x 1 target and its read-back), and a colouring touch that searches every
// part of a picture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "drawing/DrawPage.h"
#include "kit/HitDetectHelper.h"
#include "drawing/Magic_View.h"
#include "scene/Stage.h"
#include "Session.h"
#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "render/Renderer.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

// A headless session running `scene` on the pack; null (and the benchmark skipped) without one.
std::unique_ptr<Session> openScene(benchmark::State& state, const char* scene) {
    std::error_code ec;
    const auto pack = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "assets";
    if (ec || !std::filesystem::exists(pack / ".assetgen")) {
        state.SkipWithError("no asset pack beside the benchmark");
        return nullptr;
    }
    Options options;
    options.headless = true;
    options.assets = pack.string();
    options.scene = scene;
    auto session = std::make_unique<Session>(options, [](const std::string&) {});
    std::string error;
    if (!session->start(error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    session->frames(1);
    if (!Stage::get().renderer().hasPixels()) {
        state.SkipWithError("no OpenGL ES context here");
        return nullptr;
    }
    return session;
}

Node* runningLayer() { return Director::getInstance()->getRunningScene()->getChildren().front(); }

void BM_ThousandUnitStroke(benchmark::State& state) {
    auto session = openScene(state, "DrawPage");
    if (!session) return;
    auto* page = dynamic_cast<DrawPage*>(runningLayer());
    Renderer& renderer = Stage::get().renderer();
    for (auto _ : state) {
        page->paintStroke(Vec2(12, 300), Vec2(1012, 300));
        renderer.render();
        AutoreleasePool::instance().drain();
    }
    state.SetItemsProcessed(state.iterations() * 1001);  // stamps
}
BENCHMARK(BM_ThousandUnitStroke)->Unit(benchmark::kMicrosecond);

void BM_PixelHitTest(benchmark::State& state) {
    auto session = openScene(state, "Magic_View");
    if (!session) return;
    const auto& board = dynamic_cast<Magic_View*>(runningLayer())->getBoard();
    Sprite* part = board.linePart(4);
    const Vec2 middle(part->getContentSize().width / 2, part->getContentSize().height / 2);
    for (auto _ : state) benchmark::DoNotOptimize(HitDetectHelper::hitTest(part, middle));
}
BENCHMARK(BM_PixelHitTest)->Unit(benchmark::kMicrosecond);

// A tap on the bottom part of the first picture, once coloured: the search tests every part
// above it on the way down, as the deepest touches do (the tap's two frames included).
void BM_ColouringSearchToTheBottomPart(benchmark::State& state) {
    auto session = openScene(state, "Magic_View");
    if (!session) return;
    const auto& board = dynamic_cast<Magic_View*>(runningLayer())->getBoard();
    const Vec2 onPartOne(880, 600);
    session->tap(onPartOne);
    if (board.getColouredCount() != 1 || !board.colourPart(1)->isVisible()) {
        state.SkipWithError("the point is not on the first part alone");
        return;
    }
    for (auto _ : state) session->tap(onPartOne);
}
BENCHMARK(BM_ColouringSearchToTheBottomPart)->Unit(benchmark::kMicrosecond);

}  // namespace
