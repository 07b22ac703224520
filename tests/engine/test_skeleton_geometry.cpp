/*
 * Checks how a posed skeleton turns into drawable data: shared vertex and index buffers split into
 * batches by atlas page and blend mode, and the bounds of what is visible. The fixture loads an
 * atlas, resolves a rig against it and poses one skeleton, and build() refills one geometry object
 * from it. Tests change slots, skin, colour or draw order and build again. Bones need current
 * world transforms before geometry or bounds are computed.
 */
#include <gtest/gtest.h>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "fixtures_skeleton/rig.h"
#include "skeleton/SkeletonGeometry.h"

namespace {

using namespace engine::skeleton;

class SkeletonGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The atlas comes first because attachments find their regions in it while the rig loads.
        // If the ASSERT below fails, gtest skips the test body, so no test runs with a null
        // skeleton.
        atlas = skeleton_test::atlasOrFail(skeleton_test::kRigAtlas, textures);
        data = skeleton_test::loadOrFail(skeleton_test::kRig4, atlas);
        ASSERT_TRUE(data);
        skeleton = std::make_unique<Skeleton>(data);
        skeleton->updateWorldTransform();
    }
    void build(const GeometryOptions& options = {}) { buildGeometry(*skeleton, geometry, options); }

    skeleton_test::FakeTextures textures;
    std::shared_ptr<const Atlas> atlas;
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    SkeletonGeometry geometry;
};

void expectVertex(const SkeletonVertex& v, float x, float y, float u, float vv, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-3) << what;
    EXPECT_NEAR(v.y, y, 1e-3) << what;
    EXPECT_NEAR(v.u, u, 1e-6) << what;
    EXPECT_NEAR(v.v, vv, 1e-6) << what;
}

TEST_F(SkeletonGeometryTest, SlotsBecomeTexturedColouredTrianglesInDrawOrder) {
    build();
    // The body quad (normal blend) and the hand mesh (additive); the hit box draws nothing.
    ASSERT_EQ(geometry.batches.size(), 2u);
    const SkeletonBatch& body = geometry.batches[0];
    const SkeletonBatch& hand = geometry.batches[1];
    EXPECT_EQ(body.page, &atlas->pages()[0]);
    EXPECT_EQ(body.page->texture, atlas->pages()[0].texture);
    EXPECT_EQ(body.blendMode, BlendMode::Normal);
    EXPECT_EQ(hand.blendMode, BlendMode::Additive);
    EXPECT_EQ(body.vertexCount, 4u);
    EXPECT_EQ(body.indexCount, 6u);
    EXPECT_EQ(hand.firstVertex, 4u);
    EXPECT_EQ(hand.firstIndex, 6u);
    ASSERT_EQ(geometry.vertices.size(), 8u);
    // Indices count from their batch's firstVertex, so the hand starts again at 0 and a renderer
    // has to add 4 to reach its vertices.
    EXPECT_EQ(geometry.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 0}));

    // The body quad: the "head" region (unrotated) spread over its stripped area.
    expectVertex(geometry.vertices[0], -20, -14, 0.05f, 0.5f, "body bottom-left");
    expectVertex(geometry.vertices[1], -20, 16, 0.05f, 0.2f, "body top-left");
    expectVertex(geometry.vertices[2], 20, 16, 0.25f, 0.2f, "body top-right");
    expectVertex(geometry.vertices[3], 20, -14, 0.25f, 0.5f, "body bottom-right");
    // The hand mesh on the hand bone (at (10, 50), x axis up and twice as long), drawing from
    // the "arm" region that the packer turned sideways.
    expectVertex(geometry.vertices[4], 10, 50, 0.5f, 0.2f, "hand 0");
    // Local (10, 0) doubled along the upward x axis adds 20 to y, giving (10, 70). Local y points
    // left at plain length, so (10, 10) lands on (0, 70).
    expectVertex(geometry.vertices[5], 10, 70, 0.5f, 0, "hand 1");
    expectVertex(geometry.vertices[6], 0, 70, 0.8f, 0, "hand 2");
    expectVertex(geometry.vertices[7], 0, 50, 0.8f, 0.2f, "hand 3");

    // Colours: skeleton × slot × attachment.
    const SkeletonVertex& b = geometry.vertices[0];
    EXPECT_FLOAT_EQ(b.r, 1);
    EXPECT_FLOAT_EQ(b.g, 0);
    EXPECT_FLOAT_EQ(b.a, 128 / 255.0f);
    // b refers into geometry.vertices, which the next build refills, so it must not be read after
    // that.
    skeleton->setColor({0.5f, 0.5f, 0.5f, 1});
    build({true});
    EXPECT_FLOAT_EQ(geometry.vertices[0].r, 0.5f * 128 / 255.0f);  // premultiplied
    EXPECT_FLOAT_EQ(geometry.vertices[4].g, 0.5f);
    EXPECT_FLOAT_EQ(geometry.vertices[4].r, 0);
}

TEST_F(SkeletonGeometryTest, HiddenSlotsAndDrawOrder) {
    skeleton->findSlot("body")->color.a = 0;
    build();
    ASSERT_EQ(geometry.batches.size(), 1u);
    EXPECT_EQ(geometry.batches[0].blendMode, BlendMode::Additive);
    EXPECT_EQ(geometry.batches[0].firstVertex, 0u);

    skeleton->findSlot("body")->color.a = 1;
    // Entries are slot indices, drawn first to last. Getting two batches after a build that gave
    // one also shows that buildGeometry() replaces the old contents instead of appending.
    skeleton->getDrawOrder() = {1, 0, 2, 3};
    build();
    ASSERT_EQ(geometry.batches.size(), 2u);
    EXPECT_EQ(geometry.batches[0].blendMode, BlendMode::Additive);

    // The other skin draws the hand from the second page.
    skeleton->setSkin("gloves");
    build();
    EXPECT_EQ(geometry.batches[0].page, &atlas->pages()[1]);
}

TEST_F(SkeletonGeometryTest, SlotsSharingPageAndBlendShareABatch) {
    const char* json = R"({
      "bones": [ { "name": "root" } ],
      "slots": [ { "name": "a", "bone": "root", "attachment": "q" }, { "name": "b", "bone": "root", "attachment": "q" } ],
      "skins": { "default": { "a": { "q": { "path": "head" } }, "b": { "q": { "path": "arm", "x": 100 } } } }
    })";
    // Both regions lie on one page and neither slot sets a blend mode, so the quads merge. The
    // second quad's indices are shifted by 4 to count from the start of the shared batch.
    auto shared = skeleton_test::loadOrFail(json, atlas);
    ASSERT_TRUE(shared);
    Skeleton two(shared);
    two.updateWorldTransform();
    buildGeometry(two, geometry);
    ASSERT_EQ(geometry.batches.size(), 1u);
    EXPECT_EQ(geometry.batches[0].vertexCount, 8u);
    EXPECT_EQ(geometry.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

TEST_F(SkeletonGeometryTest, BoundsCoverWhatIsShown) {
    // The union of the body, y -14 to 16, and the hand, y 50 to 70. The body is the wider one, so
    // it sets both x limits.
    auto bounds = computeBounds(*skeleton);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->getMinX(), -20, 1e-3);
    EXPECT_NEAR(bounds->getMaxX(), 20, 1e-3);
    EXPECT_NEAR(bounds->getMinY(), -14, 1e-3);
    EXPECT_NEAR(bounds->getMaxY(), 70, 1e-3);
    skeleton->findSlot("body")->color.a = 0;
    EXPECT_NEAR(computeBounds(*skeleton)->getMinX(), 0, 1e-3);
    EXPECT_NEAR(computeBounds(*skeleton, true)->getMinX(), -20, 1e-3);
    skeleton->findSlot("hand")->attachment = nullptr;
    // The body has alpha 0 and the hand has no attachment. The hit box adds nothing, so the result
    // is empty rather than a zero-sized box.
    EXPECT_FALSE(computeBounds(*skeleton));
}

}  // namespace
