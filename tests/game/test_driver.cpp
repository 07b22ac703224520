/*
 * Checks the script driver at three levels: the parser on single lines, the nursery executable as
 * a child process, and a session inside the test process. The process tests feed a script through
 * standard input and judge the exit code and the printed trace, so they cover option handling as
 * well. The session tests use the fixture to look at the scene dump and at the pixels of a
 * screenshot. Times throughout rest on a fixed step of 60 frames a second.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kit/SceneFrame.h"
#include "kit/SceneRegistry.h"
#include "render/Image.h"
#include "scene/Scene.h"
#include "Script.h"
#include "SessionFixture.h"
#include "TestSupport.h"

namespace {

// Runs the nursery executable with `args`, feeding `script` on standard input.
using RunResult = CommandRun;
// Returns the exit code and the output. Standard error is merged into the output, so tests can
// search it for error messages too.
RunResult runNursery(const std::string& args, const std::string& script) {
    // Must be a writable array, since mkstemp replaces the X characters with the name it has
    // chosen.
    char path[] = "/tmp/nursery-script-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fputs(script.c_str(), f);
    // Closing flushes the script to disk, which has to happen before the child process reads it.
    std::fclose(f);
    const std::string cmd = std::string(NURSERY_BINARY) + " " + args + " < " + path + " 2>&1";
    const RunResult run = runCommand(cmd);
    std::remove(path);
    return run;
}

}  // namespace

TEST(ScriptParse, CommandsAndErrors) {
    std::string error;
    auto wait = parseScriptLine("wait 0.5  # half a second", 3, error);
    ASSERT_TRUE(wait);
    // Durations are turned into whole frames: 0.5 * 60 = 30, and for the drag below 0.1 * 60 = 6.
    EXPECT_EQ(wait->frames, 30);
    // A comment line and a bad line both give no command; only the error text tells them apart,
    // and here it must stay empty.
    EXPECT_FALSE(parseScriptLine("   # only a comment", 4, error));
    EXPECT_TRUE(error.empty());
    auto drag = parseScriptLine("drag 1 2 3 4 0.1", 5, error);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->frames, 6);
    EXPECT_EQ(parseScriptLine("key back", 6, error)->key, 6);
    // Covers a missing number, a word in place of a number, a negative time, a fractional frame
    // count, a missing key, an unknown command and a surplus word.
    for (const char* bad : {"tap 1", "tap x y", "wait -1", "frames 1.5", "key", "jump 1 2", "quit now"}) {
        EXPECT_FALSE(parseScriptLine(bad, 9, error)) << bad;
        EXPECT_EQ(error.rfind("line 9: ", 0), 0u) << bad << " -> " << error;
    }
}

TEST(Driver, SameInputsAndSeedGiveTheSameTrace) {
    // The script ends with a dump, so equal output means an equal scene tree as well as equal
    // events.
    const std::string script = "wait 1\ntap 100 100\ndrag 10 10 500 500 0.25\nkey back\nbackground\nwait 0.5\nforeground\ndump -\n";
    const RunResult a = runNursery("--headless --trace - --seed 7 --screen 1136x640", script);
    const RunResult b = runNursery("--headless --trace - --seed 7 --screen 1136x640", script);
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("0.000 start seed=7 screen=1136x640"), std::string::npos);
    EXPECT_NE(a.out.find(" touch began 100 100"), std::string::npos);
    EXPECT_NE(a.out.find(" dump {\"time\":"), std::string::npos);
}

TEST(Driver, BadLinesAndUnknownScenesExitTwo) {
    const RunResult bad = runNursery("--headless", "wait 1\nfly 3\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.out.find("line 2"), std::string::npos) << bad.out;

    const RunResult unknown = runNursery("--headless --scene NoSuchScene", "");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.out.find("SplashScreen"), std::string::npos) << unknown.out;
}

TEST(Driver, TimeStampsCountFrames) {
    const RunResult r = runNursery("--headless --trace -", "wait 1\nkey 3\nframes 2\nkey 4\n");
    EXPECT_NE(r.out.find("1.000 key 3"), std::string::npos) << r.out;
    // 1.050 seconds are 63 frames: the 60 of the wait, the 2 asked for, and one more that passes
    // between the two keys.
    EXPECT_NE(r.out.find("1.050 key 4"), std::string::npos) << r.out;
}

using DumpTest = SessionFixture;

TEST_F(DumpTest, DumpShowsTheRunningSceneTree) {
    start(headlessOptions());
    session->frames(1);
    const std::string json = session->dump();
    // One frame is 1 / 60 = 0.0167 seconds, and rfind with position 0 tests that the text starts
    // this way.
    EXPECT_EQ(json.rfind("{\"time\":0.0167,\"scene\":\"SplashScreen\",\"root\":{\"type\":\"Scene\"", 0), 0u) << json;
    EXPECT_NE(json.find("\"type\":\"SplashScreen\""), std::string::npos);
    EXPECT_NE(json.find("\"box\":[0,0,1024,768]"), std::string::npos) << json;
}

TEST(Driver, BannerCommandCallsTheHostEntryPoint) {
    const RunResult r = runNursery("--headless --trace -", "banner 0.1\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("0.000 log Banner Ad Loaded 0.100000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0.000 store set AdScaleRatio float 0.9"), std::string::npos) << r.out;
}

namespace {

// A scene that draws a red square at the centre of a white window.
class ScreenshotProbe : public FramedScene<ScreenshotProbe> {
public:
    static constexpr const char* kClassName = "ScreenshotProbe";

protected:
    void buildScene() override {
        addChild(engine::LayerColor::create({255, 255, 255, 255}));
        auto* square = engine::LayerColor::create({255, 0, 0, 255});
        square->setContentSize(engine::Size(100, 100));
        // Lets the anchor take effect, so that the position sets the middle of the square rather
        // than a corner.
        square->setIgnoreAnchorPointForPosition(false);
        square->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        square->setPosition(512, 384);
        addChild(square);
    }
};

}  // namespace

TEST_F(DumpTest, ScreenshotWritesTheDrawnFrameAtTheScreensPixelSize) {
    // Has to come before start(), which looks the scene up by this name.
    SceneRegistry::add(ScreenshotProbe::kClassName, &ScreenshotProbe::createScene);
    TempDir out;
    Options o = headlessOptions(1136, 640);
    o.scene = ScreenshotProbe::kClassName;
    start(o);
    std::string error;
    std::istringstream script("wait 0.1\nscreenshot " + out.path + "shot.png\n");
    ASSERT_EQ(session->runScript(script, error), 0) << error;
    // The script can succeed without a picture being written, so the event decides whether there
    // is a file to read.
    if (!hasEvent("screenshot \"" + out.path + "shot.png\"")) GTEST_SKIP() << "no GL context on this machine";
    const std::string bytes = out.read("shot.png");
    const auto image = engine::decodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1136);
    EXPECT_EQ(image->height, 640);
    auto pixel = [&](int x, int y) { const uint8_t* p = image->at(x, y); return std::array<int, 4>{p[0], p[1], p[2], p[3]}; };
    EXPECT_EQ(pixel(568, 320), (std::array<int, 4>{255, 0, 0, 255}));  // the square, squeezed but centred
    EXPECT_EQ(pixel(568, 20), (std::array<int, 4>{255, 255, 255, 255}));  // inside the squeezed layer
    // An alpha of 0 tells an undrawn pixel from a drawn white one.
    EXPECT_EQ(pixel(20, 20)[3], 0);  // left of it nothing is drawn
}
