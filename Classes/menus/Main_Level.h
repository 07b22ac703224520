#pragma once
// The activity hub: the nursery with the baby in the middle and six thumbnails, three on each
// side, that pop in one after another and open the activity areas. Taps on the baby's face,
// legs and right hand make it react; the home button and the back key lead to the title screen.
#include <array>

#include "kit/BabyStage.h"
#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Main_Level : public FramedScene<Main_Level> {
public:
    static constexpr const char* kClassName = scenes::Main_Level;
    static constexpr const char* kBackKeyTarget = scenes::Main_Screen;
    static constexpr int kThumbnailCount = 6;

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildRoom();
    void buildThumbnails();
    void buildBaby();

    // Opens the activity of the first thumbnail under the touch; false when none is.
    bool openTappedThumbnail();

    // ---- the room, back to front (its furniture and toys are decorations)
    engine::Sprite* skyPanel = nullptr;
    engine::Sprite* sun = nullptr;
    engine::Sprite* room = nullptr;
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::Sprite* nightFilter = nullptr;
    engine::Sprite* homeButton = nullptr;

    // ---- the activity thumbnails, in thumbnail order
    std::array<engine::Sprite*, kThumbnailCount> thumbnails{};

    // ---- the baby and its touch zones
    BabyStage::Zones zones;
    engine::SkeletonAnimation* baby = nullptr;
};
