#pragma once
// The cake carried from the decoration scene to the party: whether a finished cake is on the
// table, and the item (1 to 5) chosen from each of the three decoration families.
extern bool CakeOpen;
extern int ToppingNo1;
extern int ToppingNo2;
extern int ToppingNo3;

// Puts the cake back to its state at load: no cake, no toppings chosen.
void resetCakeGlobals();
