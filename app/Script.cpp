/*
 * Turns one line of script text into a checked command. The text is cut at '#' and split on
 * whitespace, then the first word picks a branch that checks the argument count and values before
 * filling the command. An empty result means either a blank line or a bad one, and only a
 * non-empty error tells them apart.
 */
#include "Script.h"

#include <cmath>
#include <sstream>

namespace {

// strtod stops at the first character it can't use, so the word counts only if the whole of it was
// read: "1.5x" fails. It also reads "nan" and "inf", which the finite test turns away.
bool toNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

bool toCount(const std::string& s, long& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

std::optional<ScriptCommand> parseScriptLine(const std::string& raw, int line, std::string& error) {
    // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a word cuts
    // there too: "dump a#b" names the file "a".
    std::string text = raw.substr(0, raw.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    error.clear();
    if (words.empty()) return std::nullopt;

    using K = ScriptCommand::Kind;
    // Quit is only a placeholder: a branch either sets the kind or returns through fail.
    ScriptCommand c{K::Quit, line, {}, 0, 0, {}};
    const std::string& verb = words[0];
    const size_t args = words.size() - 1;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why + ": " + raw;
        return std::nullopt;
    };
    // The count is checked first, so after a true result c.numbers holds exactly n values and the
    // callers may index it.
    auto numbers = [&](size_t n) {
        if (args != n) return false;
        for (size_t i = 1; i <= n; ++i) {
            float v;
            if (!toNumber(words[i], v)) return false;
            c.numbers.push_back(v);
        }
        return true;
    };

    if (verb == "wait") {
        if (!numbers(1) || c.numbers[0] < 0) return fail("wait wants seconds");
        c.kind = K::Wait;
        // Seconds become frames at 60 a second, rounded to the nearest: 0.5 gives 30, 0.001 gives
        // 0.
        c.frames = std::lround(double(c.numbers[0]) * 60.0);
    } else if (verb == "frames") {
        if (args != 1 || !toCount(words[1], c.frames)) return fail("frames wants a count");
        c.kind = K::Frames;
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
        if (!numbers(2)) return fail(verb + " wants X Y");
        c.kind = verb == "tap" ? K::Tap : verb == "down" ? K::Down : verb == "move" ? K::Move : K::Up;
    } else if (verb == "drag") {
        if (!numbers(5) || c.numbers[4] < 0) return fail("drag wants X1 Y1 X2 Y2 S");
        c.kind = K::Drag;
        // A drag lasts at least one frame, even when its S is 0.
        c.frames = std::max(1L, std::lround(double(c.numbers[4]) * 60.0));
    } else if (verb == "key") {
        long code = 0;
        if (args != 1) return fail("key wants back or a key code");
        if (words[1] == "back") code = 6;
        else if (!toCount(words[1], code) || code > 100000) return fail("key wants back or a key code");
        c.kind = K::Key;
        c.key = int(code);
    } else if (verb == "background" || verb == "foreground" || verb == "quit") {
        if (args != 0) return fail(verb + " takes nothing");
        c.kind = verb == "background" ? K::Background : verb == "foreground" ? K::Foreground : K::Quit;
    } else if (verb == "banner") {
        if (!numbers(1)) return fail("banner wants the banner's height");
        c.kind = K::Banner;
    } else if (verb == "dump" || verb == "screenshot") {
        if (args != 1) return fail(verb + " wants a file");
        c.kind = verb == "dump" ? K::Dump : K::Screenshot;
        c.file = words[1];
    } else {
        return fail("unknown command " + verb);
    }
    return c;
}
