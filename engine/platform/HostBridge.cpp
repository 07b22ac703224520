/*
 * Passes named requests from the engine to one installed host object and notes them in the trace.
 * A request goes through request(), which traces it and then looks up the method, and the bridge
 * calls the host only when that lookup succeeds. The recording host and isGameHostMethod read the
 * same method table, so a change there reaches both.
 */
#include "platform/HostBridge.h"

#include <string_view>

#include "platform/Trace.h"

namespace engine {

namespace {

// Empty until setBackend fills it; no lock guards it.
std::unique_ptr<HostBackend>& currentBackend() {
    static std::unique_ptr<HostBackend> backend;
    return backend;
}

constexpr std::string_view kVoid = "()V";
constexpr std::string_view kBool = "()Z";

// Skips and returns null when there is no host or it lacks the method.
HostBackend* request(const std::string& cls, const std::string& method, std::string_view sig) {
    trace::emit("host " + method);
    HostBackend* host = currentBackend().get();
    return host && host->hasMethod(cls, method, std::string(sig)) ? host : nullptr;
}

std::string messageBoxText(const std::string& title, const std::string& text) {
    return "messageBox " + trace::quoted(title) + " " + trace::quoted(text);
}

struct KnownMethod {
    std::string_view name;
    std::string_view signature;
};
constexpr KnownMethod kRecordingHostMethods[] = {
    {"showFullAd", kVoid},       {"SaveImageToAlbum", kVoid},
    {"moreApps", kVoid},         {"showExitDialog", kVoid},
    {"showBanner", kVoid},       {"hideBanner", kVoid},
    {"showBoxAd", kVoid},        {"hideBoxAd", kVoid},
    {"showRewardedAd", kVoid},   {"ShowShareDailog", kVoid},
    {"rateus", kVoid},           {"isConnectedToInternet", kBool},
    {"isRewardedVideoLoaded", kBool},
};

}  // namespace

bool isGameHostMethod(const std::string& cls, const std::string& method, const std::string& signature) {
    // The table cannot answer for the "()Z" methods, because it holds no class and these two live
    // on different classes. A new boolean method therefore needs a case here as well as a table
    // row.
    if (signature == kBool)
        return (cls == kHostConnectivityClass && method == "isConnectedToInternet") ||
               (cls == kHostActivityClass && method == "isRewardedVideoLoaded");
    if (signature != kVoid || cls != kHostActivityClass) return false;
    for (const KnownMethod& known : kRecordingHostMethods)
        if (known.signature == kVoid && known.name == method) return true;
    return false;
}

HostBackend::~HostBackend() = default;

void HostBridge::setBackend(std::unique_ptr<HostBackend> backend) {
    // Destroys the backend it replaces, so a pointer obtained earlier from backend() dangles after
    // this. Passing null leaves no host.
    currentBackend() = std::move(backend);
}

HostBackend* HostBridge::backend() { return currentBackend().get(); }

bool HostBridge::callStaticVoidMethod(const std::string& cls, const std::string& method) {
    HostBackend* host = request(cls, method, kVoid);
    if (!host) return false;
    host->callVoid(cls, method);
    return true;
}

bool HostBridge::callStaticBooleanMethod(const std::string& cls, const std::string& method,
                                         bool* result) {
    HostBackend* host = request(cls, method, kBool);
    const bool answer = host && host->callBool(cls, method);
    // Written even when the call was skipped, so the caller does not read a stale value; the
    // return value tells a skipped call from a host that answered false.
    if (result) *result = answer;
    return host != nullptr;
}

void HostBridge::messageBox(const std::string& title, const std::string& text) {
    trace::emit("host " + messageBoxText(title, text));
    if (HostBackend* host = currentBackend().get()) host->showMessageBox(title, text);
}

bool RecordingHost::hasMethod(const std::string&, const std::string& method,
                              const std::string& signature) const {
    for (const auto& known : kRecordingHostMethods)
        if (known.name == method && known.signature == signature) return true;
    return false;
}

void RecordingHost::callVoid(const std::string&, const std::string& method) {
    record(method);
}

bool RecordingHost::callBool(const std::string&, const std::string& method) {
    record(method);
    // find, unlike operator[], adds no entry for a method that was never set.
    const auto it = boolResults_.find(method);
    return it != boolResults_.end() && it->second;
}

void RecordingHost::showMessageBox(const std::string& title, const std::string& text) {
    record(messageBoxText(title, text));
}

void RecordingHost::record(std::string call) {
    // Dropping before adding keeps the size at 256 or less: call 257 pushes out call 1.
    if (calls_.size() == kKeptCalls) calls_.pop_front();
    calls_.push_back(std::move(call));
}

}  // namespace engine
