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
// The dialogs are the engine's own, so they appear on any display, with or without a window
// manager or the X server's fonts. The quit, the clock and the gate's random draw are
// injectable, so tests can answer the questions.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/HostBridge.h"

struct DesktopHostHooks {
    // Ends the program (the window runner's quit).
    std::function<void()> quit;
    // The time that names saved pictures. Default: the wall clock.
    std::function<std::time_t()> now;
    // The gate's draws. Default: the system's random device, apart from the game's seeded
    // sources, so that a gate never changes what the game does next.
    std::function<uint32_t()> random;
};

class DesktopHost : public engine::HostBackend {
public:
    explicit DesktopHost(DesktopHostHooks hooks);

    bool hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const override;
    void callVoid(const std::string& cls, const std::string& method) override;
    bool callBool(const std::string& cls, const std::string& method) override;
    // A notice with an OK button, drawn over the game.
    void showMessageBox(const std::string& title, const std::string& text) override;

    // Copies the saved picture into the pictures folder; the path written, or nullopt (logged).
    std::optional<std::string> saveImageToAlbum();
    // Each shows its dialog and returns; the answer is acted on (and logged) when it comes.
    void showExitDialog();
    void moreApps();

    // The user's pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
    // ~/.config/user-dirs.dirs), else the XDG_PICTURES_DIR variable, else ~/Pictures.
    static std::string picturesDir();

private:
    DesktopHostHooks hooks_;
    std::shared_ptr<std::function<uint32_t()>> random_;  // hooks_.random, shared with the gates
};
