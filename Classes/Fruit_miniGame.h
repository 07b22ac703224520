#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Fruit_miniGame : public StandInScene<Fruit_miniGame> {
public:
    static constexpr const char* kClassName = "Fruit_miniGame";
    static constexpr const char* kBackTo = "Food_Level";
};
