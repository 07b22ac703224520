#pragma once
// The first scene: the maker's animated logo over a background with a slowly turning ornament,
// a jingle, and after 5 s the title screen. Tapping the logo plays the jingle again.
#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class SplashScreen : public FramedScene<SplashScreen> {
public:
    static constexpr const char* kClassName = scenes::SplashScreen;

    // Replaces the splash with a new title screen, at once.
    void OpenLevelScreen();

protected:
    void buildScene() override;
    bool onTouchBegan(engine::Touch*, engine::Event*) override;

private:
    engine::Sprite* background = nullptr;
    engine::Sprite* ornament = nullptr;
    engine::SkeletonAnimation* logo = nullptr;
};
