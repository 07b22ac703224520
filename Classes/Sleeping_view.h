#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Sleeping_view : public StandInScene<Sleeping_view> {
public:
    static constexpr const char* kClassName = "Sleeping_view";
    static constexpr const char* kBackTo = "Main_Level";
};
