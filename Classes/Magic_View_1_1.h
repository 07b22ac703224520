#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Magic_View_1_1 : public StandInScene<Magic_View_1_1> {
public:
    static constexpr const char* kClassName = "Magic_View_1_1";
    static constexpr const char* kBackTo = "DrawPage";
};
