#pragma once
// The first scene. For now it is only the frame: its logo, ornament, jingle and hand-over to
// the title screen arrive with the title screen.
#include "SceneFrame.h"

class SplashScreen : public FramedScene<SplashScreen> {
public:
    static constexpr const char* kClassName = "SplashScreen";
};
