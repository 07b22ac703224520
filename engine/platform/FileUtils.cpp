/*
 * Resolves file names through a list of directories, reads whole files and replaces files in one
 * step. A lookup goes through resolvedLocked, which answers from resolved_ or fills it from
 * searchLocked; loadFrom then tries the resulting paths in turn with readFile. mutex_ guards the
 * directory settings and that map, and is not held while file contents are read or written.
 * Changing a lookup directory clears the map, as does a write once its rename has succeeded.
 */
#include "platform/FileUtils.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

namespace engine {

namespace {

// "art" becomes "art/", but an empty path stays empty: adding a slash would turn "not set" into
// the file system root.
std::string asDirectory(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// write may take fewer bytes than it is given, so the loop drops what was taken and offers the
// rest. A call interrupted by a signal before it wrote anything is simply repeated.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

template <class Buffer>
FileUtils::ReadStatus readInto(const std::string& path, Buffer& out) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer (it has no effect on regular files).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means that a part of the path before the last is not a directory, so the file
        // cannot exist there and counts as missing.
        return errno == ENOENT || errno == ENOTDIR ? FileUtils::ReadStatus::Missing
                                                   : FileUtils::ReadStatus::Unreadable;
    }
    struct stat st;
    // Checked on the open descriptor, so the answer is about the very file that is read below even
    // if the path is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The size is only a hint for the allocation; reading goes on until read returns 0, so a file
    // that changes length is still read to its end.
    if (ok) out.reserve(size_t(st.st_size));
    char chunk[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    // A read that fails part-way must not hand its first chunks to the caller.
    if (!ok) out.clear();
    return ok ? FileUtils::ReadStatus::Ok : FileUtils::ReadStatus::Unreadable;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::reset() {
    std::lock_guard lock(mutex_);
    searchPaths_.clear();
    artPaths_.clear();
    resourceRoot_.clear();
    writablePath_.clear();
    resolved_.clear();
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard lock(mutex_);
    resolved_.clear();
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    // Works on the argument alone, so it is done before the lock is taken.
    for (auto& p : paths) p = asDirectory(std::move(p));
    std::lock_guard lock(mutex_);
    searchPaths_ = std::move(paths);
    resolved_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

void FileUtils::setArtPaths(std::vector<std::string> paths) {
    for (auto& p : paths) p = asDirectory(std::move(p));
    std::lock_guard lock(mutex_);
    artPaths_ = std::move(paths);
    resolved_.clear();
}

std::vector<std::string> FileUtils::getArtPaths() const {
    std::lock_guard lock(mutex_);
    return artPaths_;
}

void FileUtils::setDefaultResourceRootPath(std::string path) {
    path = asDirectory(std::move(path));
    std::lock_guard lock(mutex_);
    resourceRoot_ = std::move(path);
    resolved_.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard lock(mutex_);
    return resourceRoot_;
}

void FileUtils::setWritablePath(std::string path) {
    path = asDirectory(std::move(path));
    std::lock_guard lock(mutex_);
    // The writable directory is not itself a lookup layer, so the remembered answers stay valid.
    writablePath_ = std::move(path);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(mutex_);
    return writablePath_;
}

// The caller holds mutex_. The reference points into resolved_ and dies when the map is cleared,
// so callers copy what they need before they unlock. An empty list is stored as well, which is how
// a name that was not found is remembered.
const std::vector<std::string>& FileUtils::resolvedLocked(const std::string& name) const {
    if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
    return resolved_.emplace(name, searchLocked(name)).first->second;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    std::lock_guard lock(mutex_);
    const auto& paths = resolvedLocked(name);
    return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> FileUtils::fullPathsForFilename(const std::string& name) const {
    if (name.empty()) return {};
    std::lock_guard lock(mutex_);
    return resolvedLocked(name);
}

// The name must not be empty, since front() is undefined then; both public lookups return before
// reaching here in that case.
std::vector<std::string> FileUtils::searchLocked(const std::string& name) const {
    if (name.front() == '/') return isRegularFile(name) ? std::vector<std::string>{name} : std::vector<std::string>{};
    std::vector<std::string> found;
    auto look = [&](const std::string& dir) {
        if (dir.empty()) return;
        std::string path = dir + name;
        // The same folder given twice is one layer.
        for (const auto& f : found)
            if (f == path) return;
        if (isRegularFile(path)) found.push_back(std::move(path));
    };
    for (const auto& dir : searchPaths_) look(dir);
    for (const auto& dir : artPaths_) look(dir);
    look(resourceRoot_);
    return found;
}

// The longest matching directory wins: with layers "/a/" and "/a/b/", "/a/b/c.png" gives "c.png",
// not "b/c.png". A path equal to a directory does not match, so the result is empty only for an
// empty path.
std::string FileUtils::nameOfPath(const std::string& fullPath) const {
    std::lock_guard lock(mutex_);
    size_t longest = 0;
    auto consider = [&](const std::string& dir) {
        if (!dir.empty() && dir.size() > longest && fullPath.size() > dir.size() && fullPath.compare(0, dir.size(), dir) == 0)
            longest = dir.size();
    };
    for (const auto& dir : searchPaths_) consider(dir);
    for (const auto& dir : artPaths_) consider(dir);
    consider(resourceRoot_);
    return fullPath.substr(longest);
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

template <class Buffer, class AcceptBuffer>
bool FileUtils::loadFrom(const std::string& name, const AcceptBuffer& accept) const {
    // This is a copy, and the lock is released again before any file is read, so accept may itself
    // call lookups without deadlocking on mutex_.
    const std::vector<std::string> paths = fullPathsForFilename(name);
    bool failed = false, missing = paths.empty(), taken = false;
    for (const auto& path : paths) {
        Buffer data;
        const ReadStatus status = readFile(path, data);
        if (status == ReadStatus::Ok && accept(data, path)) {
            taken = true;
            break;
        }
        // Gone since it was looked up: like a missing file when no other layer has it.
        if (status == ReadStatus::Missing) missing = true;
        else failed = true;
    }
    // An unreadable or refused file outranks a missing one. If the top file is refused and the
    // second is accepted, the unreadable line is logged and the result is true; if the top file
    // has merely vanished and the second is accepted, nothing is logged.
    if (failed) logAssetUnreadable(name);
    else if (!taken && missing) logAssetMissing(name);
    return taken;
}

bool FileUtils::loadFirstAccepted(const std::string& name, const Accept& accept) const {
    return loadFrom<std::vector<uint8_t>>(name, accept);
}

bool FileUtils::loadFirstAccepted(const std::string& name, const AcceptText& accept) const {
    return loadFrom<std::string>(name, accept);
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    std::optional<std::vector<uint8_t>> out;
    // Accepts the first file that can be read and moves its buffer out instead of copying it. An
    // empty file gives an empty vector, not nullopt.
    loadFirstAccepted(name, Accept([&](std::vector<uint8_t>& data, const std::string&) {
                          out = std::move(data);
                          return true;
                      }));
    return out;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    std::optional<std::string> out;
    loadFirstAccepted(name, AcceptText([&](std::string& text, const std::string&) {
                          out = std::move(text);
                          return true;
                      }));
    return out;
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::string& out) {
    return readInto(fullPath, out);
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::vector<uint8_t>& out) {
    return readInto(fullPath, out);
}

namespace {
// "NAME.tmp-XXXXXX", as mkstemp fills in writeFileAtomically's pattern.
bool isLeftoverTemporary(std::string_view name) {
    constexpr std::string_view kMark = ".tmp-";
    // Something must stand before the mark: ".tmp-abc123" is 11 characters long, 5 + 6, and is
    // refused, while "a.tmp-abc123" passes.
    if (name.size() <= kMark.size() + 6) return false;
    const std::string_view tail = name.substr(name.size() - 6);
    if (name.substr(name.size() - 6 - kMark.size(), kMark.size()) != kMark) return false;
    for (char c : tail)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

// The temporary file of a write still in progress matches too, and removing it makes that write's
// rename fail, so call this while nothing is being written to the directory.
int FileUtils::removeLeftoverTemporaries(const std::string& directory) {
    if (directory.empty()) return 0;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return 0;
    const std::string prefix = asDirectory(directory);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isLeftoverTemporary(entry->d_name)) continue;
        const std::string path = prefix + entry->d_name;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, std::string_view data) {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    const size_t slash = fullPath.rfind('/');
    // The slash is kept so that a file in the root gets "/" and not an empty string: "/a.txt"
    // gives "/", "d/a.txt" gives "d/", and "a.txt" gives ".".
    const std::string dir = slash == std::string::npos ? "." : fullPath.substr(0, slash + 1);

    // The temporary file sits beside the target so that the rename stays on one file system.
    std::string temp = fullPath + ".tmp-XXXXXX";
    // mkstemp replaces the six X's inside temp itself, so from here on temp holds the real name
    // for the rename and the unlink.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file private to its owner; give it the mode an ordinary file gets.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    // close comes before "&& ok" so that the descriptor is closed even after a failed write; an
    // error that close reports also stops the rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), fullPath.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The file may be one a lookup did not find before, or one that now shadows another.
    getInstance()->purgeCachedEntries();
    // Make the rename itself durable; the new file is in place either way.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace engine
