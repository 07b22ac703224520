#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class DrawPage : public StandInScene<DrawPage> {
public:
    static constexpr const char* kClassName = "DrawPage";
    static constexpr const char* kBackTo = "Main_Level";
};
