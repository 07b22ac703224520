#pragma once
// How many times the baby has been put to sleep or woken from a dream in this process: it
// chooses the next dream bubble (1, 2) or the morning (3 and on), and is never reset by a
// scene, so a later visit to the bedroom goes on from where the last one left the dreams.
extern int Dream_counter;

// Puts the counter back to its value at load (a new process).
void resetDreamCounter();
