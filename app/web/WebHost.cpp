/*
 * Answers the game's requests on behalf of a web page. The game calls a static function with the
 * host pointer it was given, and that function picks a member by method name. Saving a picture
 * finishes within the call, while the two dialogs only open there and report later through
 * callbacks that receive the same pointer. Outcomes go to the game's log, so the attached game is
 * needed both to show dialogs and to record anything.
 */
#include "WebHost.h"

#include <ctime>
#include <filesystem>

#include <emscripten/em_asm.h>

extern "C" {
// C linkage keeps the symbol unmangled; a zero result is treated here as a file that could not be
// read.
int nursery_offer_file(const char* path, const char* name, const char* mime);
}

nursery_host WebHost::callbacks() {
    nursery_host host{};
    host.user = this;
    host.has_method = nullptr;   // every method the game uses
    host.request = &WebHost::request;
    host.message_box = nullptr;  // the game draws its notices
    return host;
}

// Static, so it fits a plain C callback; the object comes back through the user pointer set in
// callbacks().
int WebHost::request(void* self, const char*, const char* method, const char* signature) {
    auto& host = *static_cast<WebHost*>(self);
    // Only methods taking nothing and returning void go further.
    if (!host.game_ || std::string(signature) != "()V") return 0;  // every question is answered no
    const std::string name = method;
    if (name == "SaveImageToAlbum") host.saveImageToAlbum();
    else if (name == "moreApps") host.moreApps();
    else if (name == "showExitDialog") host.showExitDialog();
    return 0;
}

void WebHost::log(const std::string& line) {
    if (game_) nursery_log(game_, line.c_str(), 0);
}

bool WebHost::saveImageToAlbum() {
    std::string source = writableDir_;
    if (!source.empty() && source.back() != '/') source += '/';
    source += "Image_Save.png";
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::exists(source, ec)) {
        log("album: nothing to save: \"" + source + "\" is missing");
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    // The name takes 27 characters and a terminator, well within the buffer.
    std::strftime(name, sizeof name, "nursery-%Y%m%d-%H%M%S.png", &local);
    if (!nursery_offer_file(source.c_str(), name, "image/png")) {
        log("album: \"" + source + "\" cannot be read");
        return false;
    }
    log(std::string("album: the picture is offered as the download \"") + name + "\"");
    return true;
}

void WebHost::moreApps() {
    // A null draw: the question's numbers come from the system's random source, apart from the
    // game's seeded ones, so that the question changes nothing the game does next.
    const nursery_status shown = nursery_ask_gate(game_, nullptr, nullptr, [](void* self, int result) {
        auto& host = *static_cast<WebHost*>(self);
        switch (result) {
            case NURSERY_GATE_PASSED: host.log("host: more apps asked for by a grown-up (the page opens no links)"); break;
            case NURSERY_GATE_WRONG_ANSWERS:
                host.log("host: more apps: the parental gate was not passed (three wrong answers)");
                break;
            default: host.log("host: more apps: the parental gate was closed"); break;
        }
    }, this);
    if (shown != NURSERY_OK) log("host: the parental gate is not shown: another dialog is up");
}

void WebHost::showExitDialog() {
    const nursery_status shown = nursery_ask_exit(game_, [](void* self, int leave) {
        // Zero means stay, which needs no action.
        if (!leave) return;
        static_cast<WebHost*>(self)->log("host: leave chosen in the exit dialog: the page says goodbye");
        EM_ASM({ Module.screens.showGoodbye(); });
    }, this);
    if (shown != NURSERY_OK) log("host: the exit question is not shown: another dialog is up");
}
