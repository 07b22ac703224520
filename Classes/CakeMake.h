#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class CakeMake : public StandInScene<CakeMake> {
public:
    static constexpr const char* kClassName = "CakeMake";
    static constexpr const char* kBackTo = "BirthdayScreen";
};
