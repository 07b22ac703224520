#pragma once
// A picture of the screen as the player would see it now.
#include <string>

namespace engine {

// Draws the director's running scene at the frame's pixel size and writes it to `path` (as
// given: absolute, or relative to the working directory) as a PNG with straight alpha, written
// atomically. Where nothing covers the screen the picture is transparent. Draws only: no time
// passes and no frame is counted. False, with a log line saying why, under the null renderer
// or when the file cannot be written.
bool saveScreenshot(const std::string& path);

}  // namespace engine
