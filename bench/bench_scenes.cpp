// Every registered scene class, measured on the asset pack (support/SceneBench.h has the scenes'
// busiest moments; a scene registered later is measured the same way without more work):
//   - Tour/resident_memory: resident memory once every scene has been on show in one session
//     (in a process of its own, so that nothing measured before it is counted), beside the largest resident memory
//     of a session that shows one scene alone (each measured in a process of its own) and the
//     ratio of the two.
//   - Startup/first_frame: a session started (context, store, first scene) up to its first frame.
//   - Busiest/SCENE: the engine's CPU time for one frame at the scene's busiest moment (update,
//     visit, batching and the queue's execution, the screen drawn every frame without a GPU
//     driver), with draw calls, texture changes in draw order and heap allocations per frame.
//   - Stepping/SCENE: headless stepping from the busiest moment on, as the driver runs it:
//     simulated seconds per second of real time.
//   - Session/SCENE: the frame in the first minute and after one simulated hour, and their ratio
//     (for a scene with a probe point, frames that carry a touch there, which scans what the
//     scene has made so far).
//   - Change/SCENE/warm|cold: a change to the scene up to the end of its first frame on screen
//     (drawn by the GL renderer, its pictures uploaded), with the pictures and skeletons it shows
//     already cached (held while the scene is off screen, so that the change away does not
//     release them), and with every cache emptied.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "kit/mHelper.h"
#include "render/TextureCache.h"
#include "scene/Stage.h"
#include "support/SceneBench.h"

using namespace engine;
using namespace scenebench;

// Every heap allocation of the program is counted, so that a frame's can be told. (GCC takes the
// replaced operators' malloc and free for a mismatch once they are inlined into the library's
// allocators; they are a matched pair.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<unsigned long> allocations{0};
}
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr long kWindowFrames = 300;  // frames measured from one busiest moment (five seconds)

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void busiestFrame(benchmark::State& state, const std::string& scene) {
    std::unique_ptr<Session> session;
    CountingRenderer* renderer = nullptr;
    long left = 0;
    unsigned long drawCalls = 0, textureChanges = 0, allocated = 0;
    for (auto _ : state) {
        if (left == 0) {
            session.reset();
            std::string error;
            session = openAtBusiest(scene, &renderer, error);
            if (!session) {
                state.SkipWithError(error.c_str());
                return;
            }
            left = kWindowFrames;
        }
        renderer->resetCounts();
        const unsigned long a0 = allocations.load(std::memory_order_relaxed);
        const double t0 = threadCpuSeconds();
        session->frames(1);
        state.SetIterationTime(threadCpuSeconds() - t0);
        allocated += allocations.load(std::memory_order_relaxed) - a0;
        drawCalls += renderer->drawCalls;
        textureChanges += renderer->textureChanges;
        --left;
    }
    state.counters["draw_calls"] = benchmark::Counter(double(drawCalls), benchmark::Counter::kAvgIterations);
    state.counters["texture_changes"] =
        benchmark::Counter(double(textureChanges), benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
}

void stepping(benchmark::State& state, const std::string& scene) {
    constexpr long kFrames = 600;  // ten simulated seconds a round
    std::string error;
    const BusiestMoment& moment = busiestMoment(scene);
    auto session = openSession(scene, nullptr, nullptr, error);
    if (!session || !runScript(*session, moment.script, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double real = 0;
    for (auto _ : state) {
        const double t0 = wallSeconds();
        session->frames(kFrames);
        const double dt = wallSeconds() - t0;
        state.SetIterationTime(dt);
        real += dt;
    }
    state.counters["x_realtime"] = double(state.iterations()) * double(kFrames) / 60.0 / real;
}

// Per-frame CPU times of `n` frames drawn with the screen; with a probe point, taps there (two
// frames each, each frame counted as half the tap).
std::vector<double> frameTimes(Session& session, CountingRenderer& renderer, long n,
                               const std::optional<Vec2>& probe) {
    std::vector<double> out;
    renderer.setDrawsScreenEveryFrame(true);
    for (long i = 0; i < n; i += probe ? 2 : 1) {
        const double t0 = threadCpuSeconds();
        if (probe) session.tap(*probe);
        else session.frames(1);
        const double dt = threadCpuSeconds() - t0;
        out.insert(out.end(), probe ? 2 : 1, probe ? dt / 2 : dt);
    }
    renderer.setDrawsScreenEveryFrame(false);
    return out;
}

// The frame in the first minute against the frame after an hour. The first minute is measured
// in a session before the hour's session and again in one after it (the runs are the same), so
// that a change of the machine's load during the hour moves both sides alike.
void oneHour(benchmark::State& state, const std::string& scene) {
    constexpr long kMinute = 60 * 60, kMeasured = 1200;
    // Frame times from the given minute on, in a session run there from its busiest moment.
    const auto atMinute = [&](long minute, std::vector<double>& out, std::string& error) {
        CountingRenderer* renderer = nullptr;
        auto session = openAtBusiest(scene, &renderer, error);
        if (!session) return false;
        renderer->setDrawsScreenEveryFrame(false);  // headless between the measured frames
        session->frames(std::max(0L, minute * kMinute - long(session->framesPassed())));
        out = frameTimes(*session, *renderer, kMeasured, busiestMoment(scene).probe);
        return true;
    };
    for (auto _ : state) {
        std::string error;
        std::vector<double> first, hour;
        bool ok = atMinute(1, first, error);
        ok = ok && atMinute(60, hour, error);
        std::vector<double> again;
        ok = ok && atMinute(1, again, error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
        first.insert(first.end(), again.begin(), again.end());
        const double firstMedian = median(first), hourMedian = median(hour);
        state.SetIterationTime(hourMedian);
        state.counters["first_minute_us"] = firstMedian * 1e6;
        state.counters["after_hour_us"] = hourMedian * 1e6;
        state.counters["ratio"] = firstMedian > 0 ? hourMedian / firstMedian : 0;
    }
}

// Empties every cache a scene fills: pictures, parsed skeletons.
void emptyCaches() {
    skeleRendererCache.clear();
    TextureCache::getInstance()->removeAllTextures();
}

void sceneChange(benchmark::State& state, const std::string& scene, bool cold) {
    std::string error;
    auto session = openSession("Main_Level", nullptr, nullptr, error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    const SceneFactory factory = SceneRegistry::find(scene);
    Director* director = Director::getInstance();
    Stage::get().renderer().setDrawsScreenEveryFrame(true);  // as a window shows it
    director->replaceScene(factory());  // once, so that a warm change finds what it shows cached
    session->frames(2);
    for (auto _ : state) {
        // Off the scene and back: an empty scene in between, so nothing of it stays on show.
        // Warm, its pictures are held meanwhile, as if the scene between showed them too.
        std::vector<RefPtr<Texture2D>> held;
        if (!cold)
            for (Texture2D* texture : TextureCache::getInstance()->getCachedTextures()) held.emplace_back(texture);
        director->replaceScene(Scene::create());
        session->frames(2);
        if (cold) emptyCaches();
        const double t0 = wallSeconds();
        director->replaceScene(factory());
        session->frames(1);
        state.SetIterationTime(wallSeconds() - t0);
    }
}

void startup(benchmark::State& state) {
    for (auto _ : state) {
        const double t0 = wallSeconds();
        std::string error;
        auto session = openSession("SplashScreen", nullptr, nullptr, error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        session->frames(1);
        state.SetIterationTime(wallSeconds() - t0);
    }
}

// A process of its own shows one scene (two seconds of it) and reports its resident memory:
// this program run again with the scene named in the environment.
constexpr const char* kResidentScene = "NURSERY_BENCH_RESIDENT_SCENE";
constexpr const char* kResidentOut = "NURSERY_BENCH_RESIDENT_OUT";

void residentOfOneScene(benchmark::State& state, const std::string& scene) {
    for (auto _ : state) {
        std::string error;
        auto session = openSession(scene, nullptr, nullptr, error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        session->wait(2);
        std::ofstream(std::getenv(kResidentOut)) << residentMiB() << "\n";
    }
}

// The resident memory of a process showing only `scene`; 0 when it cannot be had.
double residentInOwnProcess(const std::string& scene, const std::string& out) {
    std::remove(out.c_str());
    const std::string filter = "--benchmark_filter=^Resident/" + scene + "/";
    const std::string sceneVar = std::string(kResidentScene) + "=" + scene, outVar = std::string(kResidentOut) + "=" + out;
    std::vector<std::string> envText{sceneVar, outVar};
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    std::string self = "/proc/self/exe", quiet = "--benchmark_format=json";
    std::string filterArg = filter;
    char* argv[] = {self.data(), filterArg.data(), quiet.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    double mib = 0;
    std::ifstream(out) >> mib;
    std::remove(out.c_str());
    return mib;
}

void largestSingleScene(benchmark::State& state) {
    const std::string out = "/tmp/nursery-bench-resident-" + std::to_string(getpid());
    for (auto _ : state) {
        double largest = 0;
        std::string which;
        const double t0 = wallSeconds();
        for (const std::string& scene : sceneNames()) {
            const double mib = residentInOwnProcess(scene, out);
            if (mib <= 0) {
                state.SkipWithError(("no resident figure for " + scene).c_str());
                return;
            }
            if (mib > largest) largest = mib, which = scene;
        }
        state.SetIterationTime(wallSeconds() - t0);  // the figure is the counter; this is what it took
        state.counters["resident_MiB"] = largest;
        state.SetLabel(which);
    }
}

// The tour itself, in the process of its own: every scene on show for two seconds, one after
// another, then the resident memory.
constexpr const char* kTour = "tour";

void tourHere(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto session = openSession("Main_Level", nullptr, nullptr, error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (const std::string& scene : sceneNames()) {
            Director::getInstance()->replaceScene(SceneRegistry::find(scene)());
            session->wait(2);
        }
        std::ofstream(std::getenv(kResidentOut)) << residentMiB() << "\n";
    }
}

// Each repetition tours in a fresh process, as the single scenes are measured: what one
// session holds, not what repeated sessions in one process have left behind.
void tour(benchmark::State& state) {
    const std::string out = "/tmp/nursery-bench-tour-" + std::to_string(getpid());
    for (auto _ : state) {
        const double t0 = wallSeconds();
        const double mib = residentInOwnProcess(kTour, out);
        if (mib <= 0) {
            state.SkipWithError("no resident figure for the tour");
            return;
        }
        state.SetIterationTime(wallSeconds() - t0);
        state.counters["resident_MiB"] = mib;
    }
}

// With NURSERY_BENCH_WRITE_SCRIPTS=DIR, the one benchmark Scripts/write writes every scene's
// busiest-moment script into DIR/SCENE.script, followed by the seconds the page is measured
// for (bench/web_bench.js plays them in the browser build).
constexpr const char* kWriteScripts = "NURSERY_BENCH_WRITE_SCRIPTS";

void writeScripts(benchmark::State& state) {
    const std::string dir = std::getenv(kWriteScripts);
    for (auto _ : state) {
        for (const std::string& scene : sceneNames()) {
            std::ofstream out(dir + "/" + scene + ".script");
            out << busiestMoment(scene).script << "wait 12\n";
            if (!out) {
                state.SkipWithError(("cannot write " + dir + "/" + scene + ".script").c_str());
                return;
            }
        }
    }
}

const bool registered = [] {
    if (std::getenv(kWriteScripts)) {
        benchmark::RegisterBenchmark("Scripts/write", writeScripts)->Iterations(1);
        return true;
    }
    if (const char* scene = std::getenv(kResidentScene)) {
        // Only the one measurement, in the process of its own.
        if (std::string(scene) == kTour)
            benchmark::RegisterBenchmark(("Resident/" + std::string(kTour)).c_str(), tourHere)->Iterations(1);
        else
            benchmark::RegisterBenchmark(("Resident/" + std::string(scene)).c_str(), residentOfOneScene,
                                         std::string(scene))
                ->Iterations(1);
        return true;
    }
    benchmark::RegisterBenchmark("Tour/resident_memory", tour)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Tour/largest_single_scene", largestSingleScene)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Startup/first_frame", startup)->UseManualTime()->Unit(benchmark::kMillisecond);
    const std::vector<std::string> scenes = sceneNames();
    for (const std::string& scene : scenes)
        benchmark::RegisterBenchmark(("Busiest/" + scene).c_str(), busiestFrame, scene)
            ->Iterations(kWindowFrames)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    for (const std::string& scene : scenes)
        benchmark::RegisterBenchmark(("Stepping/" + scene).c_str(), stepping, scene)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (const std::string& scene : scenes)
        for (bool cold : {false, true})
            benchmark::RegisterBenchmark(("Change/" + scene + (cold ? "/cold" : "/warm")).c_str(), sceneChange, scene,
                                         cold)
                ->Iterations(20)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (const std::string& scene : scenes)
        benchmark::RegisterBenchmark(("Session/" + scene).c_str(), oneHour, scene)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
