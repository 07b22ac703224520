#pragma once
// The host application's services as the C interface's callbacks (nursery_host).
#include "nursery/nursery.h"
#include "platform/HostBridge.h"

class CallbackHost : public engine::HostBackend {
public:
    explicit CallbackHost(const nursery_host& host) : host_(host) {}

    bool hasMethod(const std::string& cls, const std::string& method, const std::string& signature) const override;
    void callVoid(const std::string& cls, const std::string& method) override;
    bool callBool(const std::string& cls, const std::string& method) override;
    // The host's notice, or the one the engine draws when the host has none.
    void showMessageBox(const std::string& title, const std::string& text) override;

private:
    nursery_host host_;
};
