#pragma once
// The stand-alone plumbing puzzle: a chain of pipe pieces on a grid of three rows and four
// columns leads from a source pipe under a tap at the top left to an outlet that pours into a
// glass at the bottom right. Every turnable piece starts turned away; each tap turns a piece by
// 90 degrees, and a piece that reaches its upright position locks with a star burst. Once the
// chain is locked, touching the tap opens it: the tap spins and water pours into the glass.
// The scene is silent and has no way out (no buttons; the back key does nothing). One of four
// layouts is chosen on every visit.
//
// The state lives in tags: a piece is kTurnable or kLocked, the tap kTapIdle, kTapArmed or
// kTapUsed. A piece that is still turning ignores touches.
#include <array>
#include <string>
#include <vector>

#include "kit/SceneFrame.h"
#include "pipes/PipeChain.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

class Pipe_MINIGame : public FramedScene<Pipe_MINIGame> {
public:
    static constexpr const char* kClassName = scenes::Pipe_MINIGame;
    static constexpr int kPatternCount = 4;

    // ---- state markers (tag)
    static constexpr int kTurnable = 0;
    static constexpr int kLocked = 100;
    static constexpr int kTapIdle = 0;
    static constexpr int kTapArmed = 100;
    static constexpr int kTapUsed = 111;

    // The star burst at the piece that locked last; none is then pending.
    void Pipe_particle();
    // Counts the locked pieces 2 .. N - 1 (piece N is not counted) and arms the tap when all of
    // them are.
    void Pipe_check();

    // ---- what the puzzle is made of (also read by tests)
    int patternNumber() const { return patternNo; }
    const PipeChain& pipes() const { return pieces; }
    const std::vector<std::string>& pieceNames() const { return pieceList; }
    // Piece numbers of the pattern's straight pieces, which start at 270 degrees.
    const std::vector<int>& straightPieces() const;
    static constexpr int kFirstTurnable = 2;
    engine::Sprite* tapSprite() const { return tap; }
    int lockedCount() const { return lockCount; }

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;

private:
    void buildPieces();
    void turnAwayFromUpright();
    void buildGlassAndTap();
    // Opens the armed tap: it spins and the water pours.
    void openTap();
    // Turns piece `number` on by a quarter; from 270 it locks.
    void turn(int number, engine::Sprite* piece);

    engine::Sprite* background = nullptr;
    PipeChain pieces;  // pieces 1 .. N, piece 1 the source pipe
    engine::Sprite* glassBack = nullptr;
    engine::Sprite* water = nullptr;
    engine::ParticleSystem* stream = nullptr;
    engine::Sprite* glassFront = nullptr;
    engine::Sprite* outletPipe = nullptr;
    engine::Sprite* tap = nullptr;

    int patternNo = 0;
    std::vector<std::string> pieceList;  // the pattern's piece names, in chain order
    std::array<int, 3> angleOptions{90, 270, 180};
    int starPiece = 0;                   // 0: no star burst pending
    int lockCount = 0;
};
