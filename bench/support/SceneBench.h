#pragma once
// What the per-scene benchmarks share: a headless session on the asset pack opened straight at a
// registered scene class, a renderer that executes the whole queue (the screen included) without
// a GPU driver and counts what it would hand one, and the busiest moment of every scene: the
// script that drives it there.
//
// A scene named in busiestMoments() has its own script. Any other registered scene (scenes added
// later included) gets the generic one: a few seconds of taps on the centres of the nodes it
// draws, leaving out every node whose tap leads to another scene, so that the scene measured is
// still the one on show.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "party/BirthdayScreen.h"
#include "party/CakeGlobals.h"
#include "Options.h"
#include "kit/SceneRegistry.h"
#include "ScreenNodes.h"
#include "Session.h"
#include "core/Director.h"
#include "render/Renderer.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace scenebench {

// The pack the build writes beside the benchmark; "" when there is none.
inline std::string packDir() {
    std::error_code ec;
    const auto pack = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "assets";
    if (ec || !std::filesystem::exists(pack / ".assetgen")) return {};
    return pack.string();
}

// The time this thread has spent on the CPU, in seconds.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Resident memory of this process, in MiB (VmRSS).
inline double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Executes the queue as a renderer with pixels does, up to the point where a driver would draw:
// every batch is counted as a draw call, and so is every change of texture between consecutive
// batches in draw order (the fewest draw calls the frame could have without a texture atlas).
class CountingRenderer : public engine::Renderer {
public:
    explicit CountingRenderer(engine::Size pixels) : pixels_(pixels) {}
    bool hasPixels() const override { return true; }
    engine::Size getFramePixels() const override { return pixels_; }

    void resetCounts() {
        drawCalls = textureChanges = 0;
        lastTexture_ = nullptr;
    }
    unsigned long drawCalls = 0, textureChanges = 0;

protected:
    bool drawGeometry(const Command& command) override {
        ++drawCalls;
        if (command.texture != lastTexture_ || drawCalls == 1) ++textureChanges;
        lastTexture_ = command.texture;
        return true;
    }

private:
    engine::Size pixels_;
    const engine::Texture2D* lastTexture_ = nullptr;
};

// A headless session on the pack. With `counting`, the screen is drawn every frame by a
// CountingRenderer (left at *counting); without, the driver's own headless renderer runs it.
inline std::unique_ptr<Session> openSession(const std::string& scene, CountingRenderer** counting,
                                            Session::TraceLine trace, std::string& error) {
    const std::string pack = packDir();
    if (pack.empty()) {
        error = "no asset pack beside the benchmark";
        return nullptr;
    }
    Options options;
    options.headless = true;
    options.assets = pack;
    options.scene = scene;
    Platform platform;
    if (counting) {
        platform.openScreen = [counting](engine::Size& pixels, std::unique_ptr<engine::Renderer>& renderer,
                                         std::string&) {
            auto r = std::make_unique<CountingRenderer>(pixels);
            r->setDrawsScreenEveryFrame(true);
            *counting = r.get();
            renderer = std::move(r);
            return true;
        };
    }
    auto session = std::make_unique<Session>(options, trace ? std::move(trace) : [](const std::string&) {},
                                             std::move(platform));
    if (!session->start(error)) return nullptr;
    return session;
}

// ---- busiest moments

// A scene's busiest moment: what to set before the scene opens (may be null) and the script,
// in the driver's script language, that drives the scene there from its first frame.
struct BusiestMoment {
    std::function<void()> prepare;
    std::string script;
    // Where a touch runs a scan over what the scene has made so far (nothing is hit there), for
    // the benchmarks that follow the scene over a long session; none: frames alone.
    std::optional<engine::Vec2> probe;
};

// The scenes with a busiest moment of their own.
inline const std::map<std::string, BusiestMoment>& busiestMoments() {
    static const std::map<std::string, BusiestMoment> table{
        // Ten bubbles blown and drifting about the bathroom.
        {"Bathview", {nullptr, "wait 1\ntapnode Bubble_toy.png\nwait 3\n", std::nullopt}},
        // The party room with a finished cake: 26 swaying balloons, new ones rising every
        // second, the music box playing, the baby eating the cake bite by bite.
        {"BirthdayScreen",
         {[] { CakeOpen = true; },
          "wait 1\ntap 683.5 515\nwait 2\n"
          "tapnode Owan_Boul_Cake_2.png\nwait 1.5\ntapnode Owan_Boul_Cake_2.png\nwait 1.5\n"
          "tapnode Owan_Boul_Cake_2.png\nwait 0.5\n",
          // Above the table, where no balloon passes: the touch is tested against every rising
          // balloon and finds none.
          engine::Vec2(512, 700)}},
        // A stroke being painted across the page.
        {"DrawPage", {nullptr, "wait 1\ndown 100 300\nmove 300 320\nmove 500 340\nmove 700 360\nmove 900 380\n", std::nullopt}},
        // The dream ride: the car on the night road under clouds and falling stars, honking,
        // with the headlight on.
        {"Car_View", {nullptr, "wait 2\ntapnode Horn_Btn.png\ntapnode Light_Btn.png\nwait 1\n", std::nullopt}},
    };
    return table;
}

// Whether a trace line reports a change of scene.
inline bool isSceneChange(const std::string& line) {
    return line.find(" scene replace ") != std::string::npos || line.find(" scene push ") != std::string::npos ||
           line.find(" scene pop") != std::string::npos;
}

// The centres of the on-screen boxes of the drawn nodes that show a file (a visible node under
// visible parents, at least 8 x 8 units, its centre on the design screen), children before
// their parent and by z among themselves, each point once.
inline void drawnCentres(const engine::Node& node, std::vector<engine::Vec2>& out, std::set<std::pair<int, int>>& seen) {
    if (!node.isVisible()) return;
    std::vector<engine::Node*> children(node.getChildren().begin(), node.getChildren().end());
    std::stable_sort(children.begin(), children.end(),
                     [](const engine::Node* a, const engine::Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    for (const engine::Node* child : children) drawnCentres(*child, out, seen);
    if (shownFile(node).empty()) return;
    const engine::Rect box = screenBox(node);
    const engine::Vec2 c(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    if (box.size.width * box.size.height < 64 || c.x < 0 || c.y < 0 || c.x > 1024 || c.y > 768) return;
    if (seen.insert({int(c.x), int(c.y)}).second) out.push_back(c);
}

inline std::string tapScript(const std::vector<engine::Vec2>& points) {
    std::ostringstream out;
    out << "wait 1\n";
    for (const engine::Vec2& p : points) out << "tap " << int(p.x) << " " << int(p.y) << "\n";
    return out.str();
}

// Runs a whole script on the session.
inline bool runScript(Session& session, const std::string& script, std::string& error) {
    std::istringstream in(script);
    return session.runScript(in, error) == 0;
}

// The generic busiest moment of a scene: after a second, up to three seconds of taps (two frames
// each) on the centres of the nodes it draws, cycling through them. A tap that leads to another
// scene is dropped and the scene tried again without it (a few times at most: a scene that leaves
// by itself, as a splash does, keeps what it has then).
inline std::string genericScript(const std::string& scene) {
    std::vector<engine::Vec2> points;
    {
        std::string error;
        auto session = openSession(scene, nullptr, nullptr, error);
        if (!session) return "wait 1\n";
        session->wait(1);
        std::set<std::pair<int, int>> seen;
        if (const engine::Scene* shown = shownScene()) drawnCentres(*shown, points, seen);
    }
    if (points.empty()) return "wait 4\n";
    std::vector<engine::Vec2> taps;
    for (size_t i = 0; i < 90; ++i) taps.push_back(points[i % points.size()]);
    for (int attempt = 0; attempt < 6 && !taps.empty(); ++attempt) {
        long changedAt = -1;
        Session* running = nullptr;
        std::string error;
        auto session = openSession(scene, nullptr, [&](const std::string& line) {
            if (changedAt < 0 && running && isSceneChange(line)) changedAt = long(running->framesPassed());
        }, error);
        if (!session) break;
        running = session.get();
        session->wait(1);
        const long start = long(session->framesPassed());
        for (const engine::Vec2& p : taps) {
            session->tap(p);
            if (changedAt >= 0) break;
        }
        if (changedAt < 0) break;
        // The tap in progress at the change leads away: drop that point everywhere.
        const size_t culprit = size_t(std::max(0L, changedAt - start - 1) / 2);
        if (culprit >= taps.size()) break;
        const engine::Vec2 away = taps[culprit];
        std::erase_if(taps, [&](const engine::Vec2& p) { return p.x == away.x && p.y == away.y; });
    }
    return tapScript(taps);
}

// The busiest-moment script of a registered scene, its own or the generic one (made once).
inline const BusiestMoment& busiestMoment(const std::string& scene) {
    static std::map<std::string, BusiestMoment> generic;
    const auto& own = busiestMoments();
    if (auto it = own.find(scene); it != own.end()) return it->second;
    auto it = generic.find(scene);
    if (it == generic.end()) it = generic.emplace(scene, BusiestMoment{nullptr, genericScript(scene), std::nullopt}).first;
    return it->second;
}

// A session at the scene's busiest moment. Null (and `error`) when it cannot be had. A scene
// with something to set first opens on the hub, then is built anew over what was set (a session
// starts with the game's globals cleared), as the scene before it would leave them.
inline std::unique_ptr<Session> openAtBusiest(const std::string& scene, CountingRenderer** counting,
                                              std::string& error) {
    const BusiestMoment& moment = busiestMoment(scene);
    auto session = openSession(moment.prepare ? "Main_Level" : scene, counting, nullptr, error);
    if (!session) return nullptr;
    if (moment.prepare) {
        moment.prepare();
        engine::Director::getInstance()->replaceScene(SceneRegistry::find(scene)());
        session->frames(1);
    }
    if (!runScript(*session, moment.script, error)) return nullptr;
    return session;
}

// Every registered scene class, by name.
inline std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : SceneRegistry::all()) names.push_back(name);
    return names;
}

}  // namespace scenebench
