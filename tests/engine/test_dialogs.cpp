// The parental gate's question and keypad: what passes, what is wrong, and how rarely random
// key presses get through.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/Dialogs.h"

using namespace engine;

namespace {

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
