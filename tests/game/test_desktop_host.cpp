// The desktop host: the album copy with a fake home directory; the exit question, the parental
// gate and the notice drawn over a headless game and answered by taps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "CallbackHost.h"
#include "DesktopHost.h"
#include "PackOptions.h"
#include "core/Dialogs.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/HostBridge.h"
#include "platform/Log.h"
#include "TestSupport.h"

namespace {

// Sets an environment variable for the life of the object (unset when value is null).
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv or unsetenv. An empty old_ means the variable did not exist,
    // which differs from one set to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Objects for the same variable must end in reverse order of creation, as nested scopes do, or
    // an older value would be put back last.
    ~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

class DesktopHostTest : public ::testing::Test {
protected:
    // root.path ends in a slash, so dropping its last character gives home. Both XDG variables are
    // unset so that the developer's own settings cannot leak into the expected paths.
    DesktopHostTest()
        : home(root.path.substr(0, root.path.size() - 1)),
          home_("HOME", home.c_str()),
          config_("XDG_CONFIG_HOME", nullptr),
          pictures_("XDG_PICTURES_DIR", nullptr) {}
    void SetUp() override {
        // FileUtils is one shared instance, so its path is kept here and put back in TearDown;
        // otherwise later tests would write into a deleted folder.
        previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(root.path + "writable/");
    }
    void TearDown() override { engine::FileUtils::getInstance()->setWritablePath(previousWritable); }

    DesktopHost host() {
        DesktopHostHooks hooks;
        hooks.quit = [this] { ++quits; };
        hooks.now = [] { return std::time_t(1700000000); };  // 2023-11-14, 22:13:20 UTC
        hooks.random = [this] { return draw; };
        hooks.log = logToTrace;
        hooks.writableDir = root.path + "writable/";
        return DesktopHost(std::move(hooks));
    }
    // The host's lines in the game's log, as the window wires them.
    static void logToTrace(const std::string& line) { engine::logLine(line); }
    static std::set<std::string> names(const std::string& dir) {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.insert(e.path().filename());
        return out;
    }

    TempDir root;
    std::string home;  // root, without the trailing slash
    ScopedEnv home_, config_, pictures_;
    std::string previousWritable;
    int quits = 0;
    uint32_t draw = 0;
};

}  // namespace

TEST_F(DesktopHostTest, PicturesFolderFollowsTheUserDirsFile) {
    EXPECT_EQ(DesktopHost::picturesDir(logToTrace), home + "/Pictures");  // nothing configured
    {
        ScopedEnv env("XDG_PICTURES_DIR", "/srv/pics");
        EXPECT_EQ(DesktopHost::picturesDir(logToTrace), "/srv/pics");
    }
    struct Case {
        const char* line;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", home + "/Bilder"},
        {"  XDG_PICTURES_DIR=\"/data/My \\\"Pics\\\"\"", "/data/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"relative/not/allowed\"", home + "/Pictures"},
        {"# XDG_PICTURES_DIR=\"/commented\"", home + "/Pictures"},
    };
    for (const Case& c : cases) {
        root.write(".config/user-dirs.dirs", std::string("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.line + "\n");
        EXPECT_EQ(DesktopHost::picturesDir(logToTrace), c.expected) << c.line;
    }
    // XDG_CONFIG_HOME moves the file.
    root.write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    ScopedEnv env("XDG_CONFIG_HOME", (root.path + "elsewhere").c_str());
    EXPECT_EQ(DesktopHost::picturesDir(logToTrace), home + "/Fotos");
}

// The file is sourced by shells: the last line setting the folder wins. Only a small regular
// file is read, without waiting; anything else is said in the log and ~/Pictures is used.
TEST_F(DesktopHostTest, PicturesFolderIsReadFromASmallRegularFileOnly) {
    const std::string file = root.path + ".config/user-dirs.dirs";
    root.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Last\"\n");
    EXPECT_EQ(DesktopHost::picturesDir(logToTrace), home + "/Last");

    const struct {
        const char* what;
        std::function<void()> make;
        std::string line;
    } cases[] = {
        {"a FIFO", [&] { ::mkfifo(file.c_str(), 0644); }, "not a regular file that can be read"},
        {"a link to /dev/zero", [&] { ::symlink("/dev/zero", file.c_str()); }, "not a regular file that can be read"},
        {"too large",
         [&] { root.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Big\"\n" + std::string(64 * 1024, '#')); },
         "larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        c.make();
        TraceCapture trace;
        EXPECT_EQ(DesktopHost::picturesDir(logToTrace), home + "/Pictures");
        EXPECT_EQ(trace.lines, std::vector<std::string>{"log album: ignoring \"" + file + "\": " + c.line});
    }
}

TEST_F(DesktopHostTest, SavingToTheAlbumNeverOverwrites) {
    // The clock hook gives a fixed instant; fixing the zone too makes the file name read 221320 on
    // any machine.
    ScopedEnv tz("TZ", "UTC");
    root.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    root.write("writable/Image_Save.png", "first picture");
    const std::string album = root.path + "Bilder";
    root.write("Bilder/nursery-20231114-221320.png", "someone else's");  // the first name is taken

    TraceCapture trace;
    DesktopHost desktop = host();
    const auto first = desktop.saveImageToAlbum();
    // The clock stands still, so the second save starts from the same name and has to go on to -3.
    // New content in the source shows that the first copy is independent of it.
    root.write("writable/Image_Save.png", "second picture");
    const auto second = desktop.saveImageToAlbum();

    // Stops here on failure, since the lines below dereference both results.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, album + "/nursery-20231114-221320-2.png");
    EXPECT_EQ(*second, album + "/nursery-20231114-221320-3.png");
    EXPECT_EQ(root.read("Bilder/nursery-20231114-221320.png"), "someone else's");
    EXPECT_EQ(root.read("Bilder/nursery-20231114-221320-2.png"), "first picture");
    EXPECT_EQ(root.read("Bilder/nursery-20231114-221320-3.png"), "second picture");
    EXPECT_EQ(trace.lines.back(), "log album: saved the picture as \"" + *second + "\"");
}

TEST_F(DesktopHostTest, NoSavedPictureSavesNothing) {
    TraceCapture trace;
    DesktopHost desktop = host();
    EXPECT_FALSE(desktop.saveImageToAlbum());
    EXPECT_EQ(trace.lines, std::vector<std::string>{"log album: nothing to save: \"" + root.path +
                                                    "writable/Image_Save.png\" is missing"});
    EXPECT_TRUE(names(root.path + "Pictures").empty());
}

TEST_F(DesktopHostTest, TheSaveRequestReachesTheAlbum) {
    root.write("writable/Image_Save.png", "picture");
    EXPECT_FALSE(host().request("SaveImageToAlbum"));
    EXPECT_EQ(names(root.path + "Pictures").size(), 1u);
}

TEST_F(DesktopHostTest, EverythingElseShowsNothingAndEveryQuestionIsNo) {
    DesktopHost desktop = host();
    TraceCapture trace;
    for (const char* method : {"showFullAd", "showBanner", "hideBanner", "showBoxAd", "hideBoxAd", "showRewardedAd",
                               "ShowShareDailog", "rateus", "isConnectedToInternet", "isRewardedVideoLoaded"})
        EXPECT_FALSE(desktop.request(method)) << method;
    EXPECT_EQ(engine::Director::getInstance()->getOverlay(), nullptr);
    EXPECT_EQ(trace.lines, std::vector<std::string>{});
    EXPECT_EQ(quits, 0);
}

// ---- the dialogs, drawn over a running game and answered by taps

class DesktopDialogTest : public SessionFixture {
protected:
    void SetUp() override {
        start(packOptions(1024, 768, "Main_Screen"));
        session->frames(2);
    }
    // The desktop host with the engine's dialogs, as the game's interface shows them.
    static void wireDialogs(DesktopHostHooks& hooks) {
        hooks.log = [](const std::string& line) { engine::logLine(line); };
        hooks.askExit = [](std::function<void(bool)> answered) { return engine::showExitQuestion(std::move(answered)); };
        hooks.askGate = [](std::function<uint32_t()> random, std::function<void(GateEnd)> answered) {
            return engine::showParentalGate(std::move(random), [answered](engine::GateResult r) {
                answered(r == engine::GateResult::Passed         ? GateEnd::Passed
                         : r == engine::GateResult::WrongAnswers ? GateEnd::WrongAnswers
                                                                 : GateEnd::Closed);
            });
        };
    }
    DesktopHost host(std::vector<uint32_t> draws = {}) {
        DesktopHostHooks hooks;
        wireDialogs(hooks);
        hooks.quit = [this] { ++quits; };
        hooks.random = [this, draws]() mutable {
            if (draws.empty()) return uint32_t(0);
            const uint32_t r = draws.front();
            draws.erase(draws.begin());
            return r;
        };
        return DesktopHost(std::move(hooks));
    }
    // Taps the shown dialog's button; false when no dialog shows one by that name.
    bool press(const std::string& button) {
        engine::Dialog* dialog = engine::shownDialog();
        const std::optional<engine::Vec2> at = dialog ? dialog->buttonCentre(button) : std::nullopt;
        if (!at) return false;
        session->tap(*at);
        return true;
    }
    bool dialogShown() const { return engine::shownDialog() != nullptr; }
    // The log lines since trace line `from`.
    std::vector<std::string> logs(size_t from) const {
        std::vector<std::string> out;
        for (const std::string& e : events(from))
            if (e.rfind("log ", 0) == 0) out.push_back(e.substr(4));
        return out;
    }

    int quits = 0;
};

TEST_F(DesktopDialogTest, TheExitQuestionLeavesOnlyOnLeaveAndTheSceneHearsNoTouchMeanwhile) {
    DesktopHost desktop = host();
    desktop.showExitDialog();
    ASSERT_TRUE(dialogShown());
    size_t mark = trace.size();
    session->tap({20, 20});  // the backdrop: nothing, for the dialog or the scene
    ASSERT_TRUE(press("stay"));
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(logs(mark), std::vector<std::string>{});  // the title logs every touch it hears
    EXPECT_EQ(quits, 0);

    desktop.showExitDialog();
    session->key(6);  // the back key stays too
    EXPECT_FALSE(dialogShown());
    desktop.showExitDialog();
    desktop.showExitDialog();  // one question at a time
    mark = trace.size();
    ASSERT_TRUE(press("leave"));
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(logs(mark), std::vector<std::string>{"host: quit chosen in the exit dialog"});
    EXPECT_EQ(quits, 1);

    session->tap({20, 20});  // the scene hears touches again
    EXPECT_EQ(logs(trace.size() - 2), std::vector<std::string>{"Vec2(20.00,20.00)"});
}

TEST_F(DesktopDialogTest, TheGateRefusesWrongAnswersClosesAfterThreeAndPassesTheRightOne) {
    // Draws 0, 1, 2: the sums 2 + 8, 2 + 9, 3 + 7 (10, 11, 10).
    DesktopHost desktop = host({0, 1, 2, 3});
    desktop.moreApps();
    ASSERT_TRUE(dialogShown());
    size_t mark = trace.size();
    for (const char* key : {"1", "1", "ok"}) ASSERT_TRUE(press(key));  // 11, not 10
    EXPECT_TRUE(dialogShown());
    for (const char* key : {"1", "0", "ok"}) ASSERT_TRUE(press(key));  // 10, not 11
    EXPECT_TRUE(dialogShown());
    for (const char* key : {"1", "0", "5"}) ASSERT_TRUE(press(key));  // a third digit is wrong
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(logs(mark), std::vector<std::string>{"host: more apps: the parental gate was not passed (three wrong answers)"});

    desktop = host({5, 0, 1});  // 4 + 6, then 2 + 8, then 2 + 9
    desktop.moreApps();
    mark = trace.size();
    ASSERT_TRUE(press("ok"));  // nothing typed: wrong
    for (const char* key : {"1", "2", "ok"}) ASSERT_TRUE(press(key));
    EXPECT_TRUE(dialogShown());
    for (const char* key : {"1", "1", "ok"}) ASSERT_TRUE(press(key));
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(logs(mark), std::vector<std::string>{"host: more apps asked for by a grown-up (the desktop opens no links)"});

    desktop.moreApps();
    mark = trace.size();
    ASSERT_TRUE(press("close"));
    desktop.moreApps();
    session->key(6);
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(logs(mark), (std::vector<std::string>{"host: more apps: the parental gate was closed",
                                                    "host: more apps: the parental gate was closed"}));
    EXPECT_EQ(quits, 0);
}

// A toddler tapping anywhere on the screen, ten thousand times, the gate opened again whenever
// it closes: it never opens. (Three keys must be hit in a row, each about 1 % of the screen:
// some 0.016 openings are to be expected in ten thousand taps.)
TEST_F(DesktopDialogTest, TenThousandRandomTapsNeverPassTheGate) {
    std::mt19937 taps(1);
    DesktopHostHooks hooks;
    wireDialogs(hooks);
    std::mt19937 questions(7);
    hooks.random = [&questions] { return uint32_t(questions()); };
    DesktopHost desktop(std::move(hooks));
    const size_t mark = trace.size();
    int gates = 0;
    std::uniform_real_distribution<float> x(0, 1024), y(0, 768);
    for (int i = 0; i < 10000; ++i) {
        if (!dialogShown()) {
            desktop.moreApps();
            ++gates;
        }
        const engine::Vec2 at(x(taps), y(taps));
        session->queueTouch(engine::InputEvent::Kind::TouchBegan, at);
        session->queueTouch(engine::InputEvent::Kind::TouchEnded, at);
        session->frames(1);
    }
    int passed = 0;
    for (const std::string& line : logs(mark)) passed += line.find("asked for by a grown-up") != std::string::npos;
    EXPECT_EQ(passed, 0);
    EXPECT_GT(gates, 20);  // the taps did reach the keys
}

// The window leaves notices to the game (its nursery_host has no message_box): the game draws
// them over the scene, with an OK button.
TEST_F(DesktopDialogTest, AMessageBoxIsANoticeTheGameDrawsOverItself) {
    nursery_host windowsHost{};
    windowsHost.request = [](void*, const char*, const char*, const char*) { return 0; };
    engine::HostBridge::setBackend(std::make_unique<CallbackHost>(windowsHost));
    engine::HostBridge::messageBox("No Ads To Display", "Please Check Internet Connection");
    ASSERT_TRUE(dialogShown());
    ASSERT_TRUE(press("ok"));
    EXPECT_FALSE(dialogShown());
    engine::HostBridge::setBackend(std::make_unique<engine::RecordingHost>());
}
