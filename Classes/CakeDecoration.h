#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class CakeDecoration : public StandInScene<CakeDecoration> {
public:
    static constexpr const char* kClassName = "CakeDecoration";
    static constexpr const char* kBackTo = "BirthdayScreen";
};
