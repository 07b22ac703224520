/*
 * Poses a small skeleton from animations written as JSON and compares bones, slots, draw order,
 * constraints and events with values worked out by hand. Most tests put their timelines into a
 * shared rig, load it, apply the animation at chosen times and read the local pose back. World
 * transforms are a separate step, taken just where a test reads world positions or scales. The
 * same motion is often written in several format generations, whose key names, curve notation and
 * nesting differ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/Skeleton.h"

namespace {

using namespace engine::skeleton;

// A bone "b" (setup: x 1, rotation 10, scale 2 x 1), three slots and a small mesh, with the
// given animation named "test"; `version` picks the format generation.
std::string rigWith(const std::string& version, const std::string& animation) {
    // The animation text is pasted in as it is, so it must be a complete JSON object. Slot indices
    // follow the list: s0 is 0, s1 is 1, s2 is 2. s0 starts with attachment "a" and can switch to
    // "c" or the mesh "m"; s1 and s2 start with none.
    return R"({
      "skeleton": { "spine": ")" + version + R"(" },
      "bones": [ { "name": "root" }, { "name": "b", "parent": "root", "x": 1, "rotation": 10, "scaleX": 2 },
                 { "name": "t", "parent": "root", "x": 100 } ],
      "slots": [ { "name": "s0", "bone": "b", "attachment": "a" }, { "name": "s1", "bone": "root" },
                 { "name": "s2", "bone": "root", "color": "ffffff80" } ],
      "ik": [ { "name": "aim", "bones": [ "b" ], "target": "t" } ],
      "skins": { "default": { "s0": {
        "a": { "width": 1, "height": 1 },
        "c": { "width": 2, "height": 2 },
        "m": { "type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 10, 0, 0, 10] }
      } } },
      "events": { "e": { "int": 1, "string": "base" } },
      "animations": { "test": )" + animation + R"( }
    })";
}

// One loaded rig with a skeleton to pose. If loading fails, the skeleton and animation stay null,
// so a test must assert on the animation before it calls at() or b().
struct Posed {
    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    // Points into the loaded data, which the shared pointer above keeps alive.
    const Animation* animation = nullptr;

    Posed(const std::string& version, const std::string& animation_, float scale = 1) {
        data = skeleton_test::loadOrFail(rigWith(version, animation_), nullptr, scale);
        if (!data) return;
        skeleton = std::make_unique<Skeleton>(data);
        // Turns the "aim" constraint off, so that it does not turn "b" towards its target when
        // world transforms are computed. The IK test keys the mix itself.
        skeleton->getIkConstraints()[0].mix = 0;
        animation = data->findAnimation("test");
    }
    // Applies the animation to the one skeleton and returns that same object, so a reference from
    // an earlier call shows the newest pose. World transforms are left as they were. Times may go
    // backwards from call to call.
    Skeleton& at(float time) {
        animation->apply(*skeleton, time, 1, true);
        return *skeleton;
    }
    Bone& b() { return *skeleton->findBone("b"); }
};

TEST(SkeletonAnimation, RotationCurvesAtKnownTimes) {
    // Handles at a third and two thirds of the time make time run evenly along the curve, so
    // the value is the plain cubic 3s²(1 - s) + s³ = 3s² - 2s³ of the time fraction s.
    auto smoothstep = [](float s) { return 3 * s * s - 2 * s * s * s; };
    struct Case {
        const char* what;
        const char* version;
        const char* keys;
        float time, value;  // rotation keyed on top of the setup's 10
    };
    // The three bezier rows describe one curve. Absolute handles are in seconds and degrees, so
    // thirds of a 2 s span are 0.667 and 1.333; normalised handles are fractions of the span. The
    // 3.8 row leaves out two fields, which count as 0 and 1. At 0.5 s of 2 s the fraction is 0.25
    // and the curve gives 0.15625, so the key adds 15.625. In the last two rows 350 to 10 passes
    // 180 halfway when taken as plain numbers, but 360 when turned the short way by 20 degrees.
    const Case cases[] = {
        {"linear", "4.1", R"([ { "value": 0 }, { "time": 1, "value": 90 } ])", 0.25f, 22.5f},
        {"stepped holds", "4.1", R"([ { "value": 0, "curve": "stepped" }, { "time": 1, "value": 90 } ])", 0.99f, 0},
        {"stepped reaches", "4.1", R"([ { "value": 0, "curve": "stepped" }, { "time": 1, "value": 90 } ])", 1, 90},
        {"absolute bezier", "4.1", R"([ { "value": 0, "curve": [0.6666667, 0, 1.3333333, 100] }, { "time": 2, "value": 100 } ])",
         0.5f, 100 * smoothstep(0.25f)},
        {"normalised bezier", "3.6.53", R"([ { "time": 0, "angle": 0, "curve": [0.3333333, 0, 0.6666667, 1] }, { "time": 2, "angle": 100 } ])",
         0.5f, 100 * smoothstep(0.25f)},
        {"3.8 bezier fields", "3.8.99", R"([ { "time": 0, "angle": 0, "curve": 0.3333333, "c3": 0.6666667 }, { "time": 2, "angle": 100 } ])",
         0.5f, 100 * smoothstep(0.25f)},
        {"symmetric ease at its middle", "3.6.53", R"([ { "time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1] }, { "time": 1, "angle": 80 } ])",
         0.5f, 40},
        {"before the first key", "4.1", R"([ { "time": 0.5, "value": 40 }, { "time": 1, "value": 90 } ])", 0.2f, 0},
        {"after the last key", "4.1", R"([ { "value": 0 }, { "time": 1, "value": 90 } ])", 5, 90},
        {"4.x turns through the keyed values", "4.1", R"([ { "value": 350 }, { "time": 1, "value": 10 } ])", 0.5f, 180},
        {"3.x turns the short way", "3.6.53", R"([ { "time": 0, "angle": 350 }, { "time": 1, "angle": 10 } ])", 0.5f, 360},
    };
    for (const Case& c : cases) {
        Posed posed(c.version, std::string(R"({ "bones": { "b": { "rotate": )") + c.keys + "} } }");
        ASSERT_TRUE(posed.animation) << c.what;
        posed.at(c.time);
        // The keyed value is added to the setup rotation, so a time before the first key leaves
        // plain 10.
        EXPECT_NEAR(posed.b().rotation, 10 + c.value, 2e-3) << c.what;
    }
}

TEST(SkeletonAnimation, EasedValuesAreExactAtAnySampleNotJustTheMiddle) {
    // x(s) = 3(1-s)s²·1 + s³ with handles (0, 0) and (1, 1): the ease-in-out time map. The
    // value at a time is checked against the curve evaluated at a known parameter.
    Posed posed("3.6.53", R"({ "bones": { "b": { "rotate": [ { "time": 0, "angle": 0, "curve": [0.42, 0, 0.58, 1] }, { "time": 1, "angle": 100 } ] } } })");
    ASSERT_TRUE(posed.animation);
    // Going from the curve parameter to a time spares the test from solving the cubic, which the
    // animation has to do in reverse. For s = 0.3 the time is 0.32184 and the value 0.216, so the
    // rotation must be 31.6.
    for (float s : {0.1f, 0.3f, 0.6f, 0.9f}) {
        const float r = 1 - s;
        const float time = 3 * r * r * s * 0.42f + 3 * r * s * s * 0.58f + s * s * s;
        const float value = 3 * r * s * s + s * s * s;
        posed.at(time);
        EXPECT_NEAR(posed.b().rotation, 10 + 100 * value, 1e-3) << s;
    }
}

TEST(SkeletonAnimation, TranslateScaleShearAndSingleAxisTimelines) {
    // 4.x: each value has its own handles; x runs evenly, y eases.
    Posed two("4.1", R"({ "bones": { "b": {
        "translate": [ { "x": 0, "y": 0, "curve": [0.3333333, 3.3333333, 0.6666667, 6.6666667, 0.3333333, 0, 0.6666667, 10] },
                       { "time": 1, "x": 10, "y": 10 } ],
        "scale": [ { "x": 1.5, "y": 2 } ],
        "shear": [ { "x": 5, "y": 6 } ] } } })");
    ASSERT_TRUE(two.animation);
    // The first four curve numbers are the handles of x, the last four those of y. A quarter of
    // the way x has moved 2.5, added to the setup's 1, while y has reached 1.5625.
    two.at(0.25f);
    EXPECT_NEAR(two.b().x, 1 + 2.5f, 1e-3);
    EXPECT_NEAR(two.b().y, 10 * (3 * 0.0625f - 2 * 0.015625f), 1e-3);
    EXPECT_FLOAT_EQ(two.b().scaleX, 3);  // scale keys multiply the setup scale
    EXPECT_FLOAT_EQ(two.b().scaleY, 2);
    EXPECT_FLOAT_EQ(two.b().shearX, 5);
    EXPECT_FLOAT_EQ(two.b().shearY, 6);

    // A single-axis key leaves the other axis at its setup value: y stays 0 and scaleX stays 2.
    Posed single("4.1", R"({ "bones": { "b": { "translatex": [ { "value": 7 } ], "scaley": [ { "value": 3 } ], "sheary": [ { "value": 4 } ] } } })");
    ASSERT_TRUE(single.animation);
    single.at(0);
    EXPECT_FLOAT_EQ(single.b().x, 8);
    EXPECT_FLOAT_EQ(single.b().y, 0);
    EXPECT_FLOAT_EQ(single.b().scaleX, 2);
    EXPECT_FLOAT_EQ(single.b().scaleY, 3);
    EXPECT_FLOAT_EQ(single.b().shearY, 4);

    // The load scale reaches translation keys only.
    Posed scaled("4.1", R"({ "bones": { "b": { "translate": [ { "x": 10, "y": 20 } ], "scale": [ { "x": 3 } ] } } })", 0.5f);
    ASSERT_TRUE(scaled.animation);
    scaled.at(0);
    // Setup position and key are both halved: 1 becomes 0.5 and 10 becomes 5. The scale key is
    // not, so 3 times the setup's 2 gives 6.
    EXPECT_FLOAT_EQ(scaled.b().x, 0.5f + 5);
    EXPECT_FLOAT_EQ(scaled.b().y, 10);
    EXPECT_FLOAT_EQ(scaled.b().scaleX, 6);
}

TEST(SkeletonAnimation, SlotColourAndAttachmentTimelines) {
    Posed posed("4.1", R"({ "slots": {
        "s0": { "rgba": [ { "color": "00000000" }, { "time": 1, "color": "ffffffff" } ],
                "attachment": [ { "time": 0.25, "name": "c" }, { "time": 0.75, "name": null } ] },
        "s1": { "alpha": [ { "value": 0.25 } ] },
        "s2": { "rgb": [ { "color": "ff0000" } ] } } })");
    ASSERT_TRUE(posed.animation);
    // Colours blend between keys, so halfway from 00000000 to ffffffff is 0.5 in each channel.
    // Attachments do not blend: the key at 0.25 s holds until the one at 0.75 s.
    Skeleton& skeleton = posed.at(0.5f);
    const Slot& s0 = *skeleton.findSlot("s0");
    EXPECT_NEAR(s0.color.r, 0.5f, 1e-5);
    EXPECT_NEAR(s0.color.a, 0.5f, 1e-5);
    ASSERT_TRUE(s0.attachment);
    EXPECT_EQ(s0.attachment->name, "c");
    EXPECT_FLOAT_EQ(skeleton.findSlot("s1")->color.a, 0.25f);
    // An alpha timeline leaves the colour channels at the setup's white.
    EXPECT_FLOAT_EQ(skeleton.findSlot("s1")->color.r, 1);
    EXPECT_FLOAT_EQ(skeleton.findSlot("s2")->color.g, 0);
    EXPECT_FLOAT_EQ(skeleton.findSlot("s2")->color.a, 128 / 255.0f);  // rgb leaves alpha alone
    // Past the key whose name is null, which empties the slot.
    posed.at(0.8f);
    EXPECT_EQ(skeleton.findSlot("s0")->attachment, nullptr);
    posed.at(0.1f);  // before the first attachment key: the setup attachment
    EXPECT_EQ(skeleton.findSlot("s0")->attachment->name, "a");

    // 3.x names the four-channel timeline "color".
    Posed old("3.8.99", R"({ "slots": { "s0": { "color": [ { "time": 0, "color": "ff000000" }, { "time": 2, "color": "ff0000ff" } ] } } })");
    ASSERT_TRUE(old.animation);
    // One second into a two-second span, alpha is halfway from 00 to ff.
    EXPECT_NEAR(old.at(1).findSlot("s0")->color.a, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(old.skeleton->findSlot("s0")->color.g, 0);
}

TEST(SkeletonAnimation, DrawOrderKeys) {
    Posed posed("4.1", R"({ "drawOrder": [
        { "offsets": [ { "slot": "s0", "offset": 2 } ] },
        { "time": 1, "offsets": [ { "slot": "s2", "offset": -2 } ] },
        { "time": 2, "offsets": [ { "slot": "s0", "offset": 2 }, { "slot": "s2", "offset": -2 } ] },
        { "time": 3 } ] })");
    ASSERT_TRUE(posed.animation);
    // Each key's offsets count from the setup order 0, 1, 2, not from the key before. Moving s0 by
    // 2 puts it last, and the slots not named fill the free places in their setup order, giving 1,
    // 2, 0. At 2 s s0 goes last and s2 first, which leaves the middle to s1. A key without offsets
    // restores the setup order.
    EXPECT_EQ(posed.at(0.5f).getDrawOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(posed.at(1).getDrawOrder(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(posed.at(2).getDrawOrder(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(posed.at(3).getDrawOrder(), (std::vector<int>{0, 1, 2}));
}

TEST(SkeletonAnimation, DeformKeysMoveMeshVertices) {
    for (const char* version : {"4.1", "3.8.99"}) {
        // Version 4 files keep deform keys under attachments, by skin, slot and attachment name;
        // 3.x files have a top-level "deform" object instead.
        const bool nested = version[0] == '4';
        // The first key has no vertices and so means no deformation. In the second, offset 2 skips
        // two numbers, the x and y of the first vertex, so 4 and 6 move the second vertex.
        const std::string keys = R"([ { "time": 0 }, { "time": 1, "offset": 2, "vertices": [4, 6] } ])";
        const std::string body = nested ? R"({ "attachments": { "default": { "s0": { "m": { "deform": )" + keys + "} } } } }"
                                        : R"({ "deform": { "default": { "s0": { "m": )" + keys + "} } } }";
        Posed posed(version, body);
        ASSERT_TRUE(posed.animation) << version;
        Skeleton& skeleton = *posed.skeleton;
        // Keys for "m" do nothing while the slot shows another attachment.
        posed.at(0.5f);
        EXPECT_TRUE(skeleton.findSlot("s0")->deform.empty());
        // The mesh has to be showing before the animation is applied again, or its keys would be
        // passed over as above.
        ASSERT_TRUE(skeleton.setAttachment("s0", "m"));
        posed.at(0.5f);
        const Slot& slot = *skeleton.findSlot("s0");
        // Half of the second key: 4 and 6 become 2 and 3, and the untouched vertices stay at 0.
        EXPECT_EQ(slot.deform, (std::vector<float>{0, 0, 2, 3, 0, 0}));
        // Clears the setup's rotation and stretch so that the world position is a plain sum: bone
        // x 1, vertex x 10 and deformation 2 make 13. The world transform must be updated after
        // these edits, since the vertices are computed from it.
        skeleton.findBone("b")->rotation = 0;
        skeleton.findBone("b")->scaleX = 1;
        skeleton.updateWorldTransform();
        // Room for x and y of the mesh's three vertices.
        float world[6];
        computeWorldVertices(skeleton, slot, static_cast<const VertexAttachment&>(*slot.attachment), world);
        EXPECT_NEAR(world[2], 1 + 10 + 2, 1e-4);
        EXPECT_NEAR(world[3], 3, 1e-4);
        // Changing the attachment drops the deformation.
        skeleton.setAttachment("s0", "a");
        EXPECT_TRUE(skeleton.findSlot("s0")->deform.empty());
    }
}

TEST(SkeletonAnimation, IkTimelinesKeyMixAndBend) {
    Posed posed("4.1", R"({ "ik": { "aim": [ { "mix": 0, "bendPositive": false }, { "time": 1, "mix": 1 } ] } })");
    ASSERT_TRUE(posed.animation);
    posed.at(0.25f);
    // Refers to the skeleton's own constraint, so it also shows the result of the later at(1).
    const IkConstraint& ik = posed.skeleton->getIkConstraints()[0];
    EXPECT_FLOAT_EQ(ik.mix, 0.25f);
    // The mix blends, but the bend direction holds the earlier key's value until the next key is
    // reached. The second key does not state one, which means positive.
    EXPECT_FALSE(ik.bendPositive);
    posed.at(1);
    EXPECT_TRUE(ik.bendPositive);
}

TEST(SkeletonAnimation, EventsAreCollectedByTimeRange) {
    Posed posed("4.1", R"({ "events": [ { "name": "e" }, { "time": 0.5, "name": "e", "int": 7, "string": "mid" }, { "time": 1, "name": "e" } ] })");
    ASSERT_TRUE(posed.animation);
    const Animation& a = *posed.animation;
    EXPECT_FLOAT_EQ(a.duration, 1);
    // The range leaves out its start and includes its end, so ranges laid end to end report an
    // event on the border once. An event at time 0 therefore needs a start below 0, here -1.
    auto times = [&](float after, float upTo) {
        std::vector<const EventKey*> keys;
        a.collectEvents(after, upTo, keys);
        std::vector<float> out;
        for (const EventKey* k : keys) out.push_back(k->time);
        return out;
    };
    EXPECT_EQ(times(-1, 0), std::vector<float>{0});
    EXPECT_EQ(times(0, 0.5f), std::vector<float>{0.5f});
    EXPECT_EQ(times(0.5f, 1), std::vector<float>{1});
    EXPECT_TRUE(times(0.2f, 0.4f).empty());
    std::vector<const EventKey*> keys;
    a.collectEvents(0, 0.5f, keys);
    EXPECT_EQ(keys[0]->intValue, 7);
    EXPECT_EQ(keys[0]->stringValue, "mid");
    // The list is not cleared between calls: new keys are appended, so this one lands at index 1.
    a.collectEvents(0.5f, 1, keys);
    EXPECT_EQ(keys[1]->intValue, 1);  // the event's own values where the key has none
    EXPECT_EQ(keys[1]->stringValue, "base");
}

TEST(SkeletonAnimation, DoesNothingToASkeletonOfOtherData) {
    Posed a("4.1", R"({ "bones": { "b": { "rotate": [ { "value": 45 } ] } } })");
    Posed b("4.1", R"({ "bones": { "b": { "rotate": [ { "value": 45 } ] } } })");
    ASSERT_TRUE(a.animation && b.animation);
    // Both rigs come from the same text but were loaded separately, and equal content is not
    // enough. Had the key been applied, the rotation would be 55 instead of the setup's 10.
    a.animation->apply(*b.skeleton, 0, 1, true);
    EXPECT_FLOAT_EQ(b.b().rotation, 10);
}

// A child 10 along a parent twice as long: it takes on the scale until a key at 1 s stops it.
TEST(SkeletonAnimation, InheritKeysSwitchWhatABoneTakesOn) {
    auto data = skeleton_test::loadOrFail(R"({ "skeleton": { "spine": "4.2.11" },
      "bones": [ { "name": "root", "scaleX": 2 }, { "name": "child", "parent": "root", "x": 10 } ],
      "animations": { "shrink": { "bones": { "child": { "inherit": [ { "time": 1, "inherit": "noScale" } ] } } } } })");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    const Animation* shrink = data->findAnimation("shrink");
    ASSERT_TRUE(shrink);
    // The inherit key is the last and sole key, so it alone sets the length.
    EXPECT_FLOAT_EQ(shrink->duration, 1);
    // Time 0 comes last to show that going back before the key restores the setup's inheritance.
    for (const auto& [time, scale] : {std::pair{0.5f, 2.0f}, std::pair{1.0f, 1.0f}, std::pair{0.0f, 2.0f}}) {
        shrink->apply(skeleton, time, 1, true);
        skeleton.updateWorldTransform();
        const Bone& child = *skeleton.findBone("child");
        EXPECT_NEAR(child.getWorldScaleX(), scale, 1e-5) << time;
        // The parent's scale still stretches the child's offset, 10 times 2, even while the
        // child's own scale ignores it.
        EXPECT_NEAR(child.worldX, 20, 1e-4) << time;
    }
}

}  // namespace
