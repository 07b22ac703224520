#pragma once
// Finding and reading files by name, and writing files so that a crash never leaves a half-written
// one behind.
//
// A relative name is looked up in layers: each search path in order, then each art path in order
// (folders of real art laid over the pack), then the default resource root (the packaged assets),
// which is always searched last; the first directory that holds a regular file of that name wins.
// When that file cannot be read or decoded, the loaders take the same name from the next layer
// that holds it (loadFirstAccepted), so one broken file never hides a good one below it.
// Directories are kept with a trailing '/'; an empty directory means "not set" and is skipped.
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
//
//   FileUtils* files = FileUtils::getInstance();
//   files->setSearchPaths({files->getWritablePath()});  // what the game wrote, over the pack
//   const std::string path = files->fullPathForFilename("duck.png");  // "" when no layer has it
//   if (std::optional<std::string> text = files->getStringFromFile("levels.txt")) read(*text);
//   // all or nothing: readers see the old file or the whole new one
//   FileUtils::writeFileAtomically(files->getWritablePath() + "notes.txt", "hello");
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

    // Folders of real art, searched in order after the search paths and before the resource root.
    void setArtPaths(std::vector<std::string> paths);
    std::vector<std::string> getArtPaths() const;

    // The packaged asset root, searched last.
    void setDefaultResourceRootPath(std::string path);
    std::string getDefaultResourceRootPath() const;

    // The directory the game may write to; returned with a trailing '/' ("" until set).
    void setWritablePath(std::string path);
    std::string getWritablePath() const;

    // The full path of the first match, "" when there is none. An absolute name is returned as
    // it is when it names a regular file (and "" otherwise); it is never looked up in the
    // search directories.
    //
    // Names often come from files (an atlas names its pages), so a name must stay inside the
    // layers: an absolute name must lie in one of the layer directories or the writable
    // directory (when any is set), and a relative one must not climb out of its layer with "..". Any other name
    // is refused, with one "asset unreadable" line, and is found nowhere. Under a name, a
    // layer that holds something other than a regular file (a directory, a FIFO, a device, a
    // symbolic link loop, a link to nothing) is passed over with one line naming it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Every layer's file of that name, top layer first (the first is fullPathForFilename's).
    std::vector<std::string> fullPathsForFilename(const std::string& name) const;
    // The name a full path is known by: the path less the layer directory it lies in (the whole
    // path when it lies in none), for log lines that name a file as the game asks for it.
    std::string nameOfPath(const std::string& fullPath) const;

    // Forgets every remembered lookup, so that the next ones look at the disk again.
    void purgeCachedEntries();

    // The whole file. A name that cannot be found logs "asset missing: "NAME"", a file that
    // cannot be read logs "asset unreadable: "NAME"" (NAME as asked for); both return nullopt.
    // Unlike a file that is missing from every layer, one that cannot be read in an upper layer
    // is taken from the next layer down (still with the one unreadable line).
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Reads the layers' files of `name`, top first, until `accept` takes one (it is handed the
    // bytes and the full path; it returns false for a file it cannot use, a broken picture say).
    // Logs "asset missing: "NAME"" when no layer holds the name, and one
    // "asset unreadable: "NAME"" when any file was unreadable or refused, whether or not a lower
    // layer's was then taken. Returns whether one was accepted.
    using Accept = std::function<bool(std::vector<uint8_t>& data, const std::string& fullPath)>;
    using AcceptText = std::function<bool(std::string& text, const std::string& fullPath)>;
    bool loadFirstAccepted(const std::string& name, const Accept& accept) const;
    bool loadFirstAccepted(const std::string& name, const AcceptText& accept) const;

    // Replaces fullPath with data: writes a temporary file in the same directory, flushes it to
    // the disk and renames it over the target, so readers see either the old file or the whole
    // new one; the remembered lookups are forgotten, so the new file is found. On failure the
    // temporary file is removed, the target is left as it was and false is returned, with errno
    // saying why.
    static bool writeFileAtomically(const std::string& fullPath, std::string_view data);
    // Removes the temporary files that a write killed half-way left in `directory` (names
    // "FILE.tmp-XXXXXX"); returns how many.
    static int removeLeftoverTemporaries(const std::string& directory);

    // Reads a file by full path, without searching or logging. Never blocks: anything but a
    // regular file (a FIFO, a device, a directory) is Unreadable. A file larger than `maxBytes`
    // (by default the cap of its kind, told by its extension: budget::fileKind) is TooLarge and
    // is not read at all; so is one that grows past it while it is read.
    enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };
    static ReadStatus readFile(const std::string& fullPath, std::string& out);
    static ReadStatus readFile(const std::string& fullPath, std::vector<uint8_t>& out);
    static ReadStatus readFile(const std::string& fullPath, std::string& out, size_t maxBytes);
    static ReadStatus readFile(const std::string& fullPath, std::vector<uint8_t>& out, size_t maxBytes);
    // Why a file of `fullPath` that readFile did not read was refused, for the log ("" when
    // there is nothing more to say than that it is unreadable).
    static std::string refusalReason(ReadStatus status, const std::string& fullPath);

    // Called by a loadFirstAccepted callback that refuses a file for its cost (a particle count
    // above the cap, say): the reason goes into the "asset unreadable" line.
    static void noteRefusal(std::string reason);

private:
    FileUtils() = default;
    template <class Buffer, class AcceptBuffer>
    bool loadFrom(const std::string& name, const AcceptBuffer& accept) const;
    // Looks `name` up on the disk, in the order above; the caller holds mutex_.
    // Notes are log lines about what the search passed over, written once the lock is let go.
    std::vector<std::string> searchLocked(const std::string& name, std::vector<std::string>& notes) const;
    const std::vector<std::string>& resolvedLocked(const std::string& name, std::vector<std::string>& notes) const;
    // Whether `name` stays inside the layers (see fullPathForFilename); the caller holds mutex_.
    bool admittedLocked(const std::string& name) const;
    std::vector<std::string> lookUp(const std::string& name) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::vector<std::string> artPaths_;
    std::string resourceRoot_;
    std::string writablePath_;
    // name -> the full path in each layer that holds it, top first (empty when none does)
    mutable std::unordered_map<std::string, std::vector<std::string>> resolved_;
    // What lookups passed over or refused and have said so (name and reason), until the layers change.
    mutable std::unordered_set<std::string> reported_;
};

}  // namespace engine
