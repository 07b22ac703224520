// The skeletal runtime: loading a large skeleton, and one frame (step, apply, pose, geometry) of
// 20 skeletons sharing one data, the most the busiest scene shows at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonGeometry.h"
#include "skeleton/SkeletonJson.h"

using namespace engine::skeleton;

namespace {

constexpr int kBones = 60;
constexpr int kSlots = 60;
constexpr int kAnimations = 40;
constexpr int kRegions = 20;
constexpr int kSkeletons = 20;

std::string num(double v) {
    char buf[32];
    // Four significant digits keep the JSON compact and hide rounding noise: 3 * 0.2 is written as
    // 0.6.
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Keys every 0.2 s over 2 s, each with its own Bézier handles (absolute, one set per value).
std::string keys(int count, int channels, const char* const* fields, double base, double swing, int seed) {
    std::string out = "[";
    // The keys span 2 s whatever their count: 11 keys are 0.2 s apart, 6 keys 0.4 s. The count
    // must be at least 2, or this divides by zero.
    const double step = 2.0 / (count - 1);
    for (int k = 0; k < count; ++k) {
        const double t = k * step;
        out += k ? ", {" : "{";
        out += "\"time\": " + num(t);
        std::vector<double> values;
        for (int c = 0; c < channels; ++c) {
            // The remainder less 5 lies in -5 to 5 for a seed that is not negative, so v stays
            // within base plus or minus swing. With seed 1, key 0, channel 0 and swing 30 it is 7
            // - 5 = 2, giving base + 12.
            const double v = base + swing * ((seed * 7 + k * 3 + c * 5) % 11 - 5) / 5.0;
            values.push_back(v);
            out += ", \"" + std::string(fields[c]) + "\": " + num(v);
        }
        // A curve leads to the next key, so the last key has none.
        if (k + 1 < count) {
            out += ", \"curve\": [";
            for (int c = 0; c < channels; ++c) {
                const double v = values[size_t(c)];
                // Four numbers per channel: time and value of the first handle, then of the
                // second. For the key at 0 with a step of 0.2 the handles sit at 0.06 and 0.14 s.
                out += (c ? ", " : "") + num(t + step * 0.3) + ", " + num(v) + ", " + num(t + step * 0.7) + ", " +
                       num(v + swing * 0.2);
            }
            out += "]";
        }
        out += "}";
    }
    return out + "]";
}

std::string largeAtlas() {
    std::string out = "page.png\nsize: 1024, 1024\npma: true\n";
    for (int r = 0; r < kRegions; ++r) {
        // Regions fill a grid eight across with a pitch of 120: region 19 lands at x 360, y 240.
        // The last column ends at 940, inside the 1024 page, and a region turned to 60 x 100 still
        // fits its cell.
        out += "region" + std::to_string(r) + "\n  bounds: " + std::to_string(r % 8 * 120) + ", " +
               std::to_string(r / 8 * 120) + ", 100, 60\n";
        if (r % 3 == 0) out += "  rotate: 90\n";
    }
    return out;
}

std::string largeSkeleton() {
    static const char* const angle[] = {"value"};
    static const char* const xy[] = {"x", "y"};
    std::string json = "{\"skeleton\": {\"spine\": \"4.1.24\"}, \"bones\": [{\"name\": \"b0\"}";
    // Bones form a binary tree: b1 and b2 hang on b0, b59 on b29. The parent's index is always
    // lower, so a parent is listed before its children.
    for (int b = 1; b < kBones; ++b) {
        json += ", {\"name\": \"b" + std::to_string(b) + "\", \"parent\": \"b" + std::to_string((b - 1) / 2) +
                "\", \"x\": 20, \"length\": 30, \"rotation\": " + std::to_string(b * 7 % 360) + "}";
    }
    // The two-bone constraint needs a parent and its child: b7's parent is (7 - 1) / 2 = b3. The
    // one-bone constraint is mixed in by half.
    json += "], \"ik\": [{\"name\": \"reach\", \"bones\": [\"b3\", \"b7\"], \"target\": \"b2\"},"
            " {\"name\": \"look\", \"bones\": [\"b9\"], \"target\": \"b4\", \"mix\": 0.5}], \"slots\": [";
    for (int s = 0; s < kSlots; ++s) {
        json += std::string(s ? ", " : "") + "{\"name\": \"s" + std::to_string(s) + "\", \"bone\": \"b" +
                std::to_string(s % kBones) + "\", \"attachment\": \"a\"}";
    }
    json += "], \"skins\": [{\"name\": \"default\", \"attachments\": {";
    for (int s = 0; s < kSlots; ++s) {
        const std::string region = "region" + std::to_string(s % kRegions);
        json += std::string(s ? ", " : "") + "\"s" + std::to_string(s) + "\": {";
        // Slots 0, 6, 12 up to 54 get meshes, ten in all; the other fifty get two plain regions, a
        // and b.
        if (s % 6 == 0) {
            // A weighted 4 x 4 grid mesh over this bone and its parent.
            const int bone = s % kBones, parent = bone == 0 ? 0 : (bone - 1) / 2;
            std::string uvs, vertices, triangles;
            for (int v = 0; v < 16; ++v) {
                const int x = v % 4, y = v / 4;
                uvs += (v ? ", " : "") + num(x / 3.0) + ", " + num(y / 3.0);
                // A weighted vertex is its bone count, then bone index, x, y and weight for each
                // bone. The weights 0.6 and 0.4 add up to 1, and x is 20 larger for the parent
                // because a bone sits 20 along its parent's x axis.
                vertices += std::string(v ? ", " : "") + "2, " + std::to_string(bone) + ", " + num(x * 10) + ", " +
                            num(y * 10) + ", 0.6, " + std::to_string(parent) + ", " + num(x * 10 + 20) + ", " +
                            num(y * 10) + ", 0.4";
                // Vertices in the last column or row start no cell. The other nine give two
                // triangles each: vertex 0 gives 0, 1, 4 and 1, 5, 4.
                if (x < 3 && y < 3) {
                    const int i = y * 4 + x;
                    triangles += std::string(triangles.empty() ? "" : ", ") + std::to_string(i) + ", " +
                                 std::to_string(i + 1) + ", " + std::to_string(i + 4) + ", " + std::to_string(i + 1) +
                                 ", " + std::to_string(i + 5) + ", " + std::to_string(i + 4);
                }
            }
            json += "\"a\": {\"type\": \"mesh\", \"path\": \"" + region + "\", \"uvs\": [" + uvs + "], \"vertices\": [" +
                    vertices + "], \"triangles\": [" + triangles + "], \"hull\": 12}";
        } else {
            json += "\"a\": {\"path\": \"" + region + "\", \"width\": 100, \"height\": 60}, \"b\": {\"path\": \"region" +
                    std::to_string((s + 1) % kRegions) + "\", \"width\": 80, \"height\": 40}";
        }
        json += "}";
    }
    json += "}}], \"animations\": {";
    for (int a = 0; a < kAnimations; ++a) {
        json += std::string(a ? ", " : "") + "\"anim" + std::to_string(a) + "\": {\"bones\": {";
        for (int b = 0; b < kBones; ++b) {
            // The seeds mix animation and bone so that the curves vary. Scale swings by 0.1 around
            // 1, so no bone collapses or flips.
            json += std::string(b ? ", " : "") + "\"b" + std::to_string(b) + "\": {\"rotate\": " +
                    keys(11, 1, angle, 0, 30, a + b) + ", \"translate\": " + keys(11, 2, xy, 0, 5, a * b) +
                    ", \"scale\": " + keys(6, 2, xy, 1, 0.1, a + 2 * b) + "}";
        }
        json += "}, \"slots\": {";
        for (int s = 0; s < 10; ++s) {
            // Slots s1, s6, s11 up to s46 are animated. The colour holds white for the first
            // second because its first key is stepped, then blends from the tint back to white
            // during the next.
            json += std::string(s ? ", " : "") + "\"s" + std::to_string(s * 5 + 1) +
                    "\": {\"rgba\": [{\"color\": \"ffffffff\", \"curve\": \"stepped\"}, {\"time\": 1, \"color\": \"ff8080c0\"},"
                    " {\"time\": 2, \"color\": \"ffffffff\"}], \"attachment\": [{\"name\": \"a\"}, {\"time\": 1, \"name\": \"b\"}]}";
        }
        json += "}}";
    }
    return json + "}}";
}

// Members are initialised in the order declared, and data is parsed from json and atlas, so it has
// to stay last.
struct Shared {
    std::string json = largeSkeleton();
    // The loader hands back a dummy texture of the page's size, so no image file is needed.
    std::shared_ptr<const Atlas> atlas =
        parseAtlas(largeAtlas(), "", [](const std::string&) { return AtlasTexture{std::make_shared<int>(0), 1024, 1024}; });
    std::shared_ptr<const SkeletonData> data = parseSkeletonData(json, atlas);
};

const Shared& shared() {
    // Built once, on the first call; the benchmarks call this before their loops so that
    // generating the input is not timed.
    static const Shared s;
    return s;
}

// 20 skeletons on one data, each looping a different animation, a little out of step.
struct Crowd {
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<AnimationState>> states;
    // Sized up front because buildAll writes to the elements by index.
    std::vector<SkeletonGeometry> geometry = std::vector<SkeletonGeometry>(kSkeletons);

    explicit Crowd(const std::shared_ptr<const SkeletonData>& data) {
        for (int i = 0; i < kSkeletons; ++i) {
            skeletons.push_back(std::make_unique<Skeleton>(data));
            states.push_back(std::make_unique<AnimationState>(data));
            // The index steps by two: skeletons 0 to 19 play animations 0, 2, 4 up to 38, all
            // different. The data must not be null here.
            states.back()->setAnimation(0, data->animations[size_t(i * 2 % kAnimations)].name, true);
            // Skeleton i starts 0.037 * i seconds in, the last one about 0.7 s.
            states.back()->update(0.037f * float(i));
        }
    }
    // The order matters: update moves the track time, apply writes the pose for that time into the
    // bones, and updateWorldTransform derives world transforms from it. Posing before apply would
    // show the previous frame.
    void stepAndPose() {
        for (int i = 0; i < kSkeletons; ++i) {
            states[size_t(i)]->update(1.0f / 60);
            states[size_t(i)]->apply(*skeletons[size_t(i)]);
            skeletons[size_t(i)]->updateWorldTransform();
        }
    }
    // Reads the world transforms, so stepAndPose has to run first.
    void buildAll() {
        for (int i = 0; i < kSkeletons; ++i) buildGeometry(*skeletons[size_t(i)], geometry[size_t(i)]);
    }
};

void BM_LoadLargeSkeleton(benchmark::State& state) {
    const Shared& s = shared();
    if (!s.data) {
        state.SkipWithError("the generated skeleton did not load");
        return;
    }
    for (auto _ : state) {
        // The atlas is already parsed, so a round covers the JSON alone, including the release of
        // the result at the end of the round.
        auto data = parseSkeletonData(s.json, s.atlas);
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.json.size()));
    state.counters["json_MB"] = double(s.json.size()) / 1e6;
}
BENCHMARK(BM_LoadLargeSkeleton)->Unit(benchmark::kMillisecond);

void BM_StepAndPoseTwentySkeletons(benchmark::State& state) {
    // Checked before the Crowd is made, as its constructor reads the data's animations.
    if (!shared().data) {
        state.SkipWithError("the generated skeleton did not load");
        return;
    }
    Crowd crowd(shared().data);
    for (auto _ : state) {
        crowd.stepAndPose();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkeletons);
}
BENCHMARK(BM_StepAndPoseTwentySkeletons)->Unit(benchmark::kMicrosecond);

void BM_GeometryTwentySkeletons(benchmark::State& state) {
    if (!shared().data) {
        state.SkipWithError("the generated skeleton did not load");
        return;
    }
    Crowd crowd(shared().data);
    // Posed once, outside the loop: the rounds then build geometry from the same pose, and
    // stepping is not timed.
    crowd.stepAndPose();
    for (auto _ : state) {
        crowd.buildAll();
        benchmark::ClobberMemory();
    }
    // Summed after the loop from what the last round left, so this is the vertex count of one
    // frame, not a total over the rounds.
    size_t vertices = 0;
    for (const auto& g : crowd.geometry) vertices += g.vertices.size();
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_GeometryTwentySkeletons)->Unit(benchmark::kMicrosecond);

void BM_FrameOfTwentySkeletons(benchmark::State& state) {
    if (!shared().data) {
        state.SkipWithError("the generated skeleton did not load");
        return;
    }
    Crowd crowd(shared().data);
    // Stepping and geometry together, in the order a frame needs them, to set beside the two
    // measured apart above.
    for (auto _ : state) {
        crowd.stepAndPose();
        crowd.buildAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameOfTwentySkeletons)->Unit(benchmark::kMicrosecond);

}  // namespace
