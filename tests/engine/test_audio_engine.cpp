/*
 * Plays sounds through the audio facade with a recording backend behind it, and compares two
 * outputs: the trace lines the facade writes and the calls that reach the backend. The facade
 * hands out ids of its own and translates them to backend handles, so the two lists differ on
 * purpose. The engine and the file utilities are singletons, so the fixture resets both before and
 * after each test. The last test uses the recorder alone and checks which calls it keeps.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/RecordingAudioBackend.h"
#include "platform/FileUtils.h"
#include "platform/Trace.h"
#include "TestSupport.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both files must exist on disk: a name that can't be found is logged as missing and is
        // not played.
        assets.write("a.mp3");
        assets.write("m.mp3");
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setDefaultResourceRootPath(assets.path);
        audio->reset();
        // Handles unlike the facade's ids, to show the facade maps one to the other.
        auto recording = std::make_unique<RecordingAudioBackend>(100);
        // Taken before the move, which leaves recording null. The engine owns the object from then
        // on, so this pointer is only for use while this backend stays installed.
        backend = recording.get();
        audio->setBackend(std::move(recording));
        // A new backend is given the current volumes at once. Dropping those calls lets each test
        // compare calls() from an empty list.
        backend->clearCalls();
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so both singletons are reset while the
        // asset folder object is still alive.
        audio->reset();
        FileUtils::getInstance()->reset();
    }

    TempDir assets;
    AudioEngine* audio = AudioEngine::getInstance();
    RecordingAudioBackend* backend = nullptr;
    TraceCapture trace;
};

TEST_F(AudioEngineTest, EffectsGetIdsAndAreTracedExactly) {
    EXPECT_EQ(audio->playEffect("a.mp3"), 1u);
    EXPECT_EQ(audio->playEffect("a.mp3", true, 1.5f, -0.25f, 0.3f), 2u);
    audio->stopEffect(2);
    audio->stopEffect(2);  // already stopped: traced, nothing to stop
    // An id that was never handed out is handled like a stopped one: it leaves a trace line but no
    // backend call.
    audio->stopEffect(77);
    audio->stopAllEffects();
    audio->setEffectsVolume(0.5f);
    EXPECT_EQ(trace.lines, (Lines{
                               "sfx play \"a.mp3\" loop=false pitch=1 pan=0 gain=1 id=1",
                               "sfx play \"a.mp3\" loop=true pitch=1.5 pan=-0.25 gain=0.3 id=2",
                               "sfx stop 2",
                               "sfx stop 2",
                               "sfx stop 77",
                               "sfx stopall",
                               "sfx volume 0.5",
                           }));
    // The trace shows the name as the caller gave it, while the backend gets it resolved against
    // the resource root.
    const std::string path = "\"" + assets.path + "a.mp3\"";
    // Three stops were asked for, but one arrives. The backend counts handles from 100, so id 2,
    // the second sound, is handle 101.
    EXPECT_EQ(backend->calls(), (Lines{
                                    "playEffect " + path + " loop=false pitch=1 pan=0 gain=1 -> 100",
                                    "playEffect " + path + " loop=true pitch=1.5 pan=-0.25 gain=0.3 -> 101",
                                    "stopEffect 101",
                                    "stopAllEffects",
                                    "setEffectsVolume 0.5",
                                }));
    EXPECT_EQ(audio->getEffectsVolume(), 0.5f);
}

TEST_F(AudioEngineTest, MissingSoundLogsOncePlaysNothingAndStillTakesAnId) {
    EXPECT_EQ(audio->playEffect("x.mp3"), 1u);
    EXPECT_EQ(audio->playEffect("a.mp3"), 2u);
    // Id 1 belongs to the missing sound and has no backend handle, so this stop is only traced and
    // adds nothing to the calls counted below.
    audio->stopEffect(1);
    // The play line with its id comes before the missing-asset line.
    EXPECT_EQ(trace.lines, (Lines{
                               "sfx play \"x.mp3\" loop=false pitch=1 pan=0 gain=1 id=1",
                               "log asset missing: \"x.mp3\"",
                               "sfx play \"a.mp3\" loop=false pitch=1 pan=0 gain=1 id=2",
                               "sfx stop 1",
                           }));
    ASSERT_EQ(backend->calls().size(), 1u);  // only a.mp3 reached the backend
}

TEST_F(AudioEngineTest, MusicIsTracedAndFollowsTheBackend) {
    audio->playBackgroundMusic("m.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.2f);
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("m.mp3");
    audio->playBackgroundMusic("none.mp3");  // the track that played stops
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The track that ends because none.mp3 is missing leaves no "music stop" line; only the
    // explicit stop does.
    EXPECT_EQ(trace.lines, (Lines{
                               "music play \"m.mp3\" loop=true",
                               "music volume 0.2",
                               "music stop",
                               "music play \"m.mp3\" loop=false",
                               "music play \"none.mp3\" loop=false",
                               "log asset missing: \"none.mp3\"",
                           }));
    // The volume set while the first track played outlasts the stop and both later plays.
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.2f);
}

TEST_F(AudioEngineTest, VolumesAreClampedAndGivenToANewBackend) {
    audio->setEffectsVolume(1.5f);
    audio->setBackgroundMusicVolume(-1.0f);
    // The trace holds the clamped values, not the requested ones: 1.5 becomes 1 and -1 becomes 0.
    EXPECT_EQ(trace.lines, (Lines{"sfx volume 1", "music volume 0"}));
    // A value other than the default 1 shows below that the new backend gets the current setting.
    audio->setEffectsVolume(0.25f);

    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* fresh = next.get();
    audio->setBackend(std::move(next));
    EXPECT_EQ(fresh->calls(), (Lines{"setEffectsVolume 0.25", "setMusicVolume 0"}));
}

TEST_F(AudioEngineTest, ResetStartsIdsAgainWithTheRecordingBackend) {
    audio->playEffect("a.mp3");
    audio->setEffectsVolume(0.5f);
    // Only the audio engine is reset. The resource root stays set, so a.mp3 and m.mp3 are still
    // found afterwards.
    audio->reset();
    EXPECT_NE(audio->backend(), nullptr);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio->playEffect("a.mp3"), 1u);
    EXPECT_EQ(audio->playEffect("a.mp3"), 2u);
    audio->playBackgroundMusic("m.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

}  // namespace

TEST(RecordingAudioBackend, KeepsOnlyTheLatestCalls) {
    engine::RecordingAudioBackend backend;
    // Call i is recorded as "stopEffect i". With N calls kept, those left run from 10000 - N to
    // 9999, so the oldest are the ones dropped.
    for (int i = 0; i < 10000; ++i) backend.stopEffect(unsigned(i));
    const auto calls = backend.calls();
    // Stops the test on a wrong size, since back() and front() must not be called on an empty
    // list.
    ASSERT_EQ(calls.size(), engine::RecordingAudioBackend::kKeptCalls);
    EXPECT_EQ(calls.back(), "stopEffect 9999");
    EXPECT_EQ(calls.front(), "stopEffect " + std::to_string(10000 - engine::RecordingAudioBackend::kKeptCalls));
}
