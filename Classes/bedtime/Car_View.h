#pragma once
// The car dream: the baby rides a car along a night road under drifting clouds and falling
// stars. The child honks, switches the headlight on and off, and taps the baby to make it
// cheer; the exit button pops the dream, so that the bedroom under it goes on where it stood.
// The back key opens a new bedroom instead.
#include "kit/SceneFrame.h"
#include "scene/ParticleSystem.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class Car_View : public FramedScene<Car_View> {
public:
    static constexpr const char* kClassName = scenes::Car_View;
    static constexpr const char* kBackKeyTarget = scenes::Sleeping_view;
    // The back key pops the dream first, so that the new bedroom replaces the one under it.
    static constexpr bool kBackKeyPopsFirst = true;

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    // ---- the touch rules, in the order they are tried; each true when it acted
    bool switchLightOff();
    bool switchLightOn();
    bool honk();
    bool cheer();

    // The headlight switched: the button that switches it back goes on the switch, the other
    // is parked outside the screen, and button A shows only while the light is off.
    void setHeadlight(bool on);

    // ---- nodes, in the order they are built
    engine::Sprite* background = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::Sprite* cloudA = nullptr;
    engine::Sprite* cloudB = nullptr;
    engine::SkeletonAnimation* carRide = nullptr;
    engine::Sprite* hornButton = nullptr;
    engine::Sprite* lightButtonA = nullptr;  // on top: a tap on it switches the light on
    engine::Sprite* lightButtonB = nullptr;  // tested first: a tap on it switches the light off
    engine::Sprite* headlight = nullptr;
    engine::Sprite* babyZone = nullptr;
    engine::Sprite* exitButton = nullptr;
};
