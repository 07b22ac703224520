#pragma once
// The activity hub: the nursery with the baby in the middle and six thumbnails, three on each
// side, that pop in one after another and open the activity areas. Taps on the baby's face,
// legs and right hand make it react; the home button and the back key lead to the title screen.
#include <array>

#include "SceneFrame.h"
#include "ScenePatterns.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Main_Level : public FramedScene<Main_Level> {
public:
    static constexpr const char* kClassName = "Main_Level";
    static constexpr int kThumbnailCount = 6;

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;
    SceneFactory backKeyTarget() const override;

private:

    void buildRoom();
    void buildThumbnails();
    void buildZones();
    void buildBaby();

    patterns::BabyZones babyZones() const;
    // Opens the activity of the first thumbnail under the touch; false when none is.
    bool openTappedThumbnail();
    // Burst, silence, cue and press pulse on `pressed`, then `target` behind the hub's fade.
    void pressAndLeave(engine::Node* pressed, SceneFactory target);

    // ---- the room, back to front
    engine::Sprite* skyPanel = nullptr;
    engine::Sprite* sun = nullptr;
    engine::Sprite* room = nullptr;
    engine::Sprite* wallFrame = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* toyBoat = nullptr;
    engine::Sprite* toyDuck = nullptr;
    engine::Sprite* train = nullptr;
    engine::Sprite* teddyBear = nullptr;
    engine::Sprite* ball3 = nullptr;
    engine::Sprite* ball2 = nullptr;
    engine::Sprite* ball1 = nullptr;
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::Sprite* nightFilter = nullptr;
    engine::Sprite* homeButton = nullptr;

    // ---- the activity thumbnails, in thumbnail order
    std::array<engine::Sprite*, kThumbnailCount> thumbnails{};

    // ---- the baby and its touch zones
    engine::Sprite* faceZone = nullptr;
    engine::Sprite* leftLegZone = nullptr;
    engine::Sprite* rightLegZone = nullptr;
    engine::Sprite* touchZone = nullptr;  // built like the others; no tap rule uses it
    engine::Sprite* rightHandZone = nullptr;
    engine::SkeletonAnimation* baby = nullptr;
};
