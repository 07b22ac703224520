// The driver against hostile input: numbers that do not fit, odd bytes, files that are not what
// they should be, runs that end abnormally, input sent while the game is away, and art that is
// broken in an upper layer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Monkey.h"
#include "core/Director.h"
#include "Options.h"
#include "PackOptions.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Stage.h"
#include "SceneProbe.h"
#include "Script.h"
#include "SessionFixture.h"
#include "TestSupport.h"
#include "TraceMatch.h"
#include "VirtualDisplay.h"

using namespace engine;

namespace {

using RunResult = CommandRun;

// Runs nursery through the shell (`args` may redirect), standard error with standard output
// (`args` given after that, so that it may close standard output).
RunResult runShell(const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " " + std::string(NURSERY_BINARY) + " 2>&1 " + args;
    return runCommand(cmd);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

}  // namespace

TEST(ScriptNumbers, ValuesThatDoNotFitAreBadLines) {
    const std::string nul("tap 1 2\0 9", 10);
    for (const std::string& bad : std::vector<std::string>{"tap 1e39 5", "tap nan 1", "move 1 -inf", "down 1e400 0", "wait 1e39",
                                  "wait 864001", "wait nan", "frames 99999999999999999999999", "frames 51840001",
                                  "drag 0 0 1 1 1e30", "drag 0 0 1 1 864001", "banner inf",
                                  "tapnode a.png 99999999999999999999999", "key 99999999999999999999", nul}) {
        std::string error;
        EXPECT_FALSE(parseScriptLine(bad, 4, error)) << bad;
        EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << bad << " -> " << error;
    }
    // The bounds themselves, and far but finite coordinates, are good.
    std::string error;
    EXPECT_EQ(parseScriptLine("wait 864000", 1, error)->frames, kMaxScriptFrames);
    EXPECT_EQ(parseScriptLine("frames 51840000", 1, error)->frames, kMaxScriptFrames);
    EXPECT_EQ(parseScriptLine("drag 0 0 1 1 864000", 1, error)->frames, kMaxScriptFrames);
    EXPECT_EQ(parseScriptLine("tap 3.4e38 -3.4e38", 1, error)->numbers, (std::vector<float>{3.4e38f, -3.4e38f}));
    EXPECT_TRUE(parseScriptLine(std::string("wait 1 # \0 in a comment", 23), 1, error));
    EXPECT_TRUE(error.empty()) << error;
}

TEST(ScriptNumbers, ErrorsQuoteAShortPrintableExcerpt) {
    std::string error;
    EXPECT_FALSE(parseScriptLine("fly \x01\x1b[2J\x7f\xff", 2, error));
    EXPECT_EQ(error, "line 2: unknown command fly: fly \\x01\\x1b[2J\\x7f\\xff");
    EXPECT_FALSE(parseScriptLine("tap " + std::string(100000, '7'), 3, error));
    EXPECT_LT(error.size(), 300u);
    EXPECT_NE(error.find("(100004 bytes)"), std::string::npos) << error;
}

TEST(DriverOptions, ArtFoldersAreKeptInTheOrderGiven) {
    const char* argv[] = {"nursery", "--art", "real", "--assets", "pack", "--art", "more/"};
    std::string error;
    const auto options = parseOptions(7, argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->art, (std::vector<std::string>{"real", "more/"}));
    EXPECT_EQ(options->assets, "pack");
    const char* bad[] = {"nursery", "--\x1b[2J"};
    EXPECT_FALSE(parseOptions(2, bad, error));
    EXPECT_EQ(error, "unknown option --\\x1b[2J");
}

class DriverSessionTest : public SessionFixture {};

// A finite point far off screen reaches the scene finite, however the screen scales it.
TEST_F(DriverSessionTest, FarOffPointsStayFinite) {
    start(packOptions(640, 1136, "Main_Screen"));
    session->frames(1);
    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        return false;
    };
    Node* catcher = Node::create();
    Director::getInstance()->getRunningScene()->addChild(catcher);
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(listener, catcher);
    for (const float far : {3.4e38f, -3.4e38f}) session->tap({far, -far});
    session->drag({-3.4e38f, 0}, {3.4e38f, 0}, 0.05);
    ASSERT_EQ(seen.size(), 3u);
    for (const Vec2 p : seen) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << " " << p.y;
    EXPECT_GT(seen[0].x, 1e29f);
    EXPECT_LT(seen[0].y, -1e29f);
}

// In the background the game takes no input; nothing is replayed when it returns.
TEST_F(DriverSessionTest, InputInTheBackgroundIsDropped) {
    start(packOptions(1024, 768, "Main_Screen"));
    session->wait(3);
    session->background();
    session->key(6);
    session->key(6);
    session->tap({512, 384});
    session->foreground();
    session->frames(2);
    EXPECT_FALSE(hasEvent("host showExitDialog"));
    session->key(6);  // in the foreground the back key asks again
    EXPECT_TRUE(hasEvent("host showExitDialog"));
}

// One broken picture in an upper layer: the pack's picture is shown, one line says why, and the
// title still leads to the hub.
TEST_F(DriverSessionTest, AJunkPictureInTheWritableDirectoryFallsThroughToThePack) {
    TempDir writable;
    writable.write("Play.png", "not a picture at all");
    Options options = packOptions();
    options.writable = writable.path;
    start(options);
    session->wait(7.4);
    ASSERT_EQ(probe::runningSceneName(), "Main_Screen");
    ASSERT_TRUE(session->tapNode("Play.png"));
    session->wait(1);
    EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    size_t unreadable = 0;
    for (const auto& e : events()) unreadable += e == "log asset unreadable: \"Play.png\"";
    EXPECT_GE(unreadable, 1u);
}

// Art folders are searched in order after the writable directory and before the pack.
TEST_F(DriverSessionTest, ArtFoldersLieBetweenTheWritableDirectoryAndThePack) {
    TempDir writable, upper, lower;
    upper.write("a.png", "upper");
    lower.write("a.png", "lower");
    lower.write("b.png", "lower");
    writable.write("b.png", "mine");
    Options options = packOptions(1024, 768, "Main_Screen");
    options.writable = writable.path;
    options.art = {upper.path, lower.path};
    start(options);
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile("a.png"), "upper");
    EXPECT_EQ(files->getStringFromFile("b.png"), "mine");
    EXPECT_EQ(files->fullPathForFilename("Play.png"), assetPackDir() + "/Play.png");
    EXPECT_TRUE(startsWith(events().front(), "start seed=1 screen=1024x768 assets=" + assetPackDir() + " art=" +
                                                 upper.path + " art=" + lower.path));
}

TEST_F(DriverSessionTest, LeftoverTemporariesOfTheWritableDirectoryAreRemovedAtTheStart) {
    TempDir writable;
    writable.write("UserDefault.store.tmp-a1B2c3", "nursery-store 1\nint\thalf");
    writable.write("Image_Save.png.tmp-ZZZZZZ", "half a picture");
    writable.write("keep.tmp-short", "not ours");
    Options options = packOptions(1024, 768, "Main_Screen");
    options.writable = writable.path;
    start(options);
    session->frames(1);
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(writable.path + "UserDefault.store.tmp-a1B2c3"));
    EXPECT_FALSE(fs::exists(writable.path + "Image_Save.png.tmp-ZZZZZZ"));
    EXPECT_TRUE(fs::exists(writable.path + "keep.tmp-short"));  // not a name the engine makes
}

TEST(DriverFiles, ScriptAndTraceMustBeFilesOfTheirOwn) {
    TempDir dir;
    const std::string script = dir.write("run.script", "wait 1\n");
    RunResult r = runShell("--headless --script " + dir.path);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("is a directory"), std::string::npos) << r.out;

    r = runShell("--headless --script " + script + " --trace " + script);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("is the script"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("run.script"), "wait 1\n");  // not truncated
    symlink(script.c_str(), (dir.path + "link").c_str());
    EXPECT_EQ(runShell("--headless --script " + script + " --trace " + dir.path + "link").code, 2);
    EXPECT_EQ(dir.read("run.script"), "wait 1\n");
}

TEST(DriverFiles, AnAssetsPathCannotSplitTheStartLine) {
    TempDir dir;
    const std::string script = dir.write("run.script", "frames 1\n");
    const RunResult r = runShell("--headless --script " + script + " --trace - --scene Main_Screen --assets '" +
                                 dir.path + "two\nlines'");
    const auto lines = linesOf(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "0.000 start seed=1 screen=1024x768 assets=" + dir.path + "two\\nlines");
    EXPECT_TRUE(startsWith(lines[1], "0.000 log ")) << lines[1];
}

TEST(DriverFiles, TraceWriteErrorsAreReported) {
    TempDir dir;
    const std::string script = dir.write("run.script", "wait 1\n");
    RunResult r = runShell("--headless --script " + script + " --trace /dev/full");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("cannot write the trace to /dev/full: No space left on device"), std::string::npos) << r.out;
    r = runShell("--headless --script " + script + " --trace - >&-");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("standard output"), std::string::npos) << r.out;
}

TEST(DriverFiles, AFailedDumpIsTraced) {
    TempDir dir;
    const std::string script = dir.write("run.script", "dump " + dir.path + "no/such/dir.json\nframes 1\n");
    const RunResult r = runShell("--headless --scene Main_Screen --trace - --script " + script);
    EXPECT_EQ(r.code, 0);
    const auto lines = linesOf(r.out);
    const std::string failed = "0.000 dump failed \"" + dir.path + "no/such/dir.json\"";
    const auto at = std::find(lines.begin(), lines.end(), failed);
    ASSERT_NE(at, lines.end()) << r.out;
    EXPECT_TRUE(startsWith(*(at - 1), "0.000 log dump \"" + dir.path + "no/such/dir.json\" failed: ")) << *(at - 1);
}

TEST(DriverFiles, WithoutATemporaryWritableDirectoryTheRunStops) {
    TempDir dir;
    const RunResult r = runShell("--headless --scene Main_Screen < /dev/null",
                                 "cd " + dir.path + " && TMPDIR=" + dir.path + "absent");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("cannot make a temporary writable directory in " + dir.path + "absent"), std::string::npos)
        << r.out;
    EXPECT_TRUE(dir.entries().empty());  // no store in the working directory
}

// Killed at any moment, the trace holds whole lines only: each goes out whole as it is made.
TEST(DriverFiles, AKilledRunLeavesWholeTraceLines) {
    TempDir dir;
    std::string script;
    for (int i = 0; i < 20000; ++i) script += "tap " + std::to_string(i % 1000) + " 10\n";
    const std::string scriptPath = dir.write("run.script", script);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        // A writable directory of the test's own: a killed run removes no temporary one.
        const std::string writable = dir.path + "w";
        execl(NURSERY_BINARY, "nursery", "--headless", "--scene", "Main_Screen", "--trace", "-", "--script",
              scriptPath.c_str(), "--writable", writable.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    // Read while it runs, then kill it in the middle of its script.
    while (std::count(out.begin(), out.end(), '\n') < 300) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    kill(pid, SIGKILL);
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(std::count(out.begin(), out.end(), '\n'), 300);
    EXPECT_EQ(out.back(), '\n');
}

// An atlas cut short may still parse; it is the atlas that is reported, and passed over for the
// next layer's, not the skeleton file that names regions it lacks.
TEST_F(DriverSessionTest, ACutAtlasIsReportedAsTheAtlasAndTheNextLayersIsUsed) {
    TempDir writable, alone;
    std::string atlas;
    FileUtils::readFile(assetPackDir() + "/Car_swing.atlas", atlas);
    writable.write("Car_swing.atlas", atlas.substr(0, atlas.size() / 2));
    Options options = packOptions(1024, 768, "Main_Screen");
    options.writable = writable.path;
    start(options);
    auto logsSince = [&](size_t from) {
        std::vector<std::string> out;
        for (const auto& e : events(from))
            if (startsWith(e, "log ")) out.push_back(e);
        return out;
    };
    const std::vector<std::string> reported{"log asset unreadable: \"Car_swing.atlas\""};
    size_t from = trace.size();
    RefPtr<SkeletonRenderer> layered(SkeletonRenderer::create("Car_swing.json", "Car_swing.atlas", 1));
    EXPECT_NE(layered->getSkeletonData(), nullptr);
    EXPECT_EQ(logsSince(from), reported);

    // With no other layer the skeleton stays empty, and still only the atlas is reported.
    FileUtils::getInstance()->setDefaultResourceRootPath(alone.path);
    std::string json;
    FileUtils::readFile(assetPackDir() + "/Car_swing.json", json);
    alone.write("Car_swing.json", json);
    from = trace.size();
    RefPtr<SkeletonRenderer> empty(SkeletonRenderer::create("Car_swing.json", "Car_swing.atlas", 1));
    EXPECT_EQ(empty->getSkeletonData(), nullptr);
    EXPECT_EQ(logsSince(from), reported);
}

// A window run with a session bus to look for: SDL's failed attempt to reach it leaks inside
// libdbus, which the sanitizer build would report (exit 1) without the project's suppressions.
TEST(DriverWindow, LeaksInsideSystemLibrariesDoNotFailASanitizerRun) {
    if (!VirtualDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    TempDir dir;
    const std::string script = dir.write("quit.script", "frames 2\nquit\n");
    const RunResult r = runShell("--script " + script + " --writable " + dir.path + "w",
                                 "env -u DBUS_SESSION_BUS_ADDRESS DISPLAY=" + display.name() +
                                     " SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" NURSERY_LSAN_SUPPRESSIONS);
    EXPECT_EQ(r.code, 0) << r.out;
}

// ---- budgets: what an input from outside may cost

// A settings store larger than any the game writes (3 GB here, a hole; 15 TB behaves alike) is
// kept aside like a damaged one, and a fresh one is written.
TEST_F(DriverSessionTest, AHugeStoreIsKeptAsideAndAFreshOneWritten) {
    TempDir writable;
    {
        std::ofstream(writable.path + "UserDefault.store");
        std::filesystem::resize_file(writable.path + "UserDefault.store", std::uintmax_t(3) << 30);
    }
    Options options = packOptions(1024, 768, "Main_Screen");
    options.writable = writable.path;
    start(options);
    session->frames(1);
    EXPECT_TRUE(hasEvent("log stored settings unreadable (3221225472 bytes, over the 4 MB cap for the settings store), "
                         "kept aside as \"UserDefault.store.corrupt\""));
    EXPECT_EQ(std::filesystem::file_size(writable.path + "UserDefault.store.corrupt"), std::uintmax_t(3) << 30);
    EXPECT_LT(std::filesystem::file_size(writable.path + "UserDefault.store"), 4096u);
}

// Each row: a way to hand the driver its input, and what it must answer (exit code and a part of
// its message). Nothing it refuses is truncated.
TEST(DriverBudgets, RefusedInputsStopTheRunWithTheirReason) {
    TempDir dir;
    const std::string script = dir.write("s.script", "frames 1\n");
    ASSERT_EQ(::mkfifo((dir.path + "fifo").c_str(), 0644), 0);
    const std::string longLine = dir.write("long.script", "frames 1\n" + std::string(64 * 1024 + 1, 'x') + "\n");
    const std::string longName = dir.write("name.script", "tapnode " + std::string(4097, 'n') + "\n");
    const struct {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"--headless --trace " + script + " < " + script, 2, "is the script on standard input"},
        {"--headless --trace /dev/stdin < " + script, 2, "is the script on standard input"},
        {"--headless --script " + script + " --trace " + dir.path + "fifo", 2, "it is a FIFO that nothing reads"},
        {"--headless --script " + longLine, 2, "script line 2: longer than 65536 bytes"},
        {"--headless --script " + longName, 2, "script line 1: tapnode wants FILE (at most 4096 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = runShell(c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 400);
        EXPECT_LT(r.out.size(), 2000u) << "a refused line is not echoed whole";
        EXPECT_EQ(dir.read("s.script"), "frames 1\n");
    }
}

// A dump replaces its file whole through a temporary file; what is not a regular file is
// written through, never replaced (a device stays a device).
TEST_F(DriverSessionTest, DumpsAreWrittenWholeOrNotAtAll) {
    TempDir dir;
    dir.write("scene.json", "an older dump");
    start(packOptions(1024, 768, "Main_Screen"));
    session->frames(1);
    std::string error;
    std::istringstream dumps("dump " + dir.path + "scene.json\ndump /dev/null\n");
    ASSERT_EQ(session->runScript(dumps, error), 0) << error;
    EXPECT_TRUE(startsWith(dir.read("scene.json"), "{\"time\":"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"scene.json"});  // no temporary left
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(::mkfifo((dir.path + "fifo").c_str(), 0644), 0);  // nobody reads it: refused at once
    std::istringstream toFifo("dump " + dir.path + "fifo\n");
    session->runScript(toFifo, error);
    EXPECT_TRUE(hasEvent("dump failed \"" + dir.path + "fifo\""));
}

// The monkey's first move sends the game to the background before its first frame: the scene
// starts when the game returns, and nothing is judged while it is away.
TEST(DriverBudgets, AMonkeyThatLeavesBeforeTheFirstFrameFindsNoFalseFailure) {
    Options options = packOptions(1024, 768, "Fruit_miniGame");
    options.seed = 600;
    Monkey monkey(options.seed);
    std::vector<std::string> trace;
    {
        Session session(options, monkey.watch([&trace](const std::string& l) { trace.push_back(l); }));
        std::string error;
        ASSERT_TRUE(session.start(error)) << error;
        monkey.run(session, 5);
    }
    EXPECT_EQ(monkey.failures(), 0) << monkey.summary();
    const auto stop = std::find(trace.begin(), trace.end(), "0.000 loop stop");
    ASSERT_NE(stop, trace.end()) << "the first move is the background";
    EXPECT_NE(std::find_if(stop, trace.end(), [](const std::string& l) { return l.ends_with(" loop start"); }), trace.end());
    EXPECT_NE(std::find_if(stop, trace.end(), [](const std::string& l) { return l.find(" touch began ") != std::string::npos; }), trace.end())
        << "the game takes input once it is back";
}
