// The clock of play: the first and the last simulated minute, for the whole play and for each
// scene, with frame times given by the test so that the sums are exact.
#include <gtest/gtest.h>

#include "PlayClock.h"

namespace {

constexpr size_t kMinute = PlayClock::kMinuteFrames;

}  // namespace

TEST(PlayClock, TheFirstAndTheLastMinuteOfThePlay) {
    struct Case {
        size_t frames;
        double first, last;  // frame i takes i % 7 ms
    };
    // Sum of i % 7 for i in [from, to).
    const auto sum = [](size_t from, size_t to) {
        double total = 0;
        for (size_t i = from; i < to; ++i) total += double(i % 7);
        return total;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{10, sum(0, 10), sum(0, 10)}, Case{kMinute, sum(0, kMinute), sum(0, kMinute)},
                          Case{kMinute + 5, sum(0, kMinute), sum(5, kMinute + 5)},
                          Case{3 * kMinute + 11, sum(0, kMinute), sum(2 * kMinute + 11, 3 * kMinute + 11)}}) {
        PlayClock clock;
        for (size_t i = 0; i < c.frames; ++i) clock.addFrame(double(i % 7), PlayClock::kNoScene);
        const PlayClock::Minutes m = clock.overall();
        EXPECT_EQ(m.frames, c.frames);
        EXPECT_EQ(m.firstMinuteMs, c.first) << c.frames << " frames";
        EXPECT_EQ(m.lastMinuteMs, c.last) << c.frames << " frames";
        EXPECT_TRUE(clock.perScene().empty());
    }
}

TEST(PlayClock, EachSceneCountsOnlyItsOwnFramesOverAllItsVisits) {
    PlayClock clock;
    clock.addFrame(100, PlayClock::kNoScene);  // before any scene is on show: the play's alone
    for (size_t i = 0; i < kMinute; ++i) clock.addFrame(1, 0);
    clock.addFrame(50, 1);                                      // a short visit of another scene
    for (size_t i = 0; i < kMinute; ++i) clock.addFrame(2, 0);  // back: the last minute is new
    clock.addFrame(7, 3);                                       // scene 2 is known but never shown

    const std::vector<PlayClock::Minutes> scenes = clock.perScene();
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[0].frames, 2 * kMinute);
    EXPECT_EQ(scenes[0].firstMinuteMs, double(kMinute));
    EXPECT_EQ(scenes[0].lastMinuteMs, double(2 * kMinute));
    EXPECT_EQ(scenes[1].frames, 1u);
    EXPECT_EQ(scenes[1].firstMinuteMs, 50);
    EXPECT_EQ(scenes[1].lastMinuteMs, 50);
    EXPECT_EQ(scenes[2].frames, 0u);
    EXPECT_EQ(scenes[2].lastMinuteMs, 0);
    EXPECT_EQ(scenes[3].lastMinuteMs, 7);

    const PlayClock::Minutes all = clock.overall();
    EXPECT_EQ(all.frames, 2 * kMinute + 3);
    EXPECT_EQ(all.firstMinuteMs, 100 + double(kMinute - 1));
    // The last minute overall: the final kMinute frames, 2 ms each but the last one 7 ms.
    EXPECT_EQ(all.lastMinuteMs, 2 * double(kMinute - 1) + 7);
}
