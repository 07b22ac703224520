// What the fuzz harnesses found, kept as tests: script lines whose numbers cannot be held
// (a coordinate beyond the float's range, a wait or a frame count whose frames overflow) are
// bad lines, not infinities or negative frame counts handed to the game.
#include <gtest/gtest.h>

#include "Script.h"

TEST(FuzzFindings, ScriptNumbersBeyondWhatTheCommandCanHoldAreBadLines) {
    for (const char* line : {"tap 1e39 5", "move 0 -3.5e38", "drag 0 0 1 1 1e30", "banner 1e300",
                             "wait 199999999999999999999995", "wait 864001", "drag 0 0 1 1 864001",
                             "frames 99999999999999999999999", "frames 51840001"}) {
        std::string error;
        EXPECT_FALSE(parseScriptLine(line, 4, error)) << line;
        EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << line << ": " << error;
    }
    // The largest that can be held still parse.
    std::string error;
    for (const char* line : {"tap 3.4e38 -3.4e38", "wait 864000", "frames 51840000", "drag 0 0 1 1 864000"}) {
        EXPECT_TRUE(parseScriptLine(line, 1, error)) << line << ": " << error;
    }
    EXPECT_EQ(parseScriptLine("wait 864000", 1, error)->frames, 51840000);
}
