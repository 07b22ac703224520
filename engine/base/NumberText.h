#pragma once
// Floating-point numbers as text, the same in every build: the shortest text that reads back to
// exactly the same number (std::to_chars' plain format: fixed or scientific, whichever is
// shorter, fixed on a tie), and the strict reading of such text (std::from_chars' general
// format: the whole string, no blanks, no '+', a '.' whatever the locale). Some standard
// libraries lack the floating-point std::to_chars and std::from_chars; files written by one
// build must read the same in another.
#include <string>
#include <string_view>

namespace engine {

std::string shortestText(double v);
std::string shortestText(float v);

// False (and `out` unchanged) when `text` is not wholly a number or is out of the type's range
// (overflow, or a non-zero value that rounds to zero).
bool parseNumberText(std::string_view text, double& out);
bool parseNumberText(std::string_view text, float& out);

}  // namespace engine
