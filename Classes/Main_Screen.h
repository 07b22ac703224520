/*
 * Declares a scene that adds only its class name to the frame.
 */
#pragma once
// The title screen.
#include "SceneFrame.h"

class Main_Screen : public FramedScene<Main_Screen> {
public:
    static constexpr const char* kClassName = "Main_Screen";
};
