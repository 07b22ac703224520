/*
 * Exercises the persistent settings store from outside: typed values go in through setters, flush
 * writes them to UserDefault.store in the writable directory, and a reset followed by a read loads
 * them back. Each test gets a temporary directory of its own, while the store object is one shared
 * instance that has to be reset between tests. Trace lines are captured and compared whole, so the
 * wording and number of log messages are part of what is checked. The later tests cover damaged
 * stores, number conversion, a change of directory and a flush that fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Trace.h"
#include "TestSupport.h"
#include "platform/UserDefault.h"

namespace {

using engine::FileUtils;
using engine::UserDefault;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Compared as a complete trace line, so a change to the message's wording or quoting in the store
// has to be repeated here.
const std::string kKeptAside = "log stored settings unreadable, kept aside as \"UserDefault.store.corrupt\"";

// Points the shared store at a fresh directory for each test. The directory is a member, so it
// outlives TearDown and is still there while the store is being reset.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setWritablePath(dir.path);
        // Comes after the path is set, so that the next access loads from this test's directory
        // and not with values left by an earlier test.
        UserDefault::resetForTests();
    }
    void TearDown() override {
        UserDefault::resetForTests();
        FileUtils::getInstance()->reset();
    }
    // As a new process would see the store.
    static UserDefault* reopened() {
        // Drops the values in memory, including any not flushed; the next read loads from
        // whichever writable directory is set by then.
        UserDefault::resetForTests();
        return UserDefault::getInstance();
    }

    TempDir dir;
    // Fetched once and still used after resets, so the tests depend on resetForTests keeping the
    // instance at the same address.
    UserDefault* store = UserDefault::getInstance();
};

TEST_F(UserDefaultTest, EveryTypeSurvivesFlushAndReload) {
    // Holds the characters the file format itself uses: tab separates fields, newline ends an
    // entry, backslash starts an escape. The backslash followed by an n must not come back as a
    // newline.
    const std::string awkward = "tab\there\nnew line \\n back\\slash \"quoted\" \xc3\xa9";
    store->setBoolForKey("IsDraw", true);
    store->setIntegerForKey("min", INT_MIN);
    store->setIntegerForKey("max", INT_MAX);
    store->setFloatForKey("AdScaleRatio", 0.85f);
    // The smallest positive float, a subnormal: too few digits, or rounding to zero on the way,
    // would lose it.
    store->setFloatForKey("tiny", FLT_TRUE_MIN);
    store->setDoubleForKey("third", 1.0 / 3.0);
    store->setDoubleForKey("huge", -DBL_MAX);
    store->setDoubleForKey("inf", HUGE_VAL);
    store->setStringForKey("text", awkward);
    store->setStringForKey("empty", "");
    store->setStringForKey("key\twith\\odd\nparts", "v");
    ASSERT_TRUE(store->flush());

    EXPECT_EQ(UserDefault::storePath(), dir.path + "UserDefault.store");
    EXPECT_EQ(dir.entries(), (Lines{"UserDefault.store"}));  // no temporary file left behind
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // header as a prefix.
    EXPECT_EQ(dir.read("UserDefault.store").rfind("nursery-store 1\n", 0), 0u);

    UserDefault* again = reopened();
    EXPECT_TRUE(again->getBoolForKey("IsDraw"));
    EXPECT_EQ(again->getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(again->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(again->getFloatForKey("AdScaleRatio"), 0.85f);
    EXPECT_EQ(again->getFloatForKey("tiny"), FLT_TRUE_MIN);
    EXPECT_EQ(again->getDoubleForKey("third"), 1.0 / 3.0);
    EXPECT_EQ(again->getDoubleForKey("huge"), -DBL_MAX);
    EXPECT_EQ(again->getDoubleForKey("inf"), HUGE_VAL);
    EXPECT_EQ(again->getStringForKey("text"), awkward);
    // A stored empty string counts as present, so the default is not returned.
    EXPECT_EQ(again->getStringForKey("empty", "default"), "");
    EXPECT_EQ(again->getStringForKey("key\twith\\odd\nparts"), "v");
}

// Floats are traced by their short form: 0.85f reads 0.85, not the 0.8500000238 it becomes when
// widened to double. Setting a key again is traced again.
TEST_F(UserDefaultTest, SetsAndFlushesAreTraced) {
    TraceCapture trace;
    store->setFloatForKey("AdScaleRatio", 1.0f);
    store->setBoolForKey("IsDraw", false);
    store->setFloatForKey("AdScaleRatio", 0.85f);
    store->setDoubleForKey("d", 0.125);
    store->setIntegerForKey("n", -7);
    store->setStringForKey("s", "say \"hi\"");
    store->flush();
    EXPECT_EQ(trace.lines, (Lines{
                               "store set AdScaleRatio float 1",
                               "store set IsDraw bool false",
                               "store set AdScaleRatio float 0.85",
                               "store set d double 0.125",
                               "store set n int -7",
                               "store set s string \"say \\\"hi\\\"\"",
                               "store flush",
                           }));
}

TEST_F(UserDefaultTest, MissingStoreStartsEmptyQuietly) {
    TraceCapture trace;
    EXPECT_FALSE(store->getBoolForKey("AdScale"));
    EXPECT_TRUE(store->getBoolForKey("AdScale", true));
    EXPECT_EQ(store->getFloatForKey("AdScaleRatio", 2.5f), 2.5f);
    EXPECT_EQ(store->getStringForKey("s", "d"), "d");
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_TRUE(dir.entries().empty());  // reading never writes
}

TEST_F(UserDefaultTest, OnlyFlushWrites) {
    store->setIntegerForKey("n", 1);
    EXPECT_TRUE(dir.entries().empty());
    store->flush();
    store->setIntegerForKey("n", 2);  // never flushed
    EXPECT_EQ(reopened()->getIntegerForKey("n"), 1);
}

TEST_F(UserDefaultTest, CorruptStoreIsKeptAsideLoggedOnceAndReplacedByTheNextFlush) {
    // Entries are type, key and value. Taking 4 characters off the end leaves "fa" as the last
    // value; taking 1 leaves a complete "false", rejected just because its newline is missing.
    const std::string good = "nursery-store 1\nfloat\tAdScaleRatio\t0.85\nbool\tIsDraw\tfalse\n";
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
        {"empty file", ""},
        {"cut short in a line", good.substr(0, good.size() - 4)},
        {"cut short before the last newline", good.substr(0, good.size() - 1)},
        {"bad header", "nursery-store 2\nbool\tIsDraw\tfalse\n"},
        {"missing value field", "nursery-store 1\nbool\tIsDraw\n"},
        {"extra field", "nursery-store 1\nbool\tIsDraw\tfalse\tx\n"},
        {"unknown type", "nursery-store 1\nlong\tn\t5\n"},
        {"unparsable number", "nursery-store 1\nfloat\tAdScaleRatio\t0.8x\n"},
        {"int out of range", "nursery-store 1\nint\tn\t2147483648\n"},
        {"bad boolean", "nursery-store 1\nbool\tIsDraw\t1\n"},
        {"bad escape", "nursery-store 1\nstring\ts\ta\\qb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("UserDefault.store", c.content);
        // An earlier kept-aside file is already there and must be overwritten, not block the move.
        dir.write("UserDefault.store.corrupt", "an older one");
        UserDefault::resetForTests();

        TraceCapture trace;
        // In the cut-short cases this entry is itself well formed, yet the default is expected:
        // one bad line discards the whole store.
        EXPECT_EQ(store->getFloatForKey("AdScaleRatio", -1.0f), -1.0f);
        EXPECT_TRUE(store->getBoolForKey("IsDraw", true));
        // Two reads but one message, since the load is attempted once.
        EXPECT_EQ(trace.lines, (Lines{kKeptAside}));
        EXPECT_EQ(dir.read("UserDefault.store.corrupt"), c.content);
        EXPECT_EQ(dir.entries(), (Lines{"UserDefault.store.corrupt"}));

        store->setBoolForKey("IsDraw", false);
        ASSERT_TRUE(store->flush());
        // Clears the lines of the set and flush above, so that what follows shows the reload alone
        // to be quiet.
        trace.lines.clear();
        EXPECT_FALSE(reopened()->getBoolForKey("IsDraw", true));
        EXPECT_TRUE(trace.lines.empty());
        fs::remove(dir.path + "UserDefault.store");
    }
}

// A FIFO or a directory where the store should be: opening it never waits, and it is kept aside
// like any other store that cannot be read.
TEST_F(UserDefaultTest, AStoreThatIsNoFileIsKeptAsideWithoutBlocking) {
    for (const char* what : {"fifo", "directory"}) {
        SCOPED_TRACE(what);
        const std::string path = dir.path + "UserDefault.store";
        // Opening a FIFO for reading normally waits for a writer; there is none here, so a plain
        // open would hang the test.
        if (std::string(what) == "fifo") ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else fs::create_directory(path);
        UserDefault::resetForTests();
        TraceCapture trace;
        EXPECT_EQ(store->getIntegerForKey("n", 7), 7);
        EXPECT_EQ(store->getIntegerForKey("n", 7), 7);
        EXPECT_EQ(trace.lines, (Lines{kKeptAside}));
        store->setIntegerForKey("n", 3);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(reopened()->getIntegerForKey("n"), 3);
        fs::remove_all(dir.path + "UserDefault.store.corrupt");
        // By now a regular file written by the flush; it must go, or the next round could not
        // create its directory under that name.
        fs::remove(path);
    }
}

// Conversion to int truncates toward zero (-2.9 gives -2, not -3) and clamps what is too large
// (1e300 gives INT_MAX). NaN has no int value, so the default is returned, as it is for a string
// even when its text is a number.
TEST_F(UserDefaultTest, NumbersConvertBetweenTypesButNotToOrFromStrings) {
    store->setIntegerForKey("three", 3);
    store->setDoubleForKey("fraction", -2.9);
    store->setDoubleForKey("big", 1e300);
    store->setDoubleForKey("nan", std::nan(""));
    store->setBoolForKey("yes", true);
    store->setStringForKey("text", "5");

    EXPECT_EQ(store->getFloatForKey("three"), 3.0f);
    EXPECT_TRUE(store->getBoolForKey("three"));
    EXPECT_EQ(store->getIntegerForKey("fraction"), -2);
    EXPECT_EQ(store->getIntegerForKey("big"), INT_MAX);
    EXPECT_EQ(store->getFloatForKey("big"), HUGE_VALF);
    EXPECT_EQ(store->getIntegerForKey("nan", 9), 9);
    EXPECT_EQ(store->getDoubleForKey("yes"), 1.0);
    EXPECT_EQ(store->getIntegerForKey("text", 9), 9);
    EXPECT_EQ(store->getStringForKey("three", "d"), "d");
}

TEST_F(UserDefaultTest, ReloadReadsTheStoreOfTheCurrentWritableDirectory) {
    store->setIntegerForKey("n", 1);
    store->flush();
    TempDir other;
    FileUtils::getInstance()->setWritablePath(other.path);
    EXPECT_EQ(reopened()->getIntegerForKey("n", -1), -1);
    // Also leaves the path on a directory that still exists when the local one is removed at the
    // end of the test.
    FileUtils::getInstance()->setWritablePath(dir.path);
    EXPECT_EQ(reopened()->getIntegerForKey("n", -1), 1);
}

TEST_F(UserDefaultTest, FailedFlushLogsAndKeepsTheValues) {
    // This directory is not created, so the flush cannot write its file; the expected message ends
    // with the system's own error text.
    FileUtils::getInstance()->setWritablePath(dir.path + "gone");
    UserDefault::resetForTests();
    TraceCapture trace;
    store->setIntegerForKey("n", 4);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(trace.lines, (Lines{"store set n int 4", "store flush",
                                  "log stored settings could not be saved to \"" + dir.path +
                                      "gone/UserDefault.store\": No such file or directory"}));
    EXPECT_EQ(store->getIntegerForKey("n"), 4);
}

}  // namespace
