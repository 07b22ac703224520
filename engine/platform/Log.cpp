/*
 * Turns messages into single trace lines, with an optional copy on standard error. The formatting
 * and asset helpers all end in logLine, which flattens the text to one line before either output
 * sees it.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/Trace.h"

namespace engine {

namespace {
std::atomic<bool> toConsole{false};
}

void setLogToConsole(bool on) { toConsole = on; }

void logLine(std::string_view text) {
    // One event a line: line breaks inside a message are written as \n.
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c == '\n') line += "\\n";
        else if (c != '\r') line += c;
    }
    trace::emit("log " + line);
    if (toConsole) std::fprintf(stderr, "%s\n", line.c_str());
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring consumes the argument list, so the first pass runs on a copy and the second on
    // args.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One more than n for the terminator, which assign leaves out.
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), size_t(n));
    }
    va_end(args);
    logLine(text);
}

void logAssetMissing(std::string_view name) {
    logLine("asset missing: \"" + std::string(name) + "\"");
}

void logAssetUnreadable(std::string_view name) {
    logLine("asset unreadable: \"" + std::string(name) + "\"");
}

}  // namespace engine
