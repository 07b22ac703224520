#pragma once
// Every scene class by name, for the driver's --scene and for tests.
#include <map>
#include <string>

#include "SceneFrame.h"

namespace SceneRegistry {

const std::map<std::string, SceneFactory>& all();
SceneFactory find(const std::string& name);
// Tests add scene classes of their own.
void add(const std::string& name, SceneFactory factory);

}  // namespace SceneRegistry
