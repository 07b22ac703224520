#pragma once
// What the game keeps for the whole process, put back to what a new process would have: the
// screen globals, the cake carried to the party, the dream counter, the skeleton cache, and the
// store read again from the writable directory. Tests and the driver run many sessions in one
// process; each starts from here.
void resetProcessState();
