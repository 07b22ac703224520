#pragma once
// The bedroom: a pointing hand guides the child through putting the baby to bed, one step at a
// time: pull up the blanket, give the milk bottle, choose a pacifier, switch the lamp off, start
// the music box, rock the bed. The baby falls asleep and dream bubbles rise; a tap on one pushes
// its dream over the bedroom, and when the dream is popped the bedroom goes on where it stood,
// with the next dream and finally the morning. The home button and the back key lead to the hub.
#include <array>

#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Sleeping_view : public FramedScene<Sleeping_view> {
public:
    static constexpr const char* kClassName = scenes::Sleeping_view;
    static constexpr const char* kBackKeyTarget = scenes::Main_Level;
    static constexpr int kPacifierCount = 5;
    static constexpr int kDreamBubbleCount = 3;

    // Tags as step states: the target of the current step, and a target whose step is done.
    // Any other tag is an idle target.
    static constexpr int kCurrentStep = 100;
    static constexpr int kStepDone = 101;

    // Shows the hand hint of the current hint step and marks that step's target.
    void set_indiction();
    // Counts one more dream: shows the next dream bubble, or the morning after the last dream.
    void SetDream();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildRoom();
    void buildBedAndTargets();
    void buildHintsAndDreams();

    // ---- the touch-began rules, in the order they are tried; each true when it acted
    void openTappedDream();    // then the tests go on
    void choosePacifier();     // then the tests go on
    bool rockTheBed();
    bool pickUpBottle();
    bool offerPacifiers();
    bool pullUpBlanket();
    bool startMusicBox();
    bool switchLampOff();

    // The bottle reached the baby's mouth: the baby drinks it.
    void drinkBottle();

    // A tap on `node` while it is the current step's target.
    bool tappedCurrent(const engine::Node* node) const;
    // The tap sound, and the hand taken away.
    void acknowledgeTap();
    void parkHand();
    // Refuses touches for `seconds` (a wait on the background).
    void lockInput(float seconds);
    // The hint of `step` in `seconds`.
    void hintNext(int step, float seconds);
    void movePacifierChoicesTo(float y);

    int hintStep = 0;
    int chosenPacifier = 0;
    int draggingBottle = 0;

    // ---- nodes, in the order they are built
    engine::Sprite* nightSky = nullptr;
    engine::Sprite* mountains = nullptr;
    engine::Sprite* sun = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* background = nullptr;  // the input lock: touches are refused while it waits
    engine::Sprite* nightFilter = nullptr;
    engine::Sprite* pacifierIcon = nullptr;
    engine::Sprite* lamp = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
    engine::Sprite* blanket = nullptr;
    engine::Sprite* milkBottle = nullptr;
    engine::Sprite* mouthZone = nullptr;
    engine::Sprite* musicBoxZone = nullptr;
    engine::Sprite* lampZone = nullptr;
    std::array<engine::Sprite*, kPacifierCount> pacifierChoices{};
    engine::SkeletonAnimation* musicBox = nullptr;
    engine::Sprite* bedHint = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* smallCloud = nullptr;
    engine::Sprite* mediumCloud = nullptr;
    std::array<engine::Sprite*, kDreamBubbleCount> dreamBubbles{};
};
