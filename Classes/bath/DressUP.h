#pragma once
// Dress-up: the baby in its room with four category buttons around it (toys, caps, goggles,
// dresses). A category button slides in a panel with a scrolling list of that category's
// thumbnails; a tapped thumbnail puts the item on the baby (a toy makes the baby play with it),
// with sparkles and sounds. Items of different families add up to one outfit. The close button
// slides the panel out and brings the buttons back; the baby's face shakes its head; the home
// button and the back key lead back to the hub.
#include <array>

#include "kit/SceneFrame.h"
#include "scene/Button.h"
#include "scene/ScrollView.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class DressUP : public FramedScene<DressUP> {
public:
    static constexpr const char* kClassName = scenes::DressUP;
    static constexpr const char* kBackKeyTarget = scenes::Main_Level;

    // The categories, numbered as the open category holds them (0: none opened yet).
    enum Category { kNoCategory = 0, kToys = 1, kCaps = 2, kGoggles = 3, kDresses = 4 };
    static constexpr int kCategoryCount = 4;

    // A category button's tag: available, or hidden while a panel is open.
    static constexpr int kButtonAvailable = 100;
    static constexpr int kButtonHidden = 200;
    // Thumbnail i of a list carries tag kThumbnailTagBase + i; its line sprite kLineTag.
    static constexpr int kThumbnailTagBase = 200;
    static constexpr int kLineTag = 100;

    // The callback of every thumbnail button.
    void penclPressed(engine::Ref* sender, engine::ui::TouchEventType type);

    int getOpenCategory() const { return openCategory; }

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildRoom();
    void buildBaby();
    void buildPanel();
    engine::ui::ScrollView* buildList(int listIndex);

    void openPanel(Category category);
    void closePanel();
    // What choosing item n does to the baby, per category.
    void playWithToy(int n);
    void putOnCap(int n);
    void putOnGoggles(int n);
    void putOnDress(int n);

    // The category buttons, in the order touch-began tests them.
    std::array<engine::Sprite*, kCategoryCount> categoryButtons() const;
    engine::ui::ScrollView* listOf(Category category) const { return lists[category - 1]; }

    int openCategory = kNoCategory;
    // How many thumbnails each category's list holds: toys, caps, goggles, dresses.
    std::array<int, kCategoryCount> itemCounts{7, 8, 8, 10};

    // ---- the room
    engine::Sprite* skyStrip = nullptr;
    engine::Sprite* cloud1 = nullptr;
    engine::Sprite* cloud2 = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* faceTarget = nullptr;
    engine::SkeletonAnimation* baby = nullptr;

    // ---- the category buttons
    engine::Sprite* dressButton = nullptr;
    engine::Sprite* gogglesButton = nullptr;
    engine::Sprite* toyButton = nullptr;
    engine::Sprite* capButton = nullptr;

    // ---- the panel: toys, caps, goggles and dresses lists, in category order
    engine::Sprite* panel = nullptr;
    std::array<engine::ui::ScrollView*, kCategoryCount> lists{};
    engine::Sprite* closeButton = nullptr;
};
