// What an input from outside may cost: each kind of file over its size cap, a picture over the
// pixel budget or promising more than its bytes can hold, a particle file over the particle cap
// and a sound effect over the length cap are refused with the reason, and the layer below is
// used; names read from files stay inside the asset folders; what is not a regular file under
// an asset's name is passed over with a line naming it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/Budgets.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/Image.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/ParticleSystem.h"
#include "sdl/SoundDecoder.h"

namespace {

using engine::FileUtils;
namespace budget = engine::budget;

// A file of `bytes` that costs no disk: a hole, as `truncate -s` makes.
void writeSparse(const std::string& path, off_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, bytes), 0) << path;
    ::close(fd);
}

void putBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

// A small valid PNG whose header then claims `width` x `height` (its CRC fixed up is not needed:
// the budget is judged before any chunk is checked).
std::string pngClaiming(uint32_t width, uint32_t height) {
    engine::Image image(2, 2);
    std::string png = *engine::encodePng(image);
    putBe32(png, 16, width);
    putBe32(png, 20, height);
    return png;
}

// A small JPEG whose frame header then claims `width` x `height`.
std::string jpegClaiming(uint16_t width, uint16_t height) {
    engine::Image image(8, 8);
    std::string jpeg = *engine::encodeJpeg(image);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width);
            break;
        }
    }
    return jpeg;
}

std::string particlePlist(int maxParticles) {
    return "<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key><integer>" + std::to_string(maxParticles) +
           "</integer><key>duration</key><real>-1</real><key>particleLifespan</key><real>1</real></dict></plist>";
}

// A mono 8-bit WAV of silence lasting `seconds` at 8000 Hz.
std::string silentWav(int seconds) {
    const uint32_t samples = uint32_t(seconds) * 8000;
    std::string wav = "RIFF----WAVEfmt ";
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += char(v >> (8 * i)); };
    auto le16 = [&](uint16_t v) { wav += char(v), wav += char(v >> 8); };
    le32(16), le16(1), le16(1), le32(8000), le32(8000), le16(1), le16(8);
    wav += "data";
    le32(samples);
    wav.append(samples, char(0x80));
    const uint32_t riff = uint32_t(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + size_t(i)] = char(riff >> (8 * i));
    return wav;
}

class BudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        files->reset();
        files->setArtPaths({art.path});
        files->setDefaultResourceRootPath(pack.path);
    }
    void TearDown() override {
        engine::AutoreleasePool::instance().drain();
        engine::TextureCache::getInstance()->removeAllTextures();
        files->reset();
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const auto& l : trace.lines)
            if (l.rfind("log ", 0) == 0) out.push_back(l.substr(4));
        return out;
    }

    FileUtils* files = FileUtils::getInstance();
    TempDir art, pack;
    TraceCapture trace;
};

// Each row puts a file over a cap in the art folder and a good file of the same name in the
// pack: the pack's is used, and one line gives the reason.
TEST_F(BudgetTest, AFileOverACapIsUnreadableWithItsReasonAndTheNextLayerIsUsed) {
    const std::string goodPng = *engine::encodePng(engine::Image(3, 2));
    const off_t big = off_t(3) << 30;  // 3 GB, a hole
    auto text = [this](const std::string& name) {
        auto s = files->getStringFromFile(name);
        return s ? *s : std::string("<none>");
    };
    auto picture = [](const std::string& name) {
        engine::Texture2D* t = engine::TextureCache::getInstance()->addImage(name);
        return std::to_string(t->getPixelsWide()) + "x" + std::to_string(t->getPixelsHigh());
    };
    const struct Case {
        const char* name;
        std::function<void(const std::string& path)> makeUpper;
        std::string lower;
        std::function<std::string(const std::string& name)> load;
        std::string loaded;  // what the load gives: the lower layer's
        std::string reason;
    } cases[] = {
        {"huge.png", [&](const std::string& p) { writeSparse(p, big); }, goodPng, picture, "3x2",
         "3221225472 bytes, over the 96 MB cap for a picture"},
        {"huge.json", [&](const std::string& p) { writeSparse(p, big); }, "{}", text, "{}",
         "3221225472 bytes, over the 16 MB cap for a skeleton"},
        {"huge.atlas", [&](const std::string& p) { writeSparse(p, 2 << 20); }, "atlas", text, "atlas",
         "2097152 bytes, over the 1 MB cap for an atlas"},
        {"huge.plist", [&](const std::string& p) { writeSparse(p, big); }, "plist", text, "plist",
         "3221225472 bytes, over the 1 MB cap for a particle file"},
        {"huge.TTF", [&](const std::string& p) { writeSparse(p, big); }, "font", text, "font",
         "3221225472 bytes, over the 32 MB cap for a font"},
        {"wide.png", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << pngClaiming(8192, 8192); }, goodPng,
         picture, "3x2", "8192x8192 is 67108864 pixels, at most 16777216"},
        {"tall.png", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << pngClaiming(1, 16777217); }, goodPng,
         picture, "3x2", "1x16777217 is 16777217 pixels, at most 16777216"},
        {"wide.jpg", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << jpegClaiming(8192, 8192); }, goodPng,
         picture, "3x2", "8192x8192 is 67108864 pixels, at most 16777216"},
        // Within the budget, but 5,000 compressed bytes cannot hold 4096 rows of 16 KB.
        {"thin.png",
         [&](const std::string& p) {
             const std::string claim = pngClaiming(4096, 4096);
             std::string png = claim.substr(0, claim.find("IDAT") - 4);  // signature and header
             png += std::string(4, '\0') + "IDAT" + std::string(5000 + 4, '\0');
             putBe32(png, png.size() - 5000 - 12, 5000);
             png += std::string(4, '\0') + "IEND" + std::string(4, '\0');
             std::ofstream(p, std::ios::binary) << png;
         },
         goodPng, picture, "3x2", "4096x4096 needs 67112960 bytes of rows, more than 5000 compressed bytes can hold"},
        {"many.plist", [&](const std::string& p) { std::ofstream(p) << particlePlist(budget::kParticles + 1); },
         particlePlist(budget::kParticles),
         [](const std::string& name) {
             return std::to_string(engine::ParticleSystem::create(name)->getTotalParticles());
         },
         std::to_string(budget::kParticles), "maxParticles is more than 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.makeUpper(art.path + c.name);
        pack.write(c.name, c.lower);
        trace.lines.clear();
        EXPECT_EQ(c.load(c.name), c.loaded);
        EXPECT_EQ(logs(), std::vector<std::string>{"asset unreadable: \"" + std::string(c.name) + "\" (" + c.reason + ")"});
        // Asked for again: the same answer, and nothing more in the log.
        trace.lines.clear();
        EXPECT_EQ(c.load(c.name), c.loaded);
        EXPECT_EQ(logs(), std::vector<std::string>{});
    }
}

TEST_F(BudgetTest, FilesAreReadOnlyUpToTheirCap) {
    writeSparse(art.path + "UserDefault.store", off_t(15) << 40);  // 15 TB
    std::string out = "left";
    EXPECT_EQ(FileUtils::readFile(art.path + "UserDefault.store", out), FileUtils::ReadStatus::TooLarge);
    EXPECT_TRUE(out.empty());
    art.write("small", "12345");
    EXPECT_EQ(FileUtils::readFile(art.path + "small", out, 4), FileUtils::ReadStatus::TooLarge);
    EXPECT_EQ(FileUtils::readFile(art.path + "small", out, 5), FileUtils::ReadStatus::Ok);
    EXPECT_EQ(out, "12345");
}

TEST_F(BudgetTest, ASoundEffectLongerThanTheCapIsRefusedAndAShorterOnePlays) {
    const engine::PcmFormat out{8000, 1};
    std::string error;
    art.write("short.wav", silentWav(budget::kEffectSeconds - 1));
    auto pcm = engine::decodeSoundFile(art.path + "short.wav", out, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->size(), size_t(budget::kEffectSeconds - 1) * 8000);
    art.write("long.wav", silentWav(budget::kEffectSeconds + 1));
    EXPECT_FALSE(engine::decodeSoundFile(art.path + "long.wav", out, error));
    EXPECT_EQ(error, "over budget: longer than 60 s, the longest sound effect");
    // Music streams, so a long file opens; a file over a sound's size cap does not even open.
    EXPECT_TRUE(engine::SoundStream::open(art.path + "long.wav", out, error));
    writeSparse(art.path + "huge.wav", off_t(3) << 30);
    EXPECT_FALSE(engine::SoundStream::open(art.path + "huge.wav", out, error));
    EXPECT_EQ(error, "over budget: 3221225472 bytes, over the 64 MB cap for a sound");
}

// Names read from files (an atlas's pages, a particle file's texture) must stay inside the
// layers; one that does not is found nowhere, with one line.
TEST_F(BudgetTest, NamesOutsideTheAssetFoldersAreRefused) {
    pack.write("sub/a.png", "a");
    pack.write("b.png", "b");
    const struct {
        std::string name;
        std::string found;  // "" when refused
    } cases[] = {
        {"../../../../../../etc/passwd", ""},
        {"/etc/passwd", ""},
        {"sub/../../" + std::string(pack.path.substr(pack.path.rfind('/', pack.path.size() - 2) + 1)) + "b.png", ""},
        {pack.path + "../" + "x.png", ""},
        {"sub/../b.png", pack.path + "sub/../b.png"},  // climbs back inside: fine
        {"./sub/a.png", pack.path + "./sub/a.png"},
        {pack.path + "sub/a.png", pack.path + "sub/a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.lines.clear();
        EXPECT_EQ(files->fullPathForFilename(c.name), c.found);
        EXPECT_EQ(logs(), c.found.empty() ? std::vector<std::string>{"asset unreadable: \"" + c.name + "\" (outside the asset folders)"}
                                  : std::vector<std::string>{});
        trace.lines.clear();
        files->fullPathForFilename(c.name);
        EXPECT_EQ(logs(), std::vector<std::string>{}) << "said once";
    }
}

// What is not a regular file under an asset's name in a layer: a line naming it, then the
// next layer's file.
TEST_F(BudgetTest, WhatIsNotARegularFileIsPassedOverWithALineNamingIt) {
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* what;
    } cases[] = {
        {"dir.png", [](const std::string& p) { std::filesystem::create_directory(p); }, "is a directory"},
        {"fifo.png", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "is a FIFO"},
        {"device.png", [](const std::string& p) { ::symlink("/dev/zero", p.c_str()); }, "is a device"},
        {"loop.png",
         [](const std::string& p) {
             ::symlink((p + ".other").c_str(), p.c_str());
             ::symlink(p.c_str(), (p + ".other").c_str());
         },
         "is a loop of symbolic links"},
        {"dangling.png", [](const std::string& p) { ::symlink((p + ".gone").c_str(), p.c_str()); },
         "is a symbolic link to nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(art.path + c.name);
        pack.write(c.name, "packaged");
        trace.lines.clear();
        EXPECT_EQ(files->getStringFromFile(c.name), "packaged");
        EXPECT_EQ(logs(), std::vector<std::string>{"asset unreadable: \"" + std::string(c.name) + "\" (\"" + art.path +
                                                   c.name + "\" " + c.what + ")"});
    }
}

}  // namespace
