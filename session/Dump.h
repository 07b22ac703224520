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

// Writes a dump (or any text) to `file` whole or not at all: a regular file, or one not there
// yet, is replaced through a temporary file and a rename, so a run killed half way leaves the
// old file or the whole new one. What is not a regular file (a device, a FIFO, a symbolic link)
// is written through as it is. False with the reason (strerror) in `error`.
bool writeDumpFile(const std::string& file, const std::string& text, std::string& error);
