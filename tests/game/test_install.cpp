// The program as installed: its version, and the pack found from where the program lies, so an
// installed tree runs without --assets wherever it is moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "render/Image.h"

namespace fs = std::filesystem;

namespace {

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST(Version, PrintedAloneWhateverElseIsAsked) {
    for (const std::string args : {"--version", "--headless --version", "--version --monkey 3 --script nowhere"}) {
        const CommandRun run = runCommand(std::string(NURSERY_BINARY) + " " + args + " 2>/dev/null");
        EXPECT_EQ(run.code, 0) << args;
        EXPECT_EQ(run.out, "nursery " NURSERY_VERSION "\n") << args;
    }
}

// The version is for --version and the window's log (WindowProgramTest checks its first line):
// standard error stays for warnings and errors, and the trace never holds it.
TEST(Version, NeitherOnStandardErrorNorInTheTrace) {
    TempDir dir;
    const CommandRun run = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(NURSERY_BINARY) +
                                      " --writable " + shellQuoted(dir.path) + " 2>&1 </dev/null");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out.find(NURSERY_VERSION), std::string::npos) << run.out;
    // Headless, nothing but the trace: the version is not in it.
    const CommandRun headless = runCommand(std::string(NURSERY_BINARY) + " --headless --trace - 2>&1 </dev/null");
    EXPECT_EQ(headless.out.find(NURSERY_VERSION), std::string::npos) << firstLine(headless.out);
}

// A tree laid out as the install rules lay it out (program in games/, pack in share/nursery/),
// run from another folder: the pack is found, and still found once the whole tree has moved.
TEST(InstalledTree, FindsItsPackWithoutAssetsWhereverItIsMoved) {
    TempDir dir;
    const fs::path tree = fs::path(dir.path) / "first";
    fs::create_directories(tree / "games");
    fs::create_directories(tree / "share/nursery");
    fs::copy_file(NURSERY_BINARY, tree / "games/nursery");
    fs::create_directory_symlink(fs::path(NURSERY_BINARY).parent_path() / "assets", tree / "share/nursery/assets");
    auto startLine = [&](const fs::path& root) {
        const CommandRun run = runCommand("cd " + shellQuoted(dir.path) + " && " + shellQuoted((root / "games/nursery").string()) +
                                          " --headless --trace - </dev/null 2>&1");
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(run.out.find("log asset missing"), std::string::npos) << run.out.substr(0, 2000);
        return firstLine(run.out);
    };
    const std::string lineStart = "0.000 start seed=1 screen=1024x768 assets=";
    EXPECT_EQ(startLine(tree), lineStart + (tree / "share/nursery/assets").string());
    const fs::path moved = fs::path(dir.path) / "moved";
    fs::rename(tree, moved);
    EXPECT_EQ(startLine(moved), lineStart + (moved / "share/nursery/assets").string());
}

// The generator's icons, beside the pack: each size drawn at that size (a sky-blue rounded
// square, its corners clear, the face in the middle), and the scalable one an SVG of the same.
TEST(Icons, EverySizeIsTheSamePictureAtItsSize) {
    const fs::path icons = fs::path(NURSERY_BINARY).parent_path() / "icons";
    for (const int size : {48, 128, 192, 256, 512}) {
        std::string bytes;
        ASSERT_EQ(engine::FileUtils::readFile((icons / ("nursery-" + std::to_string(size) + ".png")).string(), bytes),
                  engine::FileUtils::ReadStatus::Ok) << size;
        const auto image = engine::decodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(image) << size;
        EXPECT_EQ(image->width, size);
        EXPECT_EQ(image->height, size);
        EXPECT_EQ(image->at(0, 0)[3], 0) << size;  // outside the rounded corner
        const uint8_t* sky = image->at(size / 2, size / 64 + size / 32 + 1);  // between the edge and the face
        EXPECT_EQ(sky[3], 255);
        EXPECT_LT(sky[0], sky[2]) << size;  // blue
        const uint8_t* face = image->at(size / 2, size * 100 / 256);  // the forehead: skin
        EXPECT_GT(face[0], 240) << size;
    }
    std::string svg;
    ASSERT_EQ(engine::FileUtils::readFile((icons / "nursery.svg").string(), svg), engine::FileUtils::ReadStatus::Ok);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("fill=\"#7ec8e3\""), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}
