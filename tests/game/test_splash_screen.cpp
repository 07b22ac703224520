/*
 * Starts the game up to its splash scene and checks the nodes it builds, its jingle, its hand-over
 * to the title, its answers to taps and its squeeze on a wide screen. Each test calls launch()
 * first, because logo() and jingles() read the layer and the trace that it fills. Inputs are
 * judged by the events after a mark taken just before them, node state through probe.
 */
#include <gtest/gtest.h>

#include "PackOptions.h"
#include "scene/SkeletonAnimation.h"
#include "SceneProbe.h"
#include "SessionFixture.h"
#include "start/AppDelegate.h"

using namespace engine;

namespace {

class SplashTest : public SessionFixture {
protected:
    // Launches the game as the platform does: the splash is the first scene.
    void launch(int w = 1024, int h = 768) {
        start(packOptions(w, h));
        session->frames(1);
    }
    SkeletonAnimation* logo() {
        for (Node* n : probe::layer()->getChildren())
            if (auto* s = dynamic_cast<SkeletonAnimation*>(n)) return s;
        return nullptr;
    }
    // Counts the events that begin with the jingle's play line, whatever follows on it; rfind with
    // position 0 is a starts-with test. `from` is an index into the trace, such as an earlier
    // trace.size().
    size_t jingles(size_t from = 0) const {
        size_t n = 0;
        for (const auto& e : events(from)) n += e.rfind("sfx play \"QuillbyGames.mp3\"", 0) == 0;
        return n;
    }
};

}  // namespace

TEST_F(SplashTest, BuildsItsThreeNodesAndPlaysTheJingle) {
    launch();
    const auto& nodes = probe::layer()->getChildren();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->assetFile(), "Splash_Bg.png");
    EXPECT_EQ(nodes[1]->assetFile(), "Flyer.png");
    EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 1u);  // the endless turn
    EXPECT_EQ(nodes[0]->getPosition(), Vec2(512, 384));
    SkeletonAnimation* l = logo();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getPosition(), Vec2(512, 260));
    EXPECT_FLOAT_EQ(l->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(l->getScaleY(), 0.7f);
    ASSERT_TRUE(l->getState()->getCurrent(1));
    EXPECT_EQ(l->getState()->getCurrent(1)->animation, "Entry3");
    EXPECT_TRUE(l->getState()->getCurrent(1)->loop);
    EXPECT_EQ(jingles(), 1u);
    for (const auto& e : events()) EXPECT_EQ(e.rfind("log asset", 0), std::string::npos) << e;
}

TEST_F(SplashTest, HandsOverToTheTitleAfterFiveSecondsWithoutAFade) {
    launch();
    // The frame run by launch() plus 4.9 seconds still ends short of 5.000; the further 0.2 passes
    // it.
    session->wait(4.9);
    EXPECT_EQ(probe::runningSceneName(), "SplashScreen");
    session->wait(0.2);
    bool found = false;
    // Compares the raw line with its time stamp, which events() strips.
    for (const auto& line : trace) found |= line == "5.000 scene replace Main_Screen fade=0";
    EXPECT_TRUE(found);
    EXPECT_EQ(probe::runningSceneName(), "Main_Screen");
}

TEST_F(SplashTest, OnlyTheLogoAnswersTapsAndTheBackKeyIsIgnored) {
    launch();
    const size_t mark = trace.size();
    session->tap(Vec2(20, 740));  // far from the logo
    EXPECT_EQ(jingles(mark), 0u);
    session->tap(probe::screenCentre(logo()));
    EXPECT_EQ(jingles(mark), 1u);
    session->tap(probe::screenCentre(logo()));
    EXPECT_EQ(jingles(mark), 2u);  // overlapping copies
    const size_t beforeKey = trace.size();
    session->key(6);
    EXPECT_EQ(events(beforeKey), std::vector<std::string>{"key 6"});
}

TEST_F(SplashTest, WideScreenSqueezesTheWholeLayer) {
    launch(1136, 640);
    // A fixed factor, not the ratio of the shapes: 4:3 over 1136:640 would give about 0.7512.
    EXPECT_FLOAT_EQ(probe::layer()->getScaleX(), 0.75f);
    const Rect logoBox = probe::screenBox(logo());
    // The bounding box is in the layer's own coordinates, so it lacks the layer's scale that the
    // screen box includes.
    const Rect unsqueezed = logo()->getBoundingBox();
    EXPECT_NEAR(logoBox.size.width, unsqueezed.size.width * 0.75f, 0.01);
}
