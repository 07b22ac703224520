/*
 * Turns one script line into a command, or into an error text that names the line. The line is cut
 * at its comment and split into words; the first word picks a branch, which checks its arguments
 * with the strict converters above and fills in the command. Nothing is run here, and no state is
 * kept between lines.
 */
#include "Script.h"

#include <cerrno>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "Excerpt.h"
#include "platform/Budgets.h"

namespace {

// A finite number that fits a float.
bool toNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod() stops at the first character it can't use, so "12x" is caught by the end pointer.
    // The range is tested while the value is still a double, before it is narrowed.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return false;
    out = float(v);
    return true;
}

// A whole number from 0 to `most`, digits only.
bool toCount(const std::string& s, long& out, long most = LONG_MAX) {
    // strtol() itself would accept leading spaces and a sign; this test refuses them first.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno == ERANGE || end != s.c_str() + s.size() || v < 0 || v > most) return false;
    out = v;
    return true;
}

// Seconds of a wait or a drag as frames; false beyond the longest a command may take.
bool toFrames(float seconds, long& frames) {
    // The negated test also refuses NaN, for which every comparison is false.
    if (!(seconds >= 0) || seconds > float(kMaxScriptSeconds)) return false;
    // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is 1, and 0.005 s is 0.
    frames = std::lround(double(seconds) * 60.0);
    return true;
}

std::string trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

// A node command's arguments: FILE [K], FILE either in double quotes or the rest of the line
// up to an optional trailing count.
bool parseNodeArguments(const std::string& rest, std::string& file, long& index) {
    index = 1;
    std::string count;
    if (!rest.empty() && rest.front() == '"') {
        // In quotes a name may end in a number: "level 2" 3 means the third node showing level 2.
        // Whatever follows the closing quote must be a valid count or nothing.
        const size_t close = rest.find('"', 1);
        if (close == std::string::npos) return false;
        file = rest.substr(1, close - 1);
        count = trimmed(std::string_view(rest).substr(close + 1));
    } else {
        file = rest;
        // Without quotes, star.png 2 splits into a name and a count, while my star.png stays one
        // name because its last word is no number. A lone 2 has no space before it and is a name.
        const size_t space = rest.find_last_of(" \t");
        if (space != std::string::npos) {
            const std::string last = rest.substr(space + 1);
            // A signed number is taken as the count too, so that a bad count is an error
            // rather than part of the name.
            const size_t digits = last.find_first_not_of("+-") == 1 ? 1 : 0;
            if (last.size() > digits && last.find_first_not_of("0123456789", digits) == std::string::npos) {
                count = last;
                file = trimmed(std::string_view(rest).substr(0, space));
            }
        }
    }
    if (!count.empty() && (!toCount(count, index) || index < 1)) return false;
    return !file.empty() && file.size() <= engine::budget::kScriptNameBytes;
}

}  // namespace

// An empty result has two meanings, told apart by `error`: it is empty for a blank or comment line
// and filled for a bad one.
std::optional<ScriptCommand> parseScriptLine(const std::string& raw, int line, std::string& error) {
    // A # starts a comment anywhere, even within quotes.
    std::string text = raw.substr(0, raw.find('#'));
    error.clear();
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why + ": " + excerpt(raw);
        return std::nullopt;
    };
    // Nothing after a NUL may be read past unseen (the conversions below stop at one).
    if (text.find('\0') != std::string::npos) return fail("a NUL byte in the line");
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return std::nullopt;

    using K = ScriptCommand::Kind;
    // The kind is a placeholder that each accepted branch replaces; index 1 stands for commands
    // that take no count.
    ScriptCommand c{K::Quit, line, {}, 0, 0, {}, 1};
    const std::string& verb = words[0];
    const size_t args = words.size() - 1;
    // Wants exactly `n` arguments, all numbers, and stores them in the order written.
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
        // The count is checked first, so numbers[0] is read only when it exists.
        if (!numbers(1) || !toFrames(c.numbers[0], c.frames))
            return fail("wait wants seconds from 0 to " + std::to_string(kMaxScriptSeconds));
        c.kind = K::Wait;
    } else if (verb == "frames") {
        if (args != 1 || !toCount(words[1], c.frames, kMaxScriptFrames))
            return fail("frames wants a count from 0 to " + std::to_string(kMaxScriptFrames));
        c.kind = K::Frames;
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
        if (!numbers(2)) return fail(verb + " wants X Y");
        c.kind = verb == "tap" ? K::Tap : verb == "down" ? K::Down : verb == "move" ? K::Move : K::Up;
    } else if (verb == "tapnode" || verb == "downnode" || verb == "upnode") {
        // Taken from the text rather than from the words, so that spaces within a file name
        // survive. Only blanks can stand before the verb, so find() hits the verb itself.
        const std::string rest = trimmed(std::string_view(text).substr(text.find(verb) + verb.size()));
        if (!parseNodeArguments(rest, c.file, c.index))
            return fail(verb + " wants FILE (at most " + std::to_string(engine::budget::kScriptNameBytes) +
                        " bytes) and a count K from 1");
        c.kind = verb == "tapnode" ? K::TapNode : verb == "downnode" ? K::DownNode : K::UpNode;
    } else if (verb == "drag") {
        if (!numbers(5) || !toFrames(c.numbers[4], c.frames))
            return fail("drag wants X1 Y1 X2 Y2 S, S from 0 to " + std::to_string(kMaxScriptSeconds));
        c.kind = K::Drag;
        // A drag of 0 seconds still gets one frame.
        c.frames = std::max(1L, c.frames);
    } else if (verb == "key") {
        long code = 0;
        if (args != 1) return fail("key wants back or a key code");
        if (words[1] == "back") code = 6;
        else if (!toCount(words[1], code, 100000)) return fail("key wants back or a key code");
        c.kind = K::Key;
        c.key = int(code);
    } else if (verb == "background" || verb == "foreground" || verb == "quit") {
        if (args != 0) return fail(verb + " takes nothing");
        c.kind = verb == "background" ? K::Background : verb == "foreground" ? K::Foreground : K::Quit;
    } else if (verb == "banner") {
        if (!numbers(1)) return fail("banner wants the banner's height");
        c.kind = K::Banner;
    } else if (verb == "dump" || verb == "screenshot") {
        // The file is a single word here: a name with spaces counts as several arguments and is
        // refused.
        if (args != 1) return fail(verb + " wants a file");
        c.kind = verb == "dump" ? K::Dump : K::Screenshot;
        c.file = words[1];
    } else {
        return fail("unknown command " + excerpt(verb.substr(0, 40)));
    }
    return c;
}
