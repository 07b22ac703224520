/*
 * Defines the cake globals; each starts as no cake and nothing chosen.
 */
#include "BirthdayScreen.h"

bool CakeOpen = false;
int ToppingNo1 = 0;
int ToppingNo2 = 0;
int ToppingNo3 = 0;
