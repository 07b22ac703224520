#pragma once
// What the page needs to know of a script's lines, each already checked by the game
// (nursery_script_check), without applying them: the game interprets them.
#include <string>
#include <vector>

struct ScriptFile {
    std::string path;
    bool picture = false;  // a screenshot's PNG, else a dump's JSON
};
// The files the lines write (`screenshot FILE`, `dump FILE`, not `dump -`), each once, in the
// order the script first names them.
std::vector<ScriptFile> scriptFilesWritten(const std::vector<std::string>& lines);

// Where the run of lines at the script's end that pass no frame begins (blank and comment lines,
// dump, screenshot, background, foreground, banner, quit): lines.size() when the last line
// passes frames.
size_t scriptTrailingStart(const std::vector<std::string>& lines);
