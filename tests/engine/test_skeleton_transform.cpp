#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/Skeleton.h"

namespace {

using namespace engine::skeleton;

// A target bone at (50, 0) turned 30 degrees and twice as long; a follower at (0, 20) with a
// tip 10 along it. `constraint` is the body of the one transform constraint, `keys` the keys
// of its timeline in the "follow" animation.
std::string rig(const std::string& version, const std::string& constraint, const std::string& keys) {
    return R"({ "skeleton": { "spine": ")" + version + R"(" },
      "bones": [ { "name": "root" },
                 { "name": "target", "parent": "root", "x": 50, "rotation": 30, "scaleX": 2 },
                 { "name": "follower", "parent": "root", "y": 20 },
                 { "name": "tip", "parent": "follower", "x": 10 } ],
      "transform": [ { "name": "follow", "bones": ["follower"], "target": "target", )" + constraint + R"( } ],
      "animations": { "follow": { "transform": { "follow": [ )" + keys + R"( ] } } } })";
}

struct Pose {
    float x, y, rotation, scaleX, scaleY, shear;  // world position, x axis angle and length, y axis length, y axis beyond 90
};

void expectPose(const Bone& bone, const Pose& p, const std::string& what) {
    EXPECT_NEAR(bone.worldX, p.x, 1e-3) << what;
    EXPECT_NEAR(bone.worldY, p.y, 1e-3) << what;
    EXPECT_NEAR(bone.getWorldRotationX(), p.rotation, 1e-3) << what;
    EXPECT_NEAR(bone.getWorldScaleX(), p.scaleX, 1e-4) << what;
    EXPECT_NEAR(bone.getWorldScaleY(), p.scaleY, 1e-4) << what;
    const float yAngle = std::atan2(bone.d, bone.b) * 180 / 3.14159265f;
    EXPECT_NEAR(yAngle - p.rotation - 90, p.shear, 1e-3) << what;
}

TEST(SkeletonTransformConstraint, EveryMixInWorldAndLocalSpaceAbsoluteAndRelative) {
    const float c30 = std::cos(30 * 3.14159265f / 180), s30 = 0.5f;
    const struct {
        std::string version, constraint;
        Pose follower;
        float tipX, tipY;
        const char* what;
    } cases[] = {
        // All of the target's world transform.
        {"4.2.11", R"("mixRotate": 1)", {50, 0, 30, 2, 1, 0}, 50 + 20 * c30, 20 * s30, "world, absolute"},
        {"3.8.99", R"("rotateMix": 1)", {50, 0, 30, 2, 1, 0}, 50 + 20 * c30, 20 * s30, "world, absolute (3.8)"},
        // Half of each: 15 degrees, half way there, one and a half long; no shear to take on.
        {"4.2.11", R"("mixRotate": 0.5, "mixX": 0.5, "mixScaleX": 0.5, "mixShearY": 0.5)", {25, 10, 15, 1.5f, 1, 0},
         25 + 15 * std::cos(15 * 3.14159265f / 180), 10 + 15 * std::sin(15 * 3.14159265f / 180), "world, half mixes"},
        {"3.8.99", R"("rotateMix": 0.5, "translateMix": 0.5, "scaleMix": 0.5, "shearMix": 0.5)",
         {25, 10, 15, 1.5f, 1, 0}, 25 + 15 * std::cos(15 * 3.14159265f / 180),
         10 + 15 * std::sin(15 * 3.14159265f / 180), "world, half mixes (3.8)"},
        // x and y mixed apart; only rotation, with an offset of 10.
        {"4.2.11", R"("mixRotate": 0, "mixX": 1, "mixY": 0, "mixScaleX": 0, "mixScaleY": 0, "mixShearY": 0)",
         {50, 20, 0, 1, 1, 0}, 60, 20, "world, x only"},
        {"3.8.99", R"("rotation": 10, "translateMix": 0, "scaleMix": 0, "shearMix": 0)", {0, 20, 40, 1, 1, 0},
         10 * std::cos(40 * 3.14159265f / 180), 20 + 10 * std::sin(40 * 3.14159265f / 180), "world, rotation offset"},
        // The target's world position offset by (10, 0) in its own space: (50 + 20 cos 30, 20 sin 30).
        {"4.2.11", R"("x": 10, "mixRotate": 0, "mixScaleX": 0, "mixScaleY": 0, "mixShearY": 0)",
         {50 + 20 * c30, 10, 0, 1, 1, 0}, 60 + 20 * c30, 10, "world, translation offset"},
        // Relative in world space: the target's world rotation and position added.
        {"4.2.11", R"("relative": true, "mixScaleX": 0, "mixScaleY": 0, "mixShearY": 0)", {50, 20, 30, 1, 1, 0},
         50 + 10 * c30, 20 + 10 * s30, "world, relative"},
        // Local space, absolute: the target's local transform, the parent being the same.
        {"4.2.11", R"("local": true)", {50, 0, 30, 2, 1, 0}, 50 + 20 * c30, 20 * s30, "local, absolute"},
        // Local space, relative: added to the follower's own (0, 20) and scale 1 times 2.
        {"4.2.11", R"("local": true, "relative": true, "scaleX": 0.5)", {50, 20, 30, 2.5f, 1, 0}, 50 + 25 * c30,
         20 + 25 * s30, "local, relative, scale offset"},
    };
    for (const auto& c : cases) {
        auto data = skeleton_test::loadOrFail(rig(c.version, c.constraint, "{}"));
        ASSERT_TRUE(data) << c.what;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        expectPose(*skeleton.findBone("follower"), c.follower, c.what);
        EXPECT_NEAR(skeleton.findBone("tip")->worldX, c.tipX, 1e-3) << c.what;
        EXPECT_NEAR(skeleton.findBone("tip")->worldY, c.tipY, 1e-3) << c.what;
        // The target itself never moves.
        expectPose(*skeleton.findBone("target"), {50, 0, 30, 2, 1, 0}, c.what);
    }
}

TEST(SkeletonTransformConstraint, TimelinesKeyTheMixesInBothSpellings) {
    const std::string keys4 = R"({ "mixRotate": 0, "mixX": 0, "mixScaleX": 0, "mixShearY": 0 },
                                 { "time": 1, "mixRotate": 1, "mixX": 1, "mixScaleX": 1, "mixShearY": 1 })";
    const std::string keys3 = R"({ "time": 0, "rotateMix": 0, "translateMix": 0, "scaleMix": 0, "shearMix": 0 },
                                 { "time": 1 })";
    for (const auto& [version, keys] : {std::pair{std::string("4.2.11"), keys4}, std::pair{std::string("3.8.99"), keys3}}) {
        auto data = skeleton_test::loadOrFail(rig(version, R"("mixRotate": 1)", keys));
        ASSERT_TRUE(data);
        Skeleton skeleton(data);
        const Animation* follow = data->findAnimation("follow");
        ASSERT_TRUE(follow);
        EXPECT_FLOAT_EQ(follow->duration, 1);
        follow->apply(skeleton, 0, 1, true);
        skeleton.updateWorldTransform();
        expectPose(*skeleton.findBone("follower"), {0, 20, 0, 1, 1, 0}, version + " at 0");
        follow->apply(skeleton, 0.5f, 1, true);
        EXPECT_FLOAT_EQ(skeleton.findTransformConstraint("follow")->mixY, 0.5f) << "y follows x";
        skeleton.updateWorldTransform();
        expectPose(*skeleton.findBone("follower"), {25, 10, 15, 1.5f, 1, 0}, version + " at 0.5");
        skeleton.setBonesToSetupPose();
        EXPECT_FLOAT_EQ(skeleton.findTransformConstraint("follow")->mixRotate, 1);
    }
}

// Constraints apply by their order across kinds: the transform constraint (order 0) copies
// the target before the IK (order 1) turns the target to point at (0, 100).
TEST(SkeletonTransformConstraint, AppliesInOrderWithIk) {
    auto data = skeleton_test::loadOrFail(R"({
      "bones": [ { "name": "root" }, { "name": "target", "parent": "root", "x": 50 },
                 { "name": "follower", "parent": "root" }, { "name": "goal", "parent": "root", "x": 50, "y": 100 } ],
      "ik": [ { "name": "aim", "order": 1, "bones": ["target"], "target": "goal" } ],
      "transform": [ { "name": "copy", "order": 0, "bones": ["follower"], "target": "target", "mixX": 0 } ] })");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("target")->getWorldRotationX(), 90, 1e-3);
    EXPECT_NEAR(skeleton.findBone("follower")->getWorldRotationX(), 0, 1e-3);
}

}  // namespace
