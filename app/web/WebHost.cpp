/*
 * Carries the game's host calls out as browser actions through three C functions. hasMethod checks
 * a call against the engine's list, and callVoid then picks the action by method name alone,
 * ignoring the class and dropping the returned bool, so a failed action shows only in the log.
 * Names it doesn't match do nothing.
 */
#include "WebHost.h"

#include <ctime>
#include <filesystem>
#include <random>

#include "platform/FileUtils.h"
#include "platform/Log.h"

using engine::log;

extern "C" {
int nursery_offer_file(const char* path, const char* name, const char* mime);
int nursery_ask_number(const char* question);
void nursery_alert(const char* text);
}

bool WebHost::hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const {
    return engine::isGameHostMethod(cls, method, signature);
}

void WebHost::callVoid(const std::string&, const std::string& method) {
    if (method == "SaveImageToAlbum") saveImageToAlbum();
    else if (method == "moreApps") moreApps();
}

bool WebHost::callBool(const std::string&, const std::string&) { return false; }

void WebHost::showMessageBox(const std::string& title, const std::string& text) {
    nursery_alert((title + "\n\n" + text).c_str());
}

bool WebHost::saveImageToAlbum() {
    std::string source = engine::FileUtils::getInstance()->getWritablePath();
    if (!source.empty() && source.back() != '/') source += '/';
    source += "Image_Save.png";
    std::error_code ec;
    // With an error_code, exists reports failure as false instead of throwing, so an unreadable
    // path also ends as nothing to save.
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

bool WebHost::moreApps() {
    // Apart from the game's seeded random sources, so that the question changes nothing the
    // game does next.
    std::random_device device;
    // a falls in 6 to 9 and b in 3 to 9. Draws of 7 and 12 give 6 + 3 = 9 and 3 + 5 = 8, so only
    // 72 is accepted. The draws are unsigned, so the remainders can't be negative.
    const int a = 6 + int(device() % 4), b = 3 + int(device() % 7);
    const std::string question = "For grown-ups: what is " + std::to_string(a) + " times " + std::to_string(b) + "?";
    if (nursery_ask_number(question.c_str()) != a * b) {
        log("host: more apps: the grown-up's question was not answered");
        return false;
    }
    log("host: more apps asked for by a grown-up (the page opens no links)");
    return true;
}
