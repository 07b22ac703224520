// The driver's trace writer: every line whole, whatever write(2) does on the way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "TraceWriter.h"

namespace {

// A stand-in for write(2) that plays a list of answers: a byte count to take at most, or a
// negative errno to fail with; after the list, everything is taken.
struct ScriptedDevice {
    explicit ScriptedDevice(std::vector<long> a) : answers(std::move(a)) {}
    std::vector<long> answers;
    size_t next = 0;
    std::string written;
    int calls = 0;

    // The returned function keeps a pointer to this device, so the device must outlive the writer
    // that uses it; the tests declare it first, so it is destroyed last.
    TraceWriter::WriteFn fn() {
        return [this](int, const void* data, size_t size) -> ssize_t {
            ++calls;
            // Each call uses up one answer, interrupted calls included.
            const long answer = next < answers.size() ? answers[next++] : long(size);
            if (answer < 0) {
                errno = int(-answer);
                return -1;
            }
            // An answer may exceed what is offered, hence the minimum. An answer of 0 takes
            // nothing and returns 0 without setting errno.
            const size_t n = std::min(size, size_t(answer));
            written.append(static_cast<const char*>(data), n);
            return ssize_t(n);
        };
    }
};

TEST(TraceWriter, EveryLineGoesOutWholeThroughShortAndInterruptedWrites) {
    // The two lines come to 41 bytes with their newlines. Ten answers of 3 take at most 30, so the
    // second case ends on writes that take all they are offered. In the third, EINTR must lead to
    // a retry, both before any byte is taken and in the middle of a line.
    const struct {
        const char* what;
        std::vector<long> answers;
    } cases[] = {
        {"all at once", {}},
        {"three bytes a write", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"interrupted, then the rest", {-EINTR, 4, -EINTR, -EINTR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDevice device(c.answers);
        // The scripted device ignores the descriptor, so -1 will do.
        TraceWriter trace(-1, "the device", device.fn());
        trace.write("0.000 start seed=1");
        trace.write("0.017 touch began 1 2");
        EXPECT_FALSE(trace.failed());
        EXPECT_EQ(device.written, "0.000 start seed=1\n0.017 touch began 1 2\n");
        EXPECT_TRUE(trace.finish());
    }
}

TEST(TraceWriter, TheFirstFailedWriteIsKeptAndEndsTheWriting) {
    // In the last case the list is used up after the 0, so a second try would succeed; failed()
    // being true shows that a write taking nothing counts as an error at once.
    const struct {
        const char* what;
        std::vector<long> answers;
        const char* reason;
    } cases[] = {
        {"a full disk after a part", {5, -ENOSPC}, "No space left on device"},
        {"a closed pipe", {-EPIPE}, "Broken pipe"},
        {"a device that takes nothing", {0}, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDevice device(c.answers);
        TraceWriter trace(-1, "trace.txt", device.fn());
        trace.write("0.000 start seed=1");
        EXPECT_TRUE(trace.failed());
        const int calls = device.calls;
        trace.write("0.017 never written");
        // The device would now accept everything, so only the writer's own memory of the failure
        // keeps the second line back.
        EXPECT_EQ(device.calls, calls);
        EXPECT_FALSE(trace.finish());
        // The reason is still the first failure's, after another write and finish(), and it
        // carries the name given to the constructor.
        EXPECT_EQ(trace.why(), std::string("cannot write the trace to trace.txt: ") + c.reason);
    }
}

// The real thing: /dev/full takes nothing.
TEST(TraceWriter, AFullDeviceIsReportedByName) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    // With no write function given, the line goes to the real descriptor.
    TraceWriter trace(fd, "/dev/full");
    trace.write("0.000 start seed=1");
    EXPECT_FALSE(trace.finish());
    EXPECT_NE(trace.why().find("No space left on device"), std::string::npos) << trace.why();
}

}  // namespace
