#pragma once
// Feeding the baby: five food thumbnails along the top; the chosen food's bowl appears on the
// plate, a tap on it turns it into bite-sized pieces, and each piece dragged to the baby's mouth
// is eaten with a chewing sound. When the last piece is eaten the baby is full and happy. The
// back button and the back key lead to the kitchen.
#include <array>

#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class BabyFood : public FramedScene<BabyFood> {
public:
    static constexpr const char* kClassName = scenes::BabyFood;
    static constexpr const char* kBackKeyTarget = scenes::Food_Level;
    static constexpr int kFoodCount = 5;
    static constexpr int kMostPieces = 6;
    // Piece k of the current food carries this tag plus k.
    static constexpr int kPieceTagBase = 500;

    // The baby's long idle queue: on creation, after a dropped piece, and by timers.
    void Idle();
    // The end-of-meal reaction.
    void CharHappy();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;
    // Touch-ended writes its own diagnostic line instead.
    bool logsTouchEnd() const override { return false; }

private:
    void buildRoom();
    void buildBaby();
    void buildTable();

    void pickUpPiece();
    void eatDraggedPiece();
    void dropDraggedPiece();
    void serveBowl();
    void chooseTappedFood();
    void removePieces();

    // ---- what is on the plate
    int chosenFood = 0;   // 0: none yet, else 1..5
    int pieceCount = 0;   // pieces of the chosen food, set when its bowl is served
    int eatenCount = 0;   // pieces eaten since the bowl was served
    int draggedPiece = 0; // 0: none, else 1..pieceCount
    engine::Vec2 homePosition;  // where the dragged piece was picked up
    bool served = false;        // the bowl was tapped: pieces can be picked up
    std::array<engine::Sprite*, kMostPieces + 1> pieces{};  // by piece number, 1..pieceCount

    // ---- the room
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* wallPanel = nullptr;
    engine::Sprite* drawing = nullptr;
    engine::Sprite* sunSticker = nullptr;
    engine::Sprite* sunStickerFace = nullptr;
    engine::Sprite* lion = nullptr;
    engine::Sprite* lionFace = nullptr;
    engine::Sprite* lionEyesClosed = nullptr;
    engine::Sprite* rightWallPanel = nullptr;
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
    engine::Sprite* table = nullptr;

    // ---- the food and the table
    std::array<engine::Sprite*, kFoodCount> thumbnails{};
    engine::Sprite* plate = nullptr;
    engine::Sprite* bowl = nullptr;
    engine::Sprite* mouthTarget = nullptr;  // never shown: only its box counts
    engine::Sprite* handIndication = nullptr;
};
