#pragma once
// Requests to the host application, by class and method name. Every request writes the trace
// line "host METHOD", whether or not a host answers it, so a run traces the same with any host.
// A method the host does not have is skipped: nothing is called and the request returns false.
// Without a host every request is skipped. Used from the main thread.
#include <map>
#include <memory>
#include <deque>
#include <string>
#include <vector>

namespace engine {

inline constexpr const char* kHostActivityClass = "org/nursery/app/AppActivity";
inline constexpr const char* kHostConnectivityClass = "org/nursery/app/Connectivity";

// Whether `method` with `signature` is one of the host methods the game asks for, on the class
// that has it (the activity's "()V" requests, its rewarded-video query and the connectivity
// query, both "()Z"). A host that answers every request the game makes says yes to exactly these.
bool isGameHostMethod(const std::string& cls, const std::string& method, const std::string& signature);

// The host side: a static method is found by class, name and signature ("()V", "()Z").
class HostBackend {
public:
    virtual ~HostBackend();
    virtual bool hasMethod(const std::string& cls, const std::string& method,
                           const std::string& signature) const = 0;
    virtual void callVoid(const std::string& cls, const std::string& method) = 0;
    virtual bool callBool(const std::string& cls, const std::string& method) = 0;
    virtual void showMessageBox(const std::string& title, const std::string& text) = 0;
};

class HostBridge {
public:
    static void setBackend(std::unique_ptr<HostBackend> backend);
    static HostBackend* backend();

    // Calls a "()V" method; false when it was skipped.
    static bool callStaticVoidMethod(const std::string& cls, const std::string& method);
    // Calls a "()Z" method and stores its answer in *result (false when skipped; result may be
    // null); returns false when it was skipped.
    static bool callStaticBooleanMethod(const std::string& cls, const std::string& method,
                                        bool* result);
    // Traces "host messageBox "TITLE" "TEXT"" and shows the box when there is a host.
    static void messageBox(const std::string& title, const std::string& text);
};

// A host for tests and headless runs: it has a fixed set of methods (any class), records its
// latest calls, and answers boolean methods from a table (false unless set).
class RecordingHost : public HostBackend {
public:
    bool hasMethod(const std::string& cls, const std::string& method,
                   const std::string& signature) const override;
    void callVoid(const std::string& cls, const std::string& method) override;
    bool callBool(const std::string& cls, const std::string& method) override;
    void showMessageBox(const std::string& title, const std::string& text) override;

    void setBoolResult(const std::string& method, bool value) { boolResults_[method] = value; }
    // One entry a call: the method name, or messageBox "TITLE" "TEXT".
    // Only the latest kKeptCalls are kept, so that a long headless run stays the same size;
    // the trace has the whole story.
    static constexpr size_t kKeptCalls = 256;
    std::vector<std::string> calls() const { return {calls_.begin(), calls_.end()}; }
    void clearCalls() { calls_.clear(); }

private:
    std::map<std::string, bool> boolResults_;
    void record(std::string call);
    std::deque<std::string> calls_;
};

}  // namespace engine
