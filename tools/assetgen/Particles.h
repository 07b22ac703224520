#pragma once
// Placeholder particle definitions: the property-list ".plist" format with the common particle
// keys, each with its small white texture embedded (gzip + base64 PNG) so that a file stands
// alone and the particle colours tint it.
#include <string>

#include "Manifest.h"
#include "render/Image.h"

namespace assetgen {

// The plist text of a particle row, and a picture for the contact sheet: the texture tinted
// with the start colour, enlarged. False, with `error`, for a look it cannot make.
bool buildParticlePlist(const ManifestRow& row, std::string& out, engine::Image& preview, std::string& error);

}  // namespace assetgen
