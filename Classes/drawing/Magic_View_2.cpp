/*
 * Supplies the data for a twelve-part picture, whose eleventh coloured part brings up the buttons.
 */
#include "drawing/Magic_View_2.h"


using MagicViewKit::Part;

namespace {

// Part k at k - 1; each drawn at z k.
constexpr Part kParts[] = {
    {{512, 384}, 1}, {{512, 531}, 2},   {{512, 350}, 3},   {{512, 447}, 4},  {{512, 143}, 5},  {{779, 680}, 6},
    {{78.5f, 669}, 7}, {{929, 524}, 8}, {{424, 446}, 9},   {{907, 264}, 10}, {{522, 231}, 11}, {{37, 189}, 12},
};

}  // namespace

const MagicViewKit::Picture& Magic_View_2::picture() {
    // The fields left out keep the Picture defaults: the buttons answer as the touch ends, the
    // exit stands at z 1000 and the wide-screen scale is 0.75.
    static const MagicViewKit::Picture kPicture{
        .linePictures = "Wireframe_1_Pages_%d.png",
        .colourPictures = "Coloring_1_Pages_%d.png",
        .parts = kParts,
        .first = {"Magic_Btn2.png", scenes::Magic_View_1_1},
        .second = {"Magic_Btn1.png", scenes::Magic_View},
        .fullScreenAdOnCreation = true,
    };
    return kPicture;
}
