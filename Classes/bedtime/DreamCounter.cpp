/*
 * Defines the process-wide dream count, which starts at zero.
 */
#include "bedtime/DreamCounter.h"

int Dream_counter = 0;

void resetDreamCounter() { Dream_counter = 0; }
