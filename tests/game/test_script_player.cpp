// The browser replays a script one frame at a time (ScriptPlayer); its trace must be the same,
// byte for byte, as the same script run by the session in one go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PackOptions.h"
#include "ScriptPlayer.h"
#include "Session.h"

namespace {

// Runs a script in a fresh session and returns its trace, either in one go or through the player.
// With `steps` given, a stepped run also reports how many frames it took.
std::vector<std::string> traceOf(const std::string& script, bool stepped, size_t* steps = nullptr) {
    std::vector<std::string> trace;
    Options options = packOptions(1136, 640);
    // The fixed seed and frame size give both runs the same start, so a difference in the traces
    // comes from the way of replaying.
    options.seed = 7;
    Session session(options, [&](const std::string& line) { trace.push_back(line); });
    std::string error;
    EXPECT_TRUE(session.start(error)) << error;
    std::istringstream in(script);
    if (!stepped) {
        EXPECT_EQ(session.runScript(in, error), 0) << error;
        return trace;
    }
    std::vector<ScriptCommand> commands;
    EXPECT_TRUE(Session::readScript(in, commands, error)) << error;
    ScriptPlayer player(session, commands);
    // Only steps that return true are counted; the final call that reports the end is not a frame.
    size_t count = 0;
    while (player.step()) ++count;
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(count, session.framesPassed()) << "one frame a step";
    if (steps) *steps = count;
    return trace;
}

}  // namespace

TEST(ScriptPlayer, SteppedReplayTracesAsTheSessionDoes) {
    std::ifstream menus(std::string(NURSERY_SOURCE_DIR) + "/tests/web/menus.script");
    std::stringstream text;
    text << menus.rdbuf();
    ASSERT_FALSE(text.str().empty());
    // The screenshot goes to a temporary folder, not into the working directory.
    std::string menusScript = text.str();
    const std::string shot = "screenshot title.png";
    const auto at = menusScript.find(shot);
    // Without this, replace would be called with npos and throw.
    ASSERT_NE(at, std::string::npos);
    const std::string shotPath = (std::filesystem::temp_directory_path() / "nursery-script-player-title.png").string();
    menusScript.replace(at, shot.size(), "screenshot " + shotPath);
    // Edge cases that the menus may not reach: waits of no length, nodes that do not exist, a drag
    // that takes no time.
    const std::string extra =
        "frames 0\nwait 0\ndownnode Play.png\nupnode Play.png\ndownnode nothing.png\nupnode \"nothing 2\" 3\n"
        "drag 100 100 200 200 0\ndrag 300 300 700 400 0.5\nmove 10 10\nup 10 10\nkey 7\nbanner 90\nwait 0.25\n";
    for (const std::string& script : {menusScript, extra}) {
        const auto whole = traceOf(script, false);
        const auto stepped = traceOf(script, true);
        EXPECT_EQ(stepped, whole);
        // Two empty traces would be equal too, so each must hold some lines.
        EXPECT_GT(whole.size(), 3u);
    }
    // Both runs write to this path, so it is removed only after the loop.
    std::filesystem::remove(shotPath);
}

TEST(ScriptPlayer, QuitEndsTheReplayAndLaterLinesDoNotRun) {
    size_t steps = 0;
    const auto trace = traceOf("wait 0.5\nquit\ntap 1 1\n", true, &steps);
    // 0.5 s at 60 frames a second is 30 steps; quit adds none.
    EXPECT_EQ(steps, 30u);
    for (const auto& line : trace) EXPECT_EQ(line.find("touch"), std::string::npos) << line;
}
