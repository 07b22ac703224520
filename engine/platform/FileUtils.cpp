#include "platform/FileUtils.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "platform/Budgets.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace engine {

namespace {

// "art" becomes "art/", but an empty path stays empty: adding a slash would turn "not set" into
// the file system root.
std::string asDirectory(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Why the thing under `path` is not a regular file that can be read, or "" when nothing is
// there (nothing to say: the name is simply not in that layer). `st` is what stat() found, null
// when it failed with `error`.
std::string notAFile(const std::string& path, const struct stat* st, int error) {
    const char* what = nullptr;
    if (st) {
        what = S_ISDIR(st->st_mode)                            ? "is a directory"
               : S_ISFIFO(st->st_mode)                         ? "is a FIFO"
               : S_ISCHR(st->st_mode) || S_ISBLK(st->st_mode) ? "is a device"
                                                               : "is not a regular file";
    } else if (error == ELOOP) {
        what = "is a loop of symbolic links";
    } else if (struct stat link; error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        what = "is a symbolic link to nothing";
    }
    return what ? trace::quoted(path) + " " + what : std::string();
}

// `path` without "." and empty parts, ".." taken back lexically; nullopt for a relative path
// that climbs above where it starts.
std::optional<std::string> lexicallyNormal(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            else if (!absolute) return std::nullopt;
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

bool hasParentStep(std::string_view name) {
    for (size_t at = name.find(".."); at != std::string_view::npos; at = name.find("..", at + 1)) {
        const bool startsPart = at == 0 || name[at - 1] == '/';
        const bool endsPart = at + 2 == name.size() || name[at + 2] == '/';
        if (startsPart && endsPart) return true;
    }
    return false;
}

// A layer directory as an absolute, normal path ending in '/'.
std::string absoluteDirectory(const std::string& dir) {
    std::string full = dir;
    if (full.front() != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
    }
    auto normal = lexicallyNormal(full);
    std::string out = normal ? *normal : full;
    if (out.back() != '/') out += '/';
    return out;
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
FileUtils::ReadStatus readInto(const std::string& path, Buffer& out, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer (it has no effect on regular files).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileUtils::ReadStatus::Missing
                                                   : FileUtils::ReadStatus::Unreadable;
    }
    struct stat st;
    FileUtils::ReadStatus status = FileUtils::ReadStatus::Ok;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) status = FileUtils::ReadStatus::Unreadable;
    else if (uint64_t(st.st_size) > maxBytes) status = FileUtils::ReadStatus::TooLarge;
    try {
        if (status == FileUtils::ReadStatus::Ok) out.reserve(size_t(st.st_size));
        char chunk[64 * 1024];
        while (status == FileUtils::ReadStatus::Ok) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) status = FileUtils::ReadStatus::Unreadable;
            if (n <= 0) break;
            // A file that grows while it is read is held to the same cap.
            if (out.size() + size_t(n) > maxBytes) status = FileUtils::ReadStatus::TooLarge;
            else out.insert(out.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        status = FileUtils::ReadStatus::Unreadable;
    }
    ::close(fd);
    if (status != FileUtils::ReadStatus::Ok) Buffer().swap(out);
    return status;
}

// Where a loadFirstAccepted callback's noteRefusal puts its reason (null outside one).
thread_local std::string* refusalSlot = nullptr;

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::reset() {
    std::lock_guard lock(mutex_);
    forgetReportedAssets();  // new layers: a file is reported again once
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
    for (auto& p : paths) p = asDirectory(std::move(p));
    forgetReportedAssets();  // new layers: a file is reported again once
    std::lock_guard lock(mutex_);
    searchPaths_ = std::move(paths);
    reported_.clear();
    resolved_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

void FileUtils::setArtPaths(std::vector<std::string> paths) {
    for (auto& p : paths) p = asDirectory(std::move(p));
    forgetReportedAssets();  // new layers: a file is reported again once
    std::lock_guard lock(mutex_);
    artPaths_ = std::move(paths);
    reported_.clear();
    resolved_.clear();
}

std::vector<std::string> FileUtils::getArtPaths() const {
    std::lock_guard lock(mutex_);
    return artPaths_;
}

void FileUtils::setDefaultResourceRootPath(std::string path) {
    path = asDirectory(std::move(path));
    forgetReportedAssets();  // new layers: a file is reported again once
    std::lock_guard lock(mutex_);
    resourceRoot_ = std::move(path);
    reported_.clear();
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

const std::vector<std::string>& FileUtils::resolvedLocked(const std::string& name,
                                                         std::vector<std::string>& notes) const {
    if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
    return resolved_.emplace(name, searchLocked(name, notes)).first->second;
}

bool FileUtils::admittedLocked(const std::string& name) const {
    if (name.front() != '/') return !hasParentStep(name) || lexicallyNormal(name).has_value();
    const auto normal = lexicallyNormal(name);
    if (!normal) return false;
    auto inside = [&](const std::string& dir) {
        if (dir.empty()) return false;
        const std::string root = absoluteDirectory(dir);
        return normal->size() > root.size() && normal->compare(0, root.size(), root) == 0;
    };
    bool anyLayer = !resourceRoot_.empty() || !writablePath_.empty();
    for (const auto& dir : searchPaths_) {
        if (inside(dir)) return true;
        anyLayer = anyLayer || !dir.empty();
    }
    for (const auto& dir : artPaths_) {
        if (inside(dir)) return true;
        anyLayer = anyLayer || !dir.empty();
    }
    // With no layer set there is nothing to keep a name inside (a bare engine, a tool).
    return !anyLayer || inside(resourceRoot_) || inside(writablePath_);
}

std::vector<std::string> FileUtils::lookUp(const std::string& name) const {
    if (name.empty()) return {};
    std::vector<std::string> notes, paths;
    {
        std::lock_guard lock(mutex_);
        if (admittedLocked(name)) paths = resolvedLocked(name, notes);
        else notes.push_back("outside the asset folders");
        // Each said once while the layers stay as they are, however often the name is asked for.
        std::erase_if(notes, [&](const std::string& note) { return !reported_.insert(name + '\0' + note).second; });
    }
    // Logged outside the lock: a trace sink may look files up.
    for (const auto& note : notes) logAssetUnreadable(name, note);
    return paths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::vector<std::string> paths = lookUp(name);
    return paths.empty() ? std::string() : std::move(paths.front());
}

std::vector<std::string> FileUtils::fullPathsForFilename(const std::string& name) const { return lookUp(name); }

std::vector<std::string> FileUtils::searchLocked(const std::string& name, std::vector<std::string>& notes) const {
    std::vector<std::string> found, looked;
    auto look = [&](std::string path) {
        // The same folder given twice is one layer.
        for (const auto& l : looked)
            if (l == path) return;
        looked.push_back(path);
        struct stat st;
        const bool there = ::stat(path.c_str(), &st) == 0;
        const int error = there ? 0 : errno;
        if (there && S_ISREG(st.st_mode)) {
            found.push_back(std::move(path));
        } else if (std::string why = notAFile(path, there ? &st : nullptr, error); !why.empty()) {
            notes.push_back(std::move(why));
        }
    };
    if (name.front() == '/') {
        look(name);
        return found;
    }
    for (const auto& dir : searchPaths_)
        if (!dir.empty()) look(dir + name);
    for (const auto& dir : artPaths_)
        if (!dir.empty()) look(dir + name);
    if (!resourceRoot_.empty()) look(resourceRoot_ + name);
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
    const std::vector<std::string> paths = fullPathsForFilename(name);
    bool failed = false, missing = paths.empty(), taken = false;
    std::string reason;  // the first layer's, when one was refused for its cost
    for (const auto& path : paths) {
        Buffer data;
        const ReadStatus status = readFile(path, data);
        if (status == ReadStatus::Ok) {
            std::string refusal;
            std::string* const outer = refusalSlot;
            refusalSlot = &refusal;
            bool accepted = false;
            // A file that asks a parser for more memory than there is is one more file that
            // cannot be used; the next layer may hold a good one.
            try {
                accepted = accept(data, path);
            } catch (const std::bad_alloc&) {
                refusal = "out of memory";
            } catch (const std::length_error&) {
                refusal = "out of memory";
            }
            refusalSlot = outer;
            if (accepted) {
                taken = true;
                break;
            }
            if (reason.empty()) reason = std::move(refusal);
            failed = true;
            continue;
        }
        // Gone since it was looked up: like a missing file when no other layer has it.
        if (status == ReadStatus::Missing) {
            missing = true;
            continue;
        }
        failed = true;
        if (reason.empty()) reason = refusalReason(status, path);
    }
    if (failed) logAssetUnreadable(name, reason);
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
    return readInto(fullPath, out, budget::fileKind(fullPath).maxBytes);
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::vector<uint8_t>& out) {
    return readInto(fullPath, out, budget::fileKind(fullPath).maxBytes);
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::string& out, size_t maxBytes) {
    return readInto(fullPath, out, maxBytes);
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::vector<uint8_t>& out, size_t maxBytes) {
    return readInto(fullPath, out, maxBytes);
}

std::string FileUtils::refusalReason(ReadStatus status, const std::string& fullPath) {
    if (status != ReadStatus::TooLarge) return "";
    struct stat st;
    const uint64_t bytes = ::stat(fullPath.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
    return budget::tooLargeReason(fullPath, bytes);
}

void FileUtils::noteRefusal(std::string reason) {
    if (refusalSlot && refusalSlot->empty()) *refusalSlot = std::move(reason);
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
    if (fullPath.empty() || fullPath.back() == '/') {
        errno = EISDIR;
        return false;
    }
    const size_t slash = fullPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : fullPath.substr(0, slash + 1);

    // The temporary file sits beside the target so that the rename stays on one file system.
    std::string temp = fullPath + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file private to its owner; give it the mode an ordinary file gets.
    int error = 0;
    if (::fchmod(fd, 0644) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.c_str(), fullPath.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        errno = error;  // the reason, for the caller's log line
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
