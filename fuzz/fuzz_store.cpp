// The store's file of arbitrary bytes: opening it never crashes; a file that is accepted reads
// back as it was written (the first flush gives a file that the next start accepts and flushes
// again byte for byte); a file that is refused is kept aside whole and the store starts empty.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

using namespace engine;

namespace {

// A directory of its own, in memory where there is /dev/shm (each flush syncs its file),
// removed at exit.
const std::string& writableDir() {
    static const std::string* dir = [] {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/fuzz-store-XXXXXX" : "/tmp/fuzz-store-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        auto* path = new std::string(pattern + "/");  // outlives every static, for the exit handler
        FileUtils::getInstance()->setWritablePath(*path);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(writableDir(), ec);
        });
        return path;
    }();
    return *dir;
}

std::string readOrEmpty(const std::string& path) {
    std::string text;
    FileUtils::readFile(path, text);
    return text;
}

void write(const std::string& path, std::string_view bytes) {
    if (!FileUtils::writeFileAtomically(path, bytes)) std::abort();
}

// The second field of each line, which a well-formed line holds as its key (escaped).
std::vector<std::string> keysIn(std::string_view text) {
    std::vector<std::string> keys;
    while (!text.empty() && keys.size() < 16) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) continue;
        const size_t tab2 = line.find('\t', tab1 + 1);
        keys.emplace_back(line.substr(tab1 + 1, tab2 == std::string_view::npos ? std::string_view::npos : tab2 - tab1 - 1));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = writableDir();
    const std::string store = dir + UserDefault::kFileName;
    const std::string aside = store + ".corrupt";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::remove(aside.c_str());
    write(store, bytes);

    UserDefault* settings = UserDefault::getInstance();
    settings->reload();
    (void)settings->getIntegerForKey("");  // the first use reads the file
    // Every typed read of every key the file seems to hold: conversions between the types
    // must stay defined whatever the values.
    for (const std::string& key : keysIn(bytes)) {
        (void)settings->getBoolForKey(key, true);
        (void)settings->getIntegerForKey(key, 7);
        (void)settings->getFloatForKey(key, 0.5f);
        (void)settings->getDoubleForKey(key, 0.25);
        (void)settings->getStringForKey(key, "none");
    }
    const bool refused = std::filesystem::exists(aside);
    if (refused && readOrEmpty(aside) != bytes) std::abort();  // kept aside whole

    if (!settings->flush()) std::abort();
    const std::string first = readOrEmpty(store);
    if (refused && first != "nursery-store 1\n") std::abort();  // refused: the store started empty
    settings->reload();
    if (!settings->flush()) std::abort();
    if (std::filesystem::exists(aside) != refused) std::abort();  // its own file is accepted
    if (readOrEmpty(store) != first) std::abort();
    settings->reload();
    return 0;
}
