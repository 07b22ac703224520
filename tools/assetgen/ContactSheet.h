#pragma once
// Sheets for looking a pack over: pictures in a grid, each on a checkerboard (so transparency
// shows) with its name under it, grouped in titled sections. A sheet is opaque and large, so
// it is written as an RGB PNG with quick compression rather than through the pack's encoder.
#include <string>
#include <vector>

#include "Text.h"
#include "render/Image.h"

namespace assetgen {

struct SheetEntry {
    std::string caption;
    engine::Image picture;  // at most cell × cell; an empty picture leaves its cell blank
};

struct SheetSection {
    std::string title;
    std::vector<SheetEntry> entries;
};

// Draws the sections, `columns` cells a row, and writes the sheet to `path`.
bool writeSheet(const std::vector<SheetSection>& sections, int cell, int columns, TextPainter& text,
                const std::string& path, std::string& error);

}  // namespace assetgen
