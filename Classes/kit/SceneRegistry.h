#pragma once
// Scene classes by name: how a scene opens another (SceneExit, the back key), and how the driver
// and tests open one. The game's own classes are registered at start-up (start/SceneTable);
// tests add scene classes of their own.
#include <map>
#include <string>

#include "kit/SceneFrame.h"

namespace SceneRegistry {

const std::map<std::string, SceneFactory>& all();
// The factory registered under `name`, or null.
SceneFactory find(const std::string& name);
void add(const std::string& name, SceneFactory factory);
// A new scene of the class registered under `name`; an empty scene (logged) if none is.
engine::Scene* create(const std::string& name);

}  // namespace SceneRegistry
