#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class BabyFood : public StandInScene<BabyFood> {
public:
    static constexpr const char* kClassName = "BabyFood";
    static constexpr const char* kBackTo = "Food_Level";
};
