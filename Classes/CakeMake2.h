#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class CakeMake2 : public StandInScene<CakeMake2> {
public:
    static constexpr const char* kClassName = "CakeMake2";
    static constexpr const char* kBackTo = "BirthdayScreen";
};
