#pragma once
// The asset manifest: one row per file of the pack, read from the tab-separated text in
// assets/manifest (the format is described in that file's header comment and in
// assets/README.md).
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// The "key=value; key=value" items of a row's look column.
class Look {
public:
    static std::optional<Look> parse(const std::string& text, std::string& error);

    bool has(const std::string& key) const { return items_.count(key) != 0; }
    // The value, or `fallback` when the key is absent.
    std::string get(const std::string& key, const std::string& fallback = "") const;
    // The value as a number; `fallback` when absent. A value that is not a number sets `error`.
    double number(const std::string& key, double fallback, std::string& error) const;
    const std::map<std::string, std::string>& items() const { return items_; }

private:
    std::map<std::string, std::string> items_;
};

struct ManifestRow {
    std::string name;
    std::string kind;
    int width = 0;
    int height = 0;
    Look look;
    std::vector<std::string> scenes;
    std::string why;
    int line = 0;  // in the manifest file, for messages
};

// Every kind a row may have.
bool isKnownKind(const std::string& kind);
// Kinds that are pictures drawn from their look.
inline bool isPictureKind(const std::string& kind) {
    return kind == "image" || kind == "lineart" || kind == "frames";
}

// Reads the manifest text. Fails (nullopt, `error` naming the line) on a malformed row, an
// unknown kind or a name listed twice.
std::optional<std::vector<ManifestRow>> parseManifest(const std::string& text, std::string& error);

}  // namespace assetgen
