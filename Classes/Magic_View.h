#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Magic_View : public StandInScene<Magic_View> {
public:
    static constexpr const char* kClassName = "Magic_View";
    static constexpr const char* kBackTo = "DrawPage";
};
