/*
 * Puts questions up as the director's overlay and passes the player's answer back through a
 * callback. A keypad state machine that knows nothing of drawing picks sums, collects digits and
 * counts mistakes. A shared dialog base builds the nodes and turns touches into named button
 * presses, which three concrete dialogs translate into an answer. A touch arrives in design units,
 * is converted to the content's own units, and becomes a button name. The overlay is taken down
 * before the callback runs, because a new dialog is refused while one is up.
 */
#include "core/Dialogs.h"

#include <utility>
#include <vector>

#include "base/Ref.h"
#include "core/Director.h"
#include "platform/GLView.h"
#include "scene/Label.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace engine {

// ---- the question and the keypad

GateQuestion GateQuestion::draw(uint32_t r) {
    // The pairs (a, b) of 2..9 with a + b >= 10, in order; r picks one.
    std::vector<std::pair<int, int>> pairs;
    // Going up through a gives 2, 3, 4, 5, 6, 7, 8 and 8 pairs, 43 in all. The sums run from 10 to
    // 18, so an answer has exactly two digits; the keypad's entry limit depends on that.
    for (int a = 2; a <= 9; ++a)
        for (int b = 2; b <= 9; ++b)
            if (a + b >= 10) pairs.emplace_back(a, b);
    // The remainder makes any 32-bit value usable: r = 0 gives 2 + 8, r = 2 gives 3 + 7, and r =
    // 43 is back at 2 + 8.
    const auto& [a, b] = pairs[r % pairs.size()];
    return GateQuestion{a, b};
}

std::string GateQuestion::text() const { return "What is " + std::to_string(a) + " + " + std::to_string(b) + "?"; }

GateKeypad::GateKeypad(std::function<uint32_t()> random) : random_(std::move(random)) {
    // Without a random source the draw falls back to 0, so the first question is then 2 + 8.
    question_ = GateQuestion::draw(random_ ? random_() : 0);
}

GateKeypad::State GateKeypad::press(int key) {
    // Passed, Refused and Closed are final: a key that comes later changes nothing and gets the
    // same state back.
    if (state_ != State::Asking) return state_;
    if (key == kClose) {
        state_ = State::Closed;
    } else if (key == kOk) {
        // Compared as text, so OK on an empty or one-digit entry counts as a wrong answer too.
        if (entry_ == std::to_string(question_.answer())) state_ = State::Passed;
        else wrongAnswer();
    } else if (key >= 0 && key <= 9) {
        // A third digit is dropped along with the two before it and uses up one of the allowed
        // wrong answers.
        if (entry_.size() == 2) wrongAnswer();  // the answer has two digits
        else entry_ += char('0' + key);
    }
    return state_;
}

void GateKeypad::wrongAnswer() {
    entry_.clear();
    // The last allowed mistake ends the gate before a new question is drawn, so question_ still
    // holds the one that was failed.
    if (++wrong_ >= kWrongAnswersAllowed) {
        state_ = State::Refused;
        return;
    }
    // Another question: the next pair when the draw repeats this one.
    const GateQuestion before = question_;
    const uint32_t r = random_ ? random_() : 0;
    question_ = GateQuestion::draw(r);
    // Neighbouring values of r pick different pairs, so one step is enough. Without a random
    // source r is 0 each time, and the questions alternate between 2 + 8 and 2 + 9. The order
    // counts: 8 + 2 may follow 2 + 8.
    if (question_.a == before.a && question_.b == before.b) question_ = GateQuestion::draw(r + 1);
}

// ---- drawing

namespace {

namespace files = dialog_files;
using Phase = EventDispatcher::TouchPhase;

constexpr Color4B kBackdrop{0, 0, 0, 150};
constexpr Color4B kTextColour{60, 40, 30, 255};
constexpr float kPressedScale = 0.92f;

// A dialog's nodes: a backdrop over the whole design space, and the content, centred, in units
// that keep the pictures' shape on any screen (the design space is stretched to the screen at
// launch; the content is squeezed back by the same factor).
class DialogBase : public Dialog {
public:
    DialogBase() {
        const Stage& stage = Stage::get();
        const Size design = stage.designSize();
        root_ = RefPtr<Node>(Node::create());
        root_->addChild(LayerColor::create(kBackdrop));
        content_ = Node::create();
        content_->setPosition(design.width / 2, design.height / 2);
        float squeeze = 1;
        // With a view scale of 2 across and 1.5 up, squeeze is 0.75, and a content unit covers 1.5
        // both ways. Without a view or a design resolution it stays 1; the check on the x scale
        // prevents a division by zero.
        if (const GLView* view = stage.view(); view && view->hasDesignResolution() && view->getScaleX() > 0)
            squeeze = view->getScaleY() / view->getScaleX();
        content_->setScaleX(squeeze);
        root_->addChild(content_);
    }

    Node& root() override { return *root_; }

    // The inverse of the conversion in touch(): with the content at x = 480 and a squeeze of 0.75,
    // a button at 130 is reported at 577.5, and a touch there maps back to 130. Both use just the
    // content's position and scale, so the root must stay unmoved and unscaled.
    std::optional<Vec2> buttonCentre(const std::string& name) const override {
        for (const Button& b : buttons_)
            if (b.name == name) {
                const Vec2 p = b.node->getPosition();
                const Vec2 at = content_->getPosition();
                return Vec2(at.x + p.x * content_->getScaleX(), at.y + p.y * content_->getScaleY());
            }
        return std::nullopt;
    }

    void touch(Phase phase, Vec2 designPoint) override {
        const Vec2 at = content_->getPosition();
        const Vec2 local((designPoint.x - at.x) / content_->getScaleX(), (designPoint.y - at.y) / content_->getScaleY());
        Button* over = buttonAt(local);
        switch (phase) {
            case Phase::Began:
                pressed_ = over;
                if (pressed_) pressed_->node->setScale(kPressedScale);
                break;
            case Phase::Moved:
                // Sliding off the button shows it released, and sliding back shows it pressed
                // again; pressed_ keeps the button the touch began on throughout.
                if (pressed_) pressed_->node->setScale(over == pressed_ ? kPressedScale : 1);
                break;
            case Phase::Ended:
            case Phase::Cancelled: {
                // The press is cleared and the scale restored before the handler is called,
                // because the handler may take this dialog down. Nothing here may use members
                // after that call. A cancelled touch gets the same tidying but reaches neither
                // handler.
                Button* released = pressed_;
                pressed_ = nullptr;
                if (released) released->node->setScale(1);
                // A button acts when the touch ends on it, as a finger lifted off it.
                if (phase == Phase::Ended && released && over == released) pressedButton(released->name);
                else if (phase == Phase::Ended) missedButtons();
                break;
            }
        }
    }

protected:
    struct Button {
        std::string name;
        Node* node;  // a child of the content
    };

    // The panel behind the content, `size` units, centred.
    void addPanel(Size size) {
        Sprite* panel = Sprite::create(files::kPanel);
        const Size picture = panel->getContentSize();
        // An empty picture keeps its own scale rather than dividing by zero.
        if (picture.width > 0 && picture.height > 0)
            panel->setScale(size.width / picture.width, size.height / picture.height);
        content_->addChild(panel);
    }
    Sprite* addPicture(const char* file, Vec2 at) {
        Sprite* s = Sprite::create(file);
        s->setPosition(at);
        content_->addChild(s);
        return s;
    }
    Label* addText(const std::string& text, float size, Vec2 at, float width = 0) {
        Label* label = Label::createWithTTF(text, files::kFont, size, Size(width, 0), TextHAlignment::Center);
        label->setTextColor(kTextColour);
        label->setPosition(at);
        content_->addChild(label);
        return label;
    }
    // A button: its picture, optionally a word on it, named `name`.
    void addButton(const std::string& name, const char* file, Vec2 at, const std::string& word = "") {
        Sprite* s = addPicture(file, at);
        if (!word.empty()) {
            Label* label = Label::createWithTTF(word, files::kFont, 44);
            label->setTextColor(Color4B{255, 255, 255, 255});
            const Size size = s->getContentSize();
            label->setPosition(size.width / 2, size.height / 2);
            // As a child of the picture, the word shrinks with it while the button is pressed.
            s->addChild(label);
        }
        buttons_.push_back(Button{name, s});
    }

    virtual void pressedButton(const std::string& name) = 0;
    // A touch that ended on no button, or on another than it began on.
    virtual void missedButtons() {}

    // Takes the dialog down, then tells the host: the answer may show the next dialog.
    template <typename Answer>
    static void close(Answer answer) {
        Director::getInstance()->closeOverlay();
        answer();
    }

private:
    // `local` is in the content's units, the space the buttons' positions are given in. Returns
    // null when no button is hit.
    Button* buttonAt(Vec2 local) {
        // The last added is drawn on top, so it is found first.
        for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
            if (it->node->getBoundingBox().containsPoint(local)) return &*it;
        return nullptr;
    }

    RefPtr<Node> root_;
    Node* content_ = nullptr;
    // Filled by the constructors alone: pressed_ and buttonAt() point into this vector, so adding
    // a button during a touch could leave them dangling.
    std::vector<Button> buttons_;
    Button* pressed_ = nullptr;
};

class ExitQuestion final : public DialogBase {
public:
    std::string question() const override { return "Stop playing?"; }
    explicit ExitQuestion(std::function<void(bool)> answered) : answered_(std::move(answered)) {
        addPanel(Size(560, 500));
        addText(question(), 46, Vec2(0, 195));
        addPicture(files::kDoor, Vec2(0, 40));
        addButton("leave", files::kLeave, Vec2(-130, -165));
        addButton("stay", files::kStay, Vec2(130, -165));
    }
    void keyReleased(KeyCode code) override {
        // The Back key counts as choosing to stay.
        if (code == KeyCode::Back) answer(false);
    }

private:
    void pressedButton(const std::string& name) override { answer(name == "leave"); }
    void answer(bool leave) {
        auto answered = std::move(answered_);
        close([&] { if (answered) answered(leave); });
    }

    std::function<void(bool)> answered_;
};

class ParentalGate final : public DialogBase {
public:
    ParentalGate(std::function<uint32_t()> random, std::function<void(GateResult)> answered)
        : keypad_(std::move(random)), answered_(std::move(answered)) {
        addPanel(Size(540, 660));
        question_ = addText(keypad_.question().text(), 46, Vec2(0, 250));
        entry_ = addText("", 60, Vec2(0, 180));
        // 1 2 3 / 4 5 6 / 7 8 9 / 0 OK, close in the panel's corner.
        for (int digit = 1; digit <= 9; ++digit) {
            const int row = (digit - 1) / 3, column = (digit - 1) % 3;
            // Digit 5 has row 1 and column 1, so it sits at (0, -10); digit 9 sits at (125, -105).
            addButton(std::to_string(digit), files::kKey, Vec2(-125.0f + 125 * column, 85.0f - 95 * row),
                      std::to_string(digit));
        }
        addButton("0", files::kKey, Vec2(0, -200), "0");
        addButton("ok", files::kOk, Vec2(125, -200));
        addButton("close", files::kClose, Vec2(230, 290));
        showEntry();
    }
    void keyReleased(KeyCode code) override {
        if (code == KeyCode::Back) press(GateKeypad::kClose);
    }
    std::string question() const override { return keypad_.question().text(); }

private:
    void pressedButton(const std::string& name) override {
        if (name == "ok") press(GateKeypad::kOk);
        else if (name == "close") press(GateKeypad::kClose);
        else press(name[0] - '0');
    }
    void missedButtons() override {
        keypad_.missed();
        showEntry();
    }
    void press(int key) {
        switch (keypad_.press(key)) {
            case GateKeypad::State::Asking:
                // Asking covers an accepted digit as well as a wrong answer that brought a new
                // question, so both labels are refreshed.
                question_->setString(keypad_.question().text());
                showEntry();
                return;
            case GateKeypad::State::Passed: return finish(GateResult::Passed);
            case GateKeypad::State::Refused: return finish(GateResult::WrongAnswers);
            case GateKeypad::State::Closed: return finish(GateResult::Closed);
        }
    }
    void showEntry() {
        std::string shown;
        // Pads the entry to two places: nothing typed shows "_ _", a 7 shows "7 _", and 17 shows
        // "1 7".
        for (size_t i = 0; i < 2; ++i) shown += i < keypad_.entry().size() ? keypad_.entry()[i] : '_';
        entry_->setString(std::string(1, shown[0]) + " " + shown[1]);
    }
    void finish(GateResult result) {
        auto answered = std::move(answered_);
        close([&] { if (answered) answered(result); });
    }

    GateKeypad keypad_;
    std::function<void(GateResult)> answered_;
    Label* question_ = nullptr;
    Label* entry_ = nullptr;
};

class Notice final : public DialogBase {
public:
    Notice(const std::string& title, const std::string& text, std::function<void()> closed)
        : title_(title), closed_(std::move(closed)) {
        addPanel(Size(600, 380));
        addText(title, 42, Vec2(0, 125));
        addText(text, 30, Vec2(0, 30), 520);
        addButton("ok", files::kOk, Vec2(0, -120));
    }
    std::string question() const override { return title_; }
    void keyReleased(KeyCode code) override {
        if (code == KeyCode::Back) dismiss();
    }

private:
    void pressedButton(const std::string&) override { dismiss(); }
    void dismiss() {
        auto closed = std::move(closed_);
        close([&] { if (closed) closed(); });
    }

    std::string title_;
    std::function<void()> closed_;
};

template <typename D, typename... Args>
bool show(Args&&... args) {
    // Checked before the dialog is built, so a refused call draws no question and its callback is
    // dropped without being called.
    if (Director::getInstance()->getOverlay()) return false;
    return Director::getInstance()->showOverlay(std::make_unique<D>(std::forward<Args>(args)...));
}

}  // namespace

bool showExitQuestion(std::function<void(bool leave)> answered) { return show<ExitQuestion>(std::move(answered)); }

bool showParentalGate(std::function<uint32_t()> random, std::function<void(GateResult)> answered) {
    return show<ParentalGate>(std::move(random), std::move(answered));
}

bool showNotice(const std::string& title, const std::string& text, std::function<void()> closed) {
    return show<Notice>(title, text, std::move(closed));
}

// The button names of all the dialogs here, whichever is shown; buttonCentre() gives nothing for
// those the current one lacks. A button added under a new name belongs in this list too.
const std::vector<std::string>& Dialog::buttonNames() {
    static const std::vector<std::string> names{"leave", "stay", "0", "1", "2", "3", "4", "5",
                                                "6", "7", "8", "9", "ok", "close"};
    return names;
}

// Null when there is no overlay, and also when the overlay is something other than a dialog. The
// caller does not own the result.
Dialog* shownDialog() { return dynamic_cast<Dialog*>(Director::getInstance()->getOverlay()); }

}  // namespace engine
