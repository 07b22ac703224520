/*
 * Checks that SoundAction plays its effect on starting, lasts its full duration and then stops the
 * effect. The tests run it on a node of a running scene, advance frames with step and compare the
 * sfx lines of the trace. Expected times count 60 frames to the second.
 */
#include <gtest/gtest.h>

#include "action/Builders.h"
#include "audio/AudioEngine.h"
#include "EngineFixture.h"
#include "kit/SoundAction.h"
#include "scene/Scene.h"

using namespace engine;
using namespace engine::act;

namespace {

// The sound lines of the trace, with their times.
std::vector<std::string> soundLines(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    // Trace lines begin with a time, so the word is sought with a space on both sides; the whole
    // line is kept, time included.
    for (const auto& l : trace)
        if (l.find(" sfx ") != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace

class SoundActionTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The expected lines number effects from 1 in each test.
        AudioEngine::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        // This one frame before the node exists is why first plays are stamped 0.017 and not 0.
        step();
        node = Node::create();
        scene->addChild(node.get());
    }
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

TEST_F(SoundActionTest, PlaysFromItsStartAndIsCutAtItsDuration) {
    node->runAction(SoundAction::create("long.mp3", 2.0));
    // Three seconds, one past the cut, so a late second stop would show.
    step(180);
    EXPECT_EQ(soundLines(trace), (std::vector<std::string>{
        "0.017 sfx play \"long.mp3\" loop=false pitch=1 pan=0 gain=1 id=1",
        "2.017 sfx stop 1",
    }));
}

TEST_F(SoundActionTest, InASequenceTheNextPartWaitsForTheWholeDuration) {
    bool after = false;
    node->runAction(seq(SoundAction::create("short.mp3", 2.0), call([&] { after = true; })));
    // 2.0 s is 120 frames: after 119 the call has not run, and the next frame both cuts the sound
    // and runs it.
    step(119);
    EXPECT_FALSE(after);
    step(1);
    EXPECT_TRUE(after);
    EXPECT_EQ(soundLines(trace).back(), "2.017 sfx stop 1");
}

TEST_F(SoundActionTest, EachRepetitionStartsAndCutsItsOwnEffect) {
    // A cut and the following play share a frame, cut first, so the repetitions stay 0.5 s apart
    // without drift.
    node->runAction(repeat(SoundAction::create("tick.mp3", 0.5), 3));
    step(120);
    EXPECT_EQ(soundLines(trace), (std::vector<std::string>{
        "0.017 sfx play \"tick.mp3\" loop=false pitch=1 pan=0 gain=1 id=1",
        "0.517 sfx stop 1",
        "0.517 sfx play \"tick.mp3\" loop=false pitch=1 pan=0 gain=1 id=2",
        "1.017 sfx stop 2",
        "1.017 sfx play \"tick.mp3\" loop=false pitch=1 pan=0 gain=1 id=3",
        "1.517 sfx stop 3",
    }));
}

TEST_F(SoundActionTest, RemovingTheNodeOrItsActionsLetsTheSoundPlayOn) {
    node->runAction(seq(SoundAction::create("a.mp3", 2.0), delay(1)));
    RefPtr<Node> other = Node::create();
    scene->addChild(other.get());
    other->runAction(SoundAction::create("b.mp3", 2.0));
    step(30);
    node->removeFromParent();
    other->stopAllActions();
    // Runs well past the 2 s mark where both cuts would have come; the stop belongs to the action,
    // so once that no longer runs nothing issues it.
    step(180);
    // Both effects started, and neither was ever cut.
    EXPECT_EQ(soundLines(trace), (std::vector<std::string>{
        "0.017 sfx play \"a.mp3\" loop=false pitch=1 pan=0 gain=1 id=1",
        "0.017 sfx play \"b.mp3\" loop=false pitch=1 pan=0 gain=1 id=2",
    }));
}

TEST_F(SoundActionTest, CloneAndReverseKeepFileAndDuration) {
    RefPtr<SoundAction> a = SoundAction::create("x.mp3", 1.5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getID(), 0u);
    // Reversing a sound gives the same forward sound, so both copies meet the same checks.
    for (RefPtr<SoundAction> copy : {RefPtr<SoundAction>(a->clone()), RefPtr<SoundAction>(a->reverse())}) {
        EXPECT_EQ(copy->getFileName(), "x.mp3");
        EXPECT_FLOAT_EQ(copy->getDuration(), 1.5f);
    }
}
