/*
 * Exercises file lookup, reading, atomic writing and clean-up on real temporary directories. The
 * tests share one FileUtils instance, so the fixture resets it around each test and points it at
 * two directories, one as the search path and one as the asset root. A name is looked for in the
 * search paths, then the art paths, then the asset root. The answer, found or not, is remembered
 * until a purge, a write by the engine or a change of directories. A test that adds or removes
 * files itself after a lookup must therefore purge before expecting a new answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Trace.h"
#include "TestSupport.h"

namespace {

using engine::FileUtils;
namespace fs = std::filesystem;

class FileUtilsTest : public ::testing::Test {
protected:
    // The temporary directories are members, so they already exist when their paths are handed
    // over here. The reset comes first because it would otherwise wipe the directories set below.
    void SetUp() override {
        files->reset();
        files->setSearchPaths({writable.path});
        files->setDefaultResourceRootPath(assets.path);
    }
    void TearDown() override { files->reset(); }

    FileUtils* files = FileUtils::getInstance();
    // Both paths end in a slash, which is why the tests append bare file names to them.
    TempDir writable, assets;
};

TEST_F(FileUtilsTest, SearchPathsComeBeforeTheAssetRoot) {
    writable.write("a.png", "mine");
    assets.write("a.png", "packaged");
    assets.write("b.png", "packaged b");
    assets.write("sub/c.png", "nested");

    EXPECT_EQ(files->fullPathForFilename("a.png"), writable.path + "a.png");
    EXPECT_EQ(files->getStringFromFile("a.png"), "mine");
    EXPECT_EQ(files->fullPathForFilename("b.png"), assets.path + "b.png");
    EXPECT_EQ(files->fullPathForFilename("sub/c.png"), assets.path + "sub/c.png");
    EXPECT_EQ(files->fullPathForFilename("sub"), "");  // a directory is not a file

    // The search paths are tried in order.
    TempDir first;
    files->setSearchPaths({first.path, writable.path});
    // The first directory is still empty, so the lookup falls through to the second.
    EXPECT_EQ(files->getStringFromFile("a.png"), "mine");
    first.write("a.png", "first");
    // The line before the write made the engine remember the copy in the second directory. Without
    // the purge that answer would stand and the new file would go unseen.
    files->purgeCachedEntries();
    EXPECT_EQ(files->getStringFromFile("a.png"), "first");
}

TEST_F(FileUtilsTest, LookupsAreRememberedUntilTheEngineWritesAFile) {
    assets.write("a.png", "packaged");
    EXPECT_EQ(files->fullPathForFilename("a.png"), assets.path + "a.png");
    EXPECT_EQ(files->fullPathForFilename("new.png"), "");

    // Behind the engine's back: the earlier answers stand until the memory is purged.
    writable.write("a.png", "mine");
    writable.write("new.png", "new");
    EXPECT_EQ(files->fullPathForFilename("a.png"), assets.path + "a.png");
    EXPECT_EQ(files->fullPathForFilename("new.png"), "");
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("a.png"), writable.path + "a.png");
    EXPECT_EQ(files->fullPathForFilename("new.png"), writable.path + "new.png");

    // A file the engine writes is found at the next lookup, ahead of the packaged one.
    assets.write("saved.png", "packaged");
    EXPECT_EQ(files->fullPathForFilename("saved.png"), assets.path + "saved.png");
    EXPECT_EQ(files->fullPathForFilename("later.png"), "");
    // The write is a static call given a full path, yet it makes the instance forget. One name
    // covers a remembered hit (saved.png, so far the packaged copy) and the other a remembered
    // miss (later.png).
    ASSERT_TRUE(FileUtils::writeFileAtomically(writable.path + "saved.png", "drawn"));
    ASSERT_TRUE(FileUtils::writeFileAtomically(writable.path + "later.png", "drawn"));
    EXPECT_EQ(files->getStringFromFile("saved.png"), "drawn");
    EXPECT_EQ(files->fullPathForFilename("later.png"), writable.path + "later.png");

    // Changing the directories forgets too.
    std::filesystem::remove(writable.path + "later.png");
    // The list is the same as before, so it is the call itself that drops the remembered path of
    // the file just removed, not a difference in the directories.
    files->setSearchPaths({writable.path});
    EXPECT_EQ(files->fullPathForFilename("later.png"), "");
}

TEST_F(FileUtilsTest, DirectoriesAreKeptWithATrailingSlash) {
    std::string bare = writable.path;
    // Takes off the slash the temporary path ends in, so that the setters have to put it back.
    bare.pop_back();
    // The empty entry must stay empty: with a slash added it would become the root of the file
    // system.
    files->setSearchPaths({bare, ""});
    files->setWritablePath(bare);
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{writable.path, ""}));
    EXPECT_EQ(files->getWritablePath(), writable.path);
    writable.write("a.png", "x");
    EXPECT_EQ(files->fullPathForFilename("a.png"), writable.path + "a.png");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreNotSearched) {
    const std::string full = assets.write("a.png", "x");
    EXPECT_EQ(files->fullPathForFilename(full), full);
    // An absolute name is still checked on disk, so a missing file gives an empty string and not
    // the name itself.
    EXPECT_EQ(files->fullPathForFilename(assets.path + "none.png"), "");
    EXPECT_EQ(files->fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, MissingFileLogsOnceAndReturnsNothing) {
    TraceCapture trace;
    EXPECT_FALSE(files->isFileExist("x.png"));
    // Asking whether a file exists is a question, not a failed load, so it logs nothing.
    EXPECT_TRUE(trace.lines.empty());

    EXPECT_EQ(files->getDataFromFile("x.png"), std::nullopt);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset missing: \"x.png\""}));
    trace.lines.clear();
    EXPECT_EQ(files->getStringFromFile("sub/x.png"), std::nullopt);
    // The log carries the name as it was asked for, folder included, not a full path.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset missing: \"sub/x.png\""}));
}

TEST_F(FileUtilsTest, ReadsWholeFilesIncludingEmptyAndBinaryOnes) {
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and be empty. The six bytes are 0, 0xff, newline, carriage return, space and a.
    const std::string bytes("\0\xff\n\r a", 6);
    assets.write("bin.dat", bytes);
    assets.write("empty.txt", "");
    TraceCapture trace;
    EXPECT_EQ(files->getDataFromFile("bin.dat"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(files->getStringFromFile("bin.dat"), bytes);
    // An empty file is a successful read of no bytes, distinct from the nullopt a failed read
    // returns.
    EXPECT_EQ(files->getDataFromFile("empty.txt"), std::vector<uint8_t>{});
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(FileUtilsTest, UnreadableFileLogsOnce) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    const std::string full = assets.write("locked.png", "x");
    // With no permission bits the file can still be found but not opened, so the log says
    // unreadable rather than missing.
    chmod(full.c_str(), 0);
    TraceCapture trace;
    EXPECT_EQ(files->getDataFromFile("locked.png"), std::nullopt);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset unreadable: \"locked.png\""}));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheTargetAndLeavesNothingElse) {
    const std::string target = writable.path + "out.bin";
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, "first"));
    // Seven bytes: the six letters and a zero byte, which must reach the file and come back.
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, std::string("second\0", 7)));
    std::string read;
    ASSERT_EQ(FileUtils::readFile(target, read), FileUtils::ReadStatus::Ok);
    EXPECT_EQ(read, std::string("second\0", 7));
    EXPECT_EQ(writable.entries(), (std::vector<std::string>{"out.bin"}));
}

TEST_F(FileUtilsTest, FailedAtomicWriteRemovesItsTemporaryFile) {
    // The rename fails: the target is a directory.
    fs::create_directory(writable.path + "dir");
    EXPECT_FALSE(FileUtils::writeFileAtomically(writable.path + "dir", "data"));
    EXPECT_EQ(writable.entries(), (std::vector<std::string>{"dir"}));
    // The directory in the way is neither replaced nor written into.
    EXPECT_TRUE(fs::is_empty(writable.path + "dir"));
    // No temporary file can be made: the directory does not exist.
    EXPECT_FALSE(FileUtils::writeFileAtomically(writable.path + "none/out.bin", "data"));
    // This path ends in a slash, so it names a directory and no file.
    EXPECT_FALSE(FileUtils::writeFileAtomically(writable.path, "data"));
    EXPECT_FALSE(FileUtils::writeFileAtomically("", "data"));
    EXPECT_EQ(writable.entries(), (std::vector<std::string>{"dir"}));
}

TEST_F(FileUtilsTest, ReadFileTellsMissingFromUnreadable) {
    // Starts with old text so that the last check shows a failed read leaves the string empty.
    std::string out = "stale";
    EXPECT_EQ(FileUtils::readFile(writable.path + "none", out), FileUtils::ReadStatus::Missing);
    EXPECT_EQ(FileUtils::readFile(writable.path + "none/deeper", out), FileUtils::ReadStatus::Missing);
    // A directory exists, so it counts as unreadable, not missing.
    EXPECT_EQ(FileUtils::readFile(writable.path, out), FileUtils::ReadStatus::Unreadable);
    EXPECT_EQ(out, "");
}

TEST_F(FileUtilsTest, ArtPathsLieBetweenTheSearchPathsAndTheAssetRoot) {
    TempDir upper, lower;
    upper.write("a.png", "upper");
    lower.write("a.png", "lower");
    lower.write("b.png", "lower");
    assets.write("b.png", "packaged");
    assets.write("c.png", "packaged");
    writable.write("c.png", "mine");
    // The upper directory is given twice, yet the list of full paths below names its copy once.
    files->setArtPaths({upper.path, lower.path, upper.path});
    EXPECT_EQ(files->getStringFromFile("a.png"), "upper");
    EXPECT_EQ(files->getStringFromFile("b.png"), "lower");
    EXPECT_EQ(files->getStringFromFile("c.png"), "mine");
    EXPECT_EQ(files->fullPathsForFilename("a.png"), (std::vector<std::string>{upper.path + "a.png", lower.path + "a.png"}));
    // Only the directory prefix is cut off; no such file was created, so the path need not exist.
    EXPECT_EQ(files->nameOfPath(lower.path + "sub/x.mp3"), "sub/x.mp3");
    EXPECT_EQ(files->nameOfPath("/elsewhere/x.mp3"), "/elsewhere/x.mp3");
}

// A file an upper layer holds but that cannot be used is taken from the next layer down, with one
// log line; only when no layer's file will do is there nothing.
TEST_F(FileUtilsTest, AFileRefusedInAnUpperLayerIsTakenFromTheNextOne) {
    TempDir art;
    files->setArtPaths({art.path});
    writable.write("p.plist", "broken");
    art.write("p.plist", "broken too");
    assets.write("p.plist", "good");
    // Accepts only the exact text "good", so the copies in the search path and the art path are
    // both refused and the packaged one is reached.
    auto parses = FileUtils::AcceptText([](std::string& text, const std::string&) { return text == "good"; });
    TraceCapture trace;
    EXPECT_TRUE(files->loadFirstAccepted("p.plist", parses));
    // Two layers were refused, but the name is logged once, even though the load succeeded.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset unreadable: \"p.plist\""}));
    fs::remove(assets.path + "p.plist");
    files->purgeCachedEntries();
    trace.lines.clear();
    EXPECT_FALSE(files->loadFirstAccepted("p.plist", parses));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset unreadable: \"p.plist\""}));
    trace.lines.clear();
    EXPECT_FALSE(files->loadFirstAccepted("none.plist", parses));
    // No layer holds this name, so it is missing; the case above had files that were all refused.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset missing: \"none.plist\""}));
}

TEST_F(FileUtilsTest, ReadingAFifoDoesNotWait) {
    // Opening a pipe for reading normally blocks until a writer opens it. None does here, so a
    // blocking open would hang the test.
    ASSERT_EQ(mkfifo((writable.path + "pipe").c_str(), 0644), 0);
    std::string out;
    EXPECT_EQ(FileUtils::readFile(writable.path + "pipe", out), FileUtils::ReadStatus::Unreadable);
}

TEST_F(FileUtilsTest, LeftoverTemporariesAreRemovedAndNothingElse) {
    writable.write("UserDefault.store", "kept");
    writable.write("UserDefault.store.tmp-Ab12Cd", "half");
    writable.write("drawing.png.tmp-XXXXXX", "half");
    writable.write("notes.tmp-abc", "kept: not a name the engine makes");
    // The name fits the pattern of six characters after ".tmp-", but a directory is left alone.
    fs::create_directory(writable.path + "dir.tmp-123456");
    // Counts the files removed: the two with six characters after ".tmp-". The one with three
    // stays.
    EXPECT_EQ(FileUtils::removeLeftoverTemporaries(writable.path), 2);
    EXPECT_EQ(writable.entries(), (std::vector<std::string>{"UserDefault.store", "dir.tmp-123456", "notes.tmp-abc"}));
    EXPECT_EQ(FileUtils::removeLeftoverTemporaries(writable.path + "none"), 0);
}

TEST_F(FileUtilsTest, ResetForgetsEveryDirectory) {
    // SetUp leaves the writable path unset, so it is set here to give the reset something to
    // clear.
    files->setWritablePath(writable.path);
    assets.write("a.png", "x");
    files->reset();
    EXPECT_TRUE(files->getSearchPaths().empty());
    EXPECT_EQ(files->getDefaultResourceRootPath(), "");
    EXPECT_EQ(files->getWritablePath(), "");
    // The file is still on disk; with no directories left there is nowhere to find it.
    EXPECT_FALSE(files->isFileExist("a.png"));
}

}  // namespace
