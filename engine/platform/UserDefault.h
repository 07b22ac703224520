#pragma once
// The persistent key-value store: "UserDefault.store" in the writable directory.
//
// The file is read on first use. Setters change only the memory; flush() writes the whole store,
// atomically, so a crash leaves either the previous file or the new one. Every set writes the
// trace line "store set KEY TYPE VALUE" and every flush "store flush".
//
// Typed reads: a key stored as one numeric type (bool, int, float, double) reads as another by
// ordinary conversion (true is 1, any non-zero number is true, a fraction read as an int is cut
// toward zero and clamped to the int range, NaN read as an int or a bool gives the default). A
// string read as a number, a number read as a string, or a key never set give the default.
//
// File format: the line "nursery-store 1", then one line per key, in key order,
// "TYPE<TAB>KEY<TAB>VALUE" with TYPE one of bool, int, float, double, string; tab, newline and
// backslash in keys and values are written as \t, \n and \\; numbers are written in the shortest
// form that reads back to the same value. Every line ends with a newline, so a file cut short is
// recognised. A missing file is an empty store. A file that cannot be read or parsed is an empty
// store too: it is moved aside to "UserDefault.store.corrupt" (replacing an older one) and one
// line is logged; the next flush writes a good store.
//
// Safe to use from any thread: the host's banner callback writes to it from its own thread.
//
//   UserDefault* store = UserDefault::getInstance();
//   store->setIntegerForKey("Stars", store->getIntegerForKey("Stars") + 1);  // 0 until first set
//   const bool sound = store->getBoolForKey("Sound", true);  // the default when never set
//   store->flush();  // on the disk from now on; false, with a log line, when it could not be
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    static constexpr const char* kFileName = "UserDefault.store";
    // The store's file: kFileName in the writable directory.
    static std::string storePath();

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    // Writes the store to the file it was read from. Returns false (and logs one line) when the
    // file could not be written; the memory keeps every value.
    bool flush();

    // Drops everything in memory, unflushed values included; the next use reads the store at
    // the writable directory of that moment.
    void reload();
    static void resetForTests() { getInstance()->reload(); }

private:
    using Value = std::variant<bool, int, float, double, std::string>;
    UserDefault() = default;
    void set(const std::string& key, Value value);
    std::optional<Value> get(const std::string& key);
    template <class T>
    T getNumber(const std::string& key, T defaultValue);
    // Reads the file if it has not been read yet; returns the line to log, if any.
    std::string loadIfNeeded();

    std::mutex mutex_;
    bool loaded_ = false;
    std::string path_;
    std::map<std::string, Value> values_;
};

}  // namespace engine
