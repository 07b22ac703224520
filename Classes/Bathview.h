#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Bathview : public StandInScene<Bathview> {
public:
    static constexpr const char* kClassName = "Bathview";
    static constexpr const char* kBackTo = "Main_Level";
};
