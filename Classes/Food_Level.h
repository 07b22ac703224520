#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Food_Level : public StandInScene<Food_Level> {
public:
    static constexpr const char* kClassName = "Food_Level";
    static constexpr const char* kBackTo = "Main_Level";
};
