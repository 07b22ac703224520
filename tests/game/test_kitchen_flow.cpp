// The kitchen's scenes joined up: the kitchen opens fruit picking and the milk pipe puzzle, whose
// next buttons (their areas answer before they show) open the juice bar and the milk bottle.
#include <gtest/gtest.h>

#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

class KitchenFlowTest : public SceneTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void openKitchen() {
        const auto [width, height] = GetParam();
        open("Food_Level", width, height);
        session->wait(1.5);  // the thumbnails have grown in
    }
    // Taps `file` and lets the fade that follows run out.
    std::vector<std::string> tapAndArrive(const std::string& file) {
        std::vector<std::string> got = tapOn(find(file));
        session->wait(1);
        return got;
    }
    // The next button's area, while the button does not show yet.
    std::vector<std::string> tapHiddenNext() {
        Node* next = find("Main_Next.png");
        EXPECT_FALSE(next->isVisible());
        std::vector<std::string> got = tapOn(next);
        session->wait(1);
        return got;
    }
};

}  // namespace

TEST_P(KitchenFlowTest, FruitPickingLeadsToTheJuiceBarAndBack) {
    openKitchen();
    EXPECT_TRUE(inOrder(tapAndArrive("Food_Thumb_2.png"), {"host showFullAd", "scene replace Fruit_miniGame fade=0.8"}));
    ASSERT_EQ(probe::runningSceneName(), "Fruit_miniGame");
    EXPECT_TRUE(inOrder(tapHiddenNext(), {"host showFullAd", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                          "scene replace fruit_juice fade=0.8"}));
    ASSERT_EQ(probe::runningSceneName(), "fruit_juice");
    EXPECT_TRUE(inOrder(key(6), {"sfx stopall", "music stop", "sfx play \"fill_color.mp3\"", "scene replace Food_Level fade=0"}));
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "Food_Level");
}

TEST_P(KitchenFlowTest, TheMilkPipePuzzleLeadsToTheMilkBottleAndBack) {
    openKitchen();
    EXPECT_TRUE(inOrder(tapAndArrive("Food_Thumb_3.png"), {"host showFullAd", "scene replace MilkFlowLevel fade=0.8"}));
    ASSERT_EQ(probe::runningSceneName(), "MilkFlowLevel");
    EXPECT_TRUE(inOrder(tapHiddenNext(), {"host showFullAd", "scene replace MilkMake fade=0.8"}));
    ASSERT_EQ(probe::runningSceneName(), "MilkMake");
    EXPECT_TRUE(inOrder(key(6), {"scene replace Food_Level fade=0"}));
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "Food_Level");
}

INSTANTIATE_TEST_SUITE_P(Screens, KitchenFlowTest, ::testing::ValuesIn(screenSizes()),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
