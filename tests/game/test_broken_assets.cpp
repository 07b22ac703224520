// The game on a damaged pack: every scene class is toured by the monkey with one kind of asset
// broken (pictures, skeletons and atlases, particle files, sounds, the font) and with all of
// them broken at once. The files of that kind are cut to half, emptied or replaced by garbage
// (in turn, file by file); each damaged pack is made once for the whole suite. The game plays
// on without a failed check, every broken file that the scene on show names has been reported,
// only broken files are reported, and each once (however many nodes show it). Sounds are
// decoded by the real mixer (on SDL's dummy audio driver), since the recording backend never
// reads them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "audio/RecordingAudioBackend.h"
#include "GameScenes.h"
#include "kit/SceneRegistry.h"
#include "Monkey.h"
#include "PackOptions.h"
#include "platform/FileUtils.h"
#include "sdl/MixerAudioBackend.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Damage {
    const char* name;
    std::set<std::string> extensions;  // of the files broken
};

const Damage kDamages[] = {
    {"Pictures", {".png", ".jpg"}},
    {"SkeletonsAndAtlases", {".json", ".atlas"}},
    {"Particles", {".plist"}},
    {"Sounds", {".mp3", ".wav"}},
    {"Font", {".TTF", ".ttf"}},
    {"Everything", {".png", ".jpg", ".json", ".atlas", ".plist", ".mp3", ".wav", ".TTF", ".ttf"}},
};

// Bytes that no loader accepts, the same every run.
std::string garbage(size_t size, unsigned seed) {
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return out;
}

// The pack's files, in name order.
std::vector<fs::path> packFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(assetPackDir()))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The names of the pack's files that `damage` breaks.
std::set<std::string> brokenNames(const Damage& damage) {
    std::set<std::string> broken;
    for (const fs::path& file : packFiles())
        if (damage.extensions.count(file.extension().string())) broken.insert(file.filename().string());
    return broken;
}

// A copy of the pack in `dir` with the files of `damage` broken: the others are links to the
// pack's own.
void writeDamagedPack(const Damage& damage, const std::string& dir) {
    fs::create_directories(dir);
    unsigned turn = 0;
    for (const fs::path& file : packFiles()) {
        const fs::path target = fs::path(dir) / file.filename();
        if (!damage.extensions.count(file.extension().string())) {
            fs::create_symlink(file, target);
            continue;
        }
        std::string bytes;
        engine::FileUtils::readFile(file.string(), bytes);
        switch (turn++ % 3) {
            case 0: bytes.resize(bytes.size() / 2); break;      // cut short
            case 1: bytes.clear(); break;                       // emptied
            default: bytes = garbage(std::max<size_t>(bytes.size(), 64), turn);
        }
        std::ofstream(target, std::ios::binary) << bytes;
    }
}

// What the pack holds (names, sizes, modification times), so that a damaged copy made from an
// older pack is never used.
std::string packSignature() {
    std::string listing;
    for (const fs::path& file : packFiles()) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        listing += file.filename().string() + ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) +
                   '.' + std::to_string(st.st_mtim.tv_nsec) + '\n';
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(listing));
    return hex;
}

// The damaged pack of `damage`, made once for every test of the suite (each runs in a process
// of its own under CTest) and kept in the build folder beside the pack; a copy of an older pack
// is removed. Made under a temporary name and renamed into place, so that tests starting at
// once never see half a pack.
std::string damagedPack(const Damage& damage) {
    const fs::path root = fs::path(assetPackDir()).parent_path().parent_path() / "test-broken-packs";
    const std::string signature = packSignature();
    const fs::path dir = root / (signature + "-" + damage.name);
    if (fs::is_directory(dir)) return dir.string();
    fs::create_directories(root);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.path().filename().string().rfind(signature, 0) != 0) fs::remove_all(entry.path(), ec);
    const fs::path temp = root / (signature + "-" + damage.name + ".tmp-" + std::to_string(::getpid()));
    fs::remove_all(temp, ec);
    writeDamagedPack(damage, temp.string());
    fs::rename(temp, dir, ec);
    if (ec) fs::remove_all(temp, ec);  // another test made it first
    return dir.string();
}

// The file an `asset unreadable: "NAME"` line names (the mixer gives a whole path), before any
// reason in brackets.
std::string reportedName(const std::string& line) {
    const size_t open = line.find('"');
    std::string name = line.substr(open + 1, line.find('"', open + 1) - open - 1);
    return fs::path(name).filename().string();
}

// The files a dump names.
std::set<std::string> filesIn(const std::string& dump) {
    std::set<std::string> files;
    const std::string field = "\"file\":\"";
    for (size_t at = dump.find(field); at != std::string::npos; at = dump.find(field, at)) {
        at += field.size();
        files.insert(dump.substr(at, dump.find('"', at) - at));
    }
    return files;
}

using TourParam = std::tuple<size_t, std::string>;
class BrokenAssets : public ::testing::TestWithParam<TourParam> {};

}  // namespace

TEST_P(BrokenAssets, TheGamePlaysOnAndReportsTheBrokenFiles) {
    const Damage& damage = kDamages[std::get<0>(GetParam())];
    const std::string& scene = std::get<1>(GetParam());
    const std::set<std::string> broken = brokenNames(damage);
    ASSERT_FALSE(broken.empty());

    Options options = packOptions(1024, 768, scene.c_str());
    options.assets = damagedPack(damage);
    options.seed = 3;
    Platform platform;
    if (damage.extensions.count(".mp3")) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform.makeAudio = []() -> std::unique_ptr<engine::AudioBackend> {
            std::string error;
            auto mixer = engine::MixerAudioBackend::open(error);
            EXPECT_TRUE(mixer) << error;
            return mixer;
        };
    }
    std::vector<std::string> trace;
    std::set<std::string> shown;
    Monkey monkey(options.seed);
    {
        Session session(options, monkey.watch([&trace](const std::string& l) { trace.push_back(l); }), platform);
        std::string error;
        ASSERT_TRUE(session.start(error)) << error;
        monkey.run(session, 15);
        shown = filesIn(session.dump());
    }
    EXPECT_EQ(monkey.failures(), 0) << monkey.summary();
    EXPECT_NE(monkey.summary().find("monkey frames=900 "), std::string::npos) << monkey.summary();

    std::set<std::string> reported, lines;
    for (const std::string& line : trace) {
        const std::string event = line.substr(line.find(' ') + 1);
        EXPECT_NE(event.rfind("log asset missing", 0), 0u) << line;
        if (event.rfind("log asset unreadable: ", 0) != 0) continue;
        EXPECT_TRUE(lines.insert(event).second) << line << " is reported twice";
        reported.insert(reportedName(event));
        EXPECT_TRUE(broken.count(reportedName(event))) << line << " names a file that is not broken";
    }
    // Every broken file the scene on show at the end names was reported (a skeleton by its
    // .json or its .atlas).
    for (const std::string& file : shown) {
        if (!broken.count(file)) continue;
        const std::string atlas = fs::path(file).replace_extension(".atlas").string();
        EXPECT_TRUE(reported.count(file) || reported.count(atlas)) << file << " is shown broken and was not reported";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, BrokenAssets,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kDamages)), ::testing::ValuesIn(kGameScenes)),
                         [](const ::testing::TestParamInfo<TourParam>& info) {
                             return std::string(kDamages[std::get<0>(info.param)].name) + "_" + std::get<1>(info.param);
                         });
