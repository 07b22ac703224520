#pragma once
// The one table of the game's scene classes: each registered in SceneRegistry under its name.

// Registers every scene class of the game (again: a test's own classes stay). The table is also
// registered when the program loads, so a lookup before start-up finds every scene.
void registerScenes();
