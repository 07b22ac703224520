#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

// How many dreams have begun in this process; it chooses the next dream bubble and never resets.
extern int Dream_counter;

class Sleeping_view : public StandInScene<Sleeping_view> {
public:
    static constexpr const char* kClassName = "Sleeping_view";
    static constexpr const char* kBackTo = "Main_Level";
};
