#pragma once
// The title screen: a nursery with toys, a fish tank and the baby in its title outfit, the game
// title popping in and wobbling, a play button, a more-apps button and a music switch. Taps on
// the baby's face, legs and right hand make it react; the play button opens the activity hub;
// the back key asks the host for its exit pop-up and the screen stays.
#include "kit/BabyStage.h"
#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Main_Screen : public FramedScene<Main_Screen> {
public:
    static constexpr const char* kClassName = scenes::Main_Screen;

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;
    void onKeyReleased(engine::KeyCode code, engine::Event*) override;

private:
    void buildRoom();
    void buildFishTank();
    void buildTitle();
    void buildButtonsAndZones();
    void buildBaby();

    // The touch rules after the baby's zones, each true when it acted.
    bool switchMusicOff();
    bool switchMusicOn();
    bool openHub();
    bool openMoreApps();
    bool jumpTitle();
    // Puts `shown` where the music switch stands, visible, and parks `parked` above the screen.
    void showMusicIcon(engine::Sprite* shown, engine::Sprite* parked);

    // ---- the room, back to front (its furniture and toys are decorations)
    engine::Sprite* background = nullptr;
    engine::Sprite* fishTankZone = nullptr;  // placed over the fish tank; no tap reaches it
    engine::SkeletonAnimation* fishTank = nullptr;
    engine::Sprite* nightFilter = nullptr;

    // ---- the title and the buttons
    engine::Sprite* title = nullptr;
    engine::Sprite* moreButton = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* musicOffIcon = nullptr;
    engine::Sprite* musicOnIcon = nullptr;

    // ---- the baby and its touch zones
    BabyStage::Zones zones;
    engine::SkeletonAnimation* baby = nullptr;
};
