#pragma once
// The driver's script: one command a line, '#' starts a comment.
//   wait S | frames N | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 S
//   key back | key N | background | foreground | dump FILE|- | screenshot FILE | banner H | quit
// X and Y are design units as seen on screen (origin bottom-left).
#include <istream>
#include <optional>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind { Wait, Frames, Tap, Down, Move, Up, Drag, Key, Background, Foreground, Dump, Quit, Screenshot, Banner };
    Kind kind;
    int line = 0;
    std::vector<float> numbers;  // coordinates and seconds
    long frames = 0;             // wait (converted) and frames
    int key = 0;
    std::string file;            // dump and screenshot
};

// Parses one line; nullopt for a blank or comment line. A bad line sets `error`.
std::optional<ScriptCommand> parseScriptLine(const std::string& text, int line, std::string& error);
