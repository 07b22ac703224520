#pragma once
// The engine's log. Every line reaches the trace as "log TEXT"; it is echoed to standard error
// when console output is on (the desktop runner turns it on).
#include <string>
#include <string_view>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view text);
void setLogToConsole(bool on);

// The one line for a file that cannot be found or decoded.
void logAssetMissing(std::string_view name);
void logAssetUnreadable(std::string_view name);

}  // namespace engine
