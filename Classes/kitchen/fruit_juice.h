#pragma once
// The juice bar: on a kitchen counter a glass of water, a blender, its lid and an electric mixer.
// The child pours the water into the blender jar, picks a fruit from a strip that slides in,
// empties the plate of fruit pieces into the jar, closes it, mixes it on the mixer, sets it back
// on the counter, pours the juice into the glass and holds the glass to the baby, who drinks.
// A hand hint shows every step. The back button and the back key lead to the kitchen hub.
//
// The activity's progress lives on the nodes themselves, in their opacity and tag (the marker
// constants below); all of 255, 254 and 253 draw fully opaque. While the background runs an
// action (an object let go short of its target glides home), new touches are refused.
//
// fruit_juice.cpp builds the scene, the fruit choice, the guide and the baby's idle and face
// reaction; fruit_juice_activity.cpp holds the drags, the mixer and the drinking.
#include <array>
#include <cstdint>
#include <string>

#include "base/Color.h"
#include "kit/SceneFrame.h"
#include "kitchen/KitchenKit.h"
#include "scene/Button.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/ScrollView.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class fruit_juice : public FramedScene<fruit_juice> {
public:
    static constexpr const char* kClassName = scenes::fruit_juice;
    static constexpr const char* kBackKeyTarget = scenes::Food_Level;
    static constexpr int kFruitCount = 10;
    static constexpr int kPieceCount = 5;
    // The fruit buttons are tagged kFruitTagBase + n for fruit n = 1..10.
    static constexpr int kFruitTagBase = 200;

    // ---- progress markers (opacity and tag of the nodes that carry them)
    // glass front: the water glass
    static constexpr uint8_t kWaterGlassFull = 255;    // may be dragged to the blender
    static constexpr uint8_t kWaterGlassPoured = 254;
    // glass back: the juice glass
    static constexpr uint8_t kJuiceGlassIdle = 255;    // not draggable (before the juice, after drinking)
    static constexpr uint8_t kJuiceGlassFull = 254;    // may be dragged to the baby
    // lid
    static constexpr uint8_t kLidWaiting = 255;
    static constexpr uint8_t kLidReady = 254;          // may be put on the jar
    // plate
    static constexpr uint8_t kPlateWaiting = 255;
    static constexpr uint8_t kPlateLoaded = 254;       // a fruit lies on it: may be dragged
    static constexpr uint8_t kPlateEmptied = 253;
    static constexpr int kPlateNoFruitYet = 0;         // tag until the first fruit is chosen
    static constexpr int kPlateFruitChosen = 5;
    // blender jar
    static constexpr int kJarLocked = 0;               // tag: neither tapped nor dragged
    static constexpr int kJarReachable = 5;            // tag: lid on, or back on the counter mixed
    static constexpr uint8_t kJarForMixer = 255;       // may go to the mixer
    static constexpr uint8_t kJarMixed = 254;          // ready to pour
    static constexpr uint8_t kJarPoured = 253;
    // blender base
    static constexpr uint8_t kBaseIdle = 255;
    static constexpr uint8_t kBaseMixed = 254;         // mixing over: may be dragged back
    // mixer switch
    static constexpr int kSwitchOnMixer = 5;           // tag while the jar sits on the mixer
    static constexpr uint8_t kSwitchOff = 255;         // may be switched on
    static constexpr uint8_t kSwitchMixed = 254;       // mixed long enough: the next tap switches off
    static constexpr uint8_t kSwitchDone = 253;

    // What the child is dragging.
    enum Dragged : int {
        kNothing = 0,
        kWaterGlass = 1,
        kLid = 2,
        kPlate = 3,
        kJarToMixer = 4,
        kJarToCounter = 5,
        kJuiceGlass = 6,
    };

    // The fruit buttons' touch callback.
    void thumb_presd(engine::Ref* sender, engine::ui::TouchEventType event);
    // Fills the plate with five pieces of the chosen fruit.
    void create_fruit();
    // Shows the hint of the current guide step and advances the step.
    void SetIndication();
    // The baby's long idle queue.
    void Idle();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    static constexpr const char* kTapSound = "ObjTap.mp3";

    // ---- set-up (fruit_juice.cpp)
    void buildKitchen();
    void buildFruitStrip();
    void buildBlender();
    void buildGlass();
    void buildHelpers();
    void dressBaby();

    // The fruit number 1..10 of the chosen fruit.
    int fruitNumber() const { return chosenFruit - kFruitTagBase; }
    // The face zone: the baby plays "Face_Touch" and idles again later. False when not hit.
    bool reactToFace();

    // ---- the activity (fruit_juice_activity.cpp)
    // The child takes hold of `what`: the hand's hint stops, the drop hint shows.
    void pickUp(Dragged what);
    // What is carried while `draggedObject` is.
    using Carried = DragHome::Carried<fruit_juice>;
    Carried carried() const;
    // Sends the carried object home, touches refused meanwhile.
    void returnCarried();

    void pourWater();
    void closeJar();
    void emptyPlate();
    void setJarOnMixer();
    void setJarOnCounter();
    void feedBaby();
    void pourJuice();
    // The mixer switch acts on a tap: true when it did (the touch then goes no further).
    bool flipSwitch();
    void switchOn();
    void switchOff();

    // ---- state
    Dragged draggedObject = kNothing;
    int guideStep = 0;
    int chosenFruit = 0;  // the tag of the fruit button last pressed
    unsigned mixerSound = 0;
    std::array<engine::Sprite*, kPieceCount> platePieces{};
    std::array<engine::Sprite*, kPieceCount> jarPieces{};
    std::array<engine::Color3B, kFruitCount> juiceColours{};

    // ---- nodes, in creation order
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::Sprite* chairBack = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
    engine::Sprite* faceZone = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* lion = nullptr;
    engine::Sprite* lionFace = nullptr;
    engine::Sprite* lionEyesClosed = nullptr;
    engine::Sprite* mixer = nullptr;
    engine::Sprite* mixerLight = nullptr;
    engine::ui::ScrollView* fruitStrip = nullptr;
    std::array<engine::ui::Button*, kFruitCount> fruitButtons{};
    engine::Sprite* blenderBase = nullptr;
    engine::Sprite* blenderJar = nullptr;
    engine::ProgressTimer* waterLevel = nullptr;
    engine::Sprite* waterStream = nullptr;
    engine::Sprite* fittedLid = nullptr;
    engine::Sprite* juiceInJar = nullptr;
    engine::Sprite* mixingEffect = nullptr;
    engine::Sprite* lid = nullptr;
    engine::Sprite* glassBack = nullptr;
    engine::Sprite* waterInGlass = nullptr;
    engine::Sprite* juiceStream = nullptr;
    engine::Sprite* glassFront = nullptr;
    engine::ProgressTimer* juiceLevel = nullptr;
    engine::Sprite* straw = nullptr;
    engine::Sprite* plate = nullptr;
    engine::Sprite* pourTarget = nullptr;
    engine::Sprite* mixerSwitch = nullptr;
    engine::ParticleSystem* dropHint = nullptr;
    engine::Sprite* hand = nullptr;
};
