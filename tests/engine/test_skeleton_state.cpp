/*
 * Plays small animations through an AnimationState and checks which entry is current on a track,
 * which events it sends and what pose reaches the skeleton. Each test builds a StateRig, queues
 * entries, moves time with step, then reads the bone through rotation or probe, which first apply
 * the state to the skeleton. Time passes only in step and the bones change only in those reads, so
 * a pose has to be read before a test can rely on it being kept. The rig's listener turns events
 * into text lines, which the tests compare in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fixtures_skeleton/SkeletonTestSupport.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"

namespace {

using namespace engine::skeleton;

// Every animation keys the probe bone so that its pose tells which one played and when:
// "a" (1 s) rotates 0 -> 100 and moves x 0 -> 100, "b" (0.5 s) rotates 1000 -> 1050 and moves x
// 1000 -> 1050, "loop" (1 s) rotates 2000 -> 2100. "top" keys only the probe's y.
const char* kStateRig = R"({
  "skeleton": { "spine": "4.1.24" },
  "bones": [ { "name": "root" }, { "name": "probe", "parent": "root" } ],
  "events": { "hit": {} },
  "animations": {
    "a": { "bones": { "probe": { "rotate": [ { "value": 0 }, { "time": 1, "value": 100 } ],
                                 "translate": [ { "x": 0 }, { "time": 1, "x": 100 } ] } },
           "events": [ { "name": "hit" }, { "time": 0.5, "name": "hit" } ] },
    "b": { "bones": { "probe": { "rotate": [ { "value": 1000 }, { "time": 0.5, "value": 1050 } ],
                                 "translate": [ { "x": 1000 }, { "time": 0.5, "x": 1050 } ] } } },
    "loop": { "bones": { "probe": { "rotate": [ { "value": 2000 }, { "time": 1, "value": 2100 } ] } } },
    "top": { "bones": { "probe": { "translatey": [ { "value": 7 } ] } } }
  }
})";

// Members are initialised in the order written, so data has to stay above skeleton and state,
// which are both built from it.
struct StateRig {
    std::shared_ptr<const SkeletonData> data = skeleton_test::loadOrFail(kStateRig);
    Skeleton skeleton{data};
    AnimationState state{data};
    std::vector<std::string> events;

    StateRig() {
        // The callback holds this, so a copied or moved rig would go on writing to the log of the
        // first one. The tests build each rig in place.
        state.setListener([this](const StateEvent& e) {
            // The event type's integer value is the index here, so the order has to match
            // StateEventType, and a fifth type would read past the end.
            static const char* names[] = {"start", "complete", "end", "event"};
            std::string line = std::string(names[int(e.type)]) + " " + std::string(e.animation);
            // Only events that carry a key get a time, as in "event a 0.5". The line holds the
            // animation's name and not the key's own name.
            if (e.key) {
                line += ' ';
                line += engine::trace::num(e.key->time);
            }
            // Track 0 is left out to keep the common lines short; an entry on track 1 gives "start
            // top on 1".
            if (e.track != 0) {
                line += " on ";
                line += std::to_string(e.track);
            }
            events.push_back(line);
        });
    }
    // Each frame is a separate update, so step(1.25f) tests one large jump while step(dt, n) tests
    // many small ones. Nothing is applied to the skeleton here.
    void step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) state.update(dt);
    }
    // Applies on top of whatever the bone already holds, with no reset to the setup pose in
    // between. The reference is to the live bone, so a later call changes what an earlier result
    // shows.
    Bone& probe() {
        state.apply(skeleton);
        return *skeleton.findBone("probe");
    }
    float rotation() { return probe().rotation; }
    // Cuts the six characters of "start " from each matching line, so "start b" gives "b". Play
    // order and repeats are kept.
    std::vector<std::string> starts() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.rfind("start ", 0) == 0) out.push_back(e.substr(6));
        }
        return out;
    }
};

constexpr float kExactStep = 1.0f / 64;  // a binary fraction: sums of it are exact

TEST(SkeletonState, AChainOfQueuedEntriesPlaysEachOnceInOrderThenHolds) {
    StateRig rig;
    ASSERT_TRUE(rig.state.addAnimation(0, "a", false));
    ASSERT_TRUE(rig.state.addAnimation(0, "b", false));
    ASSERT_TRUE(rig.state.addAnimation(0, "a", false));
    auto current = rig.state.getCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animation, "a");  // an empty track starts at once
    EXPECT_EQ(current->queued, 2u);

    // 64 updates end the first a at 1 s, 32 more end b at 1.5 s and the last 64 end the second a
    // at 2.5 s. The final complete therefore falls on the very last update, which rounding could
    // push out with an inexact step.
    rig.step(kExactStep, 160);  // 2.5 s: the three durations end to end
    // At a hand-over the old entry completes, then ends, and only then does the next one start.
    // The list stops at "complete a" because the last entry stays on the track.
    EXPECT_EQ(rig.events, (std::vector<std::string>{
                              "start a", "event a 0", "event a 0.5", "complete a", "end a",
                              "start b", "complete b", "end b",
                              "start a", "event a 0", "event a 0.5", "complete a"}));
    current = rig.state.getCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animation, "a");
    EXPECT_TRUE(current->finished);
    EXPECT_EQ(current->queued, 0u);
    EXPECT_FLOAT_EQ(rig.rotation(), 100);

    // Nothing behind it: the last entry holds its last pose.
    rig.step(kExactStep, 200);
    EXPECT_FLOAT_EQ(rig.rotation(), 100);
    // Still the 12 lines from above: holding does not complete the entry again.
    EXPECT_EQ(rig.events.size(), 12u);
    // Track time runs on past the duration while the pose stays put: 1 + 3.125 = 4.125 s.
    EXPECT_DOUBLE_EQ(rig.state.getCurrent(0)->trackTime, 1 + 200 * kExactStep);
}

TEST(SkeletonState, TheHandOverCarriesTheRestOfTheUpdate) {
    StateRig rig;
    rig.state.addAnimation(0, "a", false);
    rig.state.addAnimation(0, "b", false);
    // One update covers both entries: a uses 1 s and b receives the other 0.25 s, half its length,
    // so the rotation is 1000 + 50 / 2 = 1025.
    rig.step(1.25f);
    auto current = rig.state.getCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animation, "b");
    EXPECT_DOUBLE_EQ(current->trackTime, 0.25);
    EXPECT_FLOAT_EQ(rig.rotation(), 1025);

    // The same at 60 frames a second: the frame that crosses 1 s gives b its overshoot.
    StateRig frames;
    frames.state.addAnimation(0, "a", false);
    frames.state.addAnimation(0, "b", false);
    // Checked after 59 and 61 frames but not after 60: 1/60 has no exact binary form, so the sum
    // of 60 could fall on either side of 1 s.
    frames.step(1.0f / 60, 59);
    EXPECT_EQ(frames.state.getCurrent(0)->animation, "a");
    frames.step(1.0f / 60, 2);
    EXPECT_EQ(frames.state.getCurrent(0)->animation, "b");
    EXPECT_NEAR(frames.state.getCurrent(0)->trackTime, 61.0 / 60 - 1, 1e-6);

    // Entries shorter than one update are passed through in order.
    StateRig burst;
    for (const char* name : {"b", "b", "a", "b"}) burst.state.addAnimation(0, name, false);
    // The first three entries take 0.5 + 0.5 + 1 = 2 s, which leaves 0.25 s for the last b.
    burst.step(2.25f);
    EXPECT_EQ(burst.starts(), (std::vector<std::string>{"b", "b", "a", "b"}));
    EXPECT_DOUBLE_EQ(burst.state.getCurrent(0)->trackTime, 0.25);
}

TEST(SkeletonState, ALoopingEntryFinishesItsCurrentCycleBeforeHandingOver) {
    StateRig rig;
    rig.state.addAnimation(0, "loop", true);
    rig.step(2.25f);
    rig.state.addAnimation(0, "b", false);  // queued in the third cycle: it ends at 3 s
    EXPECT_EQ(rig.state.getCurrent(0)->queued, 1u);
    // Now at 2.75 s, so the third cycle is still running, at 2000 + 75, even though b is waiting.
    rig.step(0.5f);
    EXPECT_EQ(rig.state.getCurrent(0)->animation, "loop");
    EXPECT_FLOAT_EQ(rig.rotation(), 2075);
    // Reaches 3.125 s. The cycle ends at 3 s and b gets the remaining 0.125 s, a quarter of its
    // length.
    rig.step(0.375f);
    auto current = rig.state.getCurrent(0);
    EXPECT_EQ(current->animation, "b");
    EXPECT_DOUBLE_EQ(current->trackTime, 0.125);
    EXPECT_FLOAT_EQ(rig.rotation(), 1012.5f);
    // One complete for each cycle, at 1, 2 and 3 s; the one at the hand-over counts too.
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "complete loop"), 3);

    // A looping entry that starts with something already behind it plays one cycle.
    StateRig chain;
    chain.state.addAnimation(0, "a", false);
    chain.state.addAnimation(0, "loop", true);
    chain.state.addAnimation(0, "b", false);
    // a takes 1 s and the single cycle of loop another, so b is 0.25 s in.
    chain.step(2.25f);
    EXPECT_EQ(chain.state.getCurrent(0)->animation, "b");
    EXPECT_DOUBLE_EQ(chain.state.getCurrent(0)->trackTime, 0.25);
}

TEST(SkeletonState, TheLastLoopingEntryLoopsForEver) {
    StateRig rig;
    rig.state.addAnimation(0, "a", false);
    rig.state.addAnimation(0, "loop", true);
    // 6000 updates make 100 s: 1 s of a, then 99 cycles of loop.
    rig.step(1.0f / 60, 60 * 100);
    auto current = rig.state.getCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->animation, "loop");
    EXPECT_TRUE(current->loop);
    EXPECT_FALSE(current->finished);
    EXPECT_NEAR(current->trackTime, 99, 1e-3);
    // As a float, 1/60 is slightly above its true value, so the sum ends just past the start of a
    // cycle. Just before it, fmod would give nearly 100 and this check would fail.
    EXPECT_NEAR(std::fmod(rig.rotation() - 2000, 100.0f), 0, 0.05);  // at the start of a cycle
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "complete loop"), 99);
}

TEST(SkeletonState, FiveHundredQueuedEntriesPlayInOrderThenHoldTheLastPose) {
    StateRig rig;
    // For each animation, its duration in seconds and the rotation of its last key.
    const std::map<std::string, std::pair<double, float>> durationAndLastRotation = {
        {"a", {1, 100}}, {"b", {0.5, 1050}}, {"loop", {1, 2100}}};
    std::vector<std::string> queued;
    double total = 0;
    // Multiples of 3 are tested first, so 21 gives "b" and not "loop". That makes 166 b, 48 loop
    // and 286 a, or 417 s in all, and entry 500 is an "a".
    for (int i = 1; i <= 500; ++i) {
        // Looping animations queued once play once too.
        const std::string name = i % 3 == 0 ? "b" : (i % 7 == 0 ? "loop" : "a");
        queued.push_back(name);
        total += durationAndLastRotation.at(name).first;
        ASSERT_TRUE(rig.state.addAnimation(0, name, false));
    }
    const auto [lastDuration, lastRotation] = durationAndLastRotation.at(queued.back());
    // The extra 60 frames run about a second past the end, so the last entry is already holding
    // its pose when it is checked.
    const int frames = int(std::ceil(total * 60)) + 60;
    const float dt = 1.0f / 60;
    rig.step(dt, frames);
    EXPECT_EQ(rig.starts(), queued);
    // One less than the 500 starts, because the last entry never leaves the track.
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "end b") +
                  std::count(rig.events.begin(), rig.events.end(), "end a") +
                  std::count(rig.events.begin(), rig.events.end(), "end loop"),
              499);
    auto current = rig.state.getCurrent(0);
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->finished);
    // The last entry starts after everything but its own duration, at 416 s, so its track time is
    // the whole time played less that. The tolerance covers rounding summed over 25080 updates.
    EXPECT_NEAR(current->trackTime, frames * double(dt) - (total - lastDuration), 1e-6);
    EXPECT_FLOAT_EQ(rig.rotation(), lastRotation);
    rig.step(dt, 600);
    EXPECT_FLOAT_EQ(rig.rotation(), lastRotation);
}

TEST(SkeletonState, ClearingKeepsThePose) {
    StateRig rig;
    rig.state.addAnimation(0, "loop", true);
    rig.state.addAnimation(1, "top", false);
    rig.step(0.5f);
    // This read is also what writes both tracks to the bone: rotation 2050 from loop and y 7 from
    // top. Without it there would be no pose to keep below.
    EXPECT_FLOAT_EQ(rig.rotation(), 2050);
    rig.state.clearTrack(1);
    EXPECT_FALSE(rig.state.getCurrent(1));
    EXPECT_TRUE(rig.state.getCurrent(0));
    rig.state.clearTracks();
    EXPECT_FALSE(rig.state.getCurrent(0));
    EXPECT_EQ(rig.events.back(), "end loop");
    // With no entries left, applying writes nothing, so both values from before the clear are
    // still there.
    rig.step(1);
    EXPECT_FLOAT_EQ(rig.rotation(), 2050);
    EXPECT_FLOAT_EQ(rig.probe().y, 7);

    // Something new starts at once on the cleared track.
    rig.state.addAnimation(0, "a", false);
    EXPECT_DOUBLE_EQ(rig.state.getCurrent(0)->trackTime, 0);
    rig.step(0.25f);
    EXPECT_FLOAT_EQ(rig.rotation(), 25);
}

TEST(SkeletonState, SetAnimationReplacesAtOnceAndDropsTheQueue) {
    StateRig rig;
    rig.state.addAnimation(0, "a", false);
    rig.state.addAnimation(0, "b", false);
    rig.step(0.5f);
    // Drops the lines of the first half second, so the next check sees only what setAnimation
    // sends.
    rig.events.clear();
    ASSERT_TRUE(rig.state.setAnimation(0, "loop", true));
    // Both events come from the call itself, with no update needed. The queued b leaves without a
    // line because it never started.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"end a", "start loop"}));
    EXPECT_EQ(rig.state.getCurrent(0)->queued, 0u);
    EXPECT_FLOAT_EQ(rig.rotation(), 2000);

    // A reaction: clear, play it once, fall back to a looping idle.
    rig.state.clearTracks();
    rig.state.addAnimation(0, "b", false);
    rig.state.addAnimation(0, "loop", true);
    // b plays for 0.5 s and loop gets the remaining 0.25 s, so the rotation is 2000 + 25.
    rig.step(0.75f);
    EXPECT_EQ(rig.state.getCurrent(0)->animation, "loop");
    EXPECT_FLOAT_EQ(rig.rotation(), 2025);
}

TEST(SkeletonState, DelaysCountFromTheStartOfTheEntryInFront) {
    StateRig rig;
    rig.state.addAnimation(0, "a", false);
    // A positive delay can cut the entry in front short: b starts when a is at 0.25 s, not at its
    // end, and is itself 0.25 s in at 0.5 s.
    rig.state.addAnimation(0, "b", false, 0.25f);
    rig.step(0.5f);
    EXPECT_EQ(rig.state.getCurrent(0)->animation, "b");
    EXPECT_DOUBLE_EQ(rig.state.getCurrent(0)->trackTime, 0.25);

    StateRig early;
    early.state.addAnimation(0, "a", false);
    // Starts at 1 - 0.25 = 0.75 s, so at 0.875 s b has played 0.125 s.
    early.state.addAnimation(0, "b", false, -0.25f);  // that much before the end
    early.step(0.875f);
    EXPECT_DOUBLE_EQ(early.state.getCurrent(0)->trackTime, 0.125);

    StateRig waiting;
    // With nothing in front, the delay counts from the queueing. The entry is already current
    // while it waits, but its track time stays at 0.
    waiting.state.addAnimation(0, "b", false, 0.5f);
    waiting.step(0.25f);
    EXPECT_DOUBLE_EQ(waiting.state.getCurrent(0)->trackTime, 0);
    EXPECT_TRUE(waiting.starts().empty());
    EXPECT_FLOAT_EQ(waiting.rotation(), 0);  // not applied while it waits
    waiting.step(0.5f);
    EXPECT_EQ(waiting.starts(), std::vector<std::string>{"b"});
    EXPECT_DOUBLE_EQ(waiting.state.getCurrent(0)->trackTime, 0.25);

    // Cleared while still waiting: it never started, so it does not end either.
    StateRig cleared;
    cleared.state.addAnimation(0, "b", false, 0.5f);
    cleared.state.clearTracks();
    cleared.step(1);
    EXPECT_TRUE(cleared.events.empty());
}

TEST(SkeletonState, EventsFireAsTheirKeysArePassedEachCycle) {
    StateRig rig;
    rig.state.addAnimation(0, "a", true);
    rig.step(0.25f);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"start a", "event a 0"}));
    rig.events.clear();
    rig.step(0.25f);  // lands exactly on the key at 0.5
    // Goes from 0.5 s to 1.25 s. The key at 0.5 was sent by the update that landed on it and is
    // not sent again; the wrap at 1 s sends complete before the new cycle's key at 0.
    rig.step(0.75f);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"event a 0.5", "complete a", "event a 0"}));
}

TEST(SkeletonState, AMixCrossFadesAndEndsBeforeTheOldEntryDoes) {
    StateRig rig;
    ASSERT_TRUE(rig.state.setMix("a", "b", 0.5f));
    // A mix needs both names to exist; "zz" is in no animation, so the call is refused.
    EXPECT_FALSE(rig.state.setMix("a", "zz", 0.5f));
    rig.state.addAnimation(0, "a", false);
    rig.state.addAnimation(0, "b", false);
    rig.step(0.5f);
    EXPECT_EQ(rig.state.getCurrent(0)->animation, "b");  // starts a mix duration early
    rig.step(0.25f);
    // a at 0.75 (x 75) and b at 0.25 (x 1025), half way through the fade.
    EXPECT_FLOAT_EQ(rig.probe().x, 550);
    // At 1 s the fade is over: b stands on its last key and a adds nothing to x. The outgoing
    // entry's end is the last event.
    rig.step(0.25f);
    EXPECT_FLOAT_EQ(rig.probe().x, 1050);
    EXPECT_EQ(rig.events.back(), "end a");
}

TEST(SkeletonState, HigherTracksOverrideOnlyWhatTheyKey) {
    StateRig rig;
    rig.state.addAnimation(0, "a", true);
    rig.state.addAnimation(1, "top", true);
    rig.step(0.5f);
    // A single apply writes both tracks. top has no keys for rotation or x, so the values a gives
    // at 0.5 s show through.
    const Bone& probe = rig.probe();
    EXPECT_FLOAT_EQ(probe.rotation, 50);
    EXPECT_FLOAT_EQ(probe.x, 50);
    EXPECT_FLOAT_EQ(probe.y, 7);
}

TEST(SkeletonState, UnknownNamesAndTracksChangeNothing) {
    skeleton_test::LogCapture log;
    StateRig rig;
    EXPECT_FALSE(rig.state.addAnimation(0, "Dance", false));
    EXPECT_FALSE(rig.state.setAnimation(0, "Dance", true));
    EXPECT_FALSE(rig.state.addAnimation(-1, "a", false));
    EXPECT_FALSE(rig.state.getCurrent(0));
    EXPECT_FALSE(rig.state.getCurrent(7));
    // Two calls asked for "Dance" but there is one line, so a missing name is logged once. The
    // negative track is refused without a line.
    EXPECT_EQ(log.lines, std::vector<std::string>{"animation not found: \"Dance\""});
    rig.step(1);
    EXPECT_TRUE(rig.events.empty());
}

TEST(SkeletonState, AListenerMayQueueFromItsCallback) {
    StateRig rig;
    int completes = 0;
    // Takes the place of the rig's own listener, so rig.events stays empty in this test. The count
    // lets only the first complete queue something; otherwise each b would queue another.
    rig.state.setListener([&](const StateEvent& e) {
        if (e.type == StateEventType::Complete && ++completes == 1) rig.state.addAnimation(0, "b", false);
    });
    rig.state.addAnimation(0, "a", false);
    // Ends a exactly at 1 s, with b queued in the middle of this update. No time is left over, so
    // b's 0.25 s comes wholly from the next step.
    rig.step(1);
    rig.step(0.25f);
    EXPECT_EQ(rig.state.getCurrent(0)->animation, "b");
    EXPECT_DOUBLE_EQ(rig.state.getCurrent(0)->trackTime, 0.25);
}

}  // namespace
