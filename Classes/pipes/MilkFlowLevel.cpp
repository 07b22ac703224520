#include "pipes/MilkFlowLevel.h"

#include "action/Builders.h"
#include "base/Random.h"
#include "kit/NodeRows.h"
#include "kit/NumberedNames.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/SoundAction.h"
#include "platform/Log.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;
using NodeRows::Scale;

namespace {

// ---- where things stand
const Vec2 kSourceAt{166.5f, 630};   // piece 0; the tap is drawn over it
const Vec2 kInletAt{916.5f, 393.5f}; // the glass inlet, the chain's last piece
const Vec2 kGlassAt{934, 233.5f};
const Vec2 kStreamAt{934, 313.5f};   // where the milk leaves the inlet into the glass
constexpr float kHomeX = 70, kHomeY = 700;
constexpr float kNextX = 954.5f, kNextY = 710;

constexpr int kHomeZ = 100, kNextZ = 2, kGlassFrontZ = 3, kMilkLevelZ = -1;

// ---- timing
constexpr float kSettleTime = 0.1f;   // taps refused after an accepted one
constexpr float kTurnTime = 0.1f;     // a piece's quarter turn
constexpr float kPulseHalf = 0.2f;    // the tap's and the next button's endless pulse
constexpr float kPulseDepth = 0.8f;
constexpr float kTapTurnTime = 1;     // the tap turns once when opened
constexpr float kTapTurn = 360;
constexpr float kMilkDelay = 1;       // from opening the tap to the milk running
constexpr float kWaterStartLength = 1;
constexpr float kStreamTime = 4;      // the stream shows while the glass fills
constexpr float kFlowLength = 3, kFlowTailLength = 1;
constexpr float kFull = 100;

constexpr const char* kTapSound = "ObjTap.mp3";
constexpr const char* kWaterStartSound = "WaterStart.mp3";
constexpr const char* kFlowSound = "TapFlow.mp3";
constexpr const char* kPipePicture = "MilkPipe%d.png";

// ---- the four layouts
// Each step places an inner piece one cell from the piece before it.
enum Step : char { R = 'R', L = 'L', U = 'U', D = 'D' };

struct Pattern {
    std::vector<int> pictures;                // N of "MilkPipeN.png" for pieces 0 .. n - 1
    std::vector<Step> steps;                  // inner pieces 1 .. n - 3
    std::vector<std::pair<int, int>> right;   // right rotations (A, B) of the inner pieces
};
// Straight pieces (pictures 1 and 8) are connected at 0 or 180, every other piece only at 0.
constexpr std::pair<int, int> S{0, 180}, C{0, 0};
const Pattern kPatterns[MilkFlowLevel::kPatternCount] = {
    {{7, 8, 5, 4, 8, 3, 1, 2, 5, 9, 10}, {D, D, R, U, U, R, R, D}, {S, C, C, S, C, S, C, C}},
    {{7, 8, 5, 4, 8, 3, 2, 8, 5, 4, 3, 9, 10}, {D, D, R, U, U, R, D, D, R, U}, {S, C, C, S, C, C, S, C, C, C}},
    {{6, 2, 8, 5, 4, 8, 3, 2, 5, 9, 10}, {R, D, D, R, U, U, R, D}, {C, S, C, C, S, C, C, C}},
    {{6, 2, 4, 3, 5, 1, 4, 8, 3, 2, 5, 9, 10}, {R, D, L, D, R, R, U, U, R, D}, {C, C, C, C, S, C, S, C, C, C}},
};

Vec2 stepFrom(Vec2 at, Step step, Size cell) {
    switch (step) {
        case R: return {at.x + cell.width, at.y};
        case L: return {at.x - cell.width, at.y};
        case U: return {at.x, at.y + cell.height};
        case D: return {at.x, at.y - cell.height};
    }
    return at;
}

// Down to 0.8 and back, for ever: the armed tap and the shown next button.
Action* endlessPulse() { return forever(seq(scaleTo(kPulseHalf, kPulseDepth), scaleTo(kPulseHalf, {1, 1}))); }

// Turns past a whole turn fold back to the whole degrees below 360.
void foldBelow360(Node* piece) {
    if (piece->getRotation() >= 360) piece->setRotation(float(int(piece->getRotation()) % 360));
}

}  // namespace

void MilkFlowLevel::buildScene() {
    patternNo = int(Random::system32() & 3u) + 1;
    log("PatternNo %d", patternNo);
    buildRoom();
    buildChain();
    layOutChain();
    expected = chain.size() - 3;
}

void MilkFlowLevel::buildRoom() {
    const Size win = Stage::get().designSize();
    const float ip = float(iphonePos);

    NodeRows::addRows(this, {
        {&MilkFlowLevel::background, {"MilkFlowBg.png", {win.width * 0.5f, win.height * 0.5f}}},
        {&MilkFlowLevel::homeButton, {"Main_Level.png", {kHomeX - ip, kHomeY}, Scale::fit(), kHomeZ}},
        {&MilkFlowLevel::glassBack, {"MinGlass_Back.png", kGlassAt}},
    });
    milkStream = ParticleSystem::create("Mingameflow.plist");
    milkStream->setPosition(kStreamAt);
    milkStream->setVisible(false);
    addChild(milkStream);
    NodeRows::addRows(this, {
        {&MilkFlowLevel::nextButton, {"Main_Next.png", {ip + kNextX, kNextY}, Scale::fit(), kNextZ, {.visible = false}}},
        {&MilkFlowLevel::glassFront, {"MinGlass_Front.png", kGlassAt, Scale::fit(), kGlassFrontZ}},
    });

    // The milk rises from the glass's bottom edge, behind its see-through front.
    milkLevel = ProgressTimer::create(Sprite::create("MinGlass_Water.png"));
    milkLevel->setType(ProgressTimer::Type::Bar);
    milkLevel->setMidpoint({0.5f, 0});
    milkLevel->setBarChangeRate({0, 1});
    milkLevel->setPercentage(0);
    const Size front = glassFront->getContentSize();
    milkLevel->setPosition(front.width / 2, front.height / 2);
    glassFront->addChild(milkLevel, kMilkLevelZ);
}

void MilkFlowLevel::buildChain() {
    const Pattern& pattern = kPatterns[patternNo - 1];
    for (int n : pattern.pictures) pipeFiles.push_back(numbered(kPipePicture, n));
    rightRotations = pattern.right;

    log("PartName.size() %d", int(pipeFiles.size()));
    for (const std::string& file : pipeFiles) {
        Sprite* piece = Sprite::create(file);
        addChild(piece);
        chain.add(piece);
        const int number = chain.size();
        if (number < kFirstInner || number > int(pipeFiles.size()) - 2) continue;
        const int rotation = Set_Rotation(number);
        piece->setRotation(float(rotation));
        log("Img %d Rot %d", number, rotation);
    }
}

void MilkFlowLevel::layOutChain() {
    const Pattern& pattern = kPatterns[patternNo - 1];
    Sprite* source = chain.piece(1);
    const Size cell = source->getContentSize();
    source->setPosition(kSourceAt);
    Vec2 at = kSourceAt;
    chain.forEach(kFirstInner, lastInner(), [&](int number, Sprite* piece) {
        at = stepFrom(at, pattern.steps[size_t(number - kFirstInner)], cell);
        piece->setPosition(at);
    });
    chain.piece(chain.size() - 1)->setPosition(kInletAt);
    tap()->setPosition(kSourceAt);
}

int MilkFlowLevel::Set_Rotation(int /*piece*/) {
    std::vector<int> unconnected;
    for (int r : rotationOptions)
        if (r != 0 && r != 180) unconnected.push_back(r);
    return unconnected[Random::system32() % unconnected.size()];
}

std::pair<int, int> MilkFlowLevel::rightRotation(int number) const {
    const int i = number - kFirstInner;
    return i >= 0 && i < int(rightRotations.size()) ? rightRotations[size_t(i)] : std::pair<int, int>{-1, -1};
}

void MilkFlowLevel::CheckRotation() {
    const int count = chain.countConnected(
        kFirstInner, lastInner(),
        [this](int number, Sprite* piece) {
            foldBelow360(piece);
            const auto [a, b] = rightRotation(number);
            return piece->getRotation() == float(a) || piece->getRotation() == float(b);
        },
        [](int number, Sprite* piece, int) { log("Pipe No %d Rotation %0.2f", number, piece->getRotation()); });
    log("Right_count %d", count);
    if (count != expected) return;

    tap()->runAction(endlessPulse());
    chain.forEach(kFirstInner, lastInner(), [](int, Sprite* piece) { piece->setOpacity(kLocked); });
    tap()->setOpacity(kArmed);
}

void MilkFlowLevel::GotoNext() {
    nextButton->setVisible(true);
    nextButton->runAction(endlessPulse());
}

bool MilkFlowLevel::onTouchBegan(Touch*, Event*) {
    if (PipeChain::isSettling(background)) return false;
    chain.forEachUnder(touchPoint, kFirstInner, lastInner(), [this](int, Sprite* piece) {
        if (!patterns::markedByOpacity(piece, kTurnable)) return;
        playEffect(kTapSound);
        PipeChain::settle(background, kSettleTime);
        PipeChain::turnQuarter(piece, kTurnTime, [this] { CheckRotation(); });
    });
    return true;
}

void MilkFlowLevel::onTouchEnded(Touch*, Event*) {
    if (patterns::hits(tap(), touchPoint) && patterns::markedByOpacity(tap(), kArmed)) openTap();
    if (patterns::hits(homeButton, touchPoint))
        SceneExit::pressAndLeave(this, homeButton, scenes::Food_Level, SceneExit::kBackButton);
    // The next button's area leads on even while the button is hidden.
    if (patterns::hits(nextButton, touchPoint))
        SceneExit::pressAndLeave(this, nextButton, scenes::MilkMake, SceneExit::kThumbnail);
}

void MilkFlowLevel::openTap() {
    Sprite* valve = tap();
    playEffect(kTapSound);
    valve->stopAllActions();
    valve->setScale(1);
    valve->setOpacity(kTapIdle);  // disarmed, so that it opens once
    valve->runAction(rotateBy(kTapTurnTime, kTapTurn));

    milkLevel->runAction(SoundAction::create(kWaterStartSound, kWaterStartLength));
    milkStream->runAction(seq(delay(kMilkDelay), show(), delay(kStreamTime), hide()));
    milkStream->runAction(seq(delay(kMilkDelay), SoundAction::create(kFlowSound, kFlowLength),
                              SoundAction::create(kFlowSound, kFlowTailLength), hide()));
    milkLevel->runAction(seq(delay(kMilkDelay), progressTo(kStreamTime, kFull), call([this] { GotoNext(); })));
}
