// The director's modal overlay (who hears which input while it is up), and the parental gate's
// question and keypad: what passes, what is wrong, and how rarely random key presses get through.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "EngineFixture.h"
#include "core/Dialogs.h"
#include "core/Overlay.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

// An overlay that notes what it hears and closes itself on the key it is told.
class NotingOverlay : public Overlay {
public:
    explicit NotingOverlay(std::vector<std::string>& heard) : heard_(heard), root_(Node::create()) {}
    Node& root() override { return *root_; }
    void touch(EventDispatcher::TouchPhase phase, Vec2 p) override {
        heard_.push_back(std::string(phase == EventDispatcher::TouchPhase::Began ? "overlay began " : "overlay other ") +
                         std::to_string(int(p.x)));
    }
    void keyReleased(KeyCode code) override {
        heard_.push_back("overlay key " + std::to_string(int(code)));
        Director::getInstance()->closeOverlay();  // from its own handler
    }

private:
    std::vector<std::string>& heard_;
    RefPtr<Node> root_;
};

using OverlayTest = EngineFixture;

TEST_F(OverlayTest, TakesNewTouchesAndKeysWhileUpAndLetsTheScenesTouchEnd) {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<std::string> heard;
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](Touch* t, Event*) { heard.push_back("scene began " + std::to_string(int(t->getLocation().x))); return true; };
    touches->onTouchEnded = [&](Touch* t, Event*) { heard.push_back("scene ended " + std::to_string(int(t->getLocation().x))); };
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode code, Event*) { heard.push_back("scene key " + std::to_string(int(code))); };
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    step();

    GLView* view = Stage::get().view();
    auto touch = [view](InputEvent::Kind kind, int id, float x) { view->queue({kind, id, Vec2(x, 384), KeyCode::None}); };
    touch(InputEvent::Kind::TouchBegan, 0, 100);  // the scene's, before the overlay
    step();
    ASSERT_TRUE(d->showOverlay(std::make_unique<NotingOverlay>(heard)));
    EXPECT_FALSE(d->showOverlay(std::make_unique<NotingOverlay>(heard)));  // one at a time
    touch(InputEvent::Kind::TouchBegan, 1, 200);
    touch(InputEvent::Kind::TouchEnded, 0, 110);  // the scene's touch ends in the scene
    touch(InputEvent::Kind::TouchEnded, 1, 210);
    view->queue({InputEvent::Kind::KeyReleased, 0, Vec2(), KeyCode::Back});  // closes the overlay
    touch(InputEvent::Kind::TouchBegan, 2, 300);                            // the scene's again
    step();
    EXPECT_EQ(d->getOverlay(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"scene began 100", "overlay began 200", "scene ended 110",
                                               "overlay other 210", "overlay key 6", "scene began 300"}));
}

TEST(GateQuestion, EverySumOfTwoDigitsFromTwoToNineWithATwoDigitAnswer) {
    std::set<std::pair<int, int>> seen;
    for (uint32_t r = 0; r < 200; ++r) {
        const GateQuestion q = GateQuestion::draw(r);
        ASSERT_GE(q.a, 2);
        ASSERT_LE(q.a, 9);
        ASSERT_GE(q.b, 2);
        ASSERT_LE(q.b, 9);
        ASSERT_GE(q.answer(), 10);
        seen.insert({q.a, q.b});
    }
    EXPECT_EQ(seen.size(), 43u);
    EXPECT_EQ((GateQuestion{7, 5}.text()), "What is 7 + 5?");
}

TEST(GateKeypad, TwoDigitsThenOkAndNothingElse) {
    auto fixed = [](std::vector<uint32_t> draws) {
        return [draws]() mutable {
            const uint32_t r = draws.front();
            if (draws.size() > 1) draws.erase(draws.begin());
            return r;
        };
    };
    using State = GateKeypad::State;
    {
        GateKeypad gate(fixed({0}));  // 2 + 8
        EXPECT_EQ(gate.press(1), State::Asking);
        gate.missed();  // a tap beside the keys clears the entry
        EXPECT_EQ(gate.entry(), "");
        gate.press(1);
        gate.press(0);
        EXPECT_EQ(gate.press(GateKeypad::kOk), State::Passed);
        EXPECT_EQ(gate.press(GateKeypad::kClose), State::Passed);  // settled
    }
    {
        GateKeypad gate(fixed({0, 0, 4}));  // 2 + 8; the repeat is skipped: 2 + 9; 3 + 9
        EXPECT_EQ(gate.press(GateKeypad::kOk), State::Asking);  // an empty entry is wrong
        EXPECT_EQ(gate.wrongAnswers(), 1);
        EXPECT_EQ(gate.question().text(), "What is 2 + 9?");  // a new question
        for (int key : {1, 1, 1}) gate.press(key);              // a third digit is wrong
        EXPECT_EQ(gate.wrongAnswers(), 2);
        EXPECT_EQ(gate.entry(), "");
        EXPECT_EQ(gate.question().text(), "What is 3 + 9?");
        gate.press(2);
        gate.press(1);
        EXPECT_EQ(gate.press(GateKeypad::kOk), State::Refused);  // 21: the third wrong answer
        EXPECT_EQ(gate.press(1), State::Refused);
    }
    {
        GateKeypad gate(fixed({0}));
        EXPECT_EQ(gate.press(GateKeypad::kClose), State::Closed);
    }
}

// Random presses of the twelve keys, a gate after another: far fewer than one gate in a
// hundred opens (at most 3 in 12^3, one in 576).
TEST(GateKeypad, RandomKeyPressesOpenFarFewerThanOneGateInAHundred) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> key(0, 11);
    const int gates = 100000;
    int opened = 0;
    for (int g = 0; g < gates; ++g) {
        GateKeypad gate([&rng] { return uint32_t(rng()); });
        while (gate.state() == GateKeypad::State::Asking) gate.press(key(rng));
        opened += gate.state() == GateKeypad::State::Passed;
    }
    EXPECT_LT(opened, gates / 400);
}

}  // namespace
