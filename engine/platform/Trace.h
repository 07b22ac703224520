#pragma once
// The trace: one observable event a line, each prefixed with the time of the frame it happened
// in (frames / 60, three decimals). The driver installs a sink; without one nothing is written.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/NumberFormat.h"

namespace engine::trace {

using Sink = std::function<void(const std::string& line)>;

void setSink(Sink sink);
bool enabled();
// The number of frames that have passed; the driver sets it before each frame.
void setFrames(uint64_t frames);
uint64_t frames();

// Writes "<time> <text>". Safe to call from any thread.
void emit(std::string_view text);

// A number as the trace writes it (see formatNumber): 1.0 -> "1", 0.020 -> "0.02".
inline std::string num(double v) { return formatNumber(v); }
inline std::string boolean(bool b) { return b ? "true" : "false"; }
// Text as it is, but with backslashes, line breaks, tabs and other control bytes (DEL too)
// escaped (\\, \n, \r, \t, \xHH), and each byte that is not part of well-formed UTF-8 as
// \xHH, so that it cannot break or garble a line and the line stays valid UTF-8.
std::string escaped(std::string_view s);
// A file name or text in double quotes, escaped as escaped() does and its quotes as \".
std::string quoted(std::string_view s);

}  // namespace engine::trace
