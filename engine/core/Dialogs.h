#pragma once
// The dialogs a host shows over the game, drawn by the engine as a modal overlay (Overlay.h)
// with the pack's font and pictures, so that they need nothing from a desktop or a browser:
//
//   showExitQuestion   "Stop playing?" over a door, with a leave and a stay button.
//   showParentalGate   "What is 7 + 5?" and a digit keypad: two digits, then OK. Each gate
//                      asks a new question; a wrong answer asks another; the third wrong answer
//                      closes the gate, and so does its close button. Random tapping on the
//                      keys gets through less than once in 500 gates (GateKeypad below).
//   showNotice         a title, a text and an OK button.
//
// The back key answers what a child would be safest with: stay, close the gate, OK. Each
// dialog calls its answer once, when it has closed; only one dialog is up at a time.
//
//   engine::showParentalGate(random, [](engine::GateResult r) {
//       if (r == engine::GateResult::Passed) openTheLink();
//   });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "core/Overlay.h"

namespace engine {

// The grown-up's question: the sum of two numbers from 2 to 9 whose answer has two digits.
struct GateQuestion {
    int a = 0, b = 0;
    // The question for the draw `r`: each of the 43 such pairs, sums 10 to 18, can come up.
    static GateQuestion draw(uint32_t r);
    int answer() const { return a + b; }
    std::string text() const;  // "What is 7 + 5?"
};

// The gate's keypad without its pictures. The entry holds at most two digits: a third digit,
// like an OK on a wrong (or short) entry, is a wrong answer, so a random key sequence passes an
// attempt only by the two right digits then OK in a row (1 in 12^3 with the 12 keys, so a gate
// once in 576 at most). A tap beside the keys clears the entry: random taps over the whole
// screen must hit three keys in a row. Each wrong answer clears the entry and draws a new
// question.
class GateKeypad {
public:
    static constexpr int kOk = 10, kClose = 11;  // the keys besides the digits 0..9
    static constexpr int kWrongAnswersAllowed = 3;
    enum class State { Asking, Passed, Refused, Closed };

    explicit GateKeypad(std::function<uint32_t()> random);
    // A key press: 0..9, kOk or kClose; once the gate is no longer asking, nothing changes.
    State press(int key);
    // A tap that hit no key.
    void missed() { entry_.clear(); }
    State state() const { return state_; }
    const std::string& entry() const { return entry_; }
    const GateQuestion& question() const { return question_; }
    int wrongAnswers() const { return wrong_; }

private:
    void wrongAnswer();

    std::function<uint32_t()> random_;
    GateQuestion question_;
    std::string entry_;
    int wrong_ = 0;
    State state_ = State::Asking;
};

enum class GateResult { Passed, WrongAnswers, Closed };

// A dialog on show: its buttons by name, for tests and tools that press them ("leave",
// "stay"; "0".."9", "ok", "close"; "ok" of a notice).
class Dialog : public Overlay {
public:
    // The centre of the named button in design units; nullopt when there is none.
    virtual std::optional<Vec2> buttonCentre(const std::string& name) const = 0;
    // The question the dialog asks now ("What is 7 + 5?" for the gate).
    virtual std::string question() const = 0;
    // Every button name a dialog may have.
    static const std::vector<std::string>& buttonNames();
};

// Each returns false, and shows nothing, while another dialog (or overlay) is up.
bool showExitQuestion(std::function<void(bool leave)> answered);
// `random` draws the questions; a host passes a source apart from the game's seeded ones, so
// that a gate never changes what the game does next.
bool showParentalGate(std::function<uint32_t()> random, std::function<void(GateResult)> answered);
bool showNotice(const std::string& title, const std::string& text, std::function<void()> closed = {});

// The dialog on show, or null.
Dialog* shownDialog();

// The pictures and the font the dialogs draw with, as the pack names them.
namespace dialog_files {
inline constexpr const char* kFont = "FRABK.TTF";
inline constexpr const char* kPanel = "Dialog_Panel.png";
inline constexpr const char* kDoor = "Dialog_Door.png";
inline constexpr const char* kLeave = "Dialog_Leave.png";
inline constexpr const char* kStay = "Dialog_Stay.png";
inline constexpr const char* kKey = "Gate_Key.png";
inline constexpr const char* kOk = "Gate_OK.png";
inline constexpr const char* kClose = "Gate_Close.png";
}  // namespace dialog_files

}  // namespace engine
