/*
 * Describes one colouring picture as constant data, its part positions, file name patterns and two
 * buttons, from which the shared board builds and runs the scene.
 */
#include "drawing/Magic_View.h"


using MagicViewKit::Part;

namespace {

// Part k at k - 1; each drawn at z k.
constexpr Part kParts[] = {
    {{512, 640}, 1},       {{480, 640}, 2},       {{250, 600}, 3},     {{513, 254.5f}, 4},  {{767, 577}, 5},
    {{1007, 521}, 6},      {{1008, 331.5f}, 7},   {{117, 677}, 8},     {{-88, 641.5f}, 9},  {{40, 475}, 10},
    {{166.5f, 210.5f}, 11}, {{784, 171.5f}, 12},  {{479.5f, 380.5f}, 13}, {{79.5f, 184.5f}, 14}, {{502.5f, 517.5f}, 15},
    {{133.5f, 420}, 16},   {{896.5f, 334.5f}, 17}, {{632, 178}, 18},
};

}  // namespace

const MagicViewKit::Picture& Magic_View::picture() {
    // Static because the board keeps a pointer to this object, whose parts span in turn points
    // into kParts.
    static const MagicViewKit::Picture kPicture{
        .linePictures = "Wireframe_Pages_%d.png",
        .colourPictures = "Coloring_Pages_%d.png",
        .parts = kParts,
        .first = {"Magic_Btn2.png", scenes::Magic_View_1_1},
        .second = {"Magic_Btn3.png", scenes::Magic_View_2},
    };
    return kPicture;
}
