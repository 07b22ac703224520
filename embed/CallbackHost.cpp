/*
 * Passes the engine's requests to an embedding application as C calls, each with the application's
 * own user pointer first. A null callback has a fallback: the method query asks the engine's own
 * list, a request does nothing or answers false, and a message box becomes the engine's notice.
 */
#include "CallbackHost.h"

#include "core/Dialogs.h"
#include "platform/Log.h"

bool CallbackHost::hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const {
    if (!host_.has_method) return engine::isGameHostMethod(cls, method, signature);
    return host_.has_method(host_.user, cls.c_str(), method.c_str(), signature.c_str()) != 0;
}

void CallbackHost::callVoid(const std::string& cls, const std::string& method) {
    if (host_.request) host_.request(host_.user, cls.c_str(), method.c_str(), "()V");
}

bool CallbackHost::callBool(const std::string& cls, const std::string& method) {
    return host_.request && host_.request(host_.user, cls.c_str(), method.c_str(), "()Z") != 0;
}

void CallbackHost::showMessageBox(const std::string& title, const std::string& text) {
    if (host_.message_box) {
        host_.message_box(host_.user, title.c_str(), text.c_str());
        return;
    }
    if (!engine::showNotice(title, text))
        engine::log("host: the notice \"%s\" is not shown: another dialog is up", title.c_str());
}
