/*
 * Takes bytes straight from the stream's buffer, so an overlong line is refused before it is
 * stored whole.
 */
#include "ScriptLines.h"

#include "Excerpt.h"
#include "nursery/nursery.h"

ScriptRead readScriptLine(std::istream& in, std::string& line, int number, std::string& error) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || !in.good()) return ScriptRead::End;
    // Tells a last line without '\n' from the end: "a\nb" gives two lines, then End.
    for (bool any = false;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return any ? ScriptRead::Line : ScriptRead::End;
        }
        any = true;
        if (c == '\n') return ScriptRead::Line;
        // Tested after the newline, so a line of exactly the limit passes. On Bad the rest of the
        // line stays unread.
        if (line.size() >= NURSERY_SCRIPT_LINE_BYTES) {
            error = "line " + std::to_string(number) + ": longer than " +
                    std::to_string(NURSERY_SCRIPT_LINE_BYTES) + " bytes: " + excerpt(line);
            return ScriptRead::Bad;
        }
        line += char(c);
    }
}
