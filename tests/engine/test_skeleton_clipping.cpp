#include <gtest/gtest.h>

#include <cmath>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "fixtures_skeleton/clipping.h"
#include "skeleton/SkeletonClipping.h"
#include "skeleton/SkeletonGeometry.h"

namespace {

using namespace engine::skeleton;

float triangleArea(const float* a, const float* b, const float* c) {
    return ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
}

float partArea(const std::vector<float>& p) {
    float area = 0;
    for (size_t i = 2; i + 2 < p.size(); i += 2) area += triangleArea(&p[0], &p[i], &p[i + 2]);
    return area;
}

TEST(SkeletonClipping, APolygonSplitsIntoConvexPartsOfItsArea) {
    const float l[12] = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};
    float reversed[12];
    for (int i = 0; i < 6; ++i) {
        reversed[2 * i] = l[2 * (5 - i)];
        reversed[2 * i + 1] = l[2 * (5 - i) + 1];
    }
    for (const float* polygon : {l, static_cast<const float*>(reversed)}) {
        SkeletonClipper clipper;
        clipper.begin(polygon, 6);
        // The L is two rectangles at best; never more parts than its four triangles.
        EXPECT_GE(clipper.parts().size(), 2u);
        EXPECT_LE(clipper.parts().size(), 4u);
        float area = 0;
        for (const auto& part : clipper.parts()) {
            const float a = partArea(part);
            EXPECT_GT(a, 0) << "counter-clockwise";
            area += a;
        }
        EXPECT_NEAR(area, 300, 1e-3);
    }
    // Degenerate polygons clip everything away.
    const float line[6] = {0, 0, 1, 1, 2, 2};
    SkeletonClipper clipper;
    clipper.begin(line, 3);
    const float square[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    clipper.clipTriangles(square, square, triangles, 6);
    EXPECT_TRUE(clipper.triangles.empty());
}

class ClippedSkeleton : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        atlas = skeleton_test::atlasOrFail(skeleton_test::kClipAtlas, textures);
        data = skeleton_test::loadOrFail(GetParam(), atlas);
        ASSERT_TRUE(data);
        skeleton = std::make_unique<Skeleton>(data);
        skeleton->updateWorldTransform();
    }
    // The drawn area of the batch's triangles, and each vertex's uv against where it is: the
    // 40 x 40 body quad maps x -20..20 to u 0..1 and y 20..-20 to v 0..1.
    float drawnArea(const SkeletonBatch& batch, bool bodyUVs) {
        float area = 0;
        for (uint32_t i = batch.firstIndex; i + 2 < batch.firstIndex + batch.indexCount; i += 3) {
            const SkeletonVertex* v[3];
            for (int k = 0; k < 3; ++k) v[k] = &geometry.vertices[batch.firstVertex + geometry.indices[i + uint32_t(k)]];
            const float a[2] = {v[0]->x, v[0]->y}, b[2] = {v[1]->x, v[1]->y}, c[2] = {v[2]->x, v[2]->y};
            area += std::fabs(triangleArea(a, b, c));
            for (const SkeletonVertex* vertex : v) {
                if (!bodyUVs) continue;
                EXPECT_NEAR(vertex->u, (vertex->x + 20) / 40, 1e-5);
                EXPECT_NEAR(vertex->v, (20 - vertex->y) / 40, 1e-5);
            }
        }
        return area;
    }

    skeleton_test::FakeTextures textures;
    std::shared_ptr<const Atlas> atlas;
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    SkeletonGeometry geometry;
};

TEST_P(ClippedSkeleton, OnlyWhatTheClipLeavesIsDrawnAndBounded) {
    const auto* clip = dynamic_cast<const ClippingAttachment*>(data->defaultSkin->find(0, "clip"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->endSlot, data->findSlot("body"));
    EXPECT_EQ(dynamic_cast<const ClippingAttachment*>(data->defaultSkin->find(3, "clip"))->endSlot, -1);

    // Setup pose: the body is cut to the L (0..20 by 0..20 less its top-right quarter); the free
    // quad after the end slot is whole.
    buildGeometry(*skeleton, geometry);
    ASSERT_EQ(geometry.batches.size(), 1u);
    float total = drawnArea(geometry.batches[0], false);
    EXPECT_NEAR(total, 300 + 100, 1e-2);
    auto bounds = computeBounds(*skeleton);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->origin.x, 0, 1e-4);
    EXPECT_NEAR(bounds->origin.y, -5, 1e-4);
    EXPECT_NEAR(bounds->size.width, 105, 1e-4);
    EXPECT_NEAR(bounds->size.height, 25, 1e-4);

    // Without the free quad, every drawn vertex keeps the body's texture mapping.
    skeleton->setAttachment("free", "");
    buildGeometry(*skeleton, geometry);
    EXPECT_NEAR(drawnArea(geometry.batches[0], true), 300, 1e-2);

    // Half a second in, the mask has turned 45 degrees: the L's corner (20, 0) moves to
    // (14.14, 14.14), (0, 20) to (-14.14, 14.14); the far corner (10, 20) to (-7.07, 21.21),
    // beyond the body's top edge at 20, which cuts it off.
    const Animation* turn = data->findAnimation("turn");
    ASSERT_TRUE(turn);
    turn->apply(*skeleton, 0.5f, 1, true);
    skeleton->updateWorldTransform();
    bounds = computeBounds(*skeleton);
    ASSERT_TRUE(bounds);
    const float r = 20 / std::sqrt(2.0f);
    EXPECT_NEAR(bounds->origin.x, -r, 1e-3);
    EXPECT_NEAR(bounds->getMaxX(), r, 1e-3);
    EXPECT_NEAR(bounds->origin.y, 0, 1e-3);
    EXPECT_NEAR(bounds->getMaxY(), 20, 1e-3);

    // A full quarter turn: the L lies over x -20..0, y 0..20, still inside the body.
    turn->apply(*skeleton, 1, 1, true);
    skeleton->updateWorldTransform();
    buildGeometry(*skeleton, geometry);
    EXPECT_NEAR(drawnArea(geometry.batches[0], true), 300, 1e-2);
    bounds = computeBounds(*skeleton);
    EXPECT_NEAR(bounds->origin.x, -20, 1e-3);
    EXPECT_NEAR(bounds->getMaxX(), 0, 1e-3);
    EXPECT_NEAR(bounds->origin.y, 0, 1e-3);
    EXPECT_NEAR(bounds->getMaxY(), 20, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ClippedSkeleton, ::testing::Values(skeleton_test::kClip4, skeleton_test::kClip3));

}  // namespace
