#include "DesktopHost.h"

#include <SDL2/SDL.h>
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

#include "platform/FileUtils.h"
#include "platform/Log.h"

using engine::log;

namespace {

constexpr const char* kSavedPicture = "Image_Save.png";
constexpr int kMaxNameTries = 1000;

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

bool isAbsolute(std::string_view p) { return !p.empty() && p[0] == '/'; }

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/..." or KEY="/...", shell-quoted.
std::optional<std::string> userDirFromFile(const std::string& file, std::string_view key, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string_view rest(line);
        rest.remove_prefix(start);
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
        if (value == "$HOME") return home;
        if (value.rfind("$HOME/", 0) == 0) return home + value.substr(5);
        if (isAbsolute(value)) return value;
        return std::nullopt;  // the format allows nothing else
    }
    return std::nullopt;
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
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".nursery-album-", 0) != 0 || entry.path().string() == keep) continue;
        std::error_code timeError;
        const auto written = std::filesystem::last_write_time(entry.path(), timeError);
        if (!timeError && now - written > std::chrono::hours(1)) std::filesystem::remove(entry.path(), timeError);
    }
}

int sdlMessageBox(const HostDialog& d, SDL_Window* parent) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < d.buttons.size(); ++i) {
        Uint32 flags = 0;
        if (int(i) == d.returnButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (int(i) == d.escapeButton) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, int(i), d.buttons[i].c_str()});
    }
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, parent, d.title.c_str(), d.text.c_str(),
                                 int(buttons.size()), buttons.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        log("host: the dialog \"%s\" cannot be shown: %s", d.title.c_str(), SDL_GetError());
        return -1;
    }
    return pressed;
}

}  // namespace

ParentalGate makeParentalGate(uint32_t r) {
    auto take = [&r](uint32_t n) {
        const uint32_t v = r % n;
        r /= n;
        return int(v);
    };
    const int a = 6 + take(4), b = 3 + take(7);
    const int right = a * b;
    // Wrong answers on either side, so the right one is not always the middle value.
    const int offsets[] = {a, -a, b, -b, 10, -10};
    const int first = take(6);
    int second = (first + 1 + take(5)) % 6;
    while (offsets[second] == offsets[first]) second = (second + 1) % 6;  // a == b
    const int place = take(3);

    ParentalGate gate;
    gate.question = "What is " + std::to_string(a) + " times " + std::to_string(b) + "?";
    std::vector<int> wrong{right + offsets[first], right + offsets[second]};
    for (int i = 0, w = 0; i < 3; ++i) gate.answers.push_back(std::to_string(i == place ? right : wrong[size_t(w++)]));
    gate.rightAnswer = place;
    return gate;
}

DesktopHost::DesktopHost(DesktopHostHooks hooks, SDL_Window* parent) : hooks_(std::move(hooks)) {
    if (!hooks_.ask) hooks_.ask = [parent](const HostDialog& d) { return sdlMessageBox(d, parent); };
    if (!hooks_.quit) hooks_.quit = [] {};
    if (!hooks_.now) hooks_.now = [] { return std::time(nullptr); };
    if (!hooks_.random) hooks_.random = [] { return uint32_t(std::random_device{}()); };
}

bool DesktopHost::hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const {
    return engine::isGameHostMethod(cls, method, signature);
}

void DesktopHost::callVoid(const std::string&, const std::string& method) {
    if (method == "SaveImageToAlbum") saveImageToAlbum();
    else if (method == "showExitDialog") showExitDialog();
    else if (method == "moreApps") moreApps();
    // Advertising, sharing and rating: the trace line of the request is the whole report.
}

bool DesktopHost::callBool(const std::string&, const std::string&) { return false; }

void DesktopHost::showMessageBox(const std::string& title, const std::string& text) {
    hooks_.ask({title, text, {"OK"}, 0, 0});
}

void DesktopHost::showExitDialog() {
    // Return and Escape keep playing: a child pressing keys does not end the game.
    const int answer = hooks_.ask({"Stop playing?", "Do you want to quit the game?", {"Keep playing", "Quit"}, 0, 0});
    if (answer != 1) return;
    log("host: quit chosen in the exit dialog");
    hooks_.quit();
}

bool DesktopHost::moreApps() {
    const ParentalGate gate = makeParentalGate(hooks_.random());
    // No default button: only a chosen answer opens the gate.
    const int answer = hooks_.ask({"For grown-ups", "Please ask a grown-up. " + gate.question, gate.answers, -1, -1});
    if (answer != gate.rightAnswer) {
        log("host: more apps: the parental gate was not passed");
        return false;
    }
    log("host: more apps asked for by a grown-up (the desktop opens no links)");
    return true;
}

std::string DesktopHost::picturesDir() {
    const std::string home = homeDir();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = configHome && isAbsolute(configHome) ? configHome : home + "/.config";
    if (auto dir = userDirFromFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR", home)) return *dir;
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && isAbsolute(env)) return env;
    return home + "/Pictures";
}

std::optional<std::string> DesktopHost::saveImageToAlbum() {
    std::string source = engine::FileUtils::getInstance()->getWritablePath();
    if (!source.empty() && source.back() != '/') source += '/';
    source += kSavedPicture;
    std::string picture;
    const auto status = engine::FileUtils::readFile(source, picture);
    if (status != engine::FileUtils::ReadStatus::Ok) {
        log("album: nothing to save: \"%s\" %s", source.c_str(),
            status == engine::FileUtils::ReadStatus::Missing ? "is missing" : "cannot be read");
        return std::nullopt;
    }

    const std::string dir = picturesDir();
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
