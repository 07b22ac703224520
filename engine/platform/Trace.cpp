/*
 * Stamps event text with the frame time and hands it to the installed sink. The sink and the frame
 * count share one mutex, so threads can emit while the driver changes either. quoted and escaped
 * touch none of that state and only prepare text.
 */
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
    // The sink runs with this mutex held, which keeps lines whole and in order. The mutex is not
    // recursive, so a sink must not call emit, enabled, frames or the setters here.
    std::lock_guard lock(state().mutex);
    if (!state().sink) return;
    char time[32];
    // 90 frames give "1.500 ".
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

std::string escaped(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // Unsigned, so that bytes from 0x80 up, such as those of UTF-8 text, are not negative and
        // do not count as below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    // High digit first: byte 0x1b gives 1, then 11, written as \x1b.
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

}  // namespace engine::trace
