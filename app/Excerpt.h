#pragma once
// Text from outside (a script line, an option's value) quoted in an error message: at most
// kExcerptBytes of it, with every byte that is not printable ASCII written as \xHH (and the
// backslash as \\), so that a message stays one short, readable line whatever was read.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kExcerptBytes = 200;

inline std::string excerpt(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    const std::string_view shown = text.substr(0, kExcerptBytes);
    for (const char ch : shown) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}
