#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

class BirthdayScreen : public StandInScene<BirthdayScreen> {
public:
    static constexpr const char* kClassName = "BirthdayScreen";
    static constexpr const char* kBackTo = "Main_Level";
};
