#pragma once
// The host of the desktop window: what the phone's host application does, done the desktop's
// way, with nothing from a third party.
//
//   SaveImageToAlbum  copies the picture the game saved ("Image_Save.png" in the writable
//                     directory) into the user's pictures folder under a new name; it never
//                     overwrites a file.
//   showExitDialog    asks whether to quit; quits on yes.
//   moreApps          shows a parental gate (a sum a grown-up answers), then only logs that
//                     the page was asked for: no browser, no network.
//   isConnectedToInternet, isRewardedVideoLoaded   false: nothing here uses the network.
//   everything else   (advertising, sharing, rating) shows nothing: the bridge's trace line is
//                     the whole report. A toddler's game shows no advertising.
//
// The dialogs, the quit, the clock and the gate's random draw are injectable, so tests can
// answer the questions.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/HostBridge.h"

struct SDL_Window;

// A question with buttons.
struct HostDialog {
    std::string title, text;
    std::vector<std::string> buttons;
    int escapeButton = -1;  // the answer Escape gives (-1: none)
    int returnButton = -1;  // the answer Return gives (-1: none)
};

// The grown-up task before the game links out: a product with three answers, one right.
struct ParentalGate {
    std::string question;
    std::vector<std::string> answers;
    int rightAnswer = 0;
};
// The gate for a random draw `r`: factors 6..9 and 3..9, the right answer at a place the draw
// decides, two wrong answers near it.
ParentalGate makeParentalGate(uint32_t r);

struct DesktopHostHooks {
    // Shows a dialog and returns the index of the button pressed; -1 when it was closed or
    // could not be shown. Default: an SDL message box over `parent`.
    std::function<int(const HostDialog&)> ask;
    // Ends the program (the window runner's quit).
    std::function<void()> quit;
    // The time that names saved pictures. Default: the wall clock.
    std::function<std::time_t()> now;
    // The gate's draw. Default: the system's random device, apart from the game's seeded
    // sources, so that a gate never changes what the game does next.
    std::function<uint32_t()> random;
};

class DesktopHost : public engine::HostBackend {
public:
    // `parent` (may be null) is the window the message boxes belong to.
    explicit DesktopHost(DesktopHostHooks hooks, SDL_Window* parent = nullptr);

    bool hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const override;
    void callVoid(const std::string& cls, const std::string& method) override;
    bool callBool(const std::string& cls, const std::string& method) override;
    void showMessageBox(const std::string& title, const std::string& text) override;

    // Copies the saved picture into the pictures folder; the path written, or nullopt (logged).
    std::optional<std::string> saveImageToAlbum();
    void showExitDialog();
    // True when the gate was passed.
    bool moreApps();

    // The user's pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
    // ~/.config/user-dirs.dirs), else the XDG_PICTURES_DIR variable, else ~/Pictures.
    static std::string picturesDir();

private:
    DesktopHostHooks hooks_;
};
