#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class DressUP : public StandInScene<DressUP> {
public:
    static constexpr const char* kClassName = "DressUP";
    static constexpr const char* kBackTo = "Main_Level";
};
