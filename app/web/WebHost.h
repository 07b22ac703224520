#pragma once
// The host of the browser page: what the phone's host application does, done the page's way.
//
//   SaveImageToAlbum  offers the picture the game saved ("Image_Save.png" in the writable
//                     directory) as a download, nursery-YYYYMMDD-HHMMSS.png.
//   moreApps          the parental gate (a sum a grown-up types on a keypad, drawn by the
//                     engine over the game, core/Dialogs.h), then only logs that the page was
//                     asked for: the game opens no links.
//   showExitDialog    the exit question; leave shows the page's goodbye screen (a page cannot
//                     close itself) with a play-again button, stay plays on.
//   isConnectedToInternet, isRewardedVideoLoaded   false.
//   everything else   (advertising, sharing, rating) shows nothing: the bridge's trace line is
//                     the whole report.
#include <string>

#include "platform/HostBridge.h"

class WebHost : public engine::HostBackend {
public:
    bool hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const override;
    void callVoid(const std::string& cls, const std::string& method) override;
    bool callBool(const std::string& cls, const std::string& method) override;
    void showMessageBox(const std::string& title, const std::string& text) override;

    // True when the picture was offered.
    bool saveImageToAlbum();
    // Each shows its dialog and returns; the answer is acted on (and logged) when it comes.
    void moreApps();
    void showExitDialog();
};
