/*
 * Holds the cake's state in plain globals, outside any scene object.
 */
#include "party/CakeGlobals.h"

bool CakeOpen = false;
int ToppingNo1 = 0;
int ToppingNo2 = 0;
int ToppingNo3 = 0;

void resetCakeGlobals() {
    CakeOpen = false;
    ToppingNo1 = ToppingNo2 = ToppingNo3 = 0;
}
