#pragma once
// Placeholder sounds: short synthesised effects and looping music, encoded as MP3 with
// libmp3lame (mono, constant bit rate, with the encoder's gapless-playback header and no ID3
// tag, so the bytes depend only on the samples).
#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

constexpr int kSampleRate = 44100;

// The samples (-1..1, kSampleRate a second) of a sound or music row. Looping rows join end to
// start without a step; music lasts a whole number of passes through its notes. False, with
// `error`, for a look it cannot play.
bool synthesize(const ManifestRow& row, std::vector<float>& samples, std::string& error);

// Encodes mono samples as MP3. False, with `error`, when the encoder fails.
bool encodeMp3(const std::vector<float>& samples, std::string& out, std::string& error);

}  // namespace assetgen
