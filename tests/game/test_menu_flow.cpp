#include <gtest/gtest.h>

#include "PackOptions.h"
#include "SceneProbe.h"
#include "SessionFixture.h"
#include "TestScreens.h"
#include "TraceMatch.h"

using namespace engine;

namespace {

// The first child of the running scene's layer that shows `file`.
Node* shown(const std::string& file) {
    const auto nodes = probe::childrenShowing(probe::layer(), file);
    return nodes.empty() ? nullptr : nodes.front();
}

class MenuFlowTest : public SessionFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

}  // namespace

// A whole session as a child plays it: splash, title, hub, an activity and back, by taps on
// what is drawn and by the back key.
TEST_P(MenuFlowTest, SplashTitleHubAndBack) {
    const auto [w, h] = GetParam();
    start(packOptions(w, h));
    session->wait(5.1);
    ASSERT_EQ(probe::runningSceneName(), "Main_Screen");
    session->wait(2.3);  // the title's intro

    Node* play = shown("Play.png");
    ASSERT_NE(play, nullptr);
    session->tap(probe::screenCentre(play));
    session->wait(1);
    ASSERT_EQ(probe::runningSceneName(), "Main_Level");
    session->wait(1);  // the thumbnails' pop-in

    Node* dressUp = shown("Main_Thumb_2.png");
    ASSERT_NE(dressUp, nullptr);
    session->tap(probe::screenCentre(dressUp));
    session->wait(1);
    EXPECT_EQ(probe::runningSceneName(), "DressUP");
    session->key(6);
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    session->key(6);
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "Main_Screen");
    session->key(6);

    EXPECT_TRUE(inOrder(events(), {
        "scene run SplashScreen",
        "scene replace Main_Screen fade=0",
        "touch began",
        "scene replace Main_Level fade=0.8",
        "host showFullAd",
        "scene replace DressUP fade=0.8",
        "key 6",
        "scene replace Main_Level fade=0",
        "key 6",
        "scene replace Main_Screen fade=0",
        "key 6",
        "host showExitDialog",
    }));
    for (const auto& e : events()) EXPECT_FALSE(startsWith(e, "log asset")) << e;
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuFlowTest, ::testing::ValuesIn(screenSizes()),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
