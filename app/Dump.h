#pragma once
// The dump: the running scene as JSON, {"time":..., "scene":"NAME", "root":{...}}.
#include <cstdint>
#include <string>

namespace engine {
class Node;
class JsonWriter;
}

std::string dumpRunningScene(uint64_t frames);
void dumpNode(const engine::Node& node, engine::JsonWriter& out);
