// Writes killed half way: the program is killed (SIGKILL) at random moments while it flushes
// the store and saves the drawing, again and again on the same writable directory; afterwards
// the store is always a whole one that was written (never half of one), and the saved picture
// is whole or absent. The album export, killed likewise, never touches a picture already in the
// pictures folder and leaves no half-copied picture under a picture's name.
//
// The moments: the test watches the directory (inotify) and kills the program right after it
// has seen a random number of files land, plus a random spin, so the kill falls anywhere in the
// next write: while the temporary file is written, synced or renamed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "PackOptions.h"
#include "TestSupport.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "render/Image.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The sanitizer build starts a program several times slower; there the kills look for memory
// faults as much as for torn files, and fewer do.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kProgramKills = 40;
constexpr int kExportKills = 20;
#else
constexpr int kProgramKills = 200;
constexpr int kExportKills = 60;
#endif

// Starts `argv` with `env` added to the environment; standard input from `input`, output gone.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& input) {
    std::vector<std::string> environment = env;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> args, envs;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Files landing in a directory: renamed into it, or closed after writing.
class DirectoryWatch {
public:
    explicit DirectoryWatch(const std::string& dir) : fd_(inotify_init1(IN_CLOEXEC)) {
        inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~DirectoryWatch() { close(fd_); }
    // Blocks until `count` files have landed (counting those already reported).
    void waitFor(int count) {
        alignas(inotify_event) char buf[4096];
        while (seen_ < count) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                ++seen_;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_;
    int seen_ = 0;
};

void killAfter(pid_t pid, DirectoryWatch& watch, int landed, long spin) {
    watch.waitFor(landed);
    volatile long sink = 0;
    for (long i = 0; i < spin; ++i) sink = sink + i;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string readAll(const std::string& path) {
    std::string text;
    engine::FileUtils::readFile(path, text);
    return text;
}

}  // namespace

namespace {

// What a killed run left in its writable directory: the store whole, one that was written
// (the ratio of start-up or of one of the banners), the picture whole or absent.
void checkLeftovers(const std::string& writable, int kill, int& storesSeen, int& picturesSeen) {
    for (const auto& entry : fs::directory_iterator(writable))
        ASSERT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    const std::string store = writable + engine::UserDefault::kFileName;
    if (fs::exists(store)) {
        ++storesSeen;
        const std::string text = readAll(store);
        ASSERT_EQ(text.rfind("nursery-store 1\n", 0), 0u) << text;
        ASSERT_EQ(text.back(), '\n') << text;
        engine::FileUtils::getInstance()->setWritablePath(writable);
        engine::UserDefault::getInstance()->reload();
        const float ratio = engine::UserDefault::getInstance()->getFloatForKey("AdScaleRatio", -1);
        EXPECT_FALSE(fs::exists(store + ".corrupt")) << text;
        EXPECT_TRUE(ratio >= 0.95f && ratio <= 1.0f) << ratio << "\n" << text;
    }
    const std::string picture = writable + "Image_Save.png";
    if (fs::exists(picture)) {
        ++picturesSeen;
        std::vector<uint8_t> bytes;
        engine::FileUtils::readFile(picture, bytes);
        const auto image = engine::decodePng(bytes);
        ASSERT_TRUE(image) << "kill " << kill << ": the saved picture is not a whole PNG";
        EXPECT_EQ(image->width, 1024);
        EXPECT_EQ(image->height, 768);
    }
}

}  // namespace

TEST(KilledWrites, TheStoreIsOldOrNewAndThePictureWholeOrAbsent) {
    TempDir dir;
    // The drawing page: save, and a banner (two store flushes), over and over; every banner
    // height, and so every stored ratio, is new.
    std::string script = "wait 0.1\n";
    for (int i = 1; i <= 400; ++i) script += "tapnode ColorBtn4.png\nbanner " + std::to_string(i / 10000.0) + "\n";
    const std::string scriptFile = dir.write("save.script", script);

    // Two programs at a time, each on a writable directory of its own, which every one of its
    // runs takes over from the killed one before.
    constexpr int kLanes = 2;
    std::string writable[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        writable[lane] = dir.path + "writable-" + std::to_string(lane) + "/";
        fs::create_directories(writable[lane]);
    }
    std::mt19937 random(17);
    int storesSeen = 0, picturesSeen = 0;
    for (int kill = 0; kill < kProgramKills; kill += kLanes) {
        std::unique_ptr<DirectoryWatch> watches[kLanes];
        pid_t pids[kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
            watches[lane] = std::make_unique<DirectoryWatch>(writable[lane]);
            pids[lane] = spawn({NURSERY_BINARY, "--headless", "--scene", "DrawPage", "--assets", assetPackDir(),
                                "--writable", writable[lane], "--seed", std::to_string(kill + lane)},
                               {}, scriptFile);
            ASSERT_GT(pids[lane], 0);
        }
        // Start-up's two flushes land four files (each written, then renamed); a save two more.
        for (int lane = 0; lane < kLanes; ++lane)
            killAfter(pids[lane], *watches[lane], int(1 + random() % 7), long(random() % 400000));
        for (int lane = 0; lane < kLanes; ++lane) checkLeftovers(writable[lane], kill + lane, storesSeen, picturesSeen);
    }
    engine::UserDefault::getInstance()->reload();
    EXPECT_GT(storesSeen, kProgramKills / 2);
    EXPECT_GT(picturesSeen, kProgramKills / 4);
}

// ---- the album export --------------------------------------------------------------------

// Run by the test below in a process of its own (and killed there): exports the picture of
// NURSERY_ALBUM_CHILD's writable folder into its pictures folder, again and again.
TEST(KilledWritesChild, DISABLED_ExportsForEver) {
    const char* root = std::getenv("NURSERY_ALBUM_CHILD");
    if (!root) GTEST_SKIP();
    engine::FileUtils::getInstance()->setWritablePath(std::string(root) + "/writable/");
    DesktopHostHooks hooks;
    hooks.now = [] { return std::time_t(1767225600); };  // one moment: every export looks for a new name
    hooks.ask = [](const HostDialog&) { return -1; };
    DesktopHost host(hooks);
    for (;;) host.saveImageToAlbum();
}

TEST(KilledWrites, TheAlbumExportNeverTouchesAPictureThereNorLeavesHalfOfOne) {
    TempDir dir;
    const std::string pictures = dir.path + "pictures/";
    fs::create_directories(pictures);
    fs::create_directories(dir.path + "writable");
    // A picture big enough that copying it takes a while.
    engine::Image image;
    image.width = 700;
    image.height = 500;
    image.pixels.resize(size_t(image.width) * image.height * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t((i * 7919) >> 3);
    const std::string saved = *engine::encodePng(image);
    dir.write("writable/Image_Save.png", saved);
    // Pictures of the user's own under names the export tries, among the names it makes.
    std::map<std::string, std::string> theirs;
    for (const int n : {2, 5, 9, 30}) {
        std::string name = "nursery-20260101-000000-";
        name.append(std::to_string(n)).append(".png");
        theirs[name] = "the user's own picture " + std::to_string(n);
    }

    std::mt19937 random(5);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int kill = 0; kill < kExportKills; ++kill) {
        // Every round starts from the user's pictures alone, so the export keeps meeting them.
        for (const auto& entry : fs::directory_iterator(pictures)) fs::remove_all(entry.path());
        for (const auto& [name, text] : theirs) std::ofstream(pictures + name, std::ios::binary) << text;
        DirectoryWatch watch(pictures);
        const pid_t pid = spawn({self, "--gtest_filter=KilledWritesChild.DISABLED_ExportsForEver",
                                 "--gtest_also_run_disabled_tests"},
                                {"NURSERY_ALBUM_CHILD=" + dir.path, "XDG_PICTURES_DIR=" + pictures, "TZ=UTC"},
                                "/dev/null");
        ASSERT_GT(pid, 0);
        killAfter(pid, watch, int(1 + random() % 8), long(random() % 400000));

        for (const auto& entry : fs::directory_iterator(pictures)) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.') continue;  // the export's own unfinished copy, hidden
            const std::string text = readAll(entry.path().string());
            if (theirs.count(name)) {
                EXPECT_EQ(text, theirs[name]) << name << " was overwritten";
            } else {
                EXPECT_EQ(text.size(), saved.size()) << name << " is half a picture (kill " << kill << ")";
                EXPECT_TRUE(text == saved) << name;
            }
        }
    }
}
