// The placeholder asset pack: every file of the manifest is in the pack and loads with the
// engine's own loaders; the pieces the game tells apart by their pixels have the shapes it
// needs; every scene class finds every file it asks for, and asks only for listed ones; the
// generator writes the same bytes every time and refuses broken descriptions.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <mpg123.h>

#include <cmath>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "BabySlots.h"
#include "EngineFixture.h"
#include "GameScenes.h"
#include "kit/BabyRig.h"
#include "kit/SceneRegistry.h"
#include "PackOptions.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "scene/ParticleSystem.h"
#include "scene/SkeletonAnimation.h"
#include "sdl/MixerAudioBackend.h"
#include "sdl/SoundDecoder.h"
#include "SessionFixture.h"
#include "skeleton/SkeletonData.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// ---- the pack and its manifest --------------------------------------------------------

std::string sourceFile(const std::string& name) { return std::string(NURSERY_SOURCE_DIR) + "/" + name; }

// The outcome of the read is not handed on. Callers that depend on the file check the returned
// bytes or the decoded result instead, as the manifest test does with its ASSERT on empty bytes.
std::string readAll(const std::string& path) {
    std::string out;
    FileUtils::readFile(path, out);
    return out;
}

// One manifest row. For pictures `width` and `height` are pixels, but for sounds and music `width`
// is the length in milliseconds. `look` holds the fifth column split into keys and values, so
// "shape=rect; color=#FF0000" becomes two entries.
struct Row {
    std::string name, kind;
    int width = 0, height = 0;
    std::map<std::string, std::string> look;
};

// The manifest's rows: tab-separated, '#' comments, a line of column names first.
const std::vector<Row>& manifest() {
    // Parsed once, on the first call, and kept until the program ends, so the reference returned
    // stays valid and callers may loop over it as often as they like.
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        std::istringstream in(readAll(sourceFile("assets/manifest")));
        bool header = true;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            // True only for the first line that is neither empty nor a comment, which drops the
            // column names wherever the comments above them end.
            if (std::exchange(header, false)) continue;
            std::vector<std::string> cells;
            std::stringstream cellStream(line);
            // An empty cell between two tabs is kept, but getline yields nothing after a final
            // tab. An empty last column is therefore missing from `cells`, which does no harm
            // because only the first five are read.
            for (std::string cell; std::getline(cellStream, cell, '\t');) cells.push_back(cell);
            // A row with too few cells, or a size that does not start with a number, throws here
            // or at the next `at`, so a malformed manifest fails loudly instead of giving
            // half-filled rows.
            Row row{cells.at(0), cells.at(1), std::stoi(cells.at(2)), std::stoi(cells.at(3)), {}};
            std::string items = cells.at(4);
            // Cuts the cell at each "; ". With "shape=rect; color=#FF0000" (25 characters) the
            // first item ends at 10 and the next starts at 12. The second search finds nothing, so
            // `min` makes the end 25, and start = 27 stops the loop.
            for (size_t start = 0; start < items.size();) {
                const size_t end = std::min(items.find("; ", start), items.size());
                const std::string item = items.substr(start, end - start);
                // Splits at the first '=', so a value may hold further ones. An item without '='
                // becomes both key and value, because npos + 1 wraps to 0. A key given twice keeps
                // its last value.
                row.look[item.substr(0, item.find('='))] = item.substr(item.find('=') + 1);
                start = end + 2;
            }
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

std::set<std::string> manifestNames() {
    std::set<std::string> names;
    for (const Row& r : manifest()) names.insert(r.name);
    return names;
}

// Decodes the file's bytes directly, without the texture cache, so tests can read sizes and single
// pixels. Callers must check the optional before using it.
std::optional<Image> picture(const std::string& name) {
    const std::string bytes = readAll(assetPackDir() + "/" + name);
    return decodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// ---- every file of the manifest ------------------------------------------------------

class AssetPack : public EngineFixture {
protected:
    // The resource root is set after the reset, so that the bare file names given to the engine's
    // loaders resolve inside the pack. TearDown resets the file utilities again before the base
    // fixture is taken down.
    void SetUp() override {
        EngineFixture::SetUp();
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setDefaultResourceRootPath(assetPackDir());
    }
    void TearDown() override {
        FileUtils::getInstance()->reset();
        EngineFixture::TearDown();
    }
    // Picks the events that begin with "log " and returns them without those four characters.
    // Comparing the result with an empty list shows that the engine logged nothing.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const std::string& e : events())
            if (e.rfind("log ", 0) == 0) out.push_back(e.substr(4));
        return out;
    }
};

// Each kind has its own branch. A kind that none of them names is only checked for being
// non-empty, so a new kind needs a branch here. A failed ASSERT ends the whole test, leaving later
// rows unchecked, while a failed EXPECT lets the loop go on.
TEST_F(AssetPack, EveryManifestRowIsInThePackAndLoads) {
    // Without this an empty manifest would pass, since the loop would have nothing to check.
    ASSERT_FALSE(manifest().empty());
    FT_Library freetype = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&freetype), 0);
    for (const Row& row : manifest()) {
        SCOPED_TRACE(row.name + " (" + row.kind + ")");
        const std::string bytes = readAll(assetPackDir() + "/" + row.name);
        ASSERT_FALSE(bytes.empty());
        if (row.kind == "image" || row.kind == "lineart" || row.kind == "frames" || row.kind == "atlaspage") {
            const auto image = picture(row.name);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, row.width);
            EXPECT_EQ(image->height, row.height);
            // A ".jpg" name holds a real JPEG; every other picture is PNG.
            const bool jpeg = row.name.size() > 4 && row.name.compare(row.name.size() - 4, 4, ".jpg") == 0;
            // Compared in both directions: a ".jpg" without the JPEG signature fails, and so does
            // a JPEG stored under any other name.
            EXPECT_EQ(bytes.compare(0, 3, "\xFF\xD8\xFF") == 0, jpeg);
        } else if (row.kind == "skeleton") {
            // As the game loads it: the atlas, its page through the texture cache, the skeleton.
            RefPtr<SkeletonRenderer> renderer = SkeletonRenderer::create(row.name, row.look.at("atlas"), 1);
            ASSERT_TRUE(renderer->getSkeletonData());
            const auto& atlas = renderer->getSkeletonData()->atlas;
            ASSERT_TRUE(atlas);
            // The checks below read only page 0, and the manifest row names a single page.
            ASSERT_EQ(atlas->pages().size(), 1u);
            EXPECT_EQ(atlas->pages()[0].name, row.look.at("page"));
            EXPECT_TRUE(atlas->pages()[0].texture);
        } else if (row.kind == "atlas") {
            // The line breaks on both sides make the page name stand alone on its line, so "s.png"
            // is not found inside "others.png".
            EXPECT_NE(bytes.find("\n" + row.look.at("page") + "\n"), std::string::npos);
        } else if (row.kind == "particle") {
            RefPtr<ParticleSystem> particles = ParticleSystem::create(row.name);
            EXPECT_TRUE(particles->isActive());
            ASSERT_TRUE(particles->getTexture());
            EXPECT_FALSE(particles->getTexture()->isEmpty());
            // Six steps of 1/60 s make a tenth of a second, within which the system must have
            // emitted at least one particle.
            for (int frame = 0; frame < 6; ++frame) particles->update(1.0f / 60);
            EXPECT_GT(particles->getParticleCount(), 0u);
        } else if (row.kind == "sound" || row.kind == "music") {
            // An MPEG audio frame's sync word, or an ID3 tag before the first frame.
            const bool sync = uint8_t(bytes[0]) == 0xFF && (uint8_t(bytes[1]) & 0xE0) == 0xE0;
            // The sync word is eleven set bits: 0xFF, then a byte whose top three bits are set, so
            // 0xFF 0xFB passes because 0xFB & 0xE0 is 0xE0. For a one-byte file bytes[1] is the
            // string's terminating null, and the test simply fails.
            EXPECT_TRUE(sync || bytes.compare(0, 3, "ID3") == 0);
        } else if (row.kind == "font") {
            FT_Face face = nullptr;
            // FreeType reads from this memory without copying it, so `bytes` must outlive the
            // face. The face is released at the end of this branch, before `bytes` goes out of
            // scope.
            ASSERT_EQ(FT_New_Memory_Face(freetype, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face), 0);
            // Glyph index 0 means that the font has no glyph for the character.
            EXPECT_NE(FT_Get_Char_Index(face, 'A'), 0u);
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(freetype);
    EXPECT_EQ(logs(), std::vector<std::string>{});  // nothing missing or unreadable on the way
}

TEST_F(AssetPack, ThePlaygroundBackgroundIsARealJpeg) {
    const std::string bytes = readAll(assetPackDir() + "/PlayGround_Bg.jpg");
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    // Goes straight to the JPEG decoder, where picture() uses the one that serves PNG files too.
    const auto image = decodeJpeg({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1024);
    EXPECT_EQ(image->height, 768);
}

TEST_F(AssetPack, HoldsNothingButTheManifest) {
    std::set<std::string> files;
    // The generator's marker file is the one entry allowed beyond the manifest. The set comparison
    // then works both ways: a stray file fails, and so does a listed file that is absent.
    for (const auto& entry : fs::directory_iterator(assetPackDir()))
        if (entry.path().filename() != ".assetgen") files.insert(entry.path().filename().string());
    EXPECT_EQ(files, manifestNames());
}

// Every sample of an MP3 file, decoded by mpg123 (the engine's MP3 decoder) without the
// encoder's delay and padding, as the stream's Info header gives them.
std::vector<float> decodeMp3(const std::string& path, long& rate) {
    // An empty result stands for every failure: no handle, a file that does not open, or a stream
    // that breaks off. `rate` is written only once the file has opened, so callers check the
    // samples before they use it.
    std::vector<float> out;
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (!h) return out;
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // Clears all output formats, then allows only mono 32-bit float at two rates. That is what
    // lets the loop below read the buffer as floats, each one a sample, and lets the caller divide
    // the sample count by the rate.
    mpg123_format_none(h);
    for (long r : {22050L, 44100L}) mpg123_format(h, r, MPG123_MONO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        int channels = 0, encoding = 0;
        mpg123_getformat(h, &rate, &channels, &encoding);
        unsigned char buffer[16384];
        size_t got = 0;
        int status = MPG123_OK;
        // MPG123_NEW_FORMAT is a notice and not the end, so reading goes on. `got` counts bytes,
        // at most 16384 or 4096 samples a pass, and is added before the status is tested, so
        // samples delivered with the last status are kept.
        while (status == MPG123_OK || status == MPG123_NEW_FORMAT) {
            status = mpg123_read(h, buffer, sizeof buffer, &got);
            const float* f = reinterpret_cast<const float*>(buffer);
            out.insert(out.end(), f, f + got / sizeof(float));
        }
        // Only MPG123_DONE means the whole stream was decoded. After any other ending the partial
        // samples are dropped, so the caller's check for emptiness catches it.
        if (status != MPG123_DONE) out.clear();
        mpg123_close(h);
    }
    mpg123_delete(h);
    return out;
}

// Sounds: each as long as the manifest says; the looping ones join end to start as smoothly as
// any two samples inside them; the others start and end at silence, also as the game's mixer
// decodes them.
TEST(AssetPackSounds, HaveTheirLengthLoopCleanlyAndEndInSilence) {
    // Must be set before the mixer opens its device. SDL's dummy driver lets the test run on
    // machines without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto mixer = MixerAudioBackend::open(error);
    ASSERT_TRUE(mixer) << error;
    ASSERT_TRUE(mixer->decodesItself());
    const engine::PcmFormat out = mixer->outputFormat();
    const int mixerRate = out.rate, channels = out.channels;
    ASSERT_EQ(mpg123_init(), MPG123_OK);
    int sounds = 0;
    for (const Row& row : manifest()) {
        if (row.kind != "sound" && row.kind != "music") continue;
        SCOPED_TRACE(row.name);
        ++sounds;
        const std::string path = assetPackDir() + "/" + row.name;
        // `count` comes first because `at` throws on a missing key; a row that says nothing about
        // looping counts as not looping.
        const bool loops = row.look.count("loop") && row.look.at("loop") == "yes";
        long rate = 0;
        const std::vector<float> s = decodeMp3(path, rate);
        ASSERT_FALSE(s.empty());
        // The row's width is in milliseconds here: 22050 samples at 22050 Hz give 1000.
        // Multiplying by 1000.0 keeps the division from dropping the fraction.
        EXPECT_NEAR(s.size() * 1000.0 / rate, row.width, 1);
        double largestStep = 0;
        // Finds the biggest jump between neighbouring samples. A looping sound goes from its last
        // sample back to its first, and that jump may be no bigger than this one, or the seam
        // could be heard as a click.
        for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, double(std::fabs(s[i] - s[i - 1])));
        if (loops) {
            EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
        } else {
            // Float samples run from -1 to 1, so silence here means under 3% of full scale.
            EXPECT_LT(std::fabs(s.front()), 0.03);
            EXPECT_LT(std::fabs(s.back()), 0.03);
        }

        const auto pcm = engine::decodeSoundFile(path, out, error);
        ASSERT_TRUE(pcm) << error;
        // The decoded samples are interleaved, one value per channel in each frame. In stereo,
        // 88200 values are 44100 frames, which last 1000 ms at 44100 Hz.
        const size_t frames = pcm->size() / size_t(channels);
        EXPECT_NEAR(frames * 1000.0 / mixerRate, row.width, 2);
        if (!loops) {
            // Looks at the first channel of the last frame. Dividing by 32768 brings 16-bit values
            // to the scale used above, so 983 still passes (0.02999) and 984 does not (0.03003).
            EXPECT_LT(std::abs((*pcm)[(frames - 1) * size_t(channels)]) / 32768.0, 0.03);
        }
    }
    // Guards against a manifest without sound rows, for which the loop would check nothing.
    EXPECT_GT(sounds, 0);
    mixer.reset();
}

// The colouring pages tell their pieces apart by pixels: a piece's line version and its
// coloured version must cover exactly the same pixels.
TEST_F(AssetPack, ColouredPiecesCoverTheSamePixelsAsTheirLineVersions) {
    const std::pair<std::string, std::string> families[] = {
        {"Magic_White_", "Magic_Color_"}, {"Wireframe_Pages_", "Coloring_Pages_"}, {"Wireframe_1_Pages_", "Coloring_1_Pages_"}};
    int pairs = 0;
    for (const auto& [line, coloured] : families) {
        // Counts up from 1 and stops at the first number the manifest lacks, so a gap would cut a
        // family short without an error here. The total after the loops is what reveals it, and it
        // must be changed whenever pages are added or removed.
        for (int i = 1; manifestNames().count(line + std::to_string(i) + ".png"); ++i, ++pairs) {
            SCOPED_TRACE(line + std::to_string(i));
            const auto a = picture(line + std::to_string(i) + ".png"), b = picture(coloured + std::to_string(i) + ".png");
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->width, b->width);
            ASSERT_EQ(a->height, b->height);
            size_t differ = 0, covered = 0;
            // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4
            // visits only the alpha values.
            for (size_t p = 3; p < a->pixels.size(); p += 4) {
                // A pixel counts as covered from alpha 128 up. Alphas of 200 and 255 agree, while
                // 127 and 128 differ, so soft edges may vary between the two versions only while
                // they stay on the same side of that limit.
                differ += (a->pixels[p] >= 128) != (b->pixels[p] >= 128);
                covered += a->pixels[p] >= 128;
            }
            EXPECT_EQ(differ, 0u);
            // The byte count divided by 4 is the number of pixels, and the second division takes a
            // quarter of them. For a 100 x 100 picture `covered` must lie between 2501 and 9999.
            EXPECT_GT(covered, a->pixels.size() / 4 / 4);   // the shape fills a good part of its box
            EXPECT_LT(covered, a->pixels.size() / 4);       // and leaves its corners transparent
        }
    }
    EXPECT_EQ(pairs, 19 + 18 + 12);
}

// Dressing up and resetOutfit show and hide slots: the baby has every slot the game names,
// each with a region to show, and every animation the scenes play.
TEST_F(AssetPack, TheBabyHasEverySlotAndAnimationTheGameNames) {
    RefPtr<SkeletonRenderer> renderer = SkeletonRenderer::create(BabyRig::kSkeletonFile, BabyRig::kAtlasFile, 1);
    const auto data = renderer->getSkeletonData();
    ASSERT_TRUE(data);
    const std::vector<std::string> slots = babySlotNames();
    for (const std::string& name : slots) {
        SCOPED_TRACE(name);
        const int slot = data->findSlot(name);
        // Has to stop the test, because a negative index would turn into a huge one in the cast
        // below.
        ASSERT_GE(slot, 0);
        const std::string& shown = data->slots[size_t(slot)].attachmentName;
        ASSERT_FALSE(shown.empty());
        const auto* attachment = data->defaultSkin->find(slot, shown);
        // The type is checked before the static_cast below, which is valid only for a region
        // attachment.
        ASSERT_TRUE(attachment && attachment->type == skeleton::AttachmentType::Region);
        EXPECT_TRUE(static_cast<const skeleton::RegionAttachment*>(attachment)->region);
    }
    for (const char* name : {"Idle_EB", "Idle", "Random", "Random2", "No", "Left_Leg_touch", "Right_Leg_touch",
                             "Right_Hand_touch", "Face_Touch", "Happy", "Full_Happy", "Eat_Idle", "Eat", "Drink", "Bubble",
                             "Shower_Start_time", "Dress_Apply", "Goggle_Apply", "Cold", "Sleep", "Milk_Bottle_Apply",
                             "Toy1", "Toy2", "Toy3", "Toy4", "Toy5", "Toy6", "Toy7"}) {
        // An EXPECT with the name attached, so one run reports every absent animation and not just
        // the first.
        EXPECT_TRUE(data->findAnimation(name)) << name;
    }
}

// ---- the tour --------------------------------------------------------------------------

class SceneTour : public SessionFixture, public ::testing::WithParamInterface<std::string> {};

// Opens the scene, waits, taps a grid over the whole screen (with pauses, so that what a tap
// starts gets to run), and collects every file the game asked for on the way.
TEST_P(SceneTour, FindsEveryFileItAsksForAndAsksOnlyForListedOnes) {
    start(packOptions(1024, 768, GetParam().c_str()));
    std::set<std::string> asked;
    // Takes every "file" value out of the session's dump. In "file":"a.png" the match at 0 moves
    // `at` to 8, and the closing quote at 13 gives the 5 characters a.png. Since `at` has moved
    // past the match, the next search cannot find it again.
    auto collectDump = [&] {
        const std::string dump = session->dump();
        const std::string field = "\"file\":\"";
        for (size_t at = dump.find(field); at != std::string::npos; at = dump.find(field, at)) {
            at += field.size();
            asked.insert(dump.substr(at, dump.find('"', at) - at));  // file names hold no quotes
        }
    };
    session->wait(1.5);
    collectDump();
    // Rows at 60, 190 and so on to 710, columns at 60, 210 and so on to 960: 6 x 7 = 42 taps. The
    // dump is read after each one, because a node may show a file only briefly and be gone by the
    // end.
    for (int y = 60; y < 768; y += 130) {
        for (int x = 60; x < 1024; x += 150) {
            session->tap({float(x), float(y)});
            session->wait(0.4);
            collectDump();
        }
    }
    session->wait(3);
    collectDump();

    for (const std::string& e : events()) {
        EXPECT_EQ(e.find("asset missing"), std::string::npos) << e;
        EXPECT_EQ(e.find("asset unreadable"), std::string::npos) << e;
        for (const std::string played : {"sfx play \"", "music play \""}) {
            // Adds the names of played sounds and music from the event lines. For sfx play
            // "ObjTap.mp3" the prefix is 10 characters and the closing quote is at 20, which
            // leaves the 10 characters of the name.
            if (e.rfind(played, 0) == 0) asked.insert(e.substr(played.size(), e.find('"', played.size()) - played.size()));
        }
    }
    const std::set<std::string> listed = manifestNames();
    // Checked in one direction only: a listed file that this scene never asks for is no error, as
    // it may belong to another scene.
    for (const std::string& name : asked) EXPECT_TRUE(listed.count(name)) << name << " is not in the manifest";
}

// Makes one test per scene and uses the scene's name as its suffix. GoogleTest needs these names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryScene, SceneTour, ::testing::ValuesIn(kGameScenes),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- the generator ---------------------------------------------------------------------

using GeneratorRun = CommandRun;

// Runs the generator through a shell. The single quotes allow spaces in the paths, but a path must
// not itself contain a single quote. Error output is merged into the normal output, so that the
// refusal messages can be searched in `run.out`.
GeneratorRun assetgen(const std::string& manifestFile, const std::string& skeletonsFile, const std::string& out) {
    const std::string cmd = std::string(NURSERY_ASSETGEN) + " --manifest '" + manifestFile + "' --skeletons '" +
                            skeletonsFile + "' --font '" NURSERY_PACK_FONT "' --out '" + out + "' 2>&1";
    return runCommand(cmd);
}

// Maps each file name to its bytes, so two folders can be compared with ==. It does not descend
// into subfolders.
std::map<std::string, std::string> folderContents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = readAll(entry.path().string());
    return files;
}

TEST(AssetGenerator, TwoRunsWriteTheSameBytes) {
    TempDir dir;
    for (const char* out : {"a", "b"}) {
        // The two runs differ only in their output folder, so the path must not find its way into
        // the bytes either.
        const GeneratorRun run = assetgen(sourceFile("assets/manifest"), sourceFile("assets/skeletons.json"), dir.path + out);
        ASSERT_EQ(run.code, 0) << run.out;
    }
    const auto a = folderContents(dir.path + "a"), b = folderContents(dir.path + "b");
    EXPECT_EQ(a.size(), manifest().size() + 1);  // and the pack's marker
    // Equal sizes, together with every name of `a` being found in `b`, prove that both folders
    // hold the same set of files.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not two blocks
        // of binary data.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
    }
}

TEST(AssetGenerator, RefusesBrokenDescriptionsAndKeepsThePackItHad) {
    const std::string header = "name\tkind\twidth\theight\tlook\tscenes\twhy\n";
    const std::string good = header + "a.png\timage\t20\t10\tshape=rect; color=#FF0000\tX\t\n";
    const std::string noSkeletons = R"({"skeletons": {}})";
    // Builds a description with one bone, one slot and a one-second animation. `keys` is pasted in
    // as raw JSON for the rotation, and `attachmentSize` is the region's width on a 64 x 64 page,
    // so a case can spoil either one and leave the rest valid.
    auto skeleton = [](const std::string& keys, int attachmentSize) {
        return R"({"skeletons": {"s.json": {"atlas": "s.atlas", "page": "s.png", "page_size": [64, 64],
            "bones": [{"name": "root", "parent": null, "x": 0, "y": 0}],
            "slots": [{"name": "a", "bone": "root", "visible": true, "attachment": "a", "attachments": {"a": {"x": 0, "y": 0,
                      "w": )" + std::to_string(attachmentSize) + R"(, "h": 20, "shape": "rect", "color": "#00FF00"}}}],
            "animations": {"Go": {"duration": 1, "timelines": [{"bone": "root", "rotate": )" + keys + "}]}}}}}";
    };
    // Valid keys, each a time and a value: the first is at 0 and the last exactly at the duration
    // of 1.
    const std::string turning = "[[0, 0], [1, 10]]";
    const std::string skeletonRows = header + "s.atlas\tatlas\t64\t64\tpage=s.png\tX\t\ns.png\tatlaspage\t64\t64\tatlas=s.atlas\tX\t\n"
                                              "s.json\tskeleton\t20\t20\tatlas=s.atlas\tX\t\n";
    struct Case {
        const char* what;
        std::string manifestText, skeletonsText, message;
    };
    // Each case breaks one rule and names a part of the message it expects. In the last three the
    // first key comes at 0.5 and not 0, a key at 1.5 lies beyond the duration of 1, and a region
    // 80 wide cannot go on a page of 64.
    const Case cases[] = {
        {"an unknown kind", header + "a.png\tpicture\t20\t10\tshape=rect\tX\t\n", noSkeletons, "unknown kind"},
        {"an unknown shape", header + "a.png\timage\t20\t10\tshape=hexagon; color=#FF0000\tX\t\n", noSkeletons, "unknown shape"},
        {"a name listed twice", good + "a.png\timage\t20\t10\tshape=rect; color=#FF0000\tX\t\n", noSkeletons, "listed twice"},
        {"a skeleton the manifest lacks", good, skeleton(turning, 20), "which the manifest lacks"},
        {"a timeline that does not key t = 0", skeletonRows, skeleton("[[0.5, 10], [1, 0]]", 20), "does not key t = 0"},
        {"keys past the duration", skeletonRows, skeleton("[[0, 0], [1.5, 10]]", 20), "past the duration"},
        {"regions larger than their page", skeletonRows, skeleton(turning, 80), "do not fit"},
    };
    TempDir dir;
    const std::string out = dir.path + "pack";
    dir.write("good.tsv", good);
    dir.write("none.json", noSkeletons);
    // This run must succeed, because it makes the pack that every refused run below has to leave
    // as it is.
    ASSERT_EQ(assetgen(dir.path + "good.tsv", dir.path + "none.json", out).code, 0);
    const auto before = folderContents(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("m.tsv", c.manifestText);
        dir.write("s.json", c.skeletonsText);
        const GeneratorRun run = assetgen(dir.path + "m.tsv", dir.path + "s.json", out);
        // The exact code matters: it tells a refusal from success and from a crash, which would
        // end with another code.
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // All cases write to the same folder, so this compares every name and byte, the marker's
        // included, with the state before the first refusal.
        EXPECT_EQ(folderContents(out), before);
    }
    // A folder that holds something else is never replaced.
    dir.write("elsewhere/notes.txt", "mine");
    // Uses the same valid descriptions that succeeded above, so the target folder is the only
    // thing left to refuse.
    EXPECT_EQ(assetgen(dir.path + "good.tsv", dir.path + "none.json", dir.path + "elsewhere").code, 1);
    EXPECT_EQ(dir.read("elsewhere/notes.txt"), "mine");
}

}  // namespace
