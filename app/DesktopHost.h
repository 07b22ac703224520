#pragma once
// The host of the desktop window: what the phone's host application does, done the desktop's
// way, with nothing from a third party.
//
//   SaveImageToAlbum  copies the picture the game saved ("Image_Save.png" in the writable
//                     directory) into the user's pictures folder under a new name; it never
//                     overwrites a file.
//   showExitDialog    the exit question (drawn by the engine over the game, core/Dialogs.h):
//                     leave quits, stay plays on.
//   moreApps          the parental gate (a sum a grown-up types on a keypad), then only logs
//                     that the page was asked for: no browser, no network.
//   isConnectedToInternet, isRewardedVideoLoaded   false: nothing here uses the network.
//   everything else   (advertising, sharing, rating) shows nothing: the bridge's trace line is
//                     the whole report. A toddler's game shows no advertising.
//
// The dialogs are the game's own (drawn over the scene: nursery_ask_exit, nursery_ask_gate), so
// they appear on any display, with or without a window manager or the X server's fonts; a notice
// is left to the game too. The dialogs, the log, the quit, the clock and the gate's random draw
// are hooks (the window runner wires them to the game's interface), so tests can answer the
// questions.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

enum class GateEnd { Passed, WrongAnswers, Closed };

struct DesktopHostHooks {
    // Ends the program (the window runner's quit).
    std::function<void()> quit;
    // The time that names saved pictures. Default: the wall clock.
    std::function<std::time_t()> now;
    // The gate's draws. Default: the system's random device, apart from the game's seeded
    // sources, so that a gate never changes what the game does next.
    std::function<uint32_t()> random;
    // A line of the host's in the game's log. Default: none kept.
    std::function<void(const std::string&)> log;
    // Show the game's exit question or parental gate; false when another dialog is up.
    std::function<bool(std::function<void(bool leave)>)> askExit;
    std::function<bool(std::function<uint32_t()> random, std::function<void(GateEnd)>)> askGate;
    // Where the game saves its picture ("Image_Save.png").
    std::string writableDir;
};

class DesktopHost {
public:
    explicit DesktopHost(DesktopHostHooks hooks);

    // A request of the game's by method name: the answer of a "()Z" question (always no here).
    bool request(const std::string& method);

    // Copies the saved picture into the pictures folder; the path written, or nullopt (logged).
    std::optional<std::string> saveImageToAlbum();
    // Each shows its dialog and returns; the answer is acted on (and logged) when it comes.
    void showExitDialog();
    void moreApps();

    // The user's pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
    // ~/.config/user-dirs.dirs), else the XDG_PICTURES_DIR variable, else ~/Pictures.
    // What it ignores (a file too large, not a regular file) is said to `log`.
    static std::string picturesDir(const std::function<void(const std::string&)>& log = {});

private:
    void log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    DesktopHostHooks hooks_;
    std::shared_ptr<std::function<uint32_t()>> random_;  // hooks_.random, shared with the gates
};
