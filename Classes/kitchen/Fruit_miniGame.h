#pragma once
// Catching fruit under a tree: fruits drop from the crown one after another, the child drags a
// basket along the bottom to catch them, and a counter counts the catches. At 50 a burst of
// leaves falls and a pulsing next button opens the juice scene; after 55 no more fruit drops.
// The back button and the back key lead to the kitchen.
#include <array>
#include <vector>

#include "kit/SceneFrame.h"
#include "scene/Label.h"
#include "scene/Sprite.h"

class Fruit_miniGame : public FramedScene<Fruit_miniGame> {
public:
    static constexpr const char* kClassName = scenes::Fruit_miniGame;
    static constexpr const char* kBackKeyTarget = scenes::Food_Level;
    static constexpr int kLeafCount = 5;
    // A fruit is tagged this plus its number (1 for the first).
    static constexpr int kFruitTagBase = 500;

    // Drops one new fruit.
    void ADDFruit();
    // The catch test, every frame: at most one fruit is caught per frame.
    void Check_Fruit();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchMoved(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    bool isCatching(const engine::Node* fruit) const;
    void catchFruit(engine::Node* fruit);

    int dragging = 0;      // 1 while a touch that began on the basket lasts
    int nextFruitTag = 1;  // the number of the next fruit
    int caught = 0;
    // The tags of the fruits still on the layer, oldest first (tags only grow), so that the catch
    // test looks at the fruits that fall, not at every fruit ever dropped.
    std::vector<int> liveFruitTags;

    engine::Sprite* background = nullptr;
    std::array<engine::Sprite*, kLeafCount> leaves{};
    engine::Sprite* basketBack = nullptr;
    engine::Sprite* basketFront = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* counterPlate = nullptr;
    engine::Sprite* catchZone = nullptr;  // never shown: only its box counts
    engine::Label* counterLabel = nullptr;
};
