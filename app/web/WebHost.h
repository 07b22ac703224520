#pragma once
// The host of the browser page, as the game's host callbacks (nursery_host): what the phone's
// host application does, done the page's way.
//
//   SaveImageToAlbum  offers the picture the game saved ("Image_Save.png" in the writable
//                     directory) as a download, nursery-YYYYMMDD-HHMMSS.png.
//   moreApps          the parental gate (a sum a grown-up types on a keypad, drawn by the game
//                     over the scene: nursery_ask_gate), then only logs that the page was asked
//                     for: the game opens no links.
//   showExitDialog    the exit question (nursery_ask_exit); leave shows the page's goodbye
//                     screen (a page cannot close itself) with a play-again button, stay plays
//                     on.
//   isConnectedToInternet, isRewardedVideoLoaded   no.
//   everything else   (advertising, sharing, rating) shows nothing: the request's trace line is
//                     the whole report.
// Notices are left to the game, which draws them itself. What the host has to say goes into the
// game's log (nursery_log), and so into the trace.
#include <string>

#include "nursery/nursery.h"

class WebHost {
public:
    // `writableDir` is the game's writable directory, where it saves its picture.
    explicit WebHost(std::string writableDir) : writableDir_(std::move(writableDir)) {}
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // The callbacks for nursery_config::host; `this` must outlive the game.
    nursery_host callbacks();
    // The game the requests come from; its requests are ignored until it is set.
    void attach(nursery_game* game) { game_ = game; }

    // True when the picture was offered.
    bool saveImageToAlbum();
    // Each shows its dialog and returns; the answer is acted on (and logged) when it comes.
    void moreApps();
    void showExitDialog();

private:
    static int request(void* self, const char* cls, const char* method, const char* signature);
    void log(const std::string& line);

    std::string writableDir_;
    nursery_game* game_ = nullptr;
};
