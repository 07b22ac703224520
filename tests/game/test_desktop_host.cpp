// The desktop host: the album copy, the exit dialog and the parental gate, with a fake home
// directory and dialogs the tests answer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "DesktopHost.h"
#include "platform/FileUtils.h"
#include "platform/HostBridge.h"
#include "TestSupport.h"

namespace {

// Sets an environment variable for the life of the object (unset when value is null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

class DesktopHostTest : public ::testing::Test {
protected:
    DesktopHostTest()
        : home(root.path.substr(0, root.path.size() - 1)),
          home_("HOME", home.c_str()),
          config_("XDG_CONFIG_HOME", nullptr),
          pictures_("XDG_PICTURES_DIR", nullptr) {}
    void SetUp() override {
        previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(root.path + "writable/");
    }
    void TearDown() override { engine::FileUtils::getInstance()->setWritablePath(previousWritable); }

    DesktopHost host(std::vector<int> answers = {}) {
        DesktopHostHooks hooks;
        hooks.ask = [this, answers](const HostDialog& d) mutable {
            dialogs.push_back(d);
            if (answers.empty()) return -1;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        hooks.quit = [this] { ++quits; };
        hooks.now = [] { return std::time_t(1700000000); };  // 2023-11-14, 22:13:20 UTC
        hooks.random = [this] { return draw; };
        return DesktopHost(std::move(hooks));
    }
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
    std::vector<HostDialog> dialogs;
    int quits = 0;
    uint32_t draw = 0;
};

}  // namespace

TEST_F(DesktopHostTest, PicturesFolderFollowsTheUserDirsFile) {
    EXPECT_EQ(DesktopHost::picturesDir(), home + "/Pictures");  // nothing configured
    {
        ScopedEnv env("XDG_PICTURES_DIR", "/srv/pics");
        EXPECT_EQ(DesktopHost::picturesDir(), "/srv/pics");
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
        EXPECT_EQ(DesktopHost::picturesDir(), c.expected) << c.line;
    }
    // XDG_CONFIG_HOME moves the file.
    root.write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    ScopedEnv env("XDG_CONFIG_HOME", (root.path + "elsewhere").c_str());
    EXPECT_EQ(DesktopHost::picturesDir(), home + "/Fotos");
}

// The file is sourced by shells: the last line setting the folder wins. Only a small regular
// file is read, without waiting; anything else is said in the log and ~/Pictures is used.
TEST_F(DesktopHostTest, PicturesFolderIsReadFromASmallRegularFileOnly) {
    const std::string file = root.path + ".config/user-dirs.dirs";
    root.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Last\"\n");
    EXPECT_EQ(DesktopHost::picturesDir(), home + "/Last");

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
        EXPECT_EQ(DesktopHost::picturesDir(), home + "/Pictures");
        EXPECT_EQ(trace.lines, std::vector<std::string>{"log album: ignoring \"" + file + "\": " + c.line});
    }
}

TEST_F(DesktopHostTest, SavingToTheAlbumNeverOverwrites) {
    ScopedEnv tz("TZ", "UTC");
    root.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    root.write("writable/Image_Save.png", "first picture");
    const std::string album = root.path + "Bilder";
    root.write("Bilder/nursery-20231114-221320.png", "someone else's");  // the first name is taken

    TraceCapture trace;
    DesktopHost desktop = host();
    const auto first = desktop.saveImageToAlbum();
    root.write("writable/Image_Save.png", "second picture");
    const auto second = desktop.saveImageToAlbum();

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

TEST_F(DesktopHostTest, TheBridgeReachesTheAlbum) {
    root.write("writable/Image_Save.png", "picture");
    engine::HostBridge::setBackend(std::make_unique<DesktopHost>(host()));
    EXPECT_TRUE(engine::HostBridge::callStaticVoidMethod(engine::kHostActivityClass, "SaveImageToAlbum"));
    EXPECT_EQ(names(root.path + "Pictures").size(), 1u);
    engine::HostBridge::setBackend(std::make_unique<engine::RecordingHost>());
}

TEST_F(DesktopHostTest, TheExitDialogQuitsOnlyOnQuit) {
    DesktopHost desktop = host({1, 0, -1});
    desktop.showExitDialog();
    EXPECT_EQ(quits, 1);
    desktop.showExitDialog();  // keep playing
    desktop.showExitDialog();  // closed
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"Keep playing", "Quit"}));
    // Return and Escape keep playing.
    EXPECT_EQ(dialogs[0].returnButton, 0);
    EXPECT_EQ(dialogs[0].escapeButton, 0);
}

TEST_F(DesktopHostTest, TheParentalGateOpensOnlyOnTheRightAnswer) {
    std::set<int> places;
    for (uint32_t r = 0; r < 3000; r += 7) {
        const ParentalGate gate = makeParentalGate(r);
        ASSERT_EQ(gate.answers.size(), 3u);
        ASSERT_EQ(std::set<std::string>(gate.answers.begin(), gate.answers.end()).size(), 3u) << gate.question;
        int a = 0, b = 0;
        ASSERT_EQ(std::sscanf(gate.question.c_str(), "What is %d times %d?", &a, &b), 2) << gate.question;
        EXPECT_EQ(gate.answers[size_t(gate.rightAnswer)], std::to_string(a * b)) << gate.question;
        for (const std::string& answer : gate.answers) EXPECT_GT(std::stoi(answer), 0) << gate.question;
        places.insert(gate.rightAnswer);
    }
    EXPECT_EQ(places, (std::set<int>{0, 1, 2}));  // no fixed place to learn

    draw = 12345;
    const ParentalGate gate = makeParentalGate(draw);
    const int wrong = (gate.rightAnswer + 1) % 3;
    TraceCapture trace;
    DesktopHost desktop = host({wrong, -1, gate.rightAnswer});
    EXPECT_FALSE(desktop.moreApps());
    EXPECT_FALSE(desktop.moreApps());
    EXPECT_TRUE(desktop.moreApps());
    EXPECT_EQ(dialogs[0].buttons, gate.answers);
    EXPECT_NE(dialogs[0].text.find(gate.question), std::string::npos);
    EXPECT_EQ(dialogs[0].returnButton, -1);  // no answer by default
    EXPECT_EQ(trace.lines.back(), "log host: more apps asked for by a grown-up (the desktop opens no links)");
    EXPECT_EQ(quits, 0);
}

TEST_F(DesktopHostTest, EverythingElseShowsNothing) {
    DesktopHost desktop = host();
    for (const char* method : {"showFullAd", "showBanner", "hideBanner", "showBoxAd", "hideBoxAd", "showRewardedAd",
                               "ShowShareDailog", "rateus"}) {
        EXPECT_TRUE(desktop.hasMethod(engine::kHostActivityClass, method, "()V")) << method;
        desktop.callVoid(engine::kHostActivityClass, method);
    }
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(desktop.hasMethod(engine::kHostConnectivityClass, "isConnectedToInternet", "()Z"));
    EXPECT_FALSE(desktop.callBool(engine::kHostConnectivityClass, "isConnectedToInternet"));
    EXPECT_FALSE(desktop.callBool(engine::kHostActivityClass, "isRewardedVideoLoaded"));
    EXPECT_FALSE(desktop.hasMethod(engine::kHostActivityClass, "openBrowser", "()V"));
    EXPECT_FALSE(desktop.hasMethod(engine::kHostActivityClass, "showFullAd", "()Z"));
    desktop.showMessageBox("No Ads To Display", "Please Check Internet Connection");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].buttons, std::vector<std::string>{"OK"});
}
