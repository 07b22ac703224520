#pragma once
// Cake batter: the child pours five ingredients into the mixing bowl in a fixed order (flour,
// sugar, milk, baking soda, salt), mixes them with the hand blender and drags the bowl to the
// oven side, which opens the baking scene. A hand shows each move; every ingredient is dragged
// from its shelf to the glowing hint above the bowl and, once it comes within reach, snaps into
// its pouring pose. The back button and the back key return to the party room.
#include "kit/SceneFrame.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

class CakeMake : public FramedScene<CakeMake> {
public:
    static constexpr const char* kClassName = scenes::CakeMake;
    static constexpr const char* kBackKeyTarget = scenes::BirthdayScreen;

    // What the child is to do next, and what the finger holds (none while nothing is held).
    enum Item { kNone = 0, kFlour = 1, kSugar, kMilk, kBakingSoda, kSalt, kBlender, kBowl };

    // Starts the hand hint of the current step.
    void SetFood();
    // Ends a step: a sparkle over the bowl, the next step and its hint.
    void ToolComplete();

    int currentStep() const { return step; }
    int heldItem() const { return draggedItem; }

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildKitchen();
    void buildBowl();

    // The shelf item and its held copy for an item from flour to the blender.
    engine::Sprite* shelfItem(int item) const;
    engine::Sprite* heldCopy(int item) const;

    bool pickUpIngredient();
    bool pickUpBowl();
    // The held item reached its place: its pour, mix or the bowl's departure.
    bool dropped() const;
    // An ingredient in its pose over the bowl: tilted (the salt shaken) for 2 s with its sound,
    // righted, the step ended, and back to its shelf place.
    void pour(int item);
    // What the pour puts into the bowl, with its stream.
    void fillBowl(int item);
    void mixWithBlender();
    void takeBowlToOven();
    void playStream(engine::Sprite* stream, const char* first, const char* second);

    // ---- the kitchen
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* shelfBlender = nullptr;
    engine::Sprite* heldBlender = nullptr;
    engine::Sprite* heldBlenderJar = nullptr;
    engine::Sprite* shelfBlenderJar = nullptr;
    engine::Sprite* sugar = nullptr;
    engine::Sprite* flour = nullptr;
    engine::Sprite* milk = nullptr;
    engine::Sprite* bakingSoda = nullptr;
    engine::Sprite* salt = nullptr;
    engine::Sprite* heldFlour = nullptr;
    engine::Sprite* heldSugar = nullptr;
    engine::Sprite* heldSalt = nullptr;
    engine::Sprite* heldMilk = nullptr;
    engine::Sprite* heldBakingSoda = nullptr;

    // ---- the bowl and what goes into it
    engine::Sprite* bowlBack = nullptr;
    engine::Sprite* flourStream = nullptr;
    engine::Sprite* sugarStream = nullptr;
    engine::Sprite* milkStream = nullptr;
    engine::Sprite* saltGrains = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* milkInBowl = nullptr;
    engine::Sprite* flourInBowl = nullptr;
    engine::Sprite* sugarInBowl = nullptr;
    engine::Sprite* batter = nullptr;

    // ---- the hints
    engine::ParticleSystem* bowlHint = nullptr;
    engine::ParticleSystem* ovenHint = nullptr;
    engine::Sprite* hand = nullptr;

    int step = kFlour;
    int draggedItem = kNone;
};
