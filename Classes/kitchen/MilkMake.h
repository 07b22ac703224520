#pragma once
// The milk bottle: on a party table a glass of water, an empty baby bottle and its loose teat
// top. The child pours the water into the bottle, picks one of eight flavours from a row of
// thumbnails that drops in, taps the flavour's packet to open it into a box, pours the powder
// into the bottle, puts the top on, taps the bottle to shake it and holds it to the baby, who
// drinks. A hand hint shows every step. Then a pulsing next button leads back to the milk pipes;
// the back button and the back key lead to the kitchen hub.
//
// The activity's progress lives on the nodes themselves, in their opacity and visibility (the
// marker constants below); 255 and 254 both draw fully opaque. While the background runs an
// action (an object let go short of its target glides home), new touches are refused.
//
// MilkMake.cpp builds the scene, the flavour choice, the guide and the leaving controls;
// MilkMake_activity.cpp holds the pouring, the shaking and the feeding.
#include <array>
#include <cstdint>

#include "base/Color.h"
#include "kit/SceneFrame.h"
#include "kitchen/KitchenKit.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class MilkMake : public FramedScene<MilkMake> {
public:
    static constexpr const char* kClassName = scenes::MilkMake;
    static constexpr const char* kBackKeyTarget = scenes::Food_Level;
    static constexpr int kFlavourCount = 8;

    // ---- progress markers (opacity of the nodes that carry them)
    // glass front: the water glass
    static constexpr uint8_t kWaterGlassFull = 255;  // may be dragged to the bottle
    static constexpr uint8_t kWaterGlassPoured = 254;
    // flavour box (shown once the packet is opened)
    static constexpr uint8_t kBoxFull = 255;         // may be dragged to the bottle
    static constexpr uint8_t kBoxEmptied = 254;
    // bottle top, the loose one (hidden once it is on the bottle)
    static constexpr uint8_t kTopWaiting = 255;
    static constexpr uint8_t kTopReady = 254;        // may be put on the bottle
    // bottle front
    static constexpr uint8_t kBottleOpen = 255;      // not tappable (before the top, and after shaking)
    static constexpr uint8_t kBottleClosed = 254;    // top on: a tap shakes the bottle
    // bottle back
    static constexpr uint8_t kBottleWaiting = 255;   // not draggable (before shaking, and after feeding)
    static constexpr uint8_t kBottleShaken = 254;    // may be dragged to the baby

    // What the child is dragging.
    enum Dragged : int {
        kNothing = 0,
        kWaterGlass = 1,
        kFlavourBox = 2,
        kBottleTop = 3,
        kMilkBottle = 4,
    };

    // The guide's steps: which hint `SetHand()` shows. Past the last step it shows none.
    enum GuideStep : int {
        kHintWater = 0,    // drag the glass to the bottle
        kHintFlavour = 1,  // tap a thumbnail
        kHintPacket = 2,   // tap the packet
        kHintPowder = 3,   // drag the box to the bottle
        kHintTop = 4,      // drag the top to the bottle
        kHintShake = 5,    // tap the bottle
        kHintFeed = 6,     // drag the bottle to the baby
        kGuideOver = 7,
    };

    // Shows the hint of the current guide step; the callers set the step.
    void SetHand();
    // The baby's idle queue.
    void Idle();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    static constexpr const char* kTapSound = "ObjTap.mp3";
    // Where the objects live: the glass, the bottle, the loose top, and the height of the
    // packet and its box in the middle of the table.
    static constexpr engine::Vec2 kGlassHome{770, 227};
    static constexpr engine::Vec2 kBottleHome{226, 239};
    static constexpr engine::Vec2 kTopHome{336, 150};
    static constexpr float kPacketY = 210;

    // ---- set-up (MilkMake.cpp)
    void buildRoom();
    void buildTableAndFlavours();
    void buildBottle();
    void buildGlassAndPacket();

    // ---- the flavour choice and leaving (MilkMake.cpp)
    // Thumbnail i chooses flavour i: its packet shows and any opened box closes.
    void chooseFlavour(int i);
    void openPacket();

    // ---- the activity (MilkMake_activity.cpp)
    // The child takes hold of `what`: the hand's hint stops, the drop hint shows.
    void pickUp(Dragged what);
    using Carried = DragHome::Carried<MilkMake>;
    // What is carried while `draggedObject` is.
    Carried carried() const;
    void pourWater();
    void pourPowder();
    void closeBottle();
    void shakeBottle();
    void feedBaby();

    // ---- state
    Dragged draggedObject = kNothing;
    int guideStep = 0;
    int chosenFlavour = 0;  // 1 to 8, the thumbnail last tapped
    std::array<engine::Color3B, kFlavourCount> flavourColours{};
    std::array<engine::Sprite*, kFlavourCount> thumbnails{};

    // ---- nodes, in creation order
    engine::Sprite* background = nullptr;
    engine::Sprite* lion = nullptr;
    engine::Sprite* lionFace = nullptr;
    engine::Sprite* lionEyesClosed = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::Sprite* chairBack = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* bottleBack = nullptr;
    engine::Sprite* powderStream = nullptr;
    engine::Sprite* bottleFront = nullptr;
    engine::Sprite* waterStream = nullptr;
    engine::ProgressTimer* waterLevel = nullptr;
    engine::Sprite* powderInBottle = nullptr;
    engine::ProgressTimer* milkLevel = nullptr;
    engine::Sprite* fittedTop = nullptr;
    engine::Sprite* bottleTop = nullptr;
    engine::Sprite* glassBack = nullptr;
    engine::Sprite* glassFront = nullptr;
    engine::Sprite* waterInGlass = nullptr;
    engine::ParticleSystem* dropHint = nullptr;
    engine::Sprite* boxLid = nullptr;
    engine::Sprite* flavourBox = nullptr;
    engine::Sprite* packet = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* nextButton = nullptr;
};
