#pragma once
// The engine's log. Every line reaches the trace as "log TEXT", whatever else is on. For
// people, the host may also keep the lines in a file (LogFile) and echo them to standard
// error: every line (setLogToConsole, the window's --verbose), or only the warnings
// (setWarningsToConsole, the window's default). Headless, none of these is on.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view text);
// A line that tells of a problem a person may want to act on: a file that cannot be read or
// written, a device that cannot be opened. In the trace it is a log line like any other.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarningLine(std::string_view text);

// Every line to standard error as it is (on: the window with --verbose).
void setLogToConsole(bool on);
// Warnings to standard error as "nursery: TEXT" (when every line goes there already, once).
void setWarningsToConsole(bool on);
// Every line, as written to the trace but without "log ", and whether it is a warning: for an
// embedding host's callbacks. Set while no other thread logs (before a game starts, after it
// ends); null: none.
void setLogObserver(std::function<void(std::string_view line, bool warning)> observer);

// The log kept in a file while the object lives: at most `maxBytes` a file, one previous file
// kept beside it as NAME.1. Opening starts a new file, so NAME.1 holds the run before (or,
// once this run has filled NAME, its earlier part). Each line is written whole as it comes,
// with the game time in front, so a run that dies keeps every line up to its last.
class LogFile {
public:
    static constexpr size_t kDefaultMaxBytes = size_t(1) << 20;

    // False, with the reason in `error`, when the file cannot be opened; the log then goes on
    // without it.
    bool open(const std::string& path, std::string& error, size_t maxBytes = kDefaultMaxBytes);
    // A line for the file alone (the program's version at the top, say): never in the trace,
    // which stays the same from one version to the next.
    void note(std::string_view text);
    ~LogFile();
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
};

// The one line (a warning) for a file that cannot be found or decoded. A file that cannot be decoded is
// reported once until forgetReportedAssets() (each session starts afresh, with its layers),
// however often the game asks for it again; the same name is reported again when what the
// layers hold under it has changed. `reason`, when given, follows the name in brackets.
void logAssetMissing(std::string_view name);
void logAssetUnreadable(std::string_view name, std::string_view reason = {});
void forgetReportedAssets();

}  // namespace engine
