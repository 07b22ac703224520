/*
 * Reads script lines as plain text to answer two questions about them: which files they write, and
 * where the closing run of frameless lines begins. Both answers rest on the same word splitter, so
 * a comment never counts as a word, and neither keeps any state between calls.
 */
#include "ScriptOutline.h"

#include <algorithm>
#include <sstream>

namespace {

// The line's words, up to its comment ('#'), as the script's reader splits them.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool passesNoFrame(const std::string& line) {
    static const char* const kVerbs[] = {"dump", "screenshot", "background", "foreground", "banner", "quit"};
    const std::vector<std::string> words = wordsOf(line);
    return words.empty() ||
           std::any_of(std::begin(kVerbs), std::end(kVerbs), [&](const char* verb) { return words[0] == verb; });
}

}  // namespace

std::vector<ScriptFile> scriptFilesWritten(const std::vector<std::string>& lines) {
    std::vector<ScriptFile> files;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = wordsOf(line);
        // A trailing comment is gone by now, so "dump a.json # end" still counts two words.
        if (words.size() != 2 || (words[0] != "screenshot" && words[0] != "dump") || words[1] == "-") continue;
        const auto named = [&](const ScriptFile& f) { return f.path == words[1]; };
        // The first mention fixes the kind: a later screenshot to a path already dumped leaves
        // picture false.
        if (std::none_of(files.begin(), files.end(), named)) files.push_back({words[1], words[0] == "screenshot"});
    }
    return files;
}

size_t scriptTrailingStart(const std::vector<std::string>& lines) {
    // Walks back from the end: if only the last two of three lines pass no frame, start goes 3, 2,
    // 1. It reaches 0 when no line passes any.
    size_t start = lines.size();
    while (start > 0 && passesNoFrame(lines[start - 1])) --start;
    return start;
}
