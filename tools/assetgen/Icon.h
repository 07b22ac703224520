#pragma once
// The program's icon: a baby's face on a sky-blue rounded square, drawn as PNG at any size and
// written as SVG from the same shapes, so the pictures at every size and the scalable one agree.
#include <string>

#include "render/Image.h"

namespace assetgen {

// The sizes of the PNG icons the generator writes (desktop themes and the web app's manifest).
inline constexpr int kIconSizes[] = {48, 128, 192, 256, 512};

engine::Image drawIcon(int size);
std::string iconSvg();

}  // namespace assetgen
