#pragma once
// The engine's log. Every line reaches the trace as "log TEXT"; it is echoed to standard error
// when console output is on (the desktop runner turns it on).
#include <string>
#include <string_view>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view text);
void setLogToConsole(bool on);

// The one line for a file that cannot be found or decoded. A file that cannot be decoded is
// reported once until forgetReportedAssets() (each session starts afresh, with its layers),
// however often the game asks for it again; the same name is reported again when what the
// layers hold under it has changed. `reason`, when given, follows the name in brackets.
void logAssetMissing(std::string_view name);
void logAssetUnreadable(std::string_view name, std::string_view reason = {});
void forgetReportedAssets();

}  // namespace engine
