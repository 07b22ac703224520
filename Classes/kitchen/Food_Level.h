#pragma once
// The kitchen: the nursery room with the baby in the middle, a fish tank, six toys that wobble
// when tapped and three breathing thumbnails on the right that open the food activities (baby
// food, fruit picking, the milk pipes). The baby's face, legs and right hand react to taps; the
// back button and the back key lead to the activity hub.
#include <array>

#include "kit/BabyStage.h"
#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Food_Level : public FramedScene<Food_Level> {
public:
    static constexpr const char* kClassName = scenes::Food_Level;
    static constexpr const char* kBackKeyTarget = scenes::Main_Level;
    static constexpr int kThumbnailCount = 3;
    static constexpr int kToyCount = 6;

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildRoom();
    void buildThumbnails();
    void buildFishTank();
    void buildBaby();

    void playWithFishTank();
    // The first thumbnail under the touch opens its activity.
    void openTappedThumbnail();
    // Every toy under the touch that is not wobbling already wobbles.
    void wobbleTappedToys();

    // ---- the room (its furniture, carpet and train are decorations)
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    // The toys that react, in the order their taps are tested: boat, duck, teddy bear, balls 3, 2, 1.
    std::array<engine::Sprite*, kToyCount> toys{};

    // ---- the activity thumbnails: baby food, fruit picking, milk
    std::array<engine::Sprite*, kThumbnailCount> thumbnails{};

    // ---- the baby's touch zones, the fish tank and the baby
    BabyStage::Zones zones;
    engine::Sprite* fishTankZone = nullptr;
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
};
