/*
 * Checks that skeleton JSON turns into the right data, and that bad or partly unknown files fail
 * or degrade in a fixed way. JSON text goes through a loader, with an atlas and a load scale where
 * given, and comes out as shared data whose bones, slots, skins and animations are compared with
 * known values. Where the pose matters, a Skeleton is built on that data, an animation is applied,
 * world transforms are updated, and then vertices, geometry or bounds are read, in that order. The
 * failure tests edit a working rig by text replacement, so a case differs from a loadable file in
 * one place, and compare the captured log lines exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "fixtures_skeleton/clipping.h"
#include "fixtures_skeleton/constraints.h"
#include "fixtures_skeleton/rig.h"
#include "platform/FileUtils.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonGeometry.h"
#include "skeleton/SkeletonJson.h"

namespace {

using namespace engine::skeleton;
using skeleton_test::FakeTextures;
using skeleton_test::LogCapture;

// GoogleTest builds a fresh fixture for each test and destroys it after the test body, so textures
// outlives the atlases and skeleton data that the body holds in locals.
class SkeletonJsonTest : public ::testing::Test {
protected:
    std::shared_ptr<const Atlas> atlas() { return skeleton_test::atlasOrFail(skeleton_test::kRigAtlas, textures); }
    FakeTextures textures;
};

// Runs one set of expectations over the 3.x and the 4.x spelling of the same rig, so a difference
// in how either layout is read shows up as a failure for that layout. The size checks are ASSERTs
// because the lines after them index into those vectors.
TEST_F(SkeletonJsonTest, BothLayoutsLoadTheSameRig) {
    for (const char* json : {skeleton_test::kRig3, skeleton_test::kRig4}) {
        // Kept in a local because regions are compared by address below: findRegion has to be
        // asked of the very atlas the loader was given.
        auto atlasData = atlas();
        auto data = skeleton_test::loadOrFail(json, atlasData);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->bones.size(), 3u);
        const BoneData& arm = data->bones[1];
        EXPECT_EQ(arm.parent, 0);
        EXPECT_FLOAT_EQ(arm.x, 10);
        EXPECT_FLOAT_EQ(arm.length, 50);
        EXPECT_FLOAT_EQ(arm.rotation, 90);
        EXPECT_FLOAT_EQ(arm.scaleX, 1);  // absent: the documented default
        EXPECT_EQ(data->bones[2].inherit, Inherit::NoScale);

        ASSERT_EQ(data->slots.size(), 4u);
        // The slot's colour is written "ff000080": red ff is 255 / 255 = 1, green 00 is 0, and
        // alpha 80 hex is 128, so 128 / 255 or about 0.502.
        EXPECT_FLOAT_EQ(data->slots[0].color.r, 1);
        EXPECT_FLOAT_EQ(data->slots[0].color.g, 0);
        EXPECT_FLOAT_EQ(data->slots[0].color.a, 128 / 255.0f);
        EXPECT_EQ(data->slots[1].blendMode, BlendMode::Additive);
        EXPECT_EQ(data->slots[0].blendMode, BlendMode::Normal);
        EXPECT_EQ(data->slots[3].attachmentName, "");

        ASSERT_TRUE(data->defaultSkin);
        ASSERT_EQ(data->skins.size(), 2u);
        // Attachments are looked up by slot index and name. The dynamic_cast gives null for a
        // missing attachment as well as for one of another type, so the single ASSERT covers both.
        const auto* body = dynamic_cast<const RegionAttachment*>(data->defaultSkin->find(0, "body"));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->region, atlasData->findRegion("head"));
        // 50 x 36 original with the packed 40 x 30 part 4 from the left and 2 from the bottom,
        // centred on (1, 2).
        const float corners[8] = {-20, -14, -20, 16, 20, 16, 20, -14};
        // Worked out in x: the original's left edge is 1 - 25 = -24, the packed part starts 4
        // further at -20 and ends 40 later at 20. In y: 2 - 18 = -16, plus 2 is -14, plus 30 is
        // 16. The pairs run bottom-left, top-left, top-right, bottom-right.
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(body->corners[i], corners[i], 1e-4) << i;

        const auto* fist = dynamic_cast<const MeshAttachment*>(data->defaultSkin->find(1, "fist"));
        ASSERT_TRUE(fist);
        EXPECT_EQ(fist->vertices.vertexCount, 4);
        EXPECT_FALSE(fist->vertices.weighted());
        EXPECT_EQ(fist->triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
        EXPECT_EQ(fist->hullVertexCount, 4);
        EXPECT_FLOAT_EQ(fist->color.g, 1);
        EXPECT_FLOAT_EQ(fist->color.r, 0);
        EXPECT_TRUE(dynamic_cast<const BoundingBoxAttachment*>(data->defaultSkin->find(2, "box")));
        // Compares addresses, not text: the loop variable holds the constant's own pointer. The
        // path attachment is checked for the 4.x rig alone.
        if (json == skeleton_test::kRig4) {
            const auto* path = dynamic_cast<const PathAttachment*>(data->defaultSkin->find(2, "path"));
            ASSERT_TRUE(path);
            // The braces make a vector with the single element 3, not a vector of three elements.
            EXPECT_EQ(path->lengths, std::vector<float>{3});
            EXPECT_TRUE(path->constantSpeed);
            EXPECT_FALSE(path->closed);
        }

        // In the "gloves" skin the name "fist" finds a linked mesh. It has its own region but
        // takes triangles and vertices from the default skin's fist, and deformSource() has to
        // return that parent by address, which ties the two meshes to the same deform keys.
        const auto* glove = dynamic_cast<const MeshAttachment*>(data->findSkin("gloves")->find(1, "fist"));
        ASSERT_TRUE(glove);
        EXPECT_EQ(glove->region, atlasData->findRegion("star"));
        EXPECT_EQ(glove->triangles, fist->triangles);
        EXPECT_EQ(glove->vertices.values, fist->vertices.values);
        EXPECT_EQ(glove->deformSource(), fist);
        // The linked mesh's uvs go through its own region: the star fills its whole page.
        EXPECT_FLOAT_EQ(glove->uvs[2], 1);

        ASSERT_EQ(data->events.size(), 1u);
        EXPECT_EQ(data->events[0].intValue, 3);
        EXPECT_EQ(data->events[0].stringValue, "left");
    }
}

TEST_F(SkeletonJsonTest, AnimationNamesAndDurationsInFileOrder) {
    for (const char* json : {skeleton_test::kRig3, skeleton_test::kRig4}) {
        auto data = skeleton_test::loadOrFail(json);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->animations.size(), 2u);
        // "wave" before "idle" is the file's order and not the alphabetical one, so a loader that
        // kept animations in a sorted map would fail here.
        EXPECT_EQ(data->animations[0].name, "wave");
        EXPECT_FLOAT_EQ(data->animations[0].duration, 2);
        EXPECT_EQ(data->animations[1].name, "idle");
        EXPECT_FLOAT_EQ(data->animations[1].duration, 0.5f);
        // findAnimation returns a pointer into data->animations rather than a copy, hence the
        // comparison of addresses. An unknown name gives null.
        EXPECT_EQ(data->findAnimation("idle"), &data->animations[1]);
        EXPECT_FALSE(data->findAnimation("nope"));
    }
}

TEST_F(SkeletonJsonTest, LoadScaleAppliesToLengthsPositionsSizesVerticesAndTranslations) {
    auto atlasData = atlas();
    auto data = skeleton_test::loadOrFail(skeleton_test::kRig4, atlasData, 0.5f);
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->bones[1].x, 5);
    EXPECT_FLOAT_EQ(data->bones[1].length, 25);
    EXPECT_FLOAT_EQ(data->bones[1].rotation, 90);  // angles are not scaled
    // A scale factor is a ratio like an angle is a turn, so it stays 2 while lengths are halved.
    EXPECT_FLOAT_EQ(data->bones[2].scaleX, 2);
    EXPECT_FLOAT_EQ(data->width, 50);
    const auto* body = static_cast<const RegionAttachment*>(data->defaultSkin->find(0, "body"));
    EXPECT_FLOAT_EQ(body->width, 25);
    // The left edge of the trimmed quad is -20 at load scale 1, so -10 here: offsets and trimming
    // are scaled along with the size.
    EXPECT_NEAR(body->corners[0], -10, 1e-4);
    const auto* fist = static_cast<const MeshAttachment*>(data->defaultSkin->find(1, "fist"));
    // Vertices are stored as x, y pairs, so index 2 is the second vertex's x: 10 in the file, 5
    // after scaling.
    EXPECT_FLOAT_EQ(fist->vertices.values[2], 5);
    const BoneTimeline& translate = data->animations[0].boneTimelines[1];
    // The timeline is picked by position, so its property is checked before the values are read.
    // Its key is x 4, y 8 in the file, which becomes 2 and 4.
    ASSERT_EQ(translate.property, BoneProperty::Translate);
    EXPECT_FLOAT_EQ(translate.frames.values[0], 2);
    EXPECT_FLOAT_EQ(translate.frames.values[1], 4);
}

TEST_F(SkeletonJsonTest, WeightedMeshVerticesFollowTheirBones) {
    // Two bones 100 apart; one vertex all on the first, one shared half and half, one all on
    // the second (bone-space offsets differ per influence).
    const char* json = R"({
      "bones": [ { "name": "root" }, { "name": "a", "parent": "root" },
                 { "name": "b", "parent": "root", "x": 100, "rotation": 90 } ],
      "slots": [ { "name": "skin", "bone": "root", "attachment": "m" } ],
      "skins": { "default": { "skin": { "m": { "type": "mesh",
        "uvs": [0, 0, 1, 0, 1, 1],
        "triangles": [0, 1, 2],
        "vertices": [ 1, 1, 5, 5, 1,
                      2, 1, 10, 0, 0.5, 2, 10, 0, 0.5,
                      1, 2, 0, 20, 1 ] } } } }
    })";
    // Each vertex in the list is an influence count followed by bone index, x, y and weight per
    // influence. The second vertex reads as 2 influences: bone 1 at (10, 0) with 0.5, then bone 2
    // at (10, 0) with 0.5. That makes 5 + 9 + 5 = 19 numbers where plain x, y pairs for three
    // vertices would take 6.
    auto data = skeleton_test::loadOrFail(json);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    // Moving the skeleton away from the origin shows that the computed vertices are in world
    // space. It has to happen before updateWorldTransform, which works the position into the
    // bones.
    skeleton.setPosition(1000, 0);
    skeleton.updateWorldTransform();
    const Slot& slot = skeleton.getSlots()[0];
    const auto& mesh = static_cast<const VertexAttachment&>(*slot.attachment);
    ASSERT_TRUE(mesh.vertices.weighted());
    float world[6];
    computeWorldVertices(skeleton, slot, mesh, world);
    // a: no turn, at 1000. b: turned 90 degrees, at 1100 (its x axis points up).
    const float expected[6] = {1005, 5, 0.5f * 1010 + 0.5f * 1100, 0.5f * 0 + 0.5f * 10, 1100 - 20, 0};
    // For the shared vertex, a puts (10, 0) at (1010, 0) and b, turned by 90 degrees, puts it at
    // (1100, 10); half of each gives (1055, 5). The last vertex's (0, 20) in b points towards
    // negative x, so it lands at (1080, 0).
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(world[i], expected[i], 1e-3) << i;

    // A deform offsets each influence in its bone's space.
    Slot& deformed = skeleton.getSlots()[0];
    // The deform holds an x, y pair per influence, not per vertex. Pairs 0 to 3 belong to vertex
    // one, vertex two in a, vertex two in b and vertex three, so index 5 is the y of the third
    // pair. Filling with zeros first leaves the other influences where they were.
    deformed.deform.assign(mesh.vertices.deformLength(), 0);
    deformed.deform[0] = 1;   // first vertex, x in a
    deformed.deform[5] = 2;   // second vertex's influence from b, y in b: moves it -2 in x, half weighted
    // No new updateWorldTransform is needed, since a deform changes the vertices and not the
    // bones.
    computeWorldVertices(skeleton, deformed, mesh, world);
    EXPECT_NEAR(world[0], 1006, 1e-3);
    EXPECT_NEAR(world[2], expected[2] - 1, 1e-3);
}

TEST_F(SkeletonJsonTest, NoAtlasMeansAttachmentsWithoutRegions) {
    auto data = skeleton_test::loadOrFail(skeleton_test::kRig4, nullptr);
    ASSERT_TRUE(data);
    const auto* body = static_cast<const RegionAttachment*>(data->defaultSkin->find(0, "body"));
    EXPECT_EQ(body->region, nullptr);
    // Without a region there is no packed part to trim to, so the left edge is that of the full
    // size: 1 - 50 / 2 = -24, against -20 with the atlas.
    EXPECT_NEAR(body->corners[0], -24, 1e-4);  // the plain 50 x 36 quad around (1, 2)
}

// Three frames side by side on a 64-wide page: frame i starts at u = i / 8. The second atlas
// packs them with indexes instead of numbered names.
TEST_F(SkeletonJsonTest, ImageSequencesShowTheirSetupFrameAndTheKeyedOnes) {
    // "flame" gives no start or setup and must show the region numbered 01, so numbering starts at
    // 1 and the setup frame is 0 by default. "late" has setup 2, a zero-based frame, which is the
    // region numbered 03. With digits 2 the numbers are padded to two places in the first atlas's
    // names. The final key names an index but no mode or delay, and so holds its frame.
    const char* json = R"({
      "skeleton": { "spine": "4.1.24" },
      "bones": [ { "name": "root" } ],
      "slots": [ { "name": "fire", "bone": "root", "attachment": "flame" } ],
      "skins": [ { "name": "default", "attachments": { "fire": {
        "flame": { "width": 8, "height": 8, "sequence": { "count": 3, "digits": 2 } },
        "late": { "path": "flame", "width": 8, "height": 8, "sequence": { "count": 3, "start": 1, "setup": 2, "digits": 2 } }
      } } } ],
      "animations": { "burn": { "attachments": { "default": { "fire": { "flame": { "sequence": [
        { "mode": "loop", "delay": 0.5 },
        { "time": 2, "mode": "once", "index": 1, "delay": 0.25 },
        { "time": 3, "mode": "pingpong", "delay": 1 },
        { "time": 8, "mode": "loopReverse", "delay": 1 },
        { "time": 10, "index": 1 } ] } } } } } }
    })";
    const char* named = "p.png\nsize: 64, 64\nflame01\nbounds: 0, 0, 8, 8\nflame02\nbounds: 8, 0, 8, 8\nflame03\nbounds: 16, 0, 8, 8\n";
    const char* indexed =
        "p.png\nsize: 64, 64\nflame\nbounds: 0, 0, 8, 8\nindex: 1\nflame\nbounds: 8, 0, 8, 8\nindex: 2\nflame\nbounds: 16, 0, 8, 8\nindex: 3\n";
    for (const char* atlasText : {named, indexed}) {
        skeleton_test::FakeTextures pages;
        auto frames = skeleton_test::atlasOrFail(atlasText, pages);
        auto data = skeleton_test::loadOrFail(json, frames);
        ASSERT_TRUE(data);
        // Regions are compared by address and taken in the order the atlas lists them, which is
        // the frame order in both texts.
        EXPECT_EQ(static_cast<const RegionAttachment*>(data->defaultSkin->find(0, "flame"))->region, &frames->regions()[0]);
        EXPECT_EQ(static_cast<const RegionAttachment*>(data->defaultSkin->find(0, "late"))->region, &frames->regions()[2]);

        Skeleton skeleton(data);
        const Animation* burn = data->findAnimation("burn");
        ASSERT_TRUE(burn);
        // One geometry object is reused for all the times. The check for exactly 4 vertices on
        // each round also shows that buildGeometry replaces the previous contents instead of
        // adding to them.
        SkeletonGeometry geometry;
        // Frames passed are the time since the key divided by its delay, rounded down. At 1.6 that
        // is 1.6 / 0.5 = 3, and 3 wraps to 0 in a loop of three. At 2.3 it is 1 on top of index 1,
        // so 2; at 2.9 it is 3 on top of 1, clamped to 2. Ping-pong turns round at the ends
        // without repeating them, giving 0, 1, 2, 1, 0. The reversed loop counts down from the
        // last frame.
        const std::pair<float, int> shown[] = {
            {0, 0}, {0.5f, 1}, {1.6f, 0},           // looping every half second
            {2, 1}, {2.3f, 2}, {2.9f, 2},           // once from the second, then held at the last
            {3, 0}, {4, 1}, {5, 2}, {6, 1}, {7, 0},  // ping-pong
            {8, 2}, {9, 1},                          // looping backwards
            {10, 1},                                 // held
        };
        for (const auto& [time, frame] : shown) {
            burn->apply(skeleton, time, 1, true);
            skeleton.updateWorldTransform();
            buildGeometry(skeleton, geometry);
            ASSERT_EQ(geometry.vertices.size(), 4u);
            EXPECT_NEAR(geometry.vertices[1].u, frame / 8.0f, 1e-6) << "at " << time;  // the top-left corner
        }
        // Another attachment drops the keyed frame.
        skeleton.setAttachment("fire", "late");
        // The last pose, at time 10, had frame 1 keyed. After a switch away and back the slot must
        // hold -1, no keyed frame, even though the attachment is the same as before.
        skeleton.setAttachment("fire", "flame");
        EXPECT_EQ(skeleton.getSlots()[0].sequenceIndex, -1);
    }
}

// Every fixture written in 3.8's keys and in 4.x's poses the same at every time: bones, slot
// colours and bounds.
TEST_F(SkeletonJsonTest, EveryFixturePosesTheSameInEveryVersionsKeys) {
    skeleton_test::FakeTextures pages;
    auto clipAtlas = skeleton_test::atlasOrFail(skeleton_test::kClipAtlas, pages);
    const struct {
        const char *older, *newer;
        std::shared_ptr<const Atlas> atlas;
    } pairs[] = {
        {skeleton_test::kRig3, skeleton_test::kRig4, atlas()},
        {skeleton_test::kClip3, skeleton_test::kClip4, clipAtlas},
        {skeleton_test::kConstraints38, skeleton_test::kConstraints42, nullptr},
    };
    // The same atlas goes to both loads, so a difference in bounds can come only from how the two
    // texts are read.
    for (const auto& pair : pairs) {
        auto older = skeleton_test::loadOrFail(pair.older, pair.atlas);
        auto newer = skeleton_test::loadOrFail(pair.newer, pair.atlas);
        ASSERT_TRUE(older && newer);
        ASSERT_EQ(older->animations.size(), newer->animations.size());
        Skeleton a(older), b(newer);
        for (size_t n = 0; n < older->animations.size(); ++n) {
            const Animation& first = older->animations[n];
            // Animations are matched by name, so the two files may list them in different orders;
            // the equal counts checked above catch extra ones.
            const Animation* second = newer->findAnimation(first.name);
            ASSERT_TRUE(second) << first.name;
            EXPECT_FLOAT_EQ(first.duration, second->duration) << first.name;
            for (const float time : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f}) {
                const std::string what = first.name + " at " + std::to_string(time);
                // Both skeletons go back to the setup pose before each sample, so nothing posed at
                // an earlier time or by an earlier animation carries over into this one.
                a.setToSetupPose();
                b.setToSetupPose();
                first.apply(a, time, 1, true);
                second->apply(b, time, 1, true);
                a.updateWorldTransform();
                b.updateWorldTransform();
                // Bones, like the slots below, are paired by index, so both spellings of a fixture
                // have to list them in the same order.
                for (size_t i = 0; i < a.getBones().size(); ++i) {
                    const Bone &p = a.getBones()[i], &q = b.getBones()[i];
                    EXPECT_NEAR(p.worldX, q.worldX, 1e-3) << what << " bone " << p.data->name;
                    EXPECT_NEAR(p.worldY, q.worldY, 1e-3) << what << " bone " << p.data->name;
                    EXPECT_NEAR(p.a, q.a, 1e-4) << what << " bone " << p.data->name;
                    EXPECT_NEAR(p.c, q.c, 1e-4) << what << " bone " << p.data->name;
                    EXPECT_NEAR(p.b, q.b, 1e-4) << what << " bone " << p.data->name;
                    EXPECT_NEAR(p.d, q.d, 1e-4) << what << " bone " << p.data->name;
                }
                for (size_t i = 0; i < a.getSlots().size(); ++i) {
                    const engine::Color4F &p = a.getSlots()[i].color, &q = b.getSlots()[i].color;
                    EXPECT_NEAR(p.r, q.r, 1e-5) << what;
                    EXPECT_NEAR(p.b, q.b, 1e-5) << what;
                    EXPECT_NEAR(p.a, q.a, 1e-5) << what;
                }
                const auto boundsA = computeBounds(a), boundsB = computeBounds(b);
                // computeBounds can come back empty, so the two results must first agree on
                // whether there are bounds at all. It is an ASSERT because the values are
                // dereferenced next, on the strength of checking boundsA alone.
                ASSERT_EQ(bool(boundsA), bool(boundsB)) << what;
                if (boundsA) {
                    EXPECT_NEAR(boundsA->getMinX(), boundsB->getMinX(), 1e-3) << what;
                    EXPECT_NEAR(boundsA->getMaxY(), boundsB->getMaxY(), 1e-3) << what;
                }
            }
        }
    }
}

// A single named root is the least that loads: an empty object and an empty bone list are both
// rejected in the malformed cases below. Without skins, defaultSkin is null rather than an empty
// skin, so code using it has to check.
TEST_F(SkeletonJsonTest, MinimalFilesUseDefaults) {
    auto data = skeleton_test::loadOrFail(R"({"bones":[{"name":"root"}]})");
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->slots.empty());
    EXPECT_EQ(data->defaultSkin, nullptr);
    EXPECT_TRUE(data->animations.empty());
    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(skeleton.getBones()[0].a, 1);
}

// Each case is the rig (4.x) with one change, or a text of its own.
std::string rigWith(const std::string& from, const std::string& to) {
    std::string json = skeleton_test::kRig4;
    // Replaces the first occurrence only, so the text to change needs enough of its surroundings
    // to hit the intended place.
    const size_t at = json.find(from);
    // An EXPECT, since a GoogleTest ASSERT returns without a value and cannot be used in a
    // function returning a string. When the text is not found, the failure is recorded and the
    // unchanged rig is returned.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return json;
}

// Each text is read twice: by parseSkeletonData, which must fail with a reason in error, and by
// loadSkeletonDataFromMemory, which must return nothing and log one line.
TEST_F(SkeletonJsonTest, MalformedFilesLoadNothingAndLogOnce) {
    // Several cases sit just past a limit. 1e39 fits a double but not a float, whose largest value
    // is about 3.4e38, and 1e999 fits neither. Triangle index 4 is one past the four vertices 0 to
    // 3, and five indices are not whole triangles. Bone 7 does not exist among three. A curve of
    // three numbers lacks its fourth. A deform at offset 6 with 3 values ends at 9, past the 8
    // coordinates of the four-vertex mesh, and a region attachment cannot be deformed.
    const std::string cases[] = {
        "",
        "not json",
        "[1, 2, 3]",
        "{}",
        R"({"bones": {}})",
        R"({"bones": []})",
        R"({"bones": [ {"name": "root"} ])",                      // truncated
        R"({"bones": [ {"name": 5} ]})",
        R"({"bones": [ {"x": 1} ]})",
        std::string(R"({"bones": )") + std::string(2000, '[') + std::string(2000, ']') + "}",
        R"({"bones": [ {"name": "root", "x": 1e39} ]})",
        R"({"bones": [ {"name": "root", "x": 1e999} ]})",
        R"({"bones": [ {"name": "root"}, {"name": "root"} ]})",
        rigWith(R"("parent": "root", "x": 10)", R"("parent": "nobody", "x": 10)"),
        rigWith(R"("x": 10, "length": 50)", R"("x": "10", "length": 50)"),
        rigWith(R"("transform": "noScale")", R"("transform": "sideways")"),
        rigWith(R"("bone": "root", "attachment": "body")", R"("bone": "hip", "attachment": "body")"),
        rigWith(R"("color": "ff000080")", R"("color": "ff0000zz")"),
        rigWith(R"("blend": "additive")", R"("blend": "overlay")"),
        rigWith(R"("hit": { "box")", R"("nothing": { "box")"),
        rigWith(R"("path": "head")", R"("path": "tail")"),                          // no such region
        rigWith(R"("triangles": [0, 1, 2, 2, 3, 0])", R"("triangles": [0, 1, 2, 2, 3, 4])"),
        rigWith(R"("triangles": [0, 1, 2, 2, 3, 0])", R"("triangles": [0, 1, 2, 2, 3])"),
        rigWith(R"("vertices": [0, 0, 10, 0, 10, 10, 0, 10])", R"("vertices": [1, 7, 0, 0, 1, 1, 3, 0, 0, 1, 1])"),
        rigWith(R"("vertexCount": 3)", R"("vertexCount": -1)"),
        rigWith(R"("parent": "fist", "skin": "default")", R"("parent": "palm", "skin": "default")"),
        rigWith(R"("arm": { "rotate")", R"("leg": { "rotate")"),
        rigWith(R"({ "time": 2, "value": 30 })", R"({ "time": -2, "value": 30 })"),  // out of order
        rigWith(R"({ "time": 2, "value": 30 })", R"({ "time": 2, "value": true })"),
        rigWith(R"({ "value": 0 })", R"({ "value": 0, "curve": "wobbly" })"),
        rigWith(R"({ "value": 0 })", R"({ "value": 0, "curve": [0.25, 0, 0.75] })"),
        rigWith(R"({ "time": 1, "name": "step" })", R"({ "time": 1, "name": "jump" })"),
        rigWith(R"("body": { "rgba")", R"("torso": { "rgba")"),
        rigWith(R"("rgba": [ { "time": 0.5, "color": "ffffffff" } ])", R"("rgba": { "time": 0.5 })"),
        rigWith(R"("events": [ { "time": 1, "name": "step" } ])",
                R"("drawOrder": [ { "offsets": [ { "slot": "body", "offset": 9 } ] } ])"),
        rigWith(R"("events": [ { "time": 1, "name": "step" } ])",
                R"("attachments": { "default": { "hand": { "glove": { "deform": [ {} ] } } } })"),
        rigWith(R"("events": [ { "time": 1, "name": "step" } ])",
                R"("attachments": { "default": { "hand": { "fist": { "deform": [ { "offset": 6, "vertices": [1, 2, 3] } ] } } } })"),
        rigWith(R"("events": [ { "time": 1, "name": "step" } ])",
                R"("attachments": { "default": { "body": { "body": { "deform": [ {} ] } } } })"),
    };
    for (const std::string& json : cases) {
        std::string error;
        EXPECT_FALSE(parseSkeletonData(json, atlas(), 1, &error)) << json;
        EXPECT_FALSE(error.empty());
        // Starts capturing after the direct parse, so the lines compared below come from the load
        // alone.
        LogCapture log;
        EXPECT_FALSE(loadSkeletonDataFromMemory(json, "broken.json", atlas()));
        // Comparing the whole vector rejects a second line as well as a missing one. The logged
        // line names the file but not the cause, so the parser's error is printed if the check
        // fails.
        EXPECT_EQ(log.lines, std::vector<std::string>{"asset unreadable: \"broken.json\""}) << error;
    }
}

// What the runtime does not know is left out with one line naming it and the file; the rest
// loads.
TEST_F(SkeletonJsonTest, UnknownFeaturesAreSkippedWithOneLineEach) {
    const std::string prefix = "skeleton feature skipped: \"art.json\": ";
    const std::string events = R"("events": [ { "time": 1, "name": "step" } ])";
    // An empty list means the text must load without logging anything. A feature that is posed,
    // such as a physics constraint, gives no line, while the same constraint with "skin": true
    // gives one, and a text with two unknown parts must give two.
    const struct {
        std::string json;
        std::vector<std::string> features;
    } cases[] = {
        {skeleton_test::kRig4, {}},
        {rigWith(R"("skins": [)", R"("physics": [ { "name": "wobble", "bone": "arm" } ], "skins": [)"), {}},
        {rigWith(R"("skins": [)", R"("physics": [ { "name": "wobble", "bone": "arm", "skin": true } ], "skins": [)"),
         {"skin-required physics constraints"}},
        {rigWith(R"("skins": [)", R"("physics": [], "constraints": [ { "type": "slider" } ], "skins": [)"),
         {"section \"constraints\""}},
        {rigWith(R"("type": "boundingbox")", R"("type": "hologram")"), {"attachment type \"hologram\""}},
        // IK scaling to reach is posed, so no line.
        {rigWith(R"("skins": [)", R"("ik": [ { "name": "reach", "bones": ["arm"], "target": "hand", "stretch": true,
                                               "compress": false, "uniform": true } ], "skins": [)"),
         {}},
        {rigWith(R"("translate": [ { "x": 4, "y": 8 } ])", R"("wobble": [ { "value": 2 } ])"),
         {"bone timeline \"wobble\""}},
        {rigWith(R"("body": { "rgba")", R"("body": { "glow")"), {"slot timeline \"glow\""}},
        {rigWith(events, R"("physics": { "wobble": [ { "time": 1 } ] }, "wobble": {})"),
         {"physics constraint timelines", "animation section \"wobble\""}},
        // The keys of an attachment left out go with it, without a line of their own.
        {rigWith(events, R"("attachments": { "default": { "hit": { "path": { "deform": [ {} ] } } } })"), {}},
        {rigWith(events, R"("attachments": { "default": { "hand": { "fist": { "flicker": [ {} ] } } } })"),
         {"attachment timeline \"flicker\""}},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so lines from one text are not counted against the next.
        LogCapture log;
        auto data = loadSkeletonDataFromMemory(c.json, "art.json", atlas());
        ASSERT_TRUE(data) << c.json;
        std::vector<std::string> expected;
        for (const std::string& feature : c.features) expected.push_back(prefix + feature);
        // Both lists are sorted, so the test fixes which lines are logged and how often, but not
        // their order.
        std::sort(expected.begin(), expected.end());
        std::sort(log.lines.begin(), log.lines.end());
        EXPECT_EQ(log.lines, expected);
        // Skipping must not cost the rest of the file: the three bones and the "wave" animation
        // are still there in each case.
        EXPECT_EQ(data->bones.size(), 3u);
        EXPECT_TRUE(data->findAnimation("wave"));
    }
    // A file that cannot be read reports only that.
    LogCapture log;
    EXPECT_FALSE(loadSkeletonDataFromMemory(rigWith(R"("x": 10, "length")", R"("x": "10", "length")"), "art.json", atlas()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"asset unreadable: \"art.json\""});
}

TEST_F(SkeletonJsonTest, LoadsThroughFileUtilsAndReportsAMissingFile) {
    skeleton_test::TempDir dir;
    dir.write("rig.json", skeleton_test::kRig3);
    auto* files = engine::FileUtils::getInstance();
    // FileUtils is one shared instance, so it is reset before the temporary folder becomes its
    // root, and paths set up earlier cannot affect which file is found.
    files->reset();
    files->setDefaultResourceRootPath(dir.path);
    {
        // The block ends this capture before the next one begins, which keeps the two loads' lines
        // apart.
        LogCapture log;
        EXPECT_TRUE(loadSkeletonData("rig.json", atlas()));
        EXPECT_TRUE(log.lines.empty());
    }
    {
        LogCapture log;
        EXPECT_FALSE(loadSkeletonData("baby.json", atlas()));
        // A file that is not found is logged as missing, in different words from one that is found
        // but unreadable, and under the name as requested rather than the full path.
        EXPECT_EQ(log.lines, std::vector<std::string>{"asset missing: \"baby.json\""});
    }
    // The instance outlives this test, so the root pointing at the temporary folder is dropped
    // before the folder's owner goes out of scope.
    files->reset();
}

}  // namespace
