#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class MilkFlowLevel : public StandInScene<MilkFlowLevel> {
public:
    static constexpr const char* kClassName = "MilkFlowLevel";
    static constexpr const char* kBackTo = nullptr;
};
