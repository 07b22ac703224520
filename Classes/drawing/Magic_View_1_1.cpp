/*
 * Supplies the data for a nineteen-part picture, so the board celebrates once eighteen parts are
 * coloured.
 */
#include "drawing/Magic_View_1_1.h"


using MagicViewKit::Part;

namespace {

// Part k at k - 1; each drawn at z k, except parts 3 and 7.
constexpr Part kParts[] = {
    {{512, 384}, 1},      {{510, 319}, 2},   {{198, 450}, 10},  {{612.5f, 647.5f}, 4}, {{10, 687}, 5},
    {{927.5f, 562.5f}, 6}, {{230, 707.5f}, 17}, {{512, 322}, 8}, {{512, 161}, 9},      {{138, 55}, 10},
    {{277, 290}, 11},     {{589, 411}, 12},  {{625, 171}, 13},  {{822, 221}, 14},      {{502, 277}, 15},
    {{387, 224}, 16},     {{726, 344}, 17},  {{921, 271}, 18},  {{192, 123.5f}, 19},
};

// Replaces the default 1000, yet still draws the exit above the parts (at most 19), the buttons
// (20) and the bursts (50).
constexpr int kExitZ = 100;
constexpr float kWideScreenScaleX = 0.76f;

}  // namespace

const MagicViewKit::Picture& Magic_View_1_1::picture() {
    // With buttonsOnTouchBegan the board checks the buttons before it colours, so the touch that
    // reveals them cannot also press one.
    static const MagicViewKit::Picture kPicture{
        .linePictures = "Magic_White_%d.png",
        .colourPictures = "Magic_Color_%d.png",
        .parts = kParts,
        .first = {"Magic_Btn1.png", scenes::Magic_View},
        .second = {"Magic_Btn3.png", scenes::Magic_View_2},
        .buttonsOnTouchBegan = true,
        .exitZ = kExitZ,
        .wideScreenScaleX = kWideScreenScaleX,
        .fullScreenAdOnCreation = true,
    };
    return kPicture;
}
