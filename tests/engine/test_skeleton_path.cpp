#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/Skeleton.h"

namespace {

using namespace engine::skeleton;

// Paths made of straight pieces (handles a third of the way along), so that lengths and
// positions along them are worked out by hand.
// "ell": (0, 0) to (100, 0), then up to (100, 100): 200 long.
const char* kEll = R"("vertexCount": 9, "lengths": [100, 200],
    "vertices": [-10, 0, 0, 0, 33.333333, 0, 66.666667, 0, 100, 0, 100, 33.333333, 100, 66.666667, 100, 100, 100, 110])";
// "loop": the ell closed by the diagonal back to (0, 0): 200 + 100 sqrt 2 long.
const char* kLoop = R"("vertexCount": 9, "closed": true, "lengths": [100, 200, 341.42136],
    "vertices": [33.333333, 33.333333, 0, 0, 33.333333, 0, 66.666667, 0, 100, 0, 100, 33.333333, 100, 66.666667, 100, 100, 66.666667, 66.666667])";

// Two chained bones of length 20 (the second at the end of the first), starting at (0, 50),
// constrained to the path on the root's "rail" slot.
std::string rig(const std::string& version, const std::string& path, const std::string& constraint,
                const std::string& timelines = "{}") {
    return R"({ "skeleton": { "spine": ")" + version + R"(" },
      "bones": [ { "name": "root" }, { "name": "b1", "parent": "root", "y": 50, "length": 20 },
                 { "name": "b2", "parent": "b1", "x": 20, "length": 20 } ],
      "slots": [ { "name": "rail", "bone": "root", "attachment": "rail" } ],
      "path": [ { "name": "follow", "bones": ["b1", "b2"], "target": "rail", )" + constraint + R"( } ],
      "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", )" + path + R"( } } } } ],
      "animations": { "move": { "path": { "follow": )" + timelines + R"( } } } })";
}

struct Placed {
    float x, y, rotation;
};

TEST(SkeletonPathConstraint, PositionSpacingAndRotateModes) {
    const float r2 = std::sqrt(2.0f);
    const struct {
        const char* path;
        std::string constraint;
        Placed b1, b2;
        float b1ScaleX;
        const char* what;
    } cases[] = {
        // A quarter of the way (50), the second a bone length and 5 more further (75).
        {kEll, R"("position": 0.25, "spacing": 5)", {50, 0, 0}, {75, 0, 0}, 1, "percent position, length spacing"},
        {kEll, R"("positionMode": "fixed", "position": 10, "spacingMode": "fixed", "spacing": 30)", {10, 0, 0}, {40, 0, 0},
         1, "fixed position and spacing"},
        {kEll, R"("position": 0.25, "spacingMode": "percent", "spacing": 0.25)", {50, 0, 0}, {100, 0, 0}, 1,
         "percent spacing: the corner belongs to the curve that ends there"},
        // Equal bones share half the path equally: 50 each.
        {kEll, R"("position": 0.25, "spacingMode": "proportional", "spacing": 0.5)", {50, 0, 0}, {100, 0, 0}, 1,
         "proportional spacing"},
        {kEll, R"("positionMode": "fixed", "position": 150)", {100, 50, 90}, {100, 70, 90}, 1, "tangent on the second curve"},
        // Past the end the path goes on straight up; before the start, straight back.
        {kEll, R"("positionMode": "fixed", "position": 210)", {100, 110, 90}, {100, 130, 90}, 1, "beyond the end"},
        {kEll, R"("positionMode": "fixed", "position": -30)", {-30, 0, 0}, {-10, 0, 0}, 1, "before the start"},
        // Chain: each bone points at where the next starts; the first at (90, 0) towards
        // (100, 10). chainScale also stretches it to reach: 10 sqrt 2 of its 20.
        {kEll, R"("positionMode": "fixed", "position": 90, "rotateMode": "chain")", {90, 0, 45}, {100, 10, 90}, 1, "chain"},
        {kEll, R"("positionMode": "fixed", "position": 90, "rotateMode": "chainScale")", {90, 0, 45}, {100, 10, 90},
         r2 / 2, "chainScale"},
        {kEll, R"("position": 0.25, "rotation": 90)", {50, 0, 90}, {70, 0, 90}, 1, "rotation offset"},
        // Mixes: x half way from 0 to 50; y and rotation left alone. The second, carried by the
        // first to (45, 50), goes half way to 70.
        {kEll, R"("position": 0.25, "mixRotate": 0, "mixX": 0.5, "mixY": 0)", {25, 50, 0}, {57.5f, 50, 0}, 1, "mixes (4.x)"},
        {kEll, R"("position": 0.25, "rotateMix": 0, "translateMix": 0.5)", {25, 25, 0}, {57.5f, 12.5f, 0}, 1, "mixes (3.8)"},
        // Closed: -10 comes round to 10 before the end, on the diagonal heading for (0, 0).
        {kLoop, R"("positionMode": "fixed", "position": -10, "spacing": -20)", {5 * r2, 5 * r2, -135}, {5 * r2, 5 * r2, -135},
         1, "closed path wraps"},
        {kLoop, R"("position": 0.5)", {100, 70.710678f, 90}, {100, 90.710678f, 90}, 1, "closed path, percent"},
    };
    for (const auto& c : cases) {
        for (const bool constantSpeed : {true, false}) {
            const std::string path = std::string(c.path) + (constantSpeed ? "" : R"(, "constantSpeed": false)");
            auto data = skeleton_test::loadOrFail(rig("4.1.24", path, c.constraint));
            ASSERT_TRUE(data) << c.what;
            Skeleton skeleton(data);
            skeleton.updateWorldTransform();
            const std::string what = std::string(c.what) + (constantSpeed ? "" : " (lengths from the file)");
            for (const auto& [name, want] : {std::pair{"b1", c.b1}, std::pair{"b2", c.b2}}) {
                const Bone& bone = *skeleton.findBone(name);
                EXPECT_NEAR(bone.worldX, want.x, 2e-3) << what << ": " << name;
                EXPECT_NEAR(bone.worldY, want.y, 2e-3) << what << ": " << name;
                EXPECT_NEAR(std::remainder(bone.getWorldRotationX() - want.rotation, 360.0f), 0, 1e-2) << what << ": " << name;
            }
            EXPECT_NEAR(skeleton.findBone("b1")->getWorldScaleX(), c.b1ScaleX, 1e-4) << what;
        }
    }
}

TEST(SkeletonPathConstraint, TimelinesKeyPositionSpacingAndMixesInBothSpellings) {
    const std::string keys4 = R"({ "position": [ { "value": 0 }, { "time": 1, "value": 0.5 } ],
                                   "spacing": [ { "value": 0 }, { "time": 1, "value": 10 } ],
                                   "mix": [ { "mixRotate": 1, "mixX": 0 }, { "time": 1, "mixRotate": 1, "mixX": 1 } ] })";
    const std::string keys3 = R"({ "position": [ { "time": 0, "position": 0 }, { "time": 1, "position": 0.5 } ],
                                   "spacing": [ { "time": 0, "spacing": 0 }, { "time": 1, "spacing": 10 } ],
                                   "mix": [ { "time": 0, "translateMix": 0 }, { "time": 1 } ] })";
    for (const auto& [version, keys] : {std::pair{std::string("4.1.24"), keys4}, std::pair{std::string("3.8.99"), keys3}}) {
        auto data = skeleton_test::loadOrFail(rig(version, kEll, R"("position": 0.9)", keys));
        ASSERT_TRUE(data) << version;
        Skeleton skeleton(data);
        const Animation* move = data->findAnimation("move");
        ASSERT_TRUE(move);
        // Half way: position 0.25 of 200, spacing 5 beyond each bone; x mixed half way (from 0
        // to 50), y too (mixY follows mixX): 50 to 0 goes to 25.
        move->apply(skeleton, 0.5f, 1, true);
        skeleton.updateWorldTransform();
        const Bone& b1 = *skeleton.findBone("b1");
        EXPECT_NEAR(b1.worldX, 25, 1e-3) << version;
        EXPECT_NEAR(b1.worldY, 25, 1e-3) << version;
        const PathConstraint& follow = *skeleton.findPathConstraint("follow");
        EXPECT_FLOAT_EQ(follow.position, 0.25f);
        EXPECT_FLOAT_EQ(follow.spacing, 5);
        EXPECT_FLOAT_EQ(follow.mixY, 0.5f);
        skeleton.setBonesToSetupPose();
        EXPECT_FLOAT_EQ(skeleton.findPathConstraint("follow")->position, 0.9f);
    }
}

}  // namespace
