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

namespace {

// The length of the well-formed UTF-8 sequence that starts at s[i], or 0 when none does (a
// stray continuation byte, a byte UTF-8 never uses, an overlong form, a surrogate, a code
// point past U+10FFFF, or a sequence cut short).
size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;   // shorter forms are overlong
        if (lead == 0xed) high = 0x9f;  // beyond are the surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;   // overlong
        if (lead == 0xf4) high = 0x8f;  // past U+10FFFF
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xbf) return 0;
    return length;
}

// Appends `s` with backslashes, line breaks, tabs, other control bytes and every byte that is
// not part of well-formed UTF-8 escaped (\\, \n, \r, \t, \xHH), and the double quote too when
// `quote`: the line stays one line, prints nothing but text, and is valid UTF-8.
void appendEscaped(std::string& out, std::string_view s, bool quote) {
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < s.size();) {
        const char ch = s[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            if (const size_t n = utf8SequenceLength(s, i)) {
                out.append(s.substr(i, n));
                i += n;
                continue;
            }
        }
        ++i;
        switch (ch) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (quote && ch == '"') {
                    out += "\\\"";
                } else if (c < 0x20 || c >= 0x7f) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
}

}  // namespace

std::string quoted(std::string_view s) {
    std::string out = "\"";
    out.reserve(s.size() + 2);
    appendEscaped(out, s, true);
    return out += '"';
}

std::string escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    appendEscaped(out, s, false);
    return out;
}

}  // namespace engine::trace
