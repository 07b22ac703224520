#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/SkeletonGeometry.h"

namespace {

using namespace engine::skeleton;

// A 10 x 10 body on the root; a hat bone at (0, 100) that only the "party" skin brings, with
// a 20 x 20 hat that the "spin" constraint (also the party's) turns 45 degrees; shoes, 10 x 10
// at (0, -50), in the "shoes" skin.
std::string rig(const std::string& version) {
    return R"({ "skeleton": { "spine": ")" + version + R"(" },
      "bones": [ { "name": "root" }, { "name": "hat", "parent": "root", "y": 100, "skin": true },
                 { "name": "feather", "parent": "hat", "x": 10 } ],
      "slots": [ { "name": "body", "bone": "root", "attachment": "body" },
                 { "name": "hat", "bone": "feather", "attachment": "hat" },
                 { "name": "shoes", "bone": "root", "attachment": "shoes" } ],
      "transform": [ { "name": "spin", "skin": true, "bones": ["hat"], "target": "root", "rotation": 45,
                       "mixX": 0, "mixScaleX": 0, "mixShearY": 0 } ],
      "skins": [
        { "name": "default", "attachments": { "body": { "body": { "width": 10, "height": 10 } },
                                              "hat": { "hat": { "x": -10, "width": 20, "height": 20 } } } },
        { "name": "party", "bones": ["hat"], "transform": ["spin"] },
        { "name": "shoes", "attachments": { "shoes": { "shoes": { "y": -50, "width": 10, "height": 10 } } } }
      ] })";
}

void expectBounds(const Skeleton& skeleton, float minX, float minY, float maxX, float maxY, const std::string& what) {
    const auto bounds = computeBounds(skeleton);
    ASSERT_TRUE(bounds) << what;
    EXPECT_NEAR(bounds->getMinX(), minX, 1e-3) << what;
    EXPECT_NEAR(bounds->getMinY(), minY, 1e-3) << what;
    EXPECT_NEAR(bounds->getMaxX(), maxX, 1e-3) << what;
    EXPECT_NEAR(bounds->getMaxY(), maxY, 1e-3) << what;
}

TEST(SkeletonSkins, SkinRequiredBonesAndConstraintsComeWithTheirSkinAndSkinsCombine) {
    const float half = 10 * std::sqrt(2.0f);  // half the diagonal of the turned hat
    for (const std::string version : {"4.2.11", "3.8.99"}) {
        auto data = skeleton_test::loadOrFail(rig(version));
        ASSERT_TRUE(data) << version;
        Skeleton skeleton(data);
        skeleton.updateWorldTransform();
        // The default skin alone: no hat bone, so no hat, and no spin; no shoes either.
        EXPECT_FALSE(skeleton.findBone("hat")->active);
        EXPECT_FALSE(skeleton.findBone("feather")->active) << "below a resting bone";
        EXPECT_FALSE(skeleton.getTransformConstraints()[0].active);
        expectBounds(skeleton, -5, -5, 5, 5, version + " default");

        // The party brings the hat bone and its spin: the feather 10 along the turned hat bone,
        // the hat centred back on the hat bone, turned 45 degrees.
        ASSERT_TRUE(skeleton.setSkin("party"));
        skeleton.updateWorldTransform();
        EXPECT_TRUE(skeleton.findBone("feather")->active);
        EXPECT_NEAR(skeleton.findBone("hat")->getWorldRotationX(), 45, 1e-3);
        expectBounds(skeleton, -half, -5, half, 100 + half, version + " party (with the body)");

        // Party and shoes together, under a name of the host's choosing.
        ASSERT_TRUE(skeleton.setCombinedSkin("outfit", {"party", "shoes"}));
        EXPECT_EQ(skeleton.getSkin()->getName(), "outfit");
        skeleton.setSlotsToSetupPose();
        skeleton.updateWorldTransform();
        expectBounds(skeleton, -half, -55, half, 100 + half, version + " outfit");
        EXPECT_FALSE(skeleton.setCombinedSkin("nothing", {"party", "hats"}));
        EXPECT_EQ(skeleton.getSkin()->getName(), "outfit") << "an unknown part changes nothing";

        // Back to the default skin alone.
        ASSERT_TRUE(skeleton.setSkin(""));
        skeleton.setSlotsToSetupPose();
        skeleton.updateWorldTransform();
        expectBounds(skeleton, -5, -5, 5, 5, version + " default again");
    }
}

}  // namespace
