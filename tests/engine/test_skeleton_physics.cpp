#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/Skeleton.h"

// Physics constraints: a "tail" at the end of an "arm" lags behind the arm's movement and springs
// back, stepped at 1/60 s.
namespace {

using namespace engine::skeleton;

constexpr float kFrame = 1 / 60.0f;

std::string rig(const std::string& physics) {
    return R"({ "bones": [ { "name": "root" }, { "name": "arm", "parent": "root", "length": 100 },
                { "name": "tail", "parent": "arm", "x": 100, "length": 50 } ],
              "physics": [ { "name": "sway", "bone": "tail" )" + physics + " } ] }";
}

struct Frame {
    float x, y, rotation;
};

Frame frame(Skeleton& s, float delta) {
    s.update(delta);
    s.updateWorldTransform();
    const Bone& tail = *s.findBone("tail");
    return {tail.worldX, tail.worldY, tail.getWorldRotationX()};
}

TEST(SkeletonPhysics, TheSetupPoseIsLeftAlone) {
    auto data = skeleton_test::loadOrFail(rig(R"(, "x": 1, "y": 1, "rotate": 1, "gravity": 100)"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    for (int i = 0; i < 3; ++i) {
        const Frame f = frame(skeleton, 0);  // no time passes: no step
        EXPECT_FLOAT_EQ(f.x, 100);
        EXPECT_FLOAT_EQ(f.y, 0);
        EXPECT_FLOAT_EQ(f.rotation, 0);
    }
}

// The arm rises 10 at once. The tail is left behind by all of it (inertia 1), then a spring of
// strength 100, mass 1 and damping ratio 1 (c = 2 sqrt(100) = 20) pulls it back: one backward
// Euler step of h = 1/60 gives v = 1000 h / (1 + 20 h + 100 h^2) = 12.2449 and an offset of
// -10 + v h = -9.79592, so the tail is at 0.20408. Critically damped, it never overshoots; with
// damping 0.2 it swings past, and both settle.
TEST(SkeletonPhysics, ABoneLagsBehindItsParentAndSettlesBack) {
    const struct {
        const char* physics;
        bool overshoots;
    } cases[] = {{R"(, "y": 1)", false}, {R"(, "y": 1, "damping": 0.2)", true}};
    for (const auto& c : cases) {
        auto data = skeleton_test::loadOrFail(rig(c.physics));
        ASSERT_TRUE(data);
        Skeleton skeleton(data);
        frame(skeleton, kFrame);
        skeleton.findBone("arm")->y = 10;
        const Frame first = frame(skeleton, kFrame);
        if (!c.overshoots) {
            EXPECT_NEAR(first.y, 0.20408f, 1e-3);
        }
        EXPECT_LT(first.y, 1) << c.physics;
        EXPECT_FLOAT_EQ(first.x, 100);  // x takes no part
        float highest = first.y;
        Frame f = first;
        for (int i = 0; i < 240; ++i) {
            f = frame(skeleton, kFrame);
            highest = std::max(highest, f.y);
        }
        EXPECT_EQ(highest > 10.01f, c.overshoots) << c.physics << " highest " << highest;
        EXPECT_NEAR(f.y, 10, 0.01) << c.physics;
    }
}

// A constant force moves the rest position by force / strength: gravity 100 against strength
// 100 hangs the tail 1 lower. Across the bone, the same force turns it.
TEST(SkeletonPhysics, ForcesMoveWhereItRests) {
    auto data = skeleton_test::loadOrFail(rig(R"(, "y": 1, "rotate": 1, "gravity": 100)"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    Frame f{};
    for (int i = 0; i < 300; ++i) f = frame(skeleton, kFrame);
    EXPECT_NEAR(f.y, -1, 1e-3);
    // The torque is 100 / 50 (the tail's length) per strength 100: 0.02 radians clockwise.
    EXPECT_NEAR(f.rotation, -0.02f * 180 / 3.14159265f, 1e-3);
}

// Moving across the bone turns it, the tip trailing: up 10 on a tail of 50 is a lag of 0.2
// radians, clockwise, that springs back.
TEST(SkeletonPhysics, MovementAcrossTheBoneTurnsIt) {
    auto data = skeleton_test::loadOrFail(rig(R"(, "rotate": 1)"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    frame(skeleton, kFrame);
    skeleton.findBone("arm")->y = 10;
    const Frame first = frame(skeleton, kFrame);
    EXPECT_NEAR(first.rotation, (-0.2f + 0.2f * 12.2449f / 600) * 180 / 3.14159265f, 1e-2);
    EXPECT_FLOAT_EQ(first.y, 10);  // its origin goes with the arm
    Frame f = first;
    for (int i = 0; i < 240; ++i) f = frame(skeleton, kFrame);
    EXPECT_NEAR(f.rotation, 0, 1e-2);
}

TEST(SkeletonPhysics, ZeroMixChangesNothing) {
    auto data = skeleton_test::loadOrFail(rig(R"(, "x": 1, "y": 1, "rotate": 1, "scaleX": 1, "shearX": 1,
                                               "gravity": 50, "wind": 20, "mix": 0)"));
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    for (int i = 0; i < 60; ++i) {
        skeleton.findBone("arm")->y = float(i);
        skeleton.findBone("arm")->rotation = float(i % 7);
        const Frame f = frame(skeleton, kFrame);
        const Bone& arm = *skeleton.findBone("arm");
        const engine::Vec2 end = arm.localToWorld({100, 0});
        EXPECT_FLOAT_EQ(f.x, end.x);
        EXPECT_FLOAT_EQ(f.y, end.y);
        EXPECT_NEAR(f.rotation, arm.getWorldRotationX(), 1e-4);
    }
}

// The same movement and the same time give the same pose, whatever the frames' lengths
// (time is stepped in whole 1/60 s steps).
TEST(SkeletonPhysics, TheSameInputsGiveTheSamePose) {
    auto data = skeleton_test::loadOrFail(rig(R"(, "x": 1, "y": 1, "rotate": 1, "scaleX": 0.5, "shearX": 0.5,
                                               "damping": 0.3, "wind": 5)"));
    ASSERT_TRUE(data);
    Skeleton a(data), b(data);
    for (int i = 0; i < 120; ++i) {
        for (Skeleton* s : {&a, &b}) {
            s->findBone("arm")->y = 20 * std::sin(float(i) * 0.1f);
            s->findBone("arm")->rotation = float(i % 11);
        }
        const Frame fa = frame(a, kFrame), fb = frame(b, kFrame);
        EXPECT_EQ(fa.x, fb.x);
        EXPECT_EQ(fa.y, fb.y);
        EXPECT_EQ(fa.rotation, fb.rotation);
    }
    // Reset drops the lag: the next pose is the unconstrained one.
    a.getPhysicsConstraints()[0].reset();
    const Frame f = frame(a, 0);
    const engine::Vec2 end = a.findBone("arm")->localToWorld({100, 0});
    EXPECT_FLOAT_EQ(f.x, end.x);
    EXPECT_FLOAT_EQ(f.y, end.y);
}

}  // namespace
