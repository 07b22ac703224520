/*
 * Holds the shared layout values, which start at the non-wide defaults.
 */
#include "kit/ScreenGlobals.h"

bool isIphone5 = false;
int iphonePos = 0;
int iphone5_Pos = 0;

void resetScreenGlobals() {
    isIphone5 = false;
    iphonePos = 0;
    iphone5_Pos = 0;
}
