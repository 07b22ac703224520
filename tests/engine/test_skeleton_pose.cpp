/*
 * Checks how local bone values become world transforms, how inheritance modes and IK alter them,
 * and how slots, skins and the setup pose behave. Each test builds a Skeleton from loaded data,
 * changes local values or constraints, calls updateWorldTransform() and then reads world values. A
 * change to a bone or constraint has no effect on world values until that call. Slot colours,
 * attachments and draw order need no such update and are read straight back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "fixtures_skeleton/rig.h"
#include "skeleton/Skeleton.h"

namespace {

using namespace engine::skeleton;

void expectNear(engine::Vec2 actual, engine::Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

engine::Vec2 origin(const Bone& b) { return {b.worldX, b.worldY}; }
// A bone extends along its own x axis, so its tip is local (length, 0). Like origin(), this gives
// the pose of the last updateWorldTransform().
engine::Vec2 tip(const Bone& b) { return b.localToWorld({b.data->length, 0}); }

TEST(SkeletonPose, WorldTransformsChainThroughParents) {
    auto data = skeleton_test::loadOrFail(skeleton_test::kRig4);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.setPosition(100, 200);
    skeleton.updateWorldTransform();
    const Bone& arm = *skeleton.findBone("arm");
    const Bone& hand = *skeleton.findBone("hand");
    expectNear(origin(arm), {110, 200}, "arm origin");
    EXPECT_NEAR(arm.getWorldRotationX(), 90, 1e-4);
    expectNear(origin(hand), {110, 250}, "hand sits at the arm's end, which points up");
    EXPECT_NEAR(hand.getWorldRotationX(), 90, 1e-4);
    EXPECT_NEAR(hand.getWorldScaleX(), 2, 1e-5);

    // Mirroring the skeleton mirrors every bone.
    skeleton.setScale(-1, 1);
    // At 90 degrees the arm points straight up and a mirrored tip would stay in line with its
    // origin. At 45 degrees the tip moves about 35.36 in both x and y, so the flipped x shows.
    skeleton.findBone("arm")->rotation = 45;
    skeleton.updateWorldTransform();
    expectNear(origin(arm), {90, 200}, "mirrored arm");
    expectNear(tip(arm), {90 - 50 * std::sqrt(0.5f), 200 + 50 * std::sqrt(0.5f)}, "mirrored arm tip");
}

// A parent turned 90 degrees and scaled 2, with one child per inheritance mode; each child is
// 10 along the parent's x axis and turned 30 degrees itself.
TEST(SkeletonPose, TransformInheritanceModes) {
    const char* json = R"({
      "bones": [
        { "name": "root" },
        { "name": "parent", "parent": "root", "rotation": 90, "scaleX": 2, "scaleY": 2 },
        { "name": "normal", "parent": "parent", "x": 10, "rotation": 30 },
        { "name": "onlyTranslation", "parent": "parent", "x": 10, "rotation": 30, "transform": "onlyTranslation" },
        { "name": "noRotation", "parent": "parent", "x": 10, "rotation": 30, "transform": "noRotationOrReflection" },
        { "name": "noScale", "parent": "parent", "x": 10, "rotation": 30, "transform": "noScale" },
        { "name": "noScaleOrReflection", "parent": "parent", "x": 10, "rotation": 30, "transform": "noScaleOrReflection" },
        { "name": "oldNoRotation", "parent": "parent", "x": 10, "rotation": 30, "inheritRotation": false },
        { "name": "oldNoScale", "parent": "parent", "x": 10, "rotation": 30, "inheritScale": false }
      ]
    })";
    auto data = skeleton_test::loadOrFail(json);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    struct Expect {
        const char* bone;
        float rotation, scaleX, scaleY;
    };
    const Expect cases[] = {
        {"normal", 120, 2, 2},
        {"onlyTranslation", 30, 1, 1},
        {"noRotation", 30, 2, 2},
        {"noScale", 120, 1, 1},
        {"noScaleOrReflection", 120, 1, 1},
        {"oldNoRotation", 30, 2, 2},
        {"oldNoScale", 120, 1, 1},
    };
    for (const Expect& e : cases) {
        const Bone& bone = *skeleton.findBone(e.bone);
        // Local (10, 0) is doubled and turned 90 degrees, giving (0, 20). The modes affect just
        // the rotation and scale: "normal" has 90 + 30 = 120 degrees and scale 2, while
        // "onlyTranslation" keeps its own 30 and 1. The two old flags must match noRotation and
        // noScale.
        expectNear(origin(bone), {0, 20}, e.bone);  // translation always follows the parent
        EXPECT_NEAR(bone.getWorldRotationX(), e.rotation, 1e-3) << e.bone;
        EXPECT_NEAR(bone.getWorldScaleX(), e.scaleX, 1e-4) << e.bone;
        EXPECT_NEAR(bone.getWorldScaleY(), e.scaleY, 1e-4) << e.bone;
    }

    // A non-uniform parent scale applies along the parent's own (turned) axes.
    skeleton.findBone("parent")->scaleY = 3;
    skeleton.updateWorldTransform();
    const Bone& normal = *skeleton.findBone("normal");
    // a and c are the x and y of the bone's world x axis. The parent's axes are (0, 2) and (-3,
    // 0), and the child mixes them by cos 30 and sin 30: a = -3 x 0.5 = -1.5, c = 2 x 0.866 =
    // 1.732.
    EXPECT_NEAR(normal.a, -3 * 0.5f, 1e-4);
    EXPECT_NEAR(normal.c, 2 * std::sqrt(0.75f), 1e-4);

    // Mirror the parent: noScale keeps the mirroring, noScaleOrReflection drops it.
    skeleton.findBone("parent")->scaleY = -2;
    skeleton.updateWorldTransform();
    const Bone& keeps = *skeleton.findBone("noScale");
    const Bone& drops = *skeleton.findBone("noScaleOrReflection");
    // A negative determinant means the axes are mirrored. Scale alone would not show this, so the
    // sign is what tells the two modes apart.
    EXPECT_LT(keeps.a * keeps.d - keeps.b * keeps.c, 0);
    EXPECT_GT(drops.a * drops.d - drops.b * drops.c, 0);
    EXPECT_NEAR(drops.getWorldRotationX(), 120, 1e-3);
}

const char* kIkRig = R"({
  "bones": [
    { "name": "root" },
    { "name": "upper", "parent": "root", "length": 100 },
    { "name": "lower", "parent": "upper", "x": 100, "length": 100 },
    { "name": "pointer", "parent": "root", "x": 500, "length": 10 },
    { "name": "target", "parent": "root", "x": 100, "y": 100 }
  ],
  "ik": [
    { "name": "limb", "order": 1, "bones": [ "upper", "lower" ], "target": "target" },
    { "name": "aim", "order": 0, "bones": [ "pointer" ], "target": "target", "mix": 0.5 }
  ]
})";

TEST(SkeletonPose, OneBoneIkPointsAtTheTargetByItsMix) {
    auto data = skeleton_test::loadOrFail(kIkRig);
    ASSERT_TRUE(data);
    // "aim" is listed second in the file but has order 0, so sorting has to put it ahead of
    // "limb".
    EXPECT_EQ(data->ikConstraints[0].name, "aim");  // applied in "order"
    Skeleton skeleton(data);
    skeleton.findIkConstraint("limb")->mix = 0;
    skeleton.updateWorldTransform();
    // From (500, 0) the target at (100, 100) lies at 180 - atan(100/400); half of that turn.
    const float full = 180 - engine::radiansToDegrees(std::atan(0.25f));
    // atan(0.25) is about 14.04 degrees, so the full turn is 165.96 and half of it is 82.98.
    EXPECT_NEAR(skeleton.findBone("pointer")->getWorldRotationX(), full / 2, 1e-3);
    skeleton.findIkConstraint("aim")->mix = 1;
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("pointer")->getWorldRotationX(), full, 1e-3);
    // IK does not change the local pose the animations write.
    EXPECT_FLOAT_EQ(skeleton.findBone("pointer")->rotation, 0);
}

TEST(SkeletonPose, TwoBoneIkReachesTheTargetBendingEitherWay) {
    auto data = skeleton_test::loadOrFail(kIkRig);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    for (bool bendPositive : {true, false}) {
        skeleton.findIkConstraint("limb")->bendPositive = bendPositive;
        skeleton.updateWorldTransform();
        const Bone& upper = *skeleton.findBone("upper");
        const Bone& lower = *skeleton.findBone("lower");
        // The target is about 141.4 away, within the chain's 200, so both bends can reach it and
        // the tip is the same for each. Just the joint differs.
        expectNear(tip(lower), {100, 100}, "the chain's end is on the target");
        // With equal lengths the joint is at (100, 0) or (0, 100): the child turns +90 from the
        // parent for a positive bend, -90 for a negative one.
        if (bendPositive) {
            expectNear(origin(lower), {100, 0}, "positive bend joint");
            EXPECT_NEAR(lower.getWorldRotationX() - upper.getWorldRotationX(), 90, 1e-3);
        } else {
            expectNear(origin(lower), {0, 100}, "negative bend joint");
            EXPECT_NEAR(lower.getWorldRotationX() - upper.getWorldRotationX(), -90, 1e-3);
        }
    }
    // Out of reach: the chain stretches straight at the target.
    skeleton.findBone("target")->x = 300;
    skeleton.findBone("target")->y = 0;
    skeleton.updateWorldTransform();
    // The two lengths add up to 200, short of the 300 to the target, so the tip stops at (200, 0).
    // bendPositive is still false from the loop, but a straight chain has no bend to choose.
    EXPECT_NEAR(skeleton.findBone("upper")->getWorldRotationX(), 0, 1e-3);
    expectNear(tip(*skeleton.findBone("lower")), {200, 0}, "stretched");
}

TEST(SkeletonPose, SlotsSkinsAndSetupPose) {
    auto data = skeleton_test::loadOrFail(skeleton_test::kRig3);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    Slot* body = skeleton.findSlot("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(skeleton.findSlotIndex("hit"), 2);
    EXPECT_FALSE(skeleton.findSlot("Dress_99"));
    EXPECT_FLOAT_EQ(body->getColor().a, 128 / 255.0f);
    ASSERT_TRUE(body->attachment);
    EXPECT_EQ(body->attachment->name, "body");
    EXPECT_EQ(skeleton.findSlot("empty")->attachment, nullptr);

    // Setting the alpha is how the game hides and shows a slot.
    body->setColor({1, 1, 1, 0});
    EXPECT_FLOAT_EQ(skeleton.findSlot("body")->getColor().a, 0);

    // A skin swaps what it has; everything else comes from the default skin.
    const Attachment* fist = skeleton.findSlot("hand")->attachment;
    // setSkin() updates what the slot shows at once, with no setAttachment() call. Both skins use
    // the name "fist", so comparing pointers is what reveals the swap.
    EXPECT_TRUE(skeleton.setSkin("gloves"));
    EXPECT_NE(skeleton.findSlot("hand")->attachment, fist);
    EXPECT_EQ(skeleton.findSlot("hand")->attachment, data->findSkin("gloves")->find(1, "fist"));
    EXPECT_EQ(skeleton.getAttachment(0, "body"), data->defaultSkin->find(0, "body"));
    EXPECT_FALSE(skeleton.setSkin("nope"));
    EXPECT_TRUE(skeleton.setSkin("default"));
    EXPECT_EQ(skeleton.findSlot("hand")->attachment, fist);

    // An empty name clears the slot and counts as success. An unknown attachment or slot name
    // returns false instead, so callers can tell hiding from a misspelled name.
    EXPECT_TRUE(skeleton.setAttachment("hand", ""));
    EXPECT_EQ(skeleton.findSlot("hand")->attachment, nullptr);
    EXPECT_FALSE(skeleton.setAttachment("hand", "claw"));
    EXPECT_FALSE(skeleton.setAttachment("foot", "fist"));
    EXPECT_TRUE(skeleton.setAttachment("hand", "fist"));

    skeleton.findBone("arm")->rotation = 10;
    skeleton.getDrawOrder() = {3, 2, 1, 0};
    // Resets bones, slot colours and draw order together, undoing the alpha of 0 set earlier in
    // this test as well as the two changes just above.
    skeleton.setToSetupPose();
    EXPECT_FLOAT_EQ(skeleton.findBone("arm")->rotation, 90);
    EXPECT_FLOAT_EQ(skeleton.findSlot("body")->getColor().a, 128 / 255.0f);
    EXPECT_EQ(skeleton.getDrawOrder(), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
