#pragma once
// Baking the cake, four phases in one kitchen:
//   cream  - butter, sugar and milk go into a second bowl, the hand blender mixes them into
//            cream, and the cream bowl is parked beside the batter;
//   pans   - the batter bowl is poured into three cake pans, one after the other;
//   oven   - the oven slides in; its door opens, the pans go in, the door closes, the start
//            button bakes them for ten seconds with a count-down, the stop button ends it, and
//            the stack of pans comes out again;
//   layers - each pan is turned over onto the plate, and the knife takes cream from the bowl
//            and spreads it over the new layer; after the third one the decoration scene follows.
// A hand hint shows every move and glowing drop hints mark where things go. The back button
// and the back key return to the party room.
//
// Progress lives partly on the nodes: the opacity of the butter dish, the bowls, the oven door,
// the start and stop buttons and the shelf knife says whether they can be used (the constants
// below), and the tags of the oven door, the held knife and the oven hint say what a tap or a
// drop means. 252..255 all draw fully opaque.
//
// CakeMake2.cpp builds the scene, guides it (SetFood, ToolComplete) and dispatches the touches;
// it holds the cream phase. CakeMake2_oven.cpp holds the pans and the oven,
// CakeMake2_layers.cpp the layers and the cream on them.
#include <array>
#include <cstdint>
#include <functional>

#include "action/Action.h"
#include "action/ActionInstants.h"
#include "kit/DragHome.h"
#include "kit/HandHint.h"
#include "kit/SceneFrame.h"
#include "scene/Label.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

class CakeMake2 : public FramedScene<CakeMake2> {
public:
    static constexpr const char* kClassName = scenes::CakeMake2;
    static constexpr const char* kBackKeyTarget = scenes::BirthdayScreen;
    static constexpr int kPanCount = 3;
    static constexpr int kButterPieces = 3;

    // ---- the step counter: what the child does next
    enum Step : int {
        kButterStep = 1,
        kSugarStep = 2,
        kMilkStep = 3,
        kBlenderStep = 4,
        kCreamBowlStep = 5,
        kFirstPourStep = 6,  // 6..8: pour into pan 1..3
        kLastPourStep = 8,
        kOvenStep = 9,
    };

    // ---- what follows the finger
    enum Dragged : int {
        kNothing = 0,
        kButterDish = 1,
        kSugar = 2,
        kMilk = 3,
        kBlender = 4,
        kCreamBowl = 5,
        kBatterBowl = 6,
        kPanIntoOven = 7,
        kStackOutOfOven = 8,
        kPanOntoPlate = 9,
        kKnife = 10,
    };

    // ---- progress markers
    // butter dish, cream bowl back, batter bowl back
    static constexpr uint8_t kCanPickUp = 255;
    static constexpr uint8_t kPutAway = 254;  // emptied, still mixing, or parked
    // oven door: its opacity says whether a tap reaches it, its tag what the tap does
    static constexpr uint8_t kDoorTappable = 254;
    static constexpr uint8_t kDoorIgnoresTaps = 255;  // moving, open, or closed while baking
    static constexpr int kDoorFirstOpening = 0;
    static constexpr int kDoorCloseOnPans = 5;
    static constexpr int kDoorOpenOnBaked = 6;
    // start and stop buttons
    static constexpr uint8_t kStartArmed = 255;
    static constexpr uint8_t kStartUsed = 254;
    static constexpr uint8_t kStopReady = 254;
    static constexpr uint8_t kStopUsed = 252;
    // the oven hint's tag: pans go in, or the stack comes out
    static constexpr int kHintIntoOven = 0;
    static constexpr int kHintOutOfOven = 5;
    // knives
    static constexpr uint8_t kKnifeTakeable = 254;  // shelf knife, once a layer is on the plate
    static constexpr uint8_t kKnifeResting = 255;
    static constexpr int kKnifeClean = 0;  // held knife's tag
    static constexpr int kKnifeLoaded = 1;
    static constexpr uint8_t kCreamCovered = 255;  // a layer's cream top, finished

    // Logs the step and starts its hand hint.
    void SetFood();
    // Ends a step: sparkle, next step, and the next hint (or, for the pours, the next pan).
    void ToolComplete();
    // The filled pans beside the oven, the door made tappable.
    void SetOwneTrya();
    // One second of the oven's count-down.
    void SetTime();
    // On to the decoration scene.
    void GoNext();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    static constexpr const char* kTapSound = "ObjTap.mp3";
    static constexpr const char* kPutSound = "Put.mp3";
    static constexpr const char* kSparkleSound = "object_tap_sparkle.mp3";
    static constexpr const char* kSparkle = "bl.plist";
    static constexpr engine::Vec2 kBatterBowlHome{748.5f, 447.5f};
    static constexpr float kBowlParkedScale = 0.8f;  // both bowls, standing at the back
    static constexpr uint8_t kPanBesideOven = 254;    // pan 3's front once the pans stand there
    static constexpr float kPanPourX = 400;           // a pan stands here while it is filled
    static constexpr int kSparkleZ = 8;
    static constexpr float kToDecorationFade = 0.8f;

    // ---- set-up (CakeMake2.cpp)
    void buildKitchen();
    void buildCreamBowl();
    void buildPans();
    void buildOven();
    void buildPlateAndKnife();

    // ---- the shared moves of the hand hint
    // The hand waits `seconds`, then `start` begins its hint.
    void handAfter(float seconds, std::function<void()> start);
    // The hand waits `seconds`, then shows the drag `path` for ever.
    void handDragAfter(float seconds, HandHint::Path path);
    // The hand on the layer being creamed, wiggling for ever.
    void wiggleHandOnLayer();
    // The child takes hold of `what`: the hand stops and the tap sound plays.
    void pickUp(Dragged what);

    // ---- the cream phase (CakeMake2.cpp)
    // A carton (sugar or milk) poured into the cream bowl.
    struct Carton {
        engine::Sprite* held;
        engine::Sprite* shelf;
        engine::Vec2 pourAt;
        float tilt;  // degrees, clockwise
        engine::Sprite* stream;
        std::array<const char*, 2> frames;
        const char* sound;
        double soundSeconds;
        engine::Node* soundOn;  // the node whose timed sound plays the pour
        engine::Sprite* inBowl;
        float fillsAfter;
    };
    bool pickUpCreamPhaseItem();
    // The held copy of a shelf item follows the finger in its place.
    void takeFromShelf(engine::Sprite* shelf, engine::Sprite* held, Dragged what);
    void pourCarton(const Carton& carton);
    // The held copy glides back to its shelf item, then runs `then`; the shelf item shows.
    void returnToShelf(engine::Sprite* held, engine::Sprite* shelf,
                       const std::function<engine::FiniteTimeAction*()>& then);
    void moveButterDish();
    void moveSugar();
    void moveMilk();
    void moveBlender();
    void moveCreamBowl();
    void letGoCreamPhaseItem();

    // ---- pans and oven (CakeMake2_oven.cpp)
    bool pickUpBatterBowl();
    bool pressOvenControls();
    bool pressStopButton();
    bool pressStartButton();
    bool tapOvenDoor();
    void pickUpPanAtOven();
    void moveBatterBowl();
    void pour();
    void movePanIntoOven();
    void moveStackOutOfOven();
    void unloadOven();
    void letGoBatterBowl();
    // A pan let go short of its hint (into the oven, out of it, onto the plate) jumps back.
    void letGoPan();
    // After a pour: the filled pan leaves and the next one comes in.
    void changePans();
    // Pan n (back and front) waits, then slides to `x`; its front then calls SetFood if asked.
    void slidePan(int n, float x, bool thenGuide);
    // The oven door slides to `x`, then ignores taps.
    void slideDoor(float x);

    // ---- layers (CakeMake2_layers.cpp)
    void pickUpForLayers();
    // The hand waits, then shows for ever how the current pan goes onto the plate.
    void guideToNextPan();
    void movePanOntoPlate();
    void moveKnife();
    // What each kind of dragged object does as it moves and when it is let go.
    static const DragHome::DragRow<CakeMake2>& dragRow(Dragged what);
    void finishLayer();
    void letGoKnife();
    void stopSpreadSound();

    // Pan n's parts and its layer on the plate (nullptr outside 1..3).
    engine::Sprite* panBack(int n) const { return validPan(n) ? panBacks[n - 1] : nullptr; }
    engine::Sprite* panFront(int n) const { return validPan(n) ? panFronts[n - 1] : nullptr; }
    engine::Sprite* cakeLayer(int n) const { return validPan(n) ? cakeLayers[n - 1] : nullptr; }
    engine::Sprite* creamTop(int n) const { return validPan(n) ? creamTops[n - 1] : nullptr; }
    static bool validPan(int n) { return n >= 1 && n <= kPanCount; }

    // ---- state
    int step = kButterStep;
    Dragged dragged = kNothing;
    int panIndex = 1;
    int countDown = 10;
    bool loading = false;
    bool flipNext = false;  // the next move turns a pan onto the plate (else: spreading cream)
    float nextLayerY = 200;
    engine::Vec2 returnPoint;
    unsigned ovenSoundId = 0;
    unsigned spreadSoundId = 0;

    // ---- nodes, in creation order
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* batterBowlBack = nullptr;
    engine::Sprite* batterBowlFront = nullptr;
    engine::Sprite* batter = nullptr;
    engine::Sprite* shelfBlender = nullptr;
    engine::Sprite* heldBlender = nullptr;
    engine::Sprite* heldBlenderJar = nullptr;
    engine::Sprite* shelfBlenderJar = nullptr;
    engine::Sprite* sugar = nullptr;
    engine::Sprite* milk = nullptr;
    engine::Sprite* butterDish = nullptr;
    std::array<engine::Sprite*, kButterPieces> dishButter{};
    engine::Sprite* creamBowlBack = nullptr;
    engine::Sprite* heldSugar = nullptr;
    engine::Sprite* sugarStream = nullptr;
    engine::Sprite* milkStream = nullptr;
    engine::Sprite* creamBowlFront = nullptr;
    engine::Sprite* bowlMilk = nullptr;
    std::array<engine::Sprite*, kButterPieces> bowlButter{};
    engine::Sprite* bowlSugar = nullptr;
    engine::Sprite* cream = nullptr;
    engine::ParticleSystem* bowlHint = nullptr;     // hint 1: over the bowl, later over the pan
    engine::ParticleSystem* parkingHint = nullptr;  // hint 2: where the cream bowl is parked
    engine::Sprite* heldMilk = nullptr;
    engine::Sprite* hand = nullptr;
    std::array<engine::Sprite*, kPanCount> panBacks{};
    std::array<engine::Sprite*, kPanCount> panFronts{};
    std::array<engine::Sprite*, kPanCount> panBatters{};
    std::array<engine::Sprite*, kPanCount> panCakes{};
    engine::Sprite* pourStream = nullptr;
    engine::Sprite* oven = nullptr;
    engine::Sprite* ovenDoor = nullptr;
    engine::Label* countDownLabel = nullptr;
    engine::Sprite* startButton = nullptr;
    engine::Sprite* stopButton = nullptr;
    engine::ParticleSystem* ovenHint = nullptr;  // hint 3: in the oven, beside it, over the plate
    engine::Sprite* plate = nullptr;
    std::array<engine::Sprite*, kPanCount> cakeLayers{};
    std::array<engine::Sprite*, kPanCount> creamTops{};
    engine::Sprite* shelfKnife = nullptr;
    engine::Sprite* heldKnife = nullptr;
    engine::Sprite* knifeTip = nullptr;
};
