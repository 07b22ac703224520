#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class PlayGround : public StandInScene<PlayGround> {
public:
    static constexpr const char* kClassName = "PlayGround";
    static constexpr const char* kBackTo = "Sleeping_view";
};
