#pragma once
// One placeholder picture: a shape in its colour with a dark outline, a large label and its own
// name written small, as the manifest's look column (or a skeleton attachment) describes it.
#include <optional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Geometry.h"
#include "Manifest.h"
#include "Text.h"

namespace assetgen {

struct PictureDesign {
    std::string name;  // written small on the picture
    int width = 0, height = 0;
    ShapeForm shape;
    Rgb colour{0.8f, 0.8f, 0.8f};
    Rgb outline{32 / 255.0f, 32 / 255.0f, 32 / 255.0f};
    float alpha = 1;
    bool lineart = false;          // outlines in `colour` on transparency
    std::optional<Rgb> lineFill;   // lineart: the interior's colour
    std::optional<Box> draw;       // the shape only inside this box
    std::vector<Box> holes;        // transparent windows
    enum class Style { Normal, HitArea, Plain } style = Style::Normal;
    std::string label;             // written large
    // A frame of an animation: frame `frame` of `frames`, and how the frames differ.
    int frame = 0, frames = 0;
    std::string vary;              // level, shift or rotate
};

// The design of a picture row of the manifest (image, lineart or frames). False with `error`
// for a look that cannot be drawn.
bool pictureFromRow(const ManifestRow& row, PictureDesign& out, std::string& error);

// Reads the look items a picture understands (shape, color, alpha, dir, ...) from `look` into
// `out`, which already has its name and size.
bool applyLook(const Look& look, PictureDesign& out, std::string& error);

// Draws the picture. False with `error` when the shape cannot be built.
bool drawPicture(const PictureDesign& design, TextPainter& text, engine::Image& out, std::string& error);

}  // namespace assetgen
