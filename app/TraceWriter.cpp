/*
 * Sends each trace line to a descriptor unbuffered and keeps the first error in error_, which
 * silences later writes and decides what finish returns.
 */
#include "TraceWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "Excerpt.h"

TraceWriter::TraceWriter(int fd, std::string name, WriteFn write)
    : fd_(fd), name_(std::move(name)), write_(write ? std::move(write) : WriteFn(&::write)) {}

TraceWriter::~TraceWriter() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
}

void TraceWriter::write(const std::string& text) {
    if (error_) return;
    // Text and newline are joined first so that one call can carry both.
    std::string line = text;
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = write_(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing would loop for ever: a device that takes nothing is an error.
            error_ = n < 0 ? errno : EIO;
            return;
        }
        // If 4 of 10 bytes were taken, the next pass offers the other 6.
        rest.remove_prefix(size_t(n));
    }
}

bool TraceWriter::finish() {
    if (!error_ && fd_ > STDERR_FILENO && ::close(fd_) != 0) error_ = errno;
    // Keeps the destructor from closing the same number again.
    if (fd_ > STDERR_FILENO) fd_ = -1;
    return !error_;
}

// Meaningful only after a failure, since the reason comes from error_.
std::string TraceWriter::why() const {
    return "cannot write the trace to " + excerpt(name_) + ": " + std::strerror(error_);
}
