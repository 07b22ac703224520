#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Script.h"
#include "SessionFixture.h"

namespace {

// Runs the nursery executable with `args`, feeding `script` on standard input.
struct RunResult {
    int code;
    std::string out;
};
RunResult runNursery(const std::string& args, const std::string& script) {
    char path[] = "/tmp/nursery-script-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    const std::string cmd = std::string(NURSERY_BINARY) + " " + args + " < " + path + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    std::remove(path);
    return {WEXITSTATUS(status), out};
}

}  // namespace

TEST(ScriptParse, CommandsAndErrors) {
    std::string error;
    auto wait = parseScriptLine("wait 0.5  # half a second", 3, error);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->frames, 30);
    EXPECT_FALSE(parseScriptLine("   # only a comment", 4, error));
    EXPECT_TRUE(error.empty());
    auto drag = parseScriptLine("drag 1 2 3 4 0.1", 5, error);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->frames, 6);
    EXPECT_EQ(parseScriptLine("key back", 6, error)->key, 6);
    for (const char* bad : {"tap 1", "tap x y", "wait -1", "frames 1.5", "key", "jump 1 2", "quit now"}) {
        EXPECT_FALSE(parseScriptLine(bad, 9, error)) << bad;
        EXPECT_EQ(error.rfind("line 9: ", 0), 0u) << bad << " -> " << error;
    }
}

TEST(Driver, SameInputsAndSeedGiveTheSameTrace) {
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
    EXPECT_NE(r.out.find("1.050 key 4"), std::string::npos) << r.out;
}

using DumpTest = SessionFixture;

TEST_F(DumpTest, DumpShowsTheRunningSceneTree) {
    start(headlessOptions());
    session->frames(1);
    const std::string json = session->dump();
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
