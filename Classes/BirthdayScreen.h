#pragma once
// Stand-in until this scene is built (see StandInScenes.h).
#include "StandInScenes.h"

// The cake carried from the decoration scene to the party: whether a finished cake is on the
// table, and the item (1 to 5) chosen from each of the three decoration families.
extern bool CakeOpen;
extern int ToppingNo1;
extern int ToppingNo2;
extern int ToppingNo3;

class BirthdayScreen : public StandInScene<BirthdayScreen> {
public:
    static constexpr const char* kClassName = "BirthdayScreen";
    static constexpr const char* kBackTo = "Main_Level";
};
