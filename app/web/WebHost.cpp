#include "WebHost.h"

#include <ctime>
#include <filesystem>
#include <random>

#include <emscripten/em_asm.h>

#include "core/Dialogs.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"

using engine::log;

extern "C" {
int nursery_offer_file(const char* path, const char* name, const char* mime);
}

bool WebHost::hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const {
    return engine::isGameHostMethod(cls, method, signature);
}

void WebHost::callVoid(const std::string&, const std::string& method) {
    if (method == "SaveImageToAlbum") saveImageToAlbum();
    else if (method == "moreApps") moreApps();
    else if (method == "showExitDialog") showExitDialog();
}

bool WebHost::callBool(const std::string&, const std::string&) { return false; }

void WebHost::showMessageBox(const std::string& title, const std::string& text) {
    if (!engine::showNotice(title, text)) log("host: the notice \"%s\" is not shown: another dialog is up", title.c_str());
}

bool WebHost::saveImageToAlbum() {
    std::string source = engine::FileUtils::getInstance()->getWritablePath();
    if (!source.empty() && source.back() != '/') source += '/';
    source += "Image_Save.png";
    std::error_code ec;
    if (!std::filesystem::exists(source, ec)) {
        log("album: nothing to save: \"%s\" is missing", source.c_str());
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "nursery-%Y%m%d-%H%M%S.png", &local);
    if (!nursery_offer_file(source.c_str(), name, "image/png")) {
        log("album: \"%s\" cannot be read", source.c_str());
        return false;
    }
    log("album: the picture is offered as the download \"%s\"", name);
    return true;
}

void WebHost::moreApps() {
    // Apart from the game's seeded random sources, so that the question changes nothing the
    // game does next.
    auto random = [] { return uint32_t(std::random_device{}()); };
    const bool shown = engine::showParentalGate(random, [](engine::GateResult result) {
        switch (result) {
            case engine::GateResult::Passed: log("host: more apps asked for by a grown-up (the page opens no links)"); break;
            case engine::GateResult::WrongAnswers:
                log("host: more apps: the parental gate was not passed (three wrong answers)");
                break;
            case engine::GateResult::Closed: log("host: more apps: the parental gate was closed"); break;
        }
    });
    if (!shown) log("host: the parental gate is not shown: another dialog is up");
}

void WebHost::showExitDialog() {
    const bool shown = engine::showExitQuestion([](bool leave) {
        if (!leave) return;
        log("host: leave chosen in the exit dialog: the page says goodbye");
        EM_ASM({ Module.screens.showGoodbye(); });
    });
    if (!shown) log("host: the exit question is not shown: another dialog is up");
}
