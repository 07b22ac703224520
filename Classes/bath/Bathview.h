#pragma once
// Bath time: the baby sits in the tub. The child plays a loose sequence of bath steps: the
// bubble game (the baby blows ten numbered bubbles that drift about the room; each pop lights
// its number on the strip), then shampoo, then rubbing the head with the sponge until the foam
// covers it, then the shower, which rinses the foam away. The bath toys and a tap on the head
// give small reactions whenever the bubble game is not running; the home button and the back
// key lead back to the hub.
//
// Much of the scene's state is kept on its nodes, and the touch handler reads it as gates:
// the background's opacity (bubble game running), the bubble toy's, the shampoo bottle's, the
// valve's opacity and tag, the sponge tray's, the tub toys' and the lather's visibility.
#include <array>

#include "kit/SceneFrame.h"
#include "scene/Label.h"
#include "scene/ParticleSystem.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Bathview : public FramedScene<Bathview> {
public:
    static constexpr const char* kClassName = scenes::Bathview;
    static constexpr const char* kBackKeyTarget = scenes::Main_Level;
    static constexpr int kBubbleCount = 10;

    // ---- the gates' values
    static constexpr uint8_t kOpen = 255;                // a node in its normal, usable state
    static constexpr uint8_t kBubbleGameRunning = 254;   // the background, while the bubbles fly
    static constexpr uint8_t kUsedUp = 150;              // bubble toy started, shampoo used, foam done
    static constexpr uint8_t kShampooLocked = 245;       // until the bubble game ends (tinted grey)
    static constexpr uint8_t kValveLocked = 254;         // until the bubble game ends
    static constexpr uint8_t kToyBusy = 254;             // a tub toy's reaction is running
    static constexpr int kShowerOff = 0, kShowerOn = 1;  // the valve's tag
    static constexpr int kFoamFull = 255;

    // Starts the bubble game.
    void toy_bubble();
    // The baby blows bubble n (1..10), or stops blowing (11).
    void PlayBubble(int n);
    // The hand pointer shows how the sponge goes onto the head.
    void set_indiction();
    // The sponge tray shows its sponge again.
    void set_sponge();

    int getPopCount() const { return popCount; }
    int getRubCounter() const { return rubCounter; }
    int getFoamLevel() const { return foamLevel; }
    bool isSpongeHeld() const { return spongeHeld == 1; }

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildShelfAndBaby();
    void buildTubAndShower();
    void buildNumbersAndBubbles();

    // The touch-began steps, in the order they are tried.
    bool popTappedBubble();
    void popBubble(engine::Sprite* bubble);
    void finishBubbleGame();
    void useShampoo();
    void pickUpSponge();
    void rubWithSponge();
    void putSpongeBack();
    void putDuckInTub();
    void squeakTubDuck();
    void putBoatInTub();
    void rockTubBoat();
    void bounceBall();
    void turnValve();
    void startBubbleGame();

    int spongeHeld = 0;
    int rubCounter = 0;
    int foamLevel = 0;
    int popCount = 0;
    std::array<engine::Sprite*, kBubbleCount + 1> bubbles{};       // index 1..10
    std::array<engine::Sprite*, kBubbleCount + 1> panelNumbers{};  // index 1..10

    // ---- the nodes, in the order they are added
    engine::Sprite* background = nullptr;
    engine::Label* hintLabel = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* bubbleToy = nullptr;
    engine::Sprite* spongeTray = nullptr;
    engine::Sprite* shelfDuck = nullptr;
    engine::Sprite* shelfBoat = nullptr;
    engine::Sprite* ball = nullptr;
    engine::Sprite* headTarget = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
    engine::ParticleSystem* bathFoam = nullptr;
    engine::Sprite* foam = nullptr;
    engine::Sprite* shampoo = nullptr;
    engine::Sprite* waterDrop = nullptr;
    engine::Sprite* lather = nullptr;
    engine::Sprite* tubDuck = nullptr;
    engine::Sprite* tubBoat = nullptr;
    engine::Sprite* tubFront = nullptr;
    engine::Sprite* heldSponge = nullptr;
    engine::Sprite* showerHead = nullptr;
    engine::ParticleSystem* showerSpray = nullptr;
    engine::Sprite* valve = nullptr;
    engine::Sprite* numberPanel = nullptr;
    engine::Sprite* handPointer = nullptr;
};
