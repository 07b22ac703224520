#pragma once
// Finding and reading files by name, and writing files so that a crash never leaves a half-written
// one behind.
//
// A relative name is looked up under each search path in order, then under the default resource
// root (the packaged assets), which is always searched last; the first directory that holds a
// regular file of that name wins. Directories are kept with a trailing '/'; an empty directory
// means "not set" and is skipped.
//
// Every answer, found or not, is remembered: asking for a name again makes no system call. The
// memory is forgotten whenever the directories change and whenever the engine writes a file
// (writeFileAtomically: the settings store, saved render textures, screenshots), so a file the
// game writes into the writable directory is found, ahead of the packaged one, at the next
// lookup. A file added or removed behind the engine's back (by another program, or by code that
// does not write through this class) is seen only after purgeCachedEntries(); until then the
// earlier answer stands (reading a file that has gone then logs it as missing).
//
// Safe to use from any thread: the banner callback reaches the writable directory from a host
// thread through the settings store.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Back to nothing set: no search paths, no resource root, no writable directory.
    void reset();

    // Replaces the search paths; each is kept with a trailing '/'.
    void setSearchPaths(std::vector<std::string> paths);
    std::vector<std::string> getSearchPaths() const;

    // The packaged asset root, searched after the search paths.
    void setDefaultResourceRootPath(std::string path);
    std::string getDefaultResourceRootPath() const;

    // The directory the game may write to; returned with a trailing '/' ("" until set).
    void setWritablePath(std::string path);
    std::string getWritablePath() const;

    // The full path of the first match, "" when there is none. An absolute name is returned as
    // it is when it names a regular file (and "" otherwise); it is never looked up in the
    // search directories.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Forgets every remembered lookup, so that the next ones look at the disk again.
    void purgeCachedEntries();

    // The whole file. A name that cannot be found logs "asset missing: "NAME"", a file that
    // cannot be read logs "asset unreadable: "NAME"" (NAME as asked for); both return nullopt.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Replaces fullPath with data: writes a temporary file in the same directory, flushes it to
    // the disk and renames it over the target, so readers see either the old file or the whole
    // new one; the remembered lookups are forgotten, so the new file is found. On failure the
    // temporary file is removed, the target is left as it was and false is returned.
    static bool writeFileAtomically(const std::string& fullPath, std::string_view data);

    // Reads a file by full path, without searching or logging.
    enum class ReadStatus { Ok, Missing, Unreadable };
    static ReadStatus readFile(const std::string& fullPath, std::string& out);
    static ReadStatus readFile(const std::string& fullPath, std::vector<uint8_t>& out);

private:
    FileUtils() = default;
    template <class Buffer>
    std::optional<Buffer> load(const std::string& name) const;
    // Looks `name` up on the disk, in the order above; the caller holds mutex_.
    std::string searchLocked(const std::string& name) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_;
    std::string writablePath_;
    // name -> full path ("" when it was not found)
    mutable std::unordered_map<std::string, std::string> resolved_;
};

}  // namespace engine
