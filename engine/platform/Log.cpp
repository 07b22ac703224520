#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Trace.h"

namespace engine {

namespace {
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

std::atomic<bool> allToConsole{false};
std::atomic<bool> warningsToConsole{false};
std::atomic<bool> fileOpen{false};  // spares the lock and the time stamp when no file is kept

std::function<void(std::string_view, bool)>& observer() {
    static auto* o = new std::function<void(std::string_view, bool)>;  // never destroyed, as the file sink
    return *o;
}

// The file sink, shared by every thread that logs.
struct FileSink {
    std::mutex mutex;
    int fd = -1;
    std::string path;
    size_t maxBytes = 0;
    size_t written = 0;

    void closeLocked() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // The current file becomes NAME.1 and a new, empty NAME is opened.
    bool startFileLocked(std::string& error) {
        closeLocked();
        written = 0;
        if (::rename(path.c_str(), (path + ".1").c_str()) != 0 && errno != ENOENT) {
            error = std::strerror(errno);
            return false;
        }
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    void write(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (fd < 0) return;
        if (written > 0 && written + line.size() > maxBytes) {
            std::string ignored;
            if (!startFileLocked(ignored)) return;
        }
        std::string_view rest = line;
        while (!rest.empty()) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                closeLocked();  // a full disk: the game goes on, without the file
                return;
            }
            rest.remove_prefix(size_t(n));
            written += size_t(n);
        }
    }
};

// Never destroyed: a static object's destructor may still log at exit.
FileSink& fileSink() {
    static FileSink* sink = new FileSink;
    return *sink;
}

std::string cleaned(std::string_view text) {
    // One event a line: line breaks inside a message are written as \n.
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c == '\n') line += "\\n";
        else if (c != '\r') line += c;
    }
    return line;
}

void emitLine(std::string_view text, bool warning) {
    const std::string line = cleaned(text);
    trace::emit("log " + line);
    if (fileOpen) {
        FileSink& sink = fileSink();
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", double(trace::frames()) / 60.0);
        std::string entry = time;
        entry.append(warning ? " warning: " : " ").append(line).append("\n");
        sink.write(entry);
    }
    if (allToConsole) std::fprintf(stderr, "%s\n", line.c_str());
    else if (warning && warningsToConsole) std::fprintf(stderr, "nursery: %s\n", line.c_str());
    if (const auto& o = observer()) o(line, warning);
}

std::string formatted(const char* format, va_list args) {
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
    return text;
}

}  // namespace

void setLogToConsole(bool on) { allToConsole = on; }
void setWarningsToConsole(bool on) { warningsToConsole = on; }
void setLogObserver(std::function<void(std::string_view, bool)> o) { observer() = std::move(o); }

void logLine(std::string_view text) { emitLine(text, false); }
void logWarningLine(std::string_view text) { emitLine(text, true); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    emitLine(text, false);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    emitLine(text, true);
}

bool LogFile::open(const std::string& path, std::string& error, size_t maxBytes) {
    FileSink& sink = fileSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.path = path;
    sink.maxBytes = maxBytes;
    const bool opened = sink.startFileLocked(error);
    fileOpen = opened;
    return opened;
}

void LogFile::note(std::string_view text) {
    if (fileOpen) fileSink().write("0.000 " + cleaned(text) + "\n");
}

LogFile::~LogFile() {
    FileSink& sink = fileSink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    fileOpen = false;
    sink.closeLocked();
}

void logAssetMissing(std::string_view name) {
    logWarningLine("asset missing: \"" + std::string(name) + "\"");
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
    logWarningLine(line);
}

void forgetReportedAssets() {
    std::lock_guard lock(reportedMutex);
    reported.clear();
}

}  // namespace engine
