#include "platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Trace.h"

#include <sys/stat.h>

namespace engine {

namespace {
std::atomic<bool> toConsole{false};

std::mutex reportedMutex;
std::set<std::string, std::less<>> reported;  // the unreadable files already logged

// A name with what each layer holds under it (device, inode, size, modification time), so that
// a file put in place of a broken one, or a broken one written again, is reported afresh.
thread_local bool stamping = false;  // the lookup below may report the name itself: it is being reported

std::string fileStamp(std::string_view name) {
    std::string stamp(name);
    stamping = true;
    for (const auto& path : FileUtils::getInstance()->fullPathsForFilename(std::string(name))) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        stamp += '\0' + path + ':' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
                 std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
                 std::to_string(st.st_mtim.tv_nsec);
    }
    stamping = false;
    return stamp;
}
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
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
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

void logAssetUnreadable(std::string_view name, std::string_view reason) {
    if (stamping) return;
    std::string stamp = fileStamp(name);
    // Only a file is remembered: bytes parsed from memory have nothing to be known again by.
    if (stamp.size() > name.size()) {
        std::lock_guard lock(reportedMutex);
        if (!reported.emplace(std::move(stamp)).second) return;
    }
    std::string line = "asset unreadable: \"" + std::string(name) + "\"";
    if (!reason.empty()) line += " (" + std::string(reason) + ")";
    logLine(line);
}

void forgetReportedAssets() {
    std::lock_guard lock(reportedMutex);
    reported.clear();
}

}  // namespace engine
