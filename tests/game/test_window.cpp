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
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Session.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "WindowRunner.h"
#include "base/Math.h"
#include "core/Director.h"
#include "mHelper.h"
#include "platform/GLView.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "sdl/SdlWindow.h"

namespace {

// The environment every window here runs in: the display, the dummy audio driver, and no
// session bus (the test machine has none; SDL's failed attempt to reach one leaks inside
// libdbus, which the sanitizer build would report).
std::string windowEnvironment(const std::string& display) {
    return "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: ";
}

CommandRun runShell(const std::string& command) { return runCommand(command + " 2>&1"); }

engine::Image readPng(const std::string& path) {
    std::vector<uint8_t> data;
    engine::FileUtils::readFile(path, data);
    return engine::decodePng(data).value_or(engine::Image());
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

bool hasOpaquePixel(const engine::Image& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] == 255) return true;
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (VirtualDisplay::installed()) display = new VirtualDisplay();
    }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }
    void SetUp() override {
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
    for (const char* run : {"window", "headless"}) std::filesystem::create_directories(dir.path + run);
    const std::string common = std::string(NURSERY_BINARY) + " --script ../replay.script --trace trace.txt" +
                               " --seed 7 --screen 1136x640 --writable store";
    const CommandRun window = runShell("cd " + dir.path + "window && " + windowEnvironment(display->name()) + common);
    const CommandRun headless = runShell("cd " + dir.path + "headless && " + common + " --headless");
    ASSERT_EQ(window.code, 0) << window.out;
    ASSERT_EQ(headless.code, 0) << headless.out;

    const std::string trace = dir.read("window/trace.txt");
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
        if (IsSkipped() || HasFatalFailure()) return;
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    void TearDown() override { runner.reset(); }

    void open(int width, int height, WindowSettings settings = {}) {
        Options o;
        o.screenWidth = width;
        o.screenHeight = height;
        o.assets = "assets";
        o.writable = store.path;
        settings.paced = false;
        runner = std::make_unique<WindowRunner>(o, [this](const std::string& l) { trace.push_back(l); }, settings);
        std::string error;
        ASSERT_TRUE(runner->start(error)) << error;
        runner->session().frames(2);  // the window's own start-up events are taken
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
    runner->session().frames(2);
    EXPECT_EQ(since(), (std::vector<std::string>{"touch began 512 384", "touch moved 700 568", "touch ended 700 568",
                                                 "key 6", "log Vec2(700.00,568.00)"}));

    mark = trace.size();
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);  // one trip to the background, however announced
    runner->session().frames(1);
    EXPECT_TRUE(runner->isInBackground());
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    runner->session().frames(1);
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(since(), (std::vector<std::string>{"loop stop", "loop start"}));
}

TEST_F(WindowRunnerTest, APressEndsWhenTheWindowGoesAway) {
    open(1024, 768);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 668);
    mouse(SDL_MOUSEMOTION, 200, 568);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    mouse(SDL_MOUSEBUTTONUP, 300, 468);  // too late: the touch has ended
    runner->session().frames(1);
    EXPECT_EQ(since(), (std::vector<std::string>{"touch began 100 100", "touch moved 200 200", "touch ended 200 200",
                                                 "loop stop"}));
}

TEST_F(WindowRunnerTest, ResizingReStretchesTheDesignSpace) {
    open(1024, 768);
    SDL_SetWindowSize(runner->window().handle(), 800, 600);
    runner->session().frames(1);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    EXPECT_EQ(view->getFrameSize(), engine::Size(800, 600));
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), engine::Size(1024, 768));

    mark = trace.size();
    mouse(SDL_MOUSEBUTTONDOWN, 400, 300);
    mouse(SDL_MOUSEBUTTONUP, 400, 300);
    runner->session().frames(2);  // taken after one frame, delivered in the next
    EXPECT_EQ(since(), (std::vector<std::string>{"touch began 512 384", "touch ended 512 384",
                                                 "log Vec2(512.00,384.00)"}));

    EXPECT_TRUE(runner->session().screenshot(store.path + "resized.png"));
    const engine::Image shot = readPng(store.path + "resized.png");
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
}

TEST_F(WindowRunnerTest, F12WritesTheNextFreeScreenshotName) {
    open(640, 480);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(store.path);
    store.write("screenshot-1.png", "taken");
    key(SDL_KEYDOWN, SDLK_F12);
    runner->session().frames(1);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(since(), std::vector<std::string>{"screenshot \"screenshot-2.png\""});
    EXPECT_EQ(store.read("screenshot-1.png"), "taken");
    EXPECT_EQ(readPng(store.path + "screenshot-2.png").width, 640);
}

TEST_F(WindowRunnerTest, ClosingTheWindowOrQuittingInTheDialogEndsThePlay) {
    open(640, 480);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(runner->run({}), 0);  // no script: plays until closed
    EXPECT_TRUE(runner->session().hasEnded());

    runner.reset();
    WindowSettings settings;
    settings.host.ask = [](const HostDialog& d) { return d.buttons.size() == 2 ? 1 : -1; };  // "Quit"
    open(640, 480, settings);
    mHelper::showExitDialog();
    const uint64_t before = runner->session().framesPassed();
    EXPECT_EQ(runner->run({}), 0);
    EXPECT_EQ(runner->session().framesPassed(), before + 1);
    EXPECT_EQ(since(), (std::vector<std::string>{"host showExitDialog", "log host: quit chosen in the exit dialog"}));
}

TEST_F(WindowRunnerTest, WithoutASoundDeviceTheGameRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    open(640, 480);
    bool logged = false;
    for (const std::string& line : trace)
        if (line.find(" log audio: ") != std::string::npos && line.find("; playing without sound") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
    runner->session().tap({100, 100});
    EXPECT_FALSE(runner->session().hasEnded());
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
    runner->session().frames(1);
    ASSERT_TRUE(runner->session().screenshot(store.path + "window.png"));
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
