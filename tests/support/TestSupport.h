#pragma once
// Small helpers shared by the test suites.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/FileUtils.h"
#include "platform/Trace.h"

// A fresh directory under /tmp, removed with everything in it.
struct TempDir {
    std::string path;  // with a trailing '/'
    TempDir() {
        char name[] = "/tmp/nursery-test-XXXXXX";
        const char* made = mkdtemp(name);
        path = std::string(made ? made : "/tmp") + "/";
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes a file (creating folders on the way) and returns its full path.
    std::string write(const std::string& name, const std::string& content = "data") const {
        const std::string full = path + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string read(const std::string& name) const {
        std::string out;
        engine::FileUtils::readFile(path + name, out);
        return out;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Collects trace lines without their time stamps while it lives.
struct TraceCapture {
    std::vector<std::string> lines;
    TraceCapture() {
        engine::trace::setSink([this](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); });
    }
    ~TraceCapture() { engine::trace::setSink(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
};

// A shell command's exit code (-1 when it did not exit by itself) and what it wrote to standard
// output; `command` carries its own redirections (append " 2>&1" to take standard error too).
struct CommandRun {
    int code;
    std::string out;
};
inline CommandRun runCommand(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
