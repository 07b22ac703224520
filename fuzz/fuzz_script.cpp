// The driver's script of arbitrary bytes, line by line: parsing never crashes; a bad line is
// refused with its number, and a line that parses hands on only what its command can use:
// finite numbers, the right count of them, durations and frame counts not below zero, a
// non-empty file name within the name cap and a node count from 1. The same bytes read as a
// script (readScriptLine) give the same lines, none longer than the line cap.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Script.h"
#include "ScriptLines.h"
#include "platform/Budgets.h"

namespace {

void check(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    for (float v : c.numbers)
        if (!std::isfinite(v)) std::abort();
    size_t wanted = 0;
    switch (c.kind) {
        case K::Tap: case K::Down: case K::Move: case K::Up: wanted = 2; break;
        case K::Drag: wanted = 5; break;
        case K::Wait: case K::Banner: wanted = 1; break;
        default: break;
    }
    if (c.numbers.size() != wanted) std::abort();
    if (c.frames < 0) std::abort();
    if (c.kind == K::Drag && (c.numbers[4] < 0 || c.frames < 1)) std::abort();
    if (c.kind == K::Wait && c.numbers[0] < 0) std::abort();
    if ((c.kind == K::TapNode || c.kind == K::DownNode || c.kind == K::UpNode) &&
        (c.file.empty() || c.file.size() > engine::budget::kScriptNameBytes || c.index < 1))
        std::abort();
    if ((c.kind == K::Dump || c.kind == K::Screenshot) && c.file.empty()) std::abort();
    if (c.kind == K::Key && c.key < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int number = 1;
    for (size_t start = 0; start <= text.size() && number < 64; ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string error;
        const auto command = parseScriptLine(line, number, error);
        if (!error.empty()) {
            if (command || error.rfind("line " + std::to_string(number) + ": ", 0) != 0) std::abort();
            continue;
        }
        if (command) {
            if (command->line != number) std::abort();
            check(*command);
        }
    }
    // Read as a script is read: the lines std::getline would give (all within the cap here).
    std::istringstream in(text), again(text);
    std::string line, expected, error;
    for (int n = 1;; ++n) {
        const ScriptRead read = readScriptLine(in, line, n, error);
        const bool more = bool(std::getline(again, expected));
        if (read == ScriptRead::Bad || (read == ScriptRead::Line) != more) std::abort();
        if (!more) break;
        if (line != expected || line.size() > engine::budget::kScriptLineBytes) std::abort();
    }
    return 0;
}
