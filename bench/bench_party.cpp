// The party room's frame as the party goes on: a touch on the room (scanned against every
// rising balloon) and two frames, after one simulated minute and after one simulated hour.
// Balloons keep rising every second for the whole visit, so the frame must cost the same at
// the end of the hour as at its start.
#include <benchmark/benchmark.h>

#include <string>

#include "Options.h"
#include "Session.h"

namespace {

void BM_PartyFrameAfterMinutes(benchmark::State& state) {
    Options options;
    options.headless = true;
    options.assets = defaultAssetRoot();
    options.scene = "BirthdayScreen";
    Session session(options, [](const std::string&) {});
    std::string error;
    if (!session.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    session.frames(long(state.range(0)) * 60 * 60);
    for (auto _ : state) {
        // Above the table, where no balloon passes: the whole scan runs and finds nothing.
        session.tap({512, 700});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartyFrameAfterMinutes)->ArgName("minutes")->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
