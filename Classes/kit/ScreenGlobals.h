#pragma once
// The screen globals every scene lays itself out by. Start-up classifies the screen and sets
// them; nothing else writes them.

// true when the screen's short side / long side is at most 0.7 (a wide screen)
extern bool isIphone5;
// horizontal layout offset for nodes near the edges: 167 on wide screens, else 0
extern int iphonePos;
// a second layout offset; nothing changes it, so it is always 0
extern int iphone5_Pos;

// Puts the screen globals back to their values at load.
void resetScreenGlobals();
