#pragma once
// What one input from outside may cost at most: the size of each kind of file, the pixels of a
// picture, the length of a sound effect, the particles of one system, the bytes of a script line.
// Above a cap the input is refused before it is held whole (a picture by its header, a file by
// its size), reported with the reason, and the next layer down is used; the costs below the caps
// are what a real game's assets need, with room to spare.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::budget {

constexpr size_t kMiB = size_t(1) << 20;

// Pictures: the pixels one may decode to (4096 x 4096, 64 MB as RGBA), checked in its header.
constexpr uint64_t kPicturePixels = uint64_t(4096) * 4096;
// Deflate cannot pack more than 1032 bytes into one, so a PNG whose compressed pixels are
// fewer than its rows need divided by this is cut short or lies about its size.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Sound effects are decoded whole before they play; longer ones are refused (music streams).
constexpr int kEffectSeconds = 60;

// Particles of one system read from a file.
constexpr int kParticles = 2000;

// One script line, and the file name a node command may give.
constexpr size_t kScriptLineBytes = 64 * 1024;
constexpr size_t kScriptNameBytes = 4096;

// The settings store and the desktop's user-dirs.dirs.
constexpr size_t kStoreBytes = 4 * kMiB;
constexpr size_t kUserDirsBytes = 64 * 1024;

// A kind of file, told by its name's extension (any case), and the largest file of that kind
// that is read at all.
struct FileKind {
    const char* name;  // for the log: "a picture", "an atlas", …
    size_t maxBytes;
};

inline bool endsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = name[name.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

inline FileKind fileKind(std::string_view name) {
    static constexpr struct {
        const char* suffix;
        FileKind kind;
    } kKinds[] = {
        {".png", {"a picture", 96 * kMiB}},   {".jpg", {"a picture", 96 * kMiB}},
        {".jpeg", {"a picture", 96 * kMiB}},  {".json", {"a skeleton", 16 * kMiB}},
        {".atlas", {"an atlas", 1 * kMiB}},    {".plist", {"a particle file", 1 * kMiB}},
        {".ttf", {"a font", 32 * kMiB}},      {".otf", {"a font", 32 * kMiB}},
        {".mp3", {"a sound", 64 * kMiB}},     {".wav", {"a sound", 64 * kMiB}},
        {".ogg", {"a sound", 64 * kMiB}},     {".store", {"the settings store", kStoreBytes}},
    };
    for (const auto& k : kKinds)
        if (endsWithNoCase(name, k.suffix)) return k.kind;
    return {"a file", 64 * kMiB};
}

// The reason a file over its kind's cap is refused.
inline std::string tooLargeReason(std::string_view name, uint64_t bytes) {
    const FileKind kind = fileKind(name);
    return std::to_string(bytes) + " bytes, over the " + std::to_string(kind.maxBytes / kMiB) + " MB cap for " +
           kind.name;
}

// Refusals for cost rather than damage say so first, so that they reach the log with their reason.
constexpr std::string_view kOverBudget = "over budget: ";
inline bool isOverBudget(std::string_view reason) { return reason.substr(0, kOverBudget.size()) == kOverBudget; }

}  // namespace engine::budget
