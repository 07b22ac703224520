#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Car_View : public StandInScene<Car_View> {
public:
    static constexpr const char* kClassName = "Car_View";
    static constexpr const char* kBackTo = "Sleeping_view";
};
