#pragma once
// The milk pipe puzzle: a chain of pipe pieces leads from a source piece at the top left to a
// glass at the bottom right. Every inner piece starts a quarter off; each tap turns a piece by
// 90 degrees until the whole chain is connected. Then the tap over the source pulses; tapping it
// lets milk run into the glass, which fills up, and a next button leads on to the milk bottle.
// The home button returns to the kitchen hub; the back key does nothing. One of four layouts is
// chosen on every visit.
//
// The puzzle's state lives on the nodes: inner pieces turn while their opacity is kTurnable and
// are locked at kLocked once the chain is whole; the tap is armed at kArmed and goes back to
// kTapIdle once it has been opened, so it fires once. While the background runs its short
// wait (the settle lock), touches are refused.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/SceneFrame.h"
#include "pipes/PipeChain.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"

class MilkFlowLevel : public FramedScene<MilkFlowLevel> {
public:
    static constexpr const char* kClassName = scenes::MilkFlowLevel;
    static constexpr int kPatternCount = 4;
    static constexpr int kMaxPieces = 13;

    // ---- state markers (opacity)
    static constexpr uint8_t kTurnable = 255;  // an inner piece that turns
    static constexpr uint8_t kLocked = 254;    // an inner piece of the solved chain
    static constexpr uint8_t kTapIdle = 255;   // the tap before the chain is whole, and once opened
    static constexpr uint8_t kArmed = 254;     // the tap, ready to open

    // A random starting rotation for an inner piece: one of the rotation options at which no
    // inner piece is connected (90 or 270), from the system random source. The rule is the same
    // for every piece.
    int Set_Rotation(int piece);
    // Counts the connected inner pieces (folding rotations back below 360 first) and arms the
    // tap when all of them are.
    void CheckRotation();
    // Shows the next button, pulsing for ever.
    void GotoNext();

    // ---- what the puzzle is made of (also read by tests)
    int patternNumber() const { return patternNo; }
    const PipeChain& pipes() const { return chain; }
    // Piece numbers (from 1, chain order) of the first and the last inner piece.
    static constexpr int kFirstInner = 2;
    int lastInner() const { return chain.size() - 2; }
    engine::Sprite* tap() const { return chain.piece(chain.size()); }
    // The rotations (A, B) at which inner piece `number` counts as connected.
    std::pair<int, int> rightRotation(int number) const;
    int expectedCount() const { return expected; }

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;
    // The end point is not logged here.
    bool logsTouchEnd() const override { return false; }

private:
    void buildRoom();
    void buildChain();
    void layOutChain();
    // Opens the armed tap: it turns once, the milk runs and the glass fills.
    void openTap();

    // ---- the room, in the order added
    engine::Sprite* background = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* glassBack = nullptr;
    engine::ParticleSystem* milkStream = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* glassFront = nullptr;
    engine::ProgressTimer* milkLevel = nullptr;

    // ---- the puzzle
    int patternNo = 0;
    std::vector<std::string> pipeFiles;  // the pattern's pictures, in chain order
    PipeChain chain;                     // one sprite per entry of pipeFiles
    std::vector<std::pair<int, int>> rightRotations;  // per inner piece, in chain order
    std::array<int, 4> rotationOptions{0, 90, 180, 270};
    int expected = 0;
};
