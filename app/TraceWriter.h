#pragma once
// The trace's file (or standard output). Each line goes out whole in one write as it is made,
// so a run killed at any moment leaves every line up to its last one, and nothing waits in a
// buffer while a host dialog is open. A short write is followed by the rest, a write cut short
// by a signal (EINTR) is made again; the first failed write (a full disk, a closed pipe) is
// remembered, and the run ends on it.
//
//   TraceWriter trace(STDOUT_FILENO, "standard output");
//   trace.write("0.000 start seed=1 …");
//   if (!trace.finish()) std::cerr << trace.why() << '\n';
#include <sys/types.h>

#include <functional>
#include <string>

class TraceWriter {
public:
    // write(2), or a stand-in for tests.
    using WriteFn = std::function<ssize_t(int fd, const void* data, size_t size)>;

    // `fd` is closed by the writer when it is not a standard stream.
    TraceWriter(int fd, std::string name, WriteFn write = {});
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Writes `text` and a newline; nothing once a write has failed.
    void write(const std::string& text);
    // Closes the file, which also catches what a final close reports (a full disk on some file
    // systems). False when any write or the close failed.
    bool finish();
    bool failed() const { return error_ != 0; }
    // "cannot write the trace to NAME: REASON".
    std::string why() const;

private:
    int fd_;
    std::string name_;
    WriteFn write_;
    int error_ = 0;
};
