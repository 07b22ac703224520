#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class MilkMake : public StandInScene<MilkMake> {
public:
    static constexpr const char* kClassName = "MilkMake";
    static constexpr const char* kBackTo = "Food_Level";
};
