// One frame of fruit picking in its first minute and after an hour of fruit that nobody
// catches (a fruit drops every second, so some 3600 have come and gone). The catch test runs
// every frame; its cost should follow the fruit still falling, not every fruit ever dropped, so
// the two figures should be alike.
//
// Runs headless on the asset pack beside the executable (the build writes it there).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Options.h"
#include "Session.h"
#include "core/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace {

constexpr long kMinute = 60 * 60;  // frames
constexpr long kHour = 60 * kMinute;

std::unique_ptr<Session> startFruitPicking() {
    Options options;
    options.headless = true;
    options.assets = defaultAssetRoot();
    options.scene = "Fruit_miniGame";
    auto session = std::make_unique<Session>(options, [](const std::string&) {});
    std::string error;
    if (!session->start(error)) return nullptr;
    session->frames(1);
    // A child who never catches: the hidden catch zone is moved out of every fruit's way, so
    // that the drops never stop.
    engine::Node* layer = engine::Director::getInstance()->getRunningScene()->getChildren().front();
    for (engine::Node* child : layer->getChildren())
        if (child->assetFile() == "Fruit_Basket_Front.png" && !child->isVisible()) child->setPositionX(-10000);
    return session;
}

// Each iteration is one frame: the frames of the first minute, and those of the minute after an
// hour of play (the hour itself is played before the timing starts).
void BM_FruitFrame_FirstMinute(benchmark::State& state) {
    std::unique_ptr<Session> session = startFruitPicking();
    if (!session) return state.SkipWithError("cannot start the session");
    for (auto _ : state) session->frames(1);
}
BENCHMARK(BM_FruitFrame_FirstMinute)->Iterations(kMinute - 1)->Unit(benchmark::kMicrosecond);

void BM_FruitFrame_AfterAnHour(benchmark::State& state) {
    std::unique_ptr<Session> session = startFruitPicking();
    if (!session) return state.SkipWithError("cannot start the session");
    session->frames(kHour);
    for (auto _ : state) session->frames(1);
}
BENCHMARK(BM_FruitFrame_AfterAnHour)->Iterations(kMinute)->Unit(benchmark::kMicrosecond);

}  // namespace
