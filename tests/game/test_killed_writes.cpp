// Writes killed half way: a child process writes the store (through the store's own flush) and
// the saved picture (through the engine's atomic write) again and again on one writable
// directory, and is killed (SIGKILL) at random moments, run after run; afterwards the store is
// always a whole one that was written (never half of one), and the saved picture is whole or
// absent. The album export, killed likewise, never touches a picture already in the pictures
// folder and leaves no half-copied picture under a picture's name.
//
// The moments: the test watches the directory (inotify) and kills the child right after it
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
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "render/Image.h"
#include "TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The sanitizer build starts a program several times slower; there the kills look for memory
// faults as much as for torn files, and fewer do.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kWriteKills = 20;
constexpr int kExportKills = 20;
#else
constexpr int kWriteKills = 60;
constexpr int kExportKills = 60;
#endif

constexpr int kPictureWidth = 256, kPictureHeight = 192;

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
// (a ratio the child stored), the picture whole or absent.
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
        EXPECT_EQ(image->width, kPictureWidth);
        EXPECT_EQ(image->height, kPictureHeight);
    }
}

}  // namespace

// Run by the test below in a process of its own (and killed there): in NURSERY_WRITES_CHILD's
// writable folder, stores a new ratio and flushes the store, then saves the picture, for ever.
TEST(KilledWritesChild, DISABLED_WritesForEver) {
    const char* writable = std::getenv("NURSERY_WRITES_CHILD");
    if (!writable) GTEST_SKIP();
    engine::FileUtils::getInstance()->setWritablePath(writable);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->reload();
    engine::Image image(kPictureWidth, kPictureHeight);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t((i * 7919) >> 3);
    const std::string picture = *engine::encodePng(image);
    for (unsigned i = 0;; ++i) {
        store->setFloatForKey("AdScaleRatio", 0.95f + float(i % 1000) / 20000.0f);
        store->flush();
        engine::FileUtils::writeFileAtomically(std::string(writable) + "Image_Save.png", picture);
    }
}

TEST(KilledWrites, TheStoreIsOldOrNewAndThePictureWholeOrAbsent) {
    TempDir dir;
    const std::string writable = dir.path + "writable/";
    fs::create_directories(writable);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::mt19937 random(17);
    int storesSeen = 0, picturesSeen = 0;
    // Every run takes the directory over from the one killed before it.
    for (int kill = 0; kill < kWriteKills; ++kill) {
        DirectoryWatch watch(writable);
        const pid_t pid = spawn({self, "--gtest_filter=KilledWritesChild.DISABLED_WritesForEver",
                                 "--gtest_also_run_disabled_tests"},
                                {"NURSERY_WRITES_CHILD=" + writable}, "/dev/null");
        ASSERT_GT(pid, 0);
        // Each flush and each save lands two files (written, then renamed).
        killAfter(pid, watch, int(1 + random() % 9), long(random() % 400000));
        checkLeftovers(writable, kill, storesSeen, picturesSeen);
    }
    engine::UserDefault::getInstance()->reload();
    EXPECT_GT(storesSeen, kWriteKills / 2);
    EXPECT_GT(picturesSeen, kWriteKills / 4);
}

// ---- the album export --------------------------------------------------------------------

// Run by the test below in a process of its own (and killed there): exports the picture of
// NURSERY_ALBUM_CHILD's writable folder into its pictures folder, again and again.
TEST(KilledWritesChild, DISABLED_ExportsForEver) {
    const char* root = std::getenv("NURSERY_ALBUM_CHILD");
    if (!root) GTEST_SKIP();
    DesktopHostHooks hooks;
    hooks.writableDir = std::string(root) + "/writable/";
    hooks.now = [] { return std::time_t(1767225600); };  // one moment: every export looks for a new name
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
