#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/Animation.h"
#include "skeleton/Skeleton.h"

// IK that scales bones to reach: stretching, compressing, uniform scale and softness, each
// worked out by hand on bones of length 100 lying along x from the origin.
namespace {

using namespace engine::skeleton;

engine::Vec2 tip(const Bone& b) { return b.localToWorld({b.data->length, 0}); }

void expectNear(engine::Vec2 actual, engine::Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-2) << what;
}

// One bone "arm" aimed at "target" by an IK constraint with the given options.
std::string oneBone(const std::string& options, float tx, float ty) {
    return R"({ "bones": [ { "name": "root" }, { "name": "arm", "parent": "root", "length": 100 },
                { "name": "target", "parent": "root", "x": )" + std::to_string(tx) + R"(, "y": )" +
           std::to_string(ty) + R"( } ],
              "ik": [ { "name": "reach", "bones": [ "arm" ], "target": "target" )" + options + " } ] }";
}

TEST(SkeletonIk, OneBoneScalesToReachByItsOptions) {
    const struct {
        const char* options;
        float tx, ty;
        float scaleX, scaleY;  // the arm's world scale
    } cases[] = {
        {R"(, "stretch": true)", 300, 0, 3, 1},               // far: distance / length
        {R"(, "stretch": true)", 0, 50, 1, 1},                // near: stretch does not shrink
        {R"(, "compress": true)", 0, 50, 0.5f, 1},            // near: squashed to reach
        {R"(, "compress": true)", -300, 0, 1, 1},             // far: compress does not grow
        {R"(, "stretch": true, "uniform": true)", 0, 200, 2, 2},
        {R"(, "compress": true, "uniform": true)", 25, 0, 0.25f, 0.25f},
        {R"(, "stretch": true, "mix": 0.5)", 300, 0, 2, 1},   // half of the growth
        {"", 300, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string json = oneBone(c.options, c.tx, c.ty);
        auto data = skeleton_test::loadOrFail(json);
        ASSERT_TRUE(data) << json;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& arm = *skeleton.findBone("arm");
        EXPECT_NEAR(arm.getWorldScaleX(), c.scaleX, 1e-4) << c.options << " " << c.tx << "," << c.ty;
        EXPECT_NEAR(arm.getWorldScaleY(), c.scaleY, 1e-4) << c.options << " " << c.tx << "," << c.ty;
        if (c.scaleX != 1 && !std::strstr(c.options, "mix")) expectNear(tip(arm), {c.tx, c.ty}, c.options);
        // The local pose the animations write is left alone.
        EXPECT_FLOAT_EQ(arm.scaleX, 1);
    }
}

// The same constraint on a bone whose parent scales 2: the bone's world length is 200, so a
// target 300 away stretches it by 1.5 only.
TEST(SkeletonIk, OneBoneStretchCountsTheInheritedScale) {
    auto data = skeleton_test::loadOrFail(R"({
      "bones": [ { "name": "root", "scaleX": 2, "scaleY": 2 }, { "name": "arm", "parent": "root", "length": 100 },
                 { "name": "target", "parent": "root", "x": 150 } ],
      "ik": [ { "name": "reach", "bones": [ "arm" ], "target": "target", "stretch": true } ] })");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("arm")->getWorldScaleX(), 3, 1e-4);
    expectNear(tip(*skeleton.findBone("arm")), {300, 0}, "tip on the target");
}

std::string twoBone(const std::string& options) {
    return R"({ "bones": [ { "name": "root" }, { "name": "upper", "parent": "root", "length": 100 },
                { "name": "lower", "parent": "upper", "x": 100, "length": 100 },
                { "name": "target", "parent": "root", "y": 300 } ],
              "ik": [ { "name": "limb", "bones": [ "upper", "lower" ], "target": "target" )" + options + R"( } ],
              "animations": { "toggle": { "ik": { "limb": [
                  { "stretch": true, "softness": 20 }, { "time": 1, "stretch": false, "softness": 20 } ] } } } })";
}

TEST(SkeletonIk, TwoBoneStretchGrowsTheParentToReach) {
    const struct {
        const char* options;
        float upperScaleY;
        engine::Vec2 joint, end;
    } cases[] = {
        // 300 away with 200 of reach: the parent scales 1.5, the child it carries with it.
        {R"(, "stretch": true)", 1, {0, 150}, {0, 300}},
        {R"(, "stretch": true, "uniform": true)", 1.5f, {0, 150}, {0, 300}},
        {"", 1, {0, 100}, {0, 200}},  // straight at the target, short of it
    };
    for (const auto& c : cases) {
        auto data = skeleton_test::loadOrFail(twoBone(c.options));
        ASSERT_TRUE(data) << c.options;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& upper = *skeleton.findBone("upper");
        const Bone& lower = *skeleton.findBone("lower");
        expectNear({lower.worldX, lower.worldY}, c.joint, std::string("joint ") + c.options);
        expectNear(tip(lower), c.end, std::string("end ") + c.options);
        EXPECT_NEAR(upper.getWorldScaleY(), c.upperScaleY, 1e-4) << c.options;
    }
}

// Softness 20 on a reach of 200: from 180 out the chain bends to a target running slower, as
// reach - soft + over - over^2 / (4 soft) for `over` beyond 180, full reach from 220.
TEST(SkeletonIk, SoftnessEasesTheLastOfTheReach) {
    auto data = skeleton_test::loadOrFail(twoBone(R"(, "softness": 20)"));
    ASSERT_TRUE(data);
    const struct {
        float tx, ty;
        engine::Vec2 end;
    } cases[] = {
        {100, 100, {100, 100}},       // well within reach: on the target
        {190, 0, {188.75f, 0}},       // over 10: 180 + 10 - 100 / 80
        {0, 210, {0, 180 + 30 - 900.0f / 80}},
        {250, 0, {200, 0}},           // beyond: straight
    };
    Skeleton skeleton(data);
    for (const auto& c : cases) {
        skeleton.findBone("target")->x = c.tx;
        skeleton.findBone("target")->y = c.ty;
        skeleton.updateWorldTransform();
        expectNear(tip(*skeleton.findBone("lower")), c.end, std::to_string(c.tx) + "," + std::to_string(c.ty));
    }
}

// The IK timeline keys stretch (held from key to key) and softness.
TEST(SkeletonIk, TimelineKeysStretch) {
    auto data = skeleton_test::loadOrFail(twoBone(""));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    const Animation* toggle = data->findAnimation("toggle");
    ASSERT_TRUE(toggle);
    toggle->apply(skeleton, 0.5f, 1, true);
    EXPECT_TRUE(skeleton.findIkConstraint("limb")->stretch);
    EXPECT_FLOAT_EQ(skeleton.findIkConstraint("limb")->softness, 20);
    skeleton.updateWorldTransform();
    expectNear(tip(*skeleton.findBone("lower")), {0, 300}, "stretched");
    toggle->apply(skeleton, 1, 1, true);
    EXPECT_FALSE(skeleton.findIkConstraint("limb")->stretch);
    skeleton.updateWorldTransform();
    expectNear(tip(*skeleton.findBone("lower")), {0, 200}, "not stretched");
    skeleton.setToSetupPose();
    EXPECT_FALSE(skeleton.findIkConstraint("limb")->stretch);
    EXPECT_FLOAT_EQ(skeleton.findIkConstraint("limb")->softness, 0);
}

}  // namespace
