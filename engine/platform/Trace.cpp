#include "platform/Trace.h"

#include <cstdio>
#include <mutex>

namespace engine::trace {

namespace {
struct State {
    std::mutex mutex;
    Sink sink;
    uint64_t frames = 0;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void setSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

bool enabled() {
    std::lock_guard lock(state().mutex);
    return bool(state().sink);
}

void setFrames(uint64_t frames) {
    std::lock_guard lock(state().mutex);
    state().frames = frames;
}

uint64_t frames() {
    std::lock_guard lock(state().mutex);
    return state().frames;
}

void emit(std::string_view text) {
    std::lock_guard lock(state().mutex);
    if (!state().sink) return;
    char time[32];
    std::snprintf(time, sizeof time, "%.3f ", double(state().frames) / 60.0);
    std::string line(time);
    line += text;
    state().sink(line);
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace engine::trace
