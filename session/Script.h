#pragma once
// The driver's script: one command a line, '#' starts a comment.
//   wait S | frames N | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 S
//   tapnode FILE [K] | downnode FILE [K] | upnode FILE [K]
//   key back | key N | background | foreground | dump FILE|- | screenshot FILE | banner H | quit
// X and Y are design units as seen on screen (origin bottom-left). The node commands touch the
// centre of the on-screen box of the K-th (default 1st) drawn node showing FILE, found in the
// frame the command runs. FILE is the rest of the line (spaces included) up to an optional
// trailing whole number K, or a name in double quotes (for a name that itself ends in a number).
//
// Every number is checked before it is stored: coordinates and heights are finite and fit a
// float; waits, drags and frame counts are at most kMaxScriptSeconds (ten simulated days); a
// count fits its type. A NUL byte outside a comment makes the line bad, as does anything else
// that is not a whole command. A line longer than budget::kScriptLineBytes is bad before it is
// held whole, and a node command's FILE is at most budget::kScriptNameBytes.
#include <istream>
#include <optional>
#include <string>
#include <vector>

// The longest a wait, a drag or a frames command may take: ten simulated days.
inline constexpr long kMaxScriptSeconds = 10L * 24 * 60 * 60;
inline constexpr long kMaxScriptFrames = kMaxScriptSeconds * 60;

struct ScriptCommand {
    enum class Kind {
        Wait, Frames, Tap, Down, Move, Up, Drag, TapNode, DownNode, UpNode,
        Key, Background, Foreground, Dump, Quit, Screenshot, Banner
    };
    Kind kind;
    int line = 0;
    std::vector<float> numbers;  // coordinates and seconds
    long frames = 0;             // wait (converted) and frames
    int key = 0;
    std::string file;            // dump, screenshot and the node commands
    long index = 1;              // the node commands: which of the nodes showing `file`, from 1

    // Whether the command writes a file: a screenshot, or a dump to a file (not `dump -`).
    bool writesFile() const { return kind == Kind::Screenshot || (kind == Kind::Dump && file != "-"); }
};

// Parses one line; nullopt for a blank or comment line. A bad line sets `error`.
std::optional<ScriptCommand> parseScriptLine(const std::string& text, int line, std::string& error);
