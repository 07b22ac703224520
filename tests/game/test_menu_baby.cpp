// The baby in the two menus: its outfit, its idle, and the zones that make it react, on a 4:3
// and a wide screen.
#include <gtest/gtest.h>

#include "BabyZoneReactions.h"
#include "kit/BabyRig.h"
#include "kit/mHelper.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

struct Menu {
    const char* scene;
    size_t firstZone;  // the index of the face zone among the scene's "Face_Tuch.png" sprites
    int dress;
    int otherDress;
};
// The title has one more zone, over its fish tank, before the baby's.
const Menu kMenus[] = {{"Main_Screen", 1, 7, 5}, {"Main_Level", 0, 5, 7}};
void PrintTo(const Menu& menu, std::ostream* out) { *out << menu.scene; }

class MenuBabyTest : public SceneTest, public ::testing::WithParamInterface<std::tuple<Menu, std::pair<int, int>>> {
protected:
    const Menu& menu() const { return std::get<0>(GetParam()); }
    void openMenu() {
        const auto [width, height] = std::get<1>(GetParam());
        open(menu().scene, width, height);
    }
    // Opens the menu and waits until its intro is over.
    void openSettled() {
        openMenu();
        session->wait(2.5);
    }
    Node* zone(Zone z) const { return find("Face_Tuch.png", menu().firstZone + z); }
    static SkeletonAnimation* baby() { return findAs<SkeletonAnimation>("baby.json"); }
    static std::string playing() {
        const auto current = baby()->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }
};

}  // namespace

TEST_P(MenuBabyTest, TheBabyWearsItsMenuOutfitAndIdles) {
    openMenu();
    const std::string dress = "Dress_" + std::to_string(menu().dress);
    for (const std::string& shown : {dress, dress + "_l_arm", dress + "_r_arm", "U_wear_" + std::to_string(menu().dress)})
        EXPECT_EQ(mHelper::GetItemOpacity(baby(), shown.c_str()), 1) << shown;
    const std::string other = "Dress_" + std::to_string(menu().otherDress);
    for (const std::string& hidden : {other, std::string("Cap_Thumb_1"), std::string("Bed"), std::string("Pillow")})
        EXPECT_EQ(mHelper::GetItemOpacity(baby(), hidden.c_str()), 0) << hidden;
    for (const char* kept : {"1_1", "Toy_Thumb_handle", "u_wear"}) {
        SkeletonAnimation* fresh = BabyRig::create();
        EXPECT_EQ(mHelper::GetItemOpacity(baby(), kept), mHelper::GetItemOpacity(fresh, kept)) << kept;
    }
    EXPECT_EQ(playing(), "Idle_EB");
    EXPECT_EQ(baby()->getState()->getCurrent(0)->queued, 1u) << "a second idle queued behind the first";
}

TEST_P(MenuBabyTest, EachZoneMakesTheBabyReact) {
    for (const ZoneReaction& c : kZoneReactions) {
        SCOPED_TRACE(c.reaction);
        openSettled();
        const std::vector<std::string> got = tapOn(zone(c.zone));
        EXPECT_TRUE(inOrder(got, {"log Vec2(", std::string("sfx play \"") + c.sound + "\""}));
        EXPECT_EQ(countStarting(got, "sfx"), 1u);
        EXPECT_EQ(countStarting(got, "scene"), 0u);
        EXPECT_EQ(playing(), c.reaction);
        EXPECT_EQ(baby()->getState()->getCurrent(0)->queued, 1u) << "then idle again";
    }

    // The zone at the baby's left hand does nothing.
    openSettled();
    EXPECT_EQ(tapOn(zone(kLeftHand)).size(), 3u) << "touch began, touch ended and the touch point only";
    EXPECT_EQ(playing(), "Idle_EB");
}

TEST_P(MenuBabyTest, TheFaceReactsOnceUntilItHasCooledDown) {
    openSettled();
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);
    session->wait(2.0);
    const double noTime = baby()->getState()->getCurrent(0)->trackTime;
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play"), 0u);  // 2.03 s on: still cooling down
    EXPECT_EQ(playing(), "No");
    EXPECT_GT(baby()->getState()->getCurrent(0)->trackTime, noTime) << "the reaction was restarted";
    session->wait(0.5);
    EXPECT_EQ(countStarting(tapOn(zone(kFace)), "sfx play \"Front_No.mp3\""), 1u);  // 2.57 s on
    EXPECT_LT(baby()->getState()->getCurrent(0)->trackTime, 0.1);
}

// The test's name: the menu and the screen.
std::string menuCaseName(const ::testing::TestParamInfo<MenuBabyTest::ParamType>& info) {
    const auto& screen = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).scene) + "_" + std::to_string(screen.first) + "x" +
           std::to_string(screen.second);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuBabyTest,
                         ::testing::Combine(::testing::ValuesIn(kMenus),
                                            ::testing::ValuesIn(screenSizes())),
                         menuCaseName);
