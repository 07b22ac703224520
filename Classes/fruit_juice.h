#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class fruit_juice : public StandInScene<fruit_juice> {
public:
    static constexpr const char* kClassName = "fruit_juice";
    static constexpr const char* kBackTo = "Food_Level";
};
