#pragma once
// Decorating the cake: the three-layer cake stands in the kitchen with one decoration of each
// of three families on top. Each tap on a family's button switches that decoration to the
// family's next item (of five); the chosen items are kept in the cake globals for the party.
// Once every family has been tapped, the next button grows where the back button was: it sets
// the cake on the party table (CakeOpen) and returns to the party room. The back button and the
// back key return there without the cake.
//
// A decoration's tag becomes kTapped once its family has been tapped; the next button's tag
// becomes kShown when it has appeared.
#include <array>

#include "kit/SceneFrame.h"
#include "scene/Sprite.h"

class CakeDecoration : public FramedScene<CakeDecoration> {
public:
    static constexpr const char* kClassName = scenes::CakeDecoration;
    static constexpr const char* kBackKeyTarget = scenes::BirthdayScreen;
    static constexpr int kFamilyCount = 3;
    static constexpr int kLayerCount = 3;
    static constexpr int kItemsPerFamily = 5;
    static constexpr int kUntapped = 0, kTapped = 5;  // a decoration's tag
    static constexpr int kHidden = 0, kShown = 5;     // the next button's tag

    // Switches family `family` (1..3) to its next item.
    void SetCake(int family);

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildKitchen();
    void buildCake();
    void buildButtons();

    // ---- nodes, in creation order
    engine::Sprite* background = nullptr;
    engine::Sprite* backButton = nullptr;
    std::array<engine::Sprite*, kLayerCount> cakeLayers{};  // bottom to top
    std::array<engine::Sprite*, kFamilyCount> decorations{};  // families 1..3
    std::array<engine::Sprite*, kFamilyCount> familyButtons{};
    engine::Sprite* nextButton = nullptr;
};
