// The game in a real window, on a virtual X server (Xvfb) the suite starts itself, with SDL's
// dummy audio driver for the mixer. A replay in the window traces exactly as headless and its
// screenshot holds the same pixels; window input becomes the same trace as scripted input.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PackOptions.h"
#include "scene/Stage.h"
#include "ScreenNodes.h"
#include "base/Math.h"
#include "core/Dialogs.h"
#include "core/Director.h"
#include "kit/mHelper.h"
#include "platform/GLView.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "sdl/SdlWindow.h"
#include "Session.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "WindowRunner.h"

namespace {

// The environment every window here runs in: the display, the dummy audio driver, and no
// session bus (the test machine has none; SDL's failed attempt to reach one leaks inside
// libdbus, which the sanitizer build would report).
std::string windowEnvironment(const std::string& display) {
    // The result ends in a space and goes directly before a program name, so the shell sets these
    // variables for that one command and the test process keeps its own.
    return "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: ";
}

// The redirection binds to the last command of an && chain, which is the program under test, so
// its error messages land in the captured output too.
CommandRun runShell(const std::string& command) { return runCommand(command + " 2>&1"); }

engine::Image readPng(const std::string& path) {
    std::vector<uint8_t> data;
    engine::FileUtils::readFile(path, data);
    // A file that cannot be decoded gives a default image instead of an error, so a failed
    // screenshot shows up in the checks on size or content.
    return engine::decodePng(data).value_or(engine::Image());
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
    int worst = 0;
    // Goes byte by byte, so alpha counts like a colour: 200 against 203 in one channel, with all
    // else equal, gives 3.
    for (size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

bool hasOpaquePixel(const engine::Image& image) {
    // Pixels are four bytes with alpha last, so the alphas sit at 3, 7, 11 and so on. An empty
    // image gives false.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] == 255) return true;
    return false;
}

// Owns the X server shared by the tests of a suite. Both suites built on this class run the static
// pair below, so each starts and ends a server of its own, and the pointer is null in between.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without Xvfb the pointer stays null, which SetUp turns into a skip of each test.
        if (VirtualDisplay::installed()) display = new VirtualDisplay();
    }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        // A missing Xvfb skips, but one that is installed and gives no display name is a failure.
        if (!display) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    }

    static VirtualDisplay* display;
};
VirtualDisplay* WindowTest::display = nullptr;

// ---- the nursery program in a window

using WindowProgramTest = WindowTest;

TEST_F(WindowProgramTest, AReplayInTheWindowTracesAndLooksAsHeadless) {
    TempDir dir;
    dir.write("replay.script",
              "wait 1\n"
              "tap 512 384\n"
              "drag 100 100 600 500 0.2\n"
              "key back\n"
              "background\n"
              "wait 0.1\n"
              "foreground\n"
              "frames 3\n"
              "screenshot shot.png\n"
              "dump -\n"
              "quit\n"
              "wait 5\n");  // never reached
    // Each run gets its own directory because the trace, the store and the screenshot have the
    // same relative names in both; the script lies one level up, where both can reach it.
    for (const char* run : {"window", "headless"}) std::filesystem::create_directories(dir.path + run);
    const std::string common = std::string(NURSERY_BINARY) + " --script ../replay.script --trace trace.txt" +
                               " --seed 7 --screen 1136x640 --writable store";
    const CommandRun window = runShell("cd " + dir.path + "window && " + windowEnvironment(display->name()) + common);
    const CommandRun headless = runShell("cd " + dir.path + "headless && " + common + " --headless");
    ASSERT_EQ(window.code, 0) << window.out;
    ASSERT_EQ(headless.code, 0) << headless.out;

    const std::string trace = dir.read("window/trace.txt");
    // The whole files are compared, time stamps included, so a line or a frame that only one of
    // the modes produces fails here.
    EXPECT_EQ(trace, dir.read("headless/trace.txt"));
    // The tap went through the window's view to the scene's touch listener.
    EXPECT_NE(trace.find("1.000 touch began 512 384\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" log Vec2(512.00,384.00)\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" loop stop\n"), std::string::npos) << trace;

    const engine::Image shot = readPng(dir.path + "window/shot.png");
    EXPECT_EQ(shot.width, 1136);
    EXPECT_EQ(shot.height, 640);
    // The window's and the offscreen context's rasterisers may round a filtered edge apart.
    EXPECT_LE(largestDifference(shot, readPng(dir.path + "headless/shot.png")), 1);
}

// In the window the game's log lines go to nursery.log in the writable directory; standard
// error gets only the warnings (a broken picture here), or every line with --verbose. The
// trace is the same either way.
TEST_F(WindowProgramTest, TheLogGoesToItsFileAndStandardErrorCarriesOnlyWarnings) {
    TempDir dir;
    dir.write("tap.script", "wait 1\ntap 512 384\nquit\n");
    dir.write("art/Splash_Bg.png", "not a picture");
    const std::string command = windowEnvironment(display->name()) + NURSERY_BINARY + " --script " + dir.path +
                                "tap.script --art " + dir.path + "art --writable " + dir.path + "store";
    const CommandRun quiet = runCommand(command + " --trace " + dir.path + "quiet.txt 2>" + dir.path + "quiet.err");
    ASSERT_EQ(quiet.code, 0) << dir.read("quiet.err");
    const std::string log = dir.read("store/nursery.log");
    EXPECT_EQ(log.rfind("0.000 nursery " NURSERY_VERSION "\n", 0), 0u) << log.substr(0, 80);
    EXPECT_NE(log.find("1.033 Vec2(512.00,384.00)\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" warning: asset unreadable: \"Splash_Bg.png\"\n"), std::string::npos) << log;
    EXPECT_EQ(dir.read("quiet.err"), "nursery: asset unreadable: \"Splash_Bg.png\"\n");

    const CommandRun verbose =
        runCommand(command + " --verbose --trace " + dir.path + "verbose.txt 2>" + dir.path + "verbose.err");
    ASSERT_EQ(verbose.code, 0) << dir.read("verbose.err");
    const std::string echoed = dir.read("verbose.err");
    EXPECT_NE(echoed.find("\nVec2(512.00,384.00)\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("\nasset unreadable: \"Splash_Bg.png\"\n"), std::string::npos) << echoed;
    EXPECT_EQ(dir.read("verbose.txt"), dir.read("quiet.txt"));
    EXPECT_EQ(dir.read("store/nursery.log.1"), log) << "the run before is kept";
}

// A plain TEST, since it needs no X server and so runs without Xvfb too. Forcing the x11 driver
// keeps SDL from falling back to another one that might open.
TEST(WindowProgram, WithoutADisplayTheProgramSaysSoAndExitsTwo) {
    TempDir dir;
    dir.write("a.script", "wait 1\nquit\n");
    // A display nobody serves.
    const CommandRun r = runShell(windowEnvironment(":65000") + "SDL_VIDEODRIVER=x11 " + NURSERY_BINARY + " --script " +
                                 dir.path + "a.script --writable " + dir.path + "store");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("nursery: cannot open a window: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; run with --headless"), std::string::npos) << r.out;
}

TEST(WindowProgram, ABadScriptStopsBeforeTheWindowOpens) {
    TempDir dir;
    dir.write("bad.script", "wait 1\nfly 3\n");
    const CommandRun r = runShell("DISPLAY=:65000 SDL_VIDEODRIVER=x11 " + std::string(NURSERY_BINARY) + " --script " +
                                 dir.path + "bad.script");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot open a window"), std::string::npos) << r.out;
}

// ---- the window runner in this process

class WindowRunnerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it is
        // checked again here, before display, which may be null, is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // SDL reads these when its video and audio start, so they must be set before open(). They
        // are set again for each test, which also undoes the audio driver that one test replaces.
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    // Members are destroyed in reverse order, so trace would go before runner, whose callback
    // appends to it. Resetting here ends the runner while trace and store still exist.
    void TearDown() override { runner.reset(); }

    void open(int width, int height, WindowSettings settings = {}) {
        Options o;
        o.screenWidth = width;
        o.screenHeight = height;
        o.assets = assets;
        o.writable = store.path;
        settings.paced = false;
        runner = std::make_unique<WindowRunner>(o, [this](const std::string& l) { trace.push_back(l); }, settings);
        std::string error;
        ASSERT_TRUE(runner->start(error)) << error;
        runner->frames(2);  // the window's own start-up events are taken
        mark = trace.size();
    }
    // Trace lines since the mark, without their time stamps.
    std::vector<std::string> since() const {
        std::vector<std::string> out;
        for (size_t i = mark; i < trace.size(); ++i) out.push_back(trace[i].substr(trace[i].find(' ') + 1));
        return out;
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    void key(Uint32 type, SDL_Keycode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        push(e);
    }
    void windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = runner->window().id();
        e.window.event = event;
        push(e);
    }

    TempDir store;
    std::string assets = "assets";
    std::unique_ptr<WindowRunner> runner;
    std::vector<std::string> trace;
    size_t mark = 0;
};

TEST_F(WindowRunnerTest, WindowInputReadsLikeScriptedInput) {
    open(1024, 768);
    mouse(SDL_MOUSEBUTTONDOWN, 512, 384);  // window pixels from the top-left
    mouse(SDL_MOUSEMOTION, 600, 300);
    mouse(SDL_MOUSEMOTION, 700, 200);  // moves within a frame become one, at the latest point
    mouse(SDL_MOUSEBUTTONUP, 700, 200);
    mouse(SDL_MOUSEMOTION, 20, 20);  // no button: no touch
    key(SDL_KEYUP, SDLK_a);
    key(SDL_KEYUP, SDLK_ESCAPE);
    runner->frames(2);
    EXPECT_EQ(since(), (std::vector<std::string>{"touch began 512 384", "touch moved 700 568", "touch ended 700 568",
                                                 "key 6", "log Vec2(700.00,568.00)"}));

    mark = trace.size();
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);  // one trip to the background, however announced
    runner->frames(1);
    EXPECT_TRUE(runner->isInBackground());
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    runner->frames(1);
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(since(), (std::vector<std::string>{"loop stop", "loop start"}));
}

TEST_F(WindowRunnerTest, APressEndsWhenTheWindowGoesAway) {
    open(1024, 768);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 668);
    mouse(SDL_MOUSEMOTION, 200, 568);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    mouse(SDL_MOUSEBUTTONUP, 300, 468);  // too late: the touch has ended
    runner->frames(1);
    EXPECT_EQ(since(), (std::vector<std::string>{"touch began 100 100", "touch moved 200 200", "touch ended 200 200",
                                                 "loop stop"}));
}

// The extent of the pixels near `colour` inside `box` (pixels from the top-left), as
// width / height; 0 when none match.
double shapeOfColour(const engine::Image& image, engine::Rect box, engine::Color4B colour) {
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int y = std::max(0, int(box.getMinY())); y < std::min(image.height, int(box.getMaxY())); ++y)
        for (int x = std::max(0, int(box.getMinX())); x < std::min(image.width, int(box.getMaxX())); ++x) {
            const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            if (std::abs(p[0] - colour.r) > 12 || std::abs(p[1] - colour.g) > 12 || std::abs(p[2] - colour.b) > 12)
                continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return right < 0 ? 0 : double(right - left + 1) / double(bottom - top + 1);
}

bool hasColourAt(const engine::Image& image, int x, int y, engine::Color4B c) {
    const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == 255;
}

TEST_F(WindowRunnerTest, AnotherShapeKeepsThePicturesShapeBetweenBands) {
    struct Case {
        int width, height;
        engine::Rect picture;  // in window pixels from the top-left
        engine::Vec2 onBand;   // (-1, -1): there are no bands
    };
    const Case cases[] = {
        {1200, 600, engine::Rect(200, 0, 800, 600), engine::Vec2(100, 300)},  // pillarbox
        {1024, 768, engine::Rect(0, 0, 1024, 768), engine::Vec2(-1, -1)},     // the launch shape again
        {700, 900, engine::Rect(0, 187, 700, 525), engine::Vec2(350, 100)},   // letterbox
    };
    const engine::Color4B thumbColour{0xE7, 0x4C, 0x3C, 255};  // Main_Thumb_1.png, a circle (bath)
    WindowSettings settings;
    settings.paced = false;
    Options o;
    o.scene = "Main_Level";
    o.assets = assetPackDir();
    o.writable = store.path;
    runner = std::make_unique<WindowRunner>(o, [this](const std::string& l) { trace.push_back(l); }, settings);
    std::string error;
    ASSERT_TRUE(runner->start(error)) << error;
    runner->frames(60);  // the thumbnails have popped in
    engine::Vec2 thumb;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_SetWindowSize(runner->window().handle(), c.width, c.height);
        runner->frames(2);
        ASSERT_EQ(runner->window().drawableSize(), engine::Size(float(c.width), float(c.height)));
        EXPECT_EQ(runner->window().pictureRect(), c.picture);
        EXPECT_EQ(engine::Stage::get().view()->getFrameSize(), c.picture.size);
        EXPECT_EQ(engine::Stage::get().designSize(), engine::Size(1024, 768));

        ASSERT_TRUE(runner->screenshot(store.path + "shaped.png"));
        const engine::Image shot = readPng(store.path + "shaped.png");
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        // The thumbnail, found where the game put it, is as round on screen as in the design
        // (it breathes: its height is a little less than its width at times).
        const engine::Node* node = findDrawnNodeShowing(*shownScene(), "Main_Thumb_1.png", 1);
        ASSERT_TRUE(node);
        const engine::Rect box = screenBox(*node);
        const engine::Vec2 view =
            engine::Stage::get().designToView(engine::Vec2(box.getMidX(), box.getMidY()));
        thumb = engine::Vec2(view.x + c.picture.getMinX(), view.y + c.picture.getMinY());
        const float reach = 130 * c.picture.size.width / 1024;
        const double shape =
            shapeOfColour(shot, engine::Rect(thumb.x - reach, thumb.y - reach, 2 * reach, 2 * reach), thumbColour);
        EXPECT_NEAR(shape / (box.size.width / box.size.height), 1.0, 0.02);
        if (c.onBand.x < 0) continue;
        EXPECT_TRUE(hasColourAt(shot, int(c.onBand.x), int(c.onBand.y), engine::SdlWindow::kBandColor));
        EXPECT_TRUE(hasColourAt(shot, 0, 0, engine::SdlWindow::kBandColor));
        EXPECT_TRUE(hasColourAt(shot, c.width - 1, c.height - 1, engine::SdlWindow::kBandColor));
        // A press on a band is nobody's touch, and so is its release on the thumbnail.
        mark = trace.size();
        mouse(SDL_MOUSEBUTTONDOWN, int(c.onBand.x), int(c.onBand.y));
        mouse(SDL_MOUSEMOTION, int(thumb.x), int(thumb.y));
        mouse(SDL_MOUSEBUTTONUP, int(thumb.x), int(thumb.y));
        runner->frames(2);
        for (const std::string& line : since()) EXPECT_NE(line.rfind("touch ", 0), 0u) << line;
    }
    // A click on the thumbnail in the last shape still opens its area.
    mark = trace.size();
    mouse(SDL_MOUSEBUTTONDOWN, int(thumb.x), int(thumb.y));
    mouse(SDL_MOUSEBUTTONUP, int(thumb.x), int(thumb.y));
    runner->frames(2);
    const std::vector<std::string> got = since();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].rfind("touch began ", 0), 0u) << got[0];
    EXPECT_NE(std::find(got.begin(), got.end(), "scene replace Bathview fade=0.8"), got.end());
}

TEST(WindowShape, TheLargestRectangleOfTheOpeningShapeCentred) {
    using engine::Rect;
    using engine::SdlWindow;
    EXPECT_EQ(SdlWindow::fitShape({1024, 768}, {1024, 768}), Rect(0, 0, 1024, 768));
    EXPECT_EQ(SdlWindow::fitShape({2048, 1536}, {1024, 768}), Rect(0, 0, 2048, 1536));
    EXPECT_EQ(SdlWindow::fitShape({1025, 768}, {1024, 768}), Rect(0, 0, 1025, 768));  // rounding, not a band
    EXPECT_EQ(SdlWindow::fitShape({1920, 1200}, {1024, 768}), Rect(160, 0, 1600, 1200));
    EXPECT_EQ(SdlWindow::fitShape({800, 1000}, {1136, 640}), Rect(0, 274, 800, 451));
    EXPECT_EQ(SdlWindow::fitShape({0, 0}, {1024, 768}), Rect(0, 0, 0, 0));  // minimised
}

TEST_F(WindowRunnerTest, F12WritesTheNextFreeScreenshotName) {
    open(640, 480);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(store.path);
    store.write("screenshot-1.png", "taken");
    key(SDL_KEYDOWN, SDLK_F12);
    runner->frames(1);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(since(), std::vector<std::string>{"screenshot \"screenshot-2.png\""});
    EXPECT_EQ(store.read("screenshot-1.png"), "taken");
    EXPECT_EQ(readPng(store.path + "screenshot-2.png").width, 640);
}

TEST_F(WindowRunnerTest, ClosingTheWindowEndsThePlay) {
    open(640, 480);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(runner->run({}), 0);  // no script: plays until closed
    EXPECT_TRUE(runner->hasEnded());
}

// The dialogs are the engine's: they appear, and answer clicks, on an X server with none of the
// fonts a desktop message box needs.
class FontlessWindowTest : public WindowRunnerTest {
protected:
    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        if (VirtualDisplay::installed()) fontless = new VirtualDisplay("built-ins");
    }
    static void TearDownTestSuite() {
        delete fontless;
        fontless = nullptr;
        WindowTest::TearDownTestSuite();
    }
    void SetUp() override {
        WindowRunnerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(fontless && !fontless->name().empty()) << "Xvfb did not start without fonts";
        setenv("DISPLAY", fontless->name().c_str(), 1);
    }
    // A click on the shown dialog's button, as the window's mouse gives it.
    void click(const std::string& button) {
        engine::Dialog* dialog = engine::shownDialog();
        ASSERT_TRUE(dialog) << button;
        const std::optional<engine::Vec2> at = dialog->buttonCentre(button);
        ASSERT_TRUE(at) << button;
        const engine::Vec2 view = engine::Stage::get().designToView(*at);
        const engine::Rect picture = runner->window().pictureRect();
        mouse(SDL_MOUSEBUTTONDOWN, int(view.x + picture.getMinX()), int(view.y + picture.getMinY()));
        mouse(SDL_MOUSEBUTTONUP, int(view.x + picture.getMinX()), int(view.y + picture.getMinY()));
        runner->frames(2);
    }
    std::vector<std::string> logsSince(size_t from) const {
        std::vector<std::string> out;
        for (size_t i = from; i < trace.size(); ++i)
            if (const size_t at = trace[i].find(" log host: "); at != std::string::npos) out.push_back(trace[i].substr(at + 5));
        return out;
    }

    static VirtualDisplay* fontless;
};
VirtualDisplay* FontlessWindowTest::fontless = nullptr;

TEST_F(FontlessWindowTest, TheExitQuestionAndTheGateAreShownAndAnsweredByClicks) {
    WindowSettings settings;
    std::vector<uint32_t> draws{0, 1, 2, 3};  // the sums 2 + 8, 2 + 9, 3 + 7, then 3 + 8
    settings.host.random = [draws]() mutable {
        const uint32_t r = draws.empty() ? 0 : draws.front();
        if (!draws.empty()) draws.erase(draws.begin());
        return r;
    };
    assets = assetPackDir();
    open(1024, 768, settings);

    // The exit question shows its door over the game; stay plays on.
    mHelper::showExitDialog();
    runner->frames(1);
    ASSERT_TRUE(engine::shownDialog());
    ASSERT_TRUE(runner->screenshot(store.path + "question.png"));
    const engine::Image shot = readPng(store.path + "question.png");
    EXPECT_TRUE(hasColourAt(shot, 512, 768 - 384 - 40 - 50, engine::Color4B{0xA0, 0x52, 0x2D, 255}));  // the door
    click("stay");
    EXPECT_FALSE(engine::shownDialog());
    EXPECT_FALSE(runner->hasEnded());

    // The gate: a wrong answer is refused, three close it, the right one passes.
    size_t mark = trace.size();
    mHelper::MoreApps();
    runner->frames(1);
    for (const char* key : {"1", "1", "ok"}) click(key);  // 11, not 10
    EXPECT_TRUE(engine::shownDialog());
    for (const char* key : {"1", "0", "ok", "1", "1", "ok"}) click(key);  // 10, not 11; 11, not 10
    EXPECT_FALSE(engine::shownDialog());
    EXPECT_EQ(logsSince(mark), std::vector<std::string>{"host: more apps: the parental gate was not passed (three wrong answers)"});
    mark = trace.size();
    mHelper::MoreApps();
    runner->frames(1);
    for (const char* key : {"1", "1", "ok"}) click(key);
    EXPECT_EQ(logsSince(mark), std::vector<std::string>{"host: more apps asked for by a grown-up (the desktop opens no links)"});

    // Leave closes the window.
    mark = trace.size();
    mHelper::showExitDialog();
    runner->frames(1);
    engine::Dialog* dialog = engine::shownDialog();
    ASSERT_TRUE(dialog);
    const engine::Vec2 leave = engine::Stage::get().designToView(*dialog->buttonCentre("leave"));
    mouse(SDL_MOUSEBUTTONDOWN, int(leave.x), int(leave.y));
    mouse(SDL_MOUSEBUTTONUP, int(leave.x), int(leave.y));
    runner->frames(3);  // taken after one frame, delivered in the next
    EXPECT_TRUE(runner->hasEnded());
    EXPECT_EQ(logsSince(mark), std::vector<std::string>{"host: quit chosen in the exit dialog"});
}

TEST_F(WindowRunnerTest, WithoutASoundDeviceTheGameRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    open(640, 480);
    bool logged = false;
    for (const std::string& line : trace)
        if (line.find(" log audio: ") != std::string::npos && line.find("; playing without sound") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
    ASSERT_EQ(nursery_script_line(runner->game(), "tap 100 100", 11), NURSERY_OK);
    EXPECT_FALSE(runner->hasEnded());
}

// The window draws exactly what the offscreen renderer draws: the same scene, sprites turned,
// scaled and see-through over each other, read back from both.
TEST_F(WindowRunnerTest, TheWindowShowsWhatHeadlessDraws) {
    auto addPictures = [] {
        engine::Image gradient(64, 32);
        for (int y = 0; y < gradient.height; ++y)
            for (int x = 0; x < gradient.width; ++x) {
                uint8_t* p = gradient.pixels.data() + (size_t(y) * 64 + size_t(x)) * 4;
                p[0] = uint8_t(x * 4);
                p[1] = uint8_t(y * 8);
                p[2] = 160;
                p[3] = 255;
            }
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        auto* turned = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(gradient, "gradient"));
        turned->setPosition(400, 300);
        turned->setRotation(30);
        turned->setScale(5, 4);
        scene->addChild(turned);
        engine::Image tint(16, 16);
        for (size_t i = 0; i < tint.pixels.size(); i += 4) {
            tint.pixels[i] = 0;
            tint.pixels[i + 1] = 100;
            tint.pixels[i + 2] = 0;
            tint.pixels[i + 3] = 128;  // premultiplied: half-transparent green
        }
        auto* glass = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(tint, "glass"));
        glass->setPosition(600, 400);
        glass->setScale(20);
        scene->addChild(glass);
    };

    open(800, 600);
    addPictures();
    runner->frames(1);
    ASSERT_TRUE(runner->screenshot(store.path + "window.png"));
    runner.reset();

    Options o;
    o.headless = true;
    o.screenWidth = 800;
    o.screenHeight = 600;
    o.assets = "assets";
    {
        Session headless(o, nullptr);
        std::string error;
        ASSERT_TRUE(headless.start(error)) << error;
        headless.frames(2);
        addPictures();
        headless.frames(1);
        ASSERT_TRUE(headless.screenshot(store.path + "headless.png"));
    }
    const engine::Image window = readPng(store.path + "window.png");
    EXPECT_TRUE(hasOpaquePixel(window));
    EXPECT_LE(largestDifference(window, readPng(store.path + "headless.png")), 1);
}

}  // namespace
