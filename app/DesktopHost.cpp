#include "DesktopHost.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

#include <cstdarg>
#include <vector>

#include "platform/Budgets.h"
#include "platform/FileUtils.h"

namespace {

constexpr const char* kSavedPicture = "Image_Save.png";
// Bounds the search for a free name, so a folder full of taken names ends in a logged failure
// instead of an endless loop.
constexpr int kMaxNameTries = 1000;

// An empty HOME counts as unset; the password database is asked next, and "/" is the last resort,
// so the result is never empty.
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

bool isAbsolute(std::string_view p) { return !p.empty() && p[0] == '/'; }

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/..." or KEY="/...", shell-quoted. The
// file is sourced by shells, so the last line that sets the key wins. Only a regular file of at
// most budget::kUserDirsBytes is read (opened without waiting, so a FIFO cannot hang the
// game); anything else is said in the log and ignored.
std::optional<std::string> userDirFromFile(const std::string& file, std::string_view key, const std::string& home,
                                           const std::function<void(const std::string&)>& log) {
    std::string text;
    switch (engine::FileUtils::readFile(file, text, engine::budget::kUserDirsBytes)) {
        case engine::FileUtils::ReadStatus::Ok: break;
        case engine::FileUtils::ReadStatus::Missing: return std::nullopt;
        case engine::FileUtils::ReadStatus::Unreadable:
            if (log) log("album: ignoring \"" + file + "\": not a regular file that can be read");
            return std::nullopt;
        case engine::FileUtils::ReadStatus::TooLarge:
            if (log) log("album: ignoring \"" + file + "\": larger than " + std::to_string(engine::budget::kUserDirsBytes) + " bytes");
            return std::nullopt;
    }
    std::optional<std::string> found;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        std::string_view rest = line.substr(first);
        if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 1) != "=") continue;
        rest.remove_prefix(key.size() + 1);
        std::string value;
        const bool quoted = !rest.empty() && rest[0] == '"';
        if (quoted) rest.remove_prefix(1);
        for (size_t i = 0; i < rest.size(); ++i) {
            if (quoted && rest[i] == '"') break;
            if (!quoted && (rest[i] == ' ' || rest[i] == '\t')) break;
            if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
            value += rest[i];
        }
        if (value == "$HOME") found = home;
        else if (value.rfind("$HOME/", 0) == 0) found = home + value.substr(5);
        else if (isAbsolute(value)) found = value;
        else found.reset();  // the format allows nothing else: a bad last line sets no folder
    }
    return found;
}

std::string pictureName(std::time_t when, int n) {
    std::tm local{};
    tzset();  // the zone of the moment, not of the program's start
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("nursery-") + stamp;
    if (n > 1) name.append("-").append(std::to_string(n));
    return name + ".png";
}

// write() may accept only part of the data, so the loop goes on from the count done so far. An
// interrupted call is repeated; another error, or no progress, returns false.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Hidden copies an export killed half way left behind (an hour old: not one being written).
void removeStaleCopies(const std::string& dir, const std::string& keep) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".nursery-album-", 0) != 0 || entry.path().string() == keep) continue;
        std::error_code timeError;
        const auto written = std::filesystem::last_write_time(entry.path(), timeError);
        if (!timeError && now - written > std::chrono::hours(1)) std::filesystem::remove(entry.path(), timeError);
    }
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostHooks hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.quit) hooks_.quit = [] {};
    if (!hooks_.now) hooks_.now = [] { return std::time(nullptr); };
    if (!hooks_.random) hooks_.random = [] { return uint32_t(std::random_device{}()); };
    random_ = std::make_shared<std::function<uint32_t()>>(hooks_.random);
}

void DesktopHost::log(const char* format, ...) const {
    if (!hooks_.log) return;
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(size_t(n > 0 ? n : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    hooks_.log(text.data());
}

bool DesktopHost::request(const std::string& method) {
    if (method == "SaveImageToAlbum") saveImageToAlbum();
    else if (method == "showExitDialog") showExitDialog();
    else if (method == "moreApps") moreApps();
    // Advertising, sharing and rating: the trace line of the request is the whole report; every
    // question (connected? a video loaded?) is answered no.
    return false;
}

void DesktopHost::showExitDialog() {
    // The back key, like "stay", keeps playing: a child pressing keys does not end the game.
    const bool shown = hooks_.askExit && hooks_.askExit([quit = hooks_.quit, logLine = hooks_.log](bool leave) {
        if (!leave) return;
        if (logLine) logLine("host: quit chosen in the exit dialog");
        quit();
    });
    if (!shown) log("host: the exit question is not shown: another dialog is up");
}

void DesktopHost::moreApps() {
    // The gate draws from the host's one source (shared: a gate may outlive the host).
    const auto said = [logLine = hooks_.log](GateEnd end) {
        if (!logLine) return;
        switch (end) {
            case GateEnd::Passed: logLine("host: more apps asked for by a grown-up (the desktop opens no links)"); break;
            case GateEnd::WrongAnswers:
                logLine("host: more apps: the parental gate was not passed (three wrong answers)");
                break;
            case GateEnd::Closed: logLine("host: more apps: the parental gate was closed"); break;
        }
    };
    const bool shown = hooks_.askGate && hooks_.askGate([random = random_] { return (*random)(); }, said);
    if (!shown) log("host: the parental gate is not shown: another dialog is up");
}

std::string DesktopHost::picturesDir(const std::function<void(const std::string&)>& log) {
    const std::string home = homeDir();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = configHome && isAbsolute(configHome) ? configHome : home + "/.config";
    if (auto dir = userDirFromFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR", home, log)) return *dir;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && isAbsolute(env)) return env;
    return home + "/Pictures";
}

std::optional<std::string> DesktopHost::saveImageToAlbum() {
    std::string source = hooks_.writableDir;
    if (!source.empty() && source.back() != '/') source += '/';
    source += kSavedPicture;
    std::string picture;
    const auto status = engine::FileUtils::readFile(source, picture);
    if (status != engine::FileUtils::ReadStatus::Ok) {
        log("album: nothing to save: \"%s\" %s", source.c_str(),
            status == engine::FileUtils::ReadStatus::Missing ? "is missing" : "cannot be read");
        return std::nullopt;
    }

    const std::string dir = picturesDir(hooks_.log);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The copy is written whole into a hidden file first and then linked under its name, so a
    // picture's name never shows half a picture, even if the program dies half way; link(),
    // like O_EXCL, never replaces a file that is there.
    std::string temp = dir + "/.nursery-album-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        log("album: cannot write into \"%s\": %s", dir.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, picture) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        log("album: cannot write \"%s\": %s", temp.c_str(), std::strerror(err));
        return std::nullopt;
    }
    removeStaleCopies(dir, temp);
    const std::time_t when = hooks_.now();
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string target = dir + "/" + pictureName(when, n);
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            log("album: saved the picture as \"%s\"", target.c_str());
            return target;
        }
        if (errno == EEXIST) continue;
        err = errno;
        ::unlink(temp.c_str());
        log("album: cannot write \"%s\": %s", target.c_str(), std::strerror(err));
        return std::nullopt;
    }
    ::unlink(temp.c_str());
    log("album: no free name for the picture in \"%s\"", dir.c_str());
    return std::nullopt;
}
