#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class Pipe_MINIGame : public StandInScene<Pipe_MINIGame> {
public:
    static constexpr const char* kClassName = "Pipe_MINIGame";
    static constexpr const char* kBackTo = nullptr;
};
