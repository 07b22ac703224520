#include "platform/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Log.h"

namespace engine {

namespace {

std::string asDirectory(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileUtils::ReadStatus::Missing
                                                   : FileUtils::ReadStatus::Unreadable;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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
    std::lock_guard lock(mutex_);
    searchPaths_ = std::move(paths);
    resolved_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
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
    writablePath_ = std::move(path);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(mutex_);
    return writablePath_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    std::lock_guard lock(mutex_);
    if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
    return resolved_.emplace(name, searchLocked(name)).first->second;
}

std::string FileUtils::searchLocked(const std::string& name) const {
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    auto found = [&](const std::string& dir, std::string& path) {
        if (dir.empty()) return false;
        path = dir + name;
        return isRegularFile(path);
    };
    std::string path;
    for (const auto& dir : searchPaths_)
        if (found(dir, path)) return path;
    return found(resourceRoot_, path) ? path : "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

template <class Buffer>
std::optional<Buffer> FileUtils::load(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    Buffer data;
    switch (path.empty() ? ReadStatus::Missing : readFile(path, data)) {
        case ReadStatus::Ok: return data;
        case ReadStatus::Missing: logAssetMissing(name); break;
        case ReadStatus::Unreadable: logAssetUnreadable(name); break;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    return load<std::vector<uint8_t>>(name);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    return load<std::string>(name);
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::string& out) {
    return readInto(fullPath, out);
}

FileUtils::ReadStatus FileUtils::readFile(const std::string& fullPath, std::vector<uint8_t>& out) {
    return readInto(fullPath, out);
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, std::string_view data) {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    const size_t slash = fullPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : fullPath.substr(0, slash + 1);

    // The temporary file sits beside the target so that the rename stays on one file system.
    std::string temp = fullPath + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file private to its owner; give it the mode an ordinary file gets.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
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
