/*
 * Runs the mHelper skeleton functions on a small rig written to a temporary folder: creating nodes
 * through skeleRendererCache, changing slot alphas, listing animations and playing queued tracks.
 * The fixture writes the JSON, atlas and page picture and makes that folder the resource root, so
 * the tests load by bare file name. Results are read from the node, from its JSON dump or from the
 * log lines of the trace. The cache outlives a single test, so it is emptied on both sides of each
 * one.
 */
#include <gtest/gtest.h>

#include "base/JsonWriter.h"
#include "EngineFixture.h"
#include "kit/mHelper.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "scene/Scene.h"
#include "TestSupport.h"

using namespace engine;

namespace {

// A two-slot skeleton: a 100 x 50 body and a 20 x 20 hat above it, two animations.
const char* kSkeleton = R"({
  "skeleton": {"spine": "3.8.99"},
  "bones": [{"name": "root"}],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hat", "bone": "root", "attachment": "hat"}
  ],
  "skins": {"default": {
    "body": {"body": {"width": 100, "height": 50}},
    "hat": {"hat": {"y": 40, "width": 20, "height": 20}}
  }},
  "animations": {
    "Idle": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 10}]}}},
    "Jump": {"bones": {"root": {"translate": [{"time": 0}, {"time": 0.25, "y": 30}, {"time": 0.5}]}}}
  }
})";

// Both regions lie side by side on the 64 x 64 page and are smaller than their attachments: body
// is 32 x 16 here but 100 x 50 in the skeleton, and the bounds test expects the skeleton's size.
// The page name must match the picture SetUp writes.
const char* kAtlas = R"(
page.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 32, 16
  orig: 32, 16
  offset: 0, 0
  index: -1
hat
  rotate: false
  xy: 32, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

class SkeletonHelpersTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The logged cache counts are compared exactly, so each test has to start from an empty
        // cache.
        skeleRendererCache.clear();
        assets.write("rig.json", kSkeleton);
        assets.write("rig.atlas", kAtlas);
        Image page;
        page.width = page.height = 64;
        // Four bytes a pixel, all 255, gives an opaque white page.
        page.pixels.assign(64 * 64 * 4, 255);
        assets.write("page.png", *encodePng(page));
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setDefaultResourceRootPath(assets.path);
    }
    // The cache and the file settings are dropped first, while the engine fixture is still up; the
    // base class goes last.
    void TearDown() override {
        skeleRendererCache.clear();
        FileUtils::getInstance()->reset();
        EngineFixture::TearDown();
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; "log skeleRendererCache 1" is kept as "skeleRendererCache 1".
        for (const auto& e : events())
            if (e.rfind("log ", 0) == 0) out.push_back(e.substr(4));
        return out;
    }
    TempDir assets;
};

}  // namespace

TEST_F(SkeletonHelpersTest, OneParsedSkeletonPerFileAndTheFirstScaleWins) {
    RefPtr<SkeletonAnimation> a = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    // Same files, other scale: the cached data parsed at scale 1 is shared, so the width below
    // stays 100 instead of becoming 200, while the node itself is new.
    RefPtr<SkeletonAnimation> b = mHelper::createAnimation("rig.json", "rig.atlas", 2);
    ASSERT_FALSE(a->isEmpty());
    EXPECT_EQ(a->getSkeletonData(), b->getSkeletonData());
    EXPECT_NE(a.get(), b.get());
    EXPECT_NEAR(b->getLocalBounds().size.width, 100, 0.01);  // scale 2 had no effect
    // The count is of skeleton files, not of nodes; a missing file is cached (and logged) once.
    RefPtr<SkeletonAnimation> c = mHelper::createAnimation("none.json", "none.atlas", 1);
    RefPtr<SkeletonAnimation> d = mHelper::createAnimation("none.json", "none.atlas", 1);
    EXPECT_TRUE(c->isEmpty());
    // A hit logs the count again without raising it, hence 1 twice. The missing pair logs its two
    // failures once, atlas before JSON, then counts as the second entry; its nodes are empty but
    // not null.
    EXPECT_EQ(logs(), (std::vector<std::string>{
        "skeleRendererCache 1", "skeleRendererCache 1",
        "asset missing: \"none.atlas\"", "asset missing: \"none.json\"",
        "skeleRendererCache 2", "skeleRendererCache 2"}));
}

TEST_F(SkeletonHelpersTest, CachedNodesNeedNoFile) {
    RefPtr<SkeletonAnimation> first = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    // The name is appended directly, so the folder path has to end in a separator.
    std::filesystem::remove(assets.path + "rig.json");
    std::filesystem::remove(assets.path + "rig.atlas");
    std::filesystem::remove(assets.path + "page.png");
    // Drops the lines of the first load, so the check below sees just what the second call logs:
    // the count, and no missing asset.
    trace.clear();
    RefPtr<SkeletonAnimation> again = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    EXPECT_FALSE(again->isEmpty());
    EXPECT_EQ(logs(), std::vector<std::string>{"skeleRendererCache 1"});
}

TEST_F(SkeletonHelpersTest, SlotsShowAndHideThroughTheirAlpha) {
    RefPtr<SkeletonAnimation> node = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    EXPECT_EQ(mHelper::GetItemOpacity(node.get(), "hat"), 1);
    mHelper::hideSlot(node.get(), "hat");
    // Hiding twice and showing once brings the hat back to 1, so hides are not counted.
    mHelper::hideSlot(node.get(), "hat");
    EXPECT_EQ(mHelper::GetItemOpacity(node.get(), "hat"), 0);
    mHelper::showSlot(node.get(), "hat");
    EXPECT_EQ(mHelper::GetItemOpacity(node.get(), "hat"), 1);
    mHelper::SetOpacityItem(node.get(), "body", 0.5f);
    // 0.5 is exact in binary, so an exact comparison holds.
    EXPECT_EQ(mHelper::GetItemOpacity(node.get(), "body"), 0.5f);
    mHelper::hideSlot(node.get(), "no such slot");  // ignored
    // A null node must be tolerated too; the dump below still shows hat at 1 and body at 0.5.
    mHelper::hideSlot(nullptr, "hat");
    JsonWriter out;
    // The node writes only its fields, so the caller opens and closes the object around them.
    out.beginObject();
    node->writeDumpFields(out);
    out.endObject();
    EXPECT_NE(out.str().find("{\"name\":\"hat\",\"alpha\":1}"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("{\"name\":\"body\",\"alpha\":0.5}"), std::string::npos) << out.str();
}

TEST_F(SkeletonHelpersTest, PrintAllAnimationListsNamesAndDurations) {
    RefPtr<SkeletonAnimation> node = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    trace.clear();
    mHelper::printAllAnimation(node.get());
    // Each duration is the time of the animation's last key, 1.5 and 0.5, printed with two
    // decimals; the trailing space is part of the line.
    EXPECT_EQ(logs(), (std::vector<std::string>{"Idle -> duration 1.50 ", "Jump -> duration 0.50 "}));
}

TEST_F(SkeletonHelpersTest, TracksAdvanceOnlyWhileTheSceneRunsAndShowInTheDump) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<SkeletonAnimation> node = mHelper::createAnimation("rig.json", "rig.atlas", 1);
    scene->addChild(node.get());
    // Both go on track 0, so Idle waits behind Jump; Jump must not loop, or its end would not hand
    // over to Idle.
    node->addAnimation(0, "Jump", false);
    node->addAnimation(0, "Idle", true);
    step(60);  // not running yet: nothing plays
    EXPECT_EQ(node->getState()->getCurrent(0)->animation, "Jump");
    Director::getInstance()->runWithScene(scene.get());
    // At 60 frames a second Jump takes 30 frames, so the 31st is the one that shows Idle.
    step(31);  // Jump (0.5 s) is over half a frame in
    EXPECT_EQ(node->getState()->getCurrent(0)->animation, "Idle");
    JsonWriter out;
    out.beginObject();
    node->writeDumpFields(out);
    out.endObject();
    // Nothing is queued any more, because Idle, the one waiting entry, has become current.
    EXPECT_NE(out.str().find("\"tracks\":[{\"track\":0,\"animation\":\"Idle\",\"loop\":true,\"queued\":0"),
              std::string::npos)
        << out.str();
}
