// The log for people: lines kept in a file, bounded in size with one previous file kept, and
// the trace the same whether a file is kept or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Log.h"
#include "platform/Trace.h"

using namespace engine;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

TEST(LogFile, KeepsEveryLineWithTheGameTimeAndMarksWarnings) {
    TempDir dir;
    TraceCapture trace;
    {
        LogFile file;
        std::string error;
        ASSERT_TRUE(file.open(dir.path + "nursery.log", error)) << error;
        trace::setFrames(90);
        log("tap at %d", 3);
        logWarning("asset unreadable: \"%s\"", "a.png");
        logLine("two\nlines");
    }
    log("after the file is closed");
    trace::setFrames(0);
    EXPECT_EQ(linesOf(dir.read("nursery.log")),
              (std::vector<std::string>{"1.500 tap at 3", "1.500 warning: asset unreadable: \"a.png\"",
                                        "1.500 two\\nlines"}));
    // A warning is a log line like any other in the trace.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log tap at 3", "log asset unreadable: \"a.png\"",
                                                     "log two\\nlines", "log after the file is closed"}));
}

TEST(LogFile, AFullFileBecomesThePreviousOneAndANewRunStartsAFreshFile) {
    TempDir dir;
    const std::string path = dir.path + "nursery.log";
    std::string error;
    {
        LogFile file;
        ASSERT_TRUE(file.open(path, error, 40)) << error;
        for (int i = 0; i < 5; ++i) log("line %d of the run", i);  // 23 bytes each
    }
    // Two lines do not fit in 40 bytes: each line started a new file, the one before kept.
    EXPECT_EQ(dir.read("nursery.log"), "0.000 line 4 of the run\n");
    EXPECT_EQ(dir.read("nursery.log.1"), "0.000 line 3 of the run\n");
    {
        LogFile file;
        ASSERT_TRUE(file.open(path, error)) << error;
        log("the next run");
    }
    EXPECT_EQ(dir.read("nursery.log"), "0.000 the next run\n");
    EXPECT_EQ(dir.read("nursery.log.1"), "0.000 line 4 of the run\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"nursery.log", "nursery.log.1"}));
}

TEST(LogFile, AFileThatCannotBeOpenedSaysWhyAndTheLogGoesOn) {
    TempDir dir;
    TraceCapture trace;
    LogFile file;
    std::string error;
    EXPECT_FALSE(file.open(dir.path + "missing/folder/nursery.log", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    log("still traced");
    EXPECT_EQ(trace.lines, std::vector<std::string>{"log still traced"});
}

}  // namespace
