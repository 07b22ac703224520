/*
 * Checks the BabyRig helpers on a skeleton built in memory from generated JSON, with one slot for
 * each name that babySlotNames gives and four short clips. The fixture makes a fresh skeleton
 * before each test, so slot changes do not carry over. The outfit and prop tests call a helper and
 * read slot opacity back, while the animation tests step frames in a running scene to see which
 * clip track 0 plays.
 */
#include <gtest/gtest.h>

#include <map>

#include "BabySlots.h"
#include "base/Random.h"
#include "EngineFixture.h"
#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "scene/Scene.h"
#include "skeleton/SkeletonJson.h"

using namespace engine;

namespace {

// Hangs the slots on the single root bone and gives the four clips the same two keys, at 0 s and
// 0.5 s. The last key sets the clip length on which the frame counts in the animation tests rest.
std::string babyJson() {
    std::string json = R"({"bones":[{"name":"root"}],"slots":[)";
    const auto slots = babySlotNames();
    for (size_t i = 0; i < slots.size(); ++i) json.append(i ? "," : "").append("{\"name\":\"" + slots[i] + "\",\"bone\":\"root\"}");
    json += R"(],"animations":{)";
    const char* clips[] = {"Idle_EB", "Idle", "Random", "No"};
    for (size_t i = 0; i < 4; ++i)
        json += std::string(i ? "," : "") + "\"" + clips[i] +
                R"(":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":5}]}}})";
    return json + "}}";
}

class BabyRigTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        baby = SkeletonAnimation::createWithData(skeleton::parseSkeletonData(babyJson(), nullptr), "baby.json");
        ASSERT_FALSE(baby->isEmpty());
    }
    // The visible slots of the accessory families.
    std::vector<std::string> shownAccessories() {
        std::vector<std::string> shown;
        for (const auto& slot : baby->getSkeleton()->getSlots()) {
            const std::string& n = slot.data->name;
            // The match is by exact, case-sensitive name, so the prop u_wear is dropped here while
            // U_wear_5 still counts as clothing.
            const bool prop = std::find_if(std::begin(BabyRig::kPropSlots), std::end(BabyRig::kPropSlots),
                                           [&](const char* p) { return n == p; }) != std::end(BabyRig::kPropSlots);
            if (!prop && n != "Hair_band" && slot.color.a != 0) shown.push_back(n);
        }
        // Sorting frees the expected lists from the skeleton's slot order.
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    RefPtr<SkeletonAnimation> baby;
};

}  // namespace

TEST_F(BabyRigTest, ResetOutfitLeavesOnlyTheChosenDress) {
    // A value between 0 and 1 set beforehand shows that the reset neither hides this slot nor
    // restores it to full.
    mHelper::SetOpacityItem(baby.get(), "Hair_band", 0.3f);
    BabyRig::resetOutfit(baby.get(), 5, true);
    const std::vector<std::string> dressFive{"Dress_5", "Dress_5_l_arm", "Dress_5_r_arm", "U_wear_5"};
    EXPECT_EQ(shownAccessories(), dressFive);
    EXPECT_EQ(mHelper::GetItemOpacity(baby.get(), "U_wear_10"), 0);
    EXPECT_EQ(mHelper::GetItemOpacity(baby.get(), "Hair_band"), 0.3f);
    BabyRig::resetOutfit(baby.get(), 5, true);  // a second reset changes nothing
    EXPECT_EQ(shownAccessories(), dressFive);
    BabyRig::resetOutfit(baby.get(), 5, false);
    EXPECT_EQ(shownAccessories(), (std::vector<std::string>{"Dress_5", "Dress_5_l_arm", "Dress_5_r_arm"}));
    BabyRig::resetOutfit(baby.get(), std::nullopt, true);
    EXPECT_TRUE(shownAccessories().empty());
}

TEST_F(BabyRigTest, KitchenVariantKeepsTheFirstDressAsTheSkeletonHasIt) {
    BabyRig::resetOutfitKeepingFirstDress(baby.get());
    EXPECT_EQ(shownAccessories(), (std::vector<std::string>{"Dress_1", "Dress_1_l_arm", "Dress_1_r_arm"}));
    EXPECT_EQ(mHelper::GetItemOpacity(baby.get(), "U_wear_1"), 0);
}

TEST_F(BabyRigTest, PropHiding) {
    BabyRig::hideAllPropsExcept(baby.get(), {"1_1", "Toy_Thumb_handle", "u_wear"});
    for (const char* prop : BabyRig::kPropSlots) {
        const bool kept = std::string_view(prop) == "1_1" || std::string_view(prop) == "Toy_Thumb_handle" ||
                          std::string_view(prop) == "u_wear";
        EXPECT_EQ(mHelper::GetItemOpacity(baby.get(), prop), kept ? 1 : 0) << prop;
    }
    // A name listed twice must have the same effect as one listed once.
    BabyRig::hideProps(baby.get(), {"1_1", "1_1"});
    EXPECT_EQ(mHelper::GetItemOpacity(baby.get(), "1_1"), 0);
}

TEST_F(BabyRigTest, ReactionCutsInAndFallsBackToTheLoopingIdle) {
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(baby.get());
    Director::getInstance()->runWithScene(scene.get());
    baby->addAnimation(0, "Idle", true);
    step(10);
    BabyRig::playReaction(baby.get(), "No");
    EXPECT_EQ(baby->getState()->getCurrent(0)->animation, "No");
    EXPECT_EQ(baby->getState()->getCurrent(0)->queued, 1u);
    // The 0.5 s reaction takes 30 frames at 60 a second; one more frame lets the queued idle take
    // over.
    step(31);
    EXPECT_EQ(baby->getState()->getCurrent(0)->animation, "Idle_EB");
    EXPECT_TRUE(baby->getState()->getCurrent(0)->loop);
}

TEST_F(BabyRigTest, IdlePlaylistQueuesFiveHundredClipsThenHolds) {
    Random::seed(3);
    std::vector<uint32_t> draws;
    // Clips at every third place use no draw, which leaves 500 - 166 = 334 values. Seeding again
    // afterwards makes the playlist draw the same sequence.
    for (int a = 1; a <= 500; ++a)
        if (a % 3 != 0) draws.push_back(Random::system32());
    Random::seed(3);
    BabyRig::queueIdlePlaylist(baby.get());
    auto* state = baby->getState();
    EXPECT_EQ(state->getCurrent(0)->queued, 499u);
    // Play them all and check the order: "Idle_EB" every third, else by the draw.
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(baby.get());
    Director::getInstance()->runWithScene(scene.get());
    size_t drawn = 0;
    int randoms = 0;
    for (int a = 1; a <= 500; ++a) {
        // The draw index moves only on clips that use a draw: clips 1 and 2 take draws 0 and 1,
        // clip 3 takes none, clip 4 takes draw 2.
        const char* expected = a % 3 == 0 ? "Idle_EB" : (draws[drawn++] % 4 == 0 ? "Random" : "Idle");
        randoms += std::string_view(expected) == "Random";
        ASSERT_EQ(state->getCurrent(0)->animation, expected) << "clip " << a;
        step(30);  // each clip lasts 0.5 s
    }
    // One chance in four over 334 draws gives about 83, so these bounds leave wide room on both
    // sides.
    EXPECT_GT(randoms, 40);
    EXPECT_LT(randoms, 130);
    step(60);
    EXPECT_TRUE(state->getCurrent(0)->finished);  // holds its last pose
}
