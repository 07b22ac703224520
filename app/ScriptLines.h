#pragma once
// The lines of a script file or stream, for the hosts that read one (the driver, the page): the
// game checks and applies each line (nursery_script_check, nursery_script_line).
#include <istream>
#include <string>

// Reads the next line (without its '\n') as std::getline does, but never holds more than the
// longest line a script may have (NURSERY_SCRIPT_LINE_BYTES): a longer one is Bad, with `error`
// giving its number.
enum class ScriptRead { Line, End, Bad };
ScriptRead readScriptLine(std::istream& in, std::string& line, int number, std::string& error);
