#pragma once
// The game's scene names as test parameters: the kit's own list, so that a scene added to the
// game is covered by every test that goes through all of them.
#include <string>
#include <vector>

#include "kit/SceneNames.h"

inline const std::vector<std::string> kGameScenes(scenes::kAll.begin(), scenes::kAll.end());
