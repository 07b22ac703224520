#include <gtest/gtest.h>

#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonGeometry.h"

namespace {

using namespace engine::skeleton;

// A point 10 along a bone at (20, 0) turned 90 degrees, itself pointing 30 degrees off the
// bone: in the world at (20, 10), pointing at 120 degrees; mirrored by the skeleton's scale -1
// on x, at (-20, 10) pointing at 60. Points draw nothing and add nothing to the bounds.
TEST(SkeletonPointAttachment, WorldPositionAndDirectionInBothSpellings) {
    for (const std::string version : {"4.2.11", "3.8.99"}) {
        auto data = skeleton_test::loadOrFail(R"({ "skeleton": { "spine": ")" + version + R"(" },
          "bones": [ { "name": "root" }, { "name": "gun", "parent": "root", "x": 20, "rotation": 90 } ],
          "slots": [ { "name": "muzzle", "bone": "gun", "attachment": "tip" } ],
          "skins": [ { "name": "default", "attachments": { "muzzle": {
            "tip": { "type": "point", "x": 10, "rotation": 30, "color": "f1f100ff" } } } } ] })");
        ASSERT_TRUE(data) << version;
        const auto* tip = dynamic_cast<const PointAttachment*>(data->defaultSkin->find(0, "tip"));
        ASSERT_TRUE(tip);
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        const Bone& gun = *skeleton.findBone("gun");
        engine::Vec2 at = computeWorldPosition(gun, *tip);
        EXPECT_NEAR(at.x, 20, 1e-4);
        EXPECT_NEAR(at.y, 10, 1e-4);
        EXPECT_NEAR(computeWorldRotation(gun, *tip), 120, 1e-3);
        EXPECT_FALSE(computeBounds(skeleton));

        skeleton.setScale(-1, 1);
        skeleton.updateWorldTransform();
        at = computeWorldPosition(gun, *tip);
        EXPECT_NEAR(at.x, -20, 1e-4);
        EXPECT_NEAR(at.y, 10, 1e-4);
        EXPECT_NEAR(computeWorldRotation(gun, *tip), 60, 1e-3);
    }
}

}  // namespace
