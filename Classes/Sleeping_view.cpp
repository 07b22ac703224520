/*
 * Defines the dream counter, which starts at zero.
 */
#include "Sleeping_view.h"

int Dream_counter = 0;
