#pragma once
// The menus of activity thumbnails (the hub's and the kitchen's): thumbnails that pop in one
// after another, each with a short click, breathe, and open their activity behind the host's
// full-screen ad when tapped.
//
//   const ThumbnailMenu::Thumbnail kThumbnails[] = {
//       {"Food_Thumb_1.png", {824, 650}, {794, 640}, scenes::BabyFood}, ...};
//   ThumbnailMenu::build(this, kThumbnails, thumbnails, {.firstPopDelay = 0.1f});
//   ThumbnailMenu::openTapped(this, kThumbnails, thumbnails, touchPoint);   // in touch-ended
#include <span>

#include "base/Math.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace ThumbnailMenu {

struct Thumbnail {
    const char* file;
    engine::Vec2 wideScreenPosition;  // farther out, since the layer is squeezed on wide screens
    engine::Vec2 position;
    const char* opens;  // the scene name
};

struct Look {
    float firstPopDelay = 0;
    // The hub's thumbnails breathe once popped; the kitchen's breathe from the start, beside
    // the pop.
    bool breatheFromTheStart = false;
};

// The thumbnails of `rows`, each at scale 0 until it pops, added to `parent` into `out` (as
// long as `rows`), placed for the screen.
void build(engine::Node* parent, std::span<const Thumbnail> rows, std::span<engine::Sprite*> out, const Look& look);

// The first thumbnail (in `order`, by default the rows' order) that `point` hits leaves for its
// scene behind the host's ad; whether one did.
bool openTapped(engine::Node* scene, std::span<const Thumbnail> rows, std::span<engine::Sprite* const> thumbnails,
                engine::Vec2 point, std::span<const int> order = {});

}  // namespace ThumbnailMenu
