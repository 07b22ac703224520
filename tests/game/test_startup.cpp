/*
 * Starts sessions at various screen sizes and checks what a launch leaves behind: the order of its
 * trace lines, the screen globals, the design size, the stored keys and the first scene. The
 * globals, caches and engine singletons are not members of the session, so they can carry values
 * from one start to the next. Tests therefore clear them, set them to opposite values or start
 * repeatedly to show that the launch itself sets them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Director.h"
#include "kit/mHelper.h"
#include "PackOptions.h"
#include "platform/UserDefault.h"
#include "render/TextureCache.h"
#include "scene/Stage.h"
#include "SessionFixture.h"
#include "start/AppDelegate.h"

using StartupTest = SessionFixture;

TEST_F(StartupTest, LaunchSequenceInOrder) {
    start(headlessOptions(1136, 640));
    const std::vector<std::string> launch{
        "start seed=1 screen=1136x640 assets=assets",
        "log 1136.000000 , 640.000000",
        "log Iphone5 is 1",
        "store set AdScaleRatio float 1",
        "store flush",
        "screen isIphone5=true iphonePos=167",
        "store set IsDraw bool false",
        "store flush",
    };
    const auto all = events();
    ASSERT_GE(all.size(), launch.size());
    // Compares just the first eight events, as the splash's set-up adds its own after them. The
    // size assertion above keeps the end iterator in range.
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + long(launch.size())), launch);
    // The splash is created (its set-up plays its jingle) and then run as the first scene.
    EXPECT_EQ(all.back(), "scene run SplashScreen");
    EXPECT_TRUE(isIphone5);
    EXPECT_EQ(iphonePos, 167);
    EXPECT_EQ(engine::Stage::get().designSize(), engine::Size(1024, 768));
}

TEST_F(StartupTest, ANamedSceneRunsInPlaceOfTheSplash) {
    // The cache outlives a session, so a logo skeleton left by an earlier test would spoil the
    // count below.
    skeleRendererCache.clear();
    start(packOptions(1136, 640, "Main_Level"));
    const auto all = events();
    // The launch as usual, then the named scene's set-up, and it runs first.
    EXPECT_EQ(all.at(5), "screen isIphone5=true iphonePos=167");
    // Index 7 is the last of the eight launch lines. With at(), a trace that is too short throws
    // and fails the test instead of reading past the end.
    EXPECT_EQ(all.at(7), "store flush");
    EXPECT_EQ(all.back(), "scene run Main_Level");
    for (const auto& e : all) {
        EXPECT_EQ(e.find("Splash"), std::string::npos) << e;
        EXPECT_EQ(e.find("Quillby"), std::string::npos) << e;
    }
    // Nothing of the splash was built: no logo skeleton cached, no picture of it loaded.
    EXPECT_EQ(skeleRendererCache.count("Quillby_games.json"), 0u);
    // Shows that the named scene did fill the cache, so the zero count above means something.
    EXPECT_FALSE(skeleRendererCache.empty());
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("Splash_Bg.png"), nullptr);
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey("Main_Thumb_1.png"), nullptr);
    session->frames(1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getName(), "Main_Level");
}

TEST_F(StartupTest, ScreenClassification) {
    // `wide` and `knownPhone` are independent: 1920x1080 is wide but not listed. `wide` goes with
    // the globals, `knownPhone` only with the number in the log line.
    struct Case { int w, h; bool wide; int knownPhone; float designW, designH; };
    // Wide means short side over long side is at most 0.7: 700/1000 is 0.7 and counts, 701/1000 is
    // 0.701 and does not. The design size follows the orientation, and a square gets 1024 both
    // ways.
    const Case cases[] = {
        {1024, 768, false, 0, 1024, 768},   // 4:3
        {768, 1024, false, 0, 768, 1024},   // the same held upright
        {1920, 1080, true, 0, 1024, 768},   // 16:9
        {1280, 800, true, 0, 1024, 768},    // 16:10
        {960, 640, true, 1, 1024, 768},     // 3:2, a listed phone
        {640, 960, true, 1, 768, 1024},
        {1000, 700, true, 0, 1024, 768},    // exactly 0.7 counts as wide
        {1000, 701, false, 0, 1024, 768},
        {1024, 1024, false, 0, 1024, 1024}, // square
        {2436, 1125, true, 1, 1024, 768},
        {1112, 834, false, 0, 1024, 768},   // a tablet, not listed
    };
    for (const Case& c : cases) {
        // Each case starts again in the same process, so a narrow screen after a wide one also
        // proves that the globals are reset.
        start(headlessOptions(c.w, c.h));
        EXPECT_EQ(isIphone5, c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(iphonePos, c.wide ? 167 : 0) << c.w << "x" << c.h;
        EXPECT_EQ(iphone5_Pos, 0);
        EXPECT_TRUE(hasEvent("log Iphone5 is " + std::to_string(c.knownPhone))) << c.w << "x" << c.h;
        EXPECT_EQ(engine::Stage::get().designSize(), engine::Size(c.designW, c.designH));
    }
}

TEST_F(StartupTest, EveryLaunchOverwritesTheLaunchKeys) {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/nursery-startup-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Options o = headlessOptions();
    o.writable = dir;
    start(o);
    auto* store = engine::UserDefault::getInstance();
    // Both values are the opposite of what a launch writes, so 1 and false can afterwards come
    // only from the second start.
    store->setFloatForKey("AdScaleRatio", 0.5f);
    store->setBoolForKey("IsDraw", true);
    store->flush();
    start(o);
    store->reload();
    // The defaults passed here and below differ from the expected values, so a missing key fails
    // the test too.
    EXPECT_EQ(store->getFloatForKey("AdScaleRatio", 0), 1.0f);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("IsDraw", true));
    // The session ends before its writable directory is removed.
    session.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(StartupTest, BackgroundAndForegroundOnlyStopAndRestartTheLoop) {
    start(headlessOptions());
    session->frames(1);
    const size_t mark = trace.size();
    session->background();
    session->frames(30);
    session->foreground();
    session->frames(1);
    EXPECT_EQ(events(mark), (std::vector<std::string>{"loop stop", "loop start"}));
    // One frame before and one after the pause; the 30 asked for in the background are not counted
    // and leave no trace line.
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 2u);
}
