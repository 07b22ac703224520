#pragma once
// The third magic colouring picture, in twelve parts; it leads to the other two pictures and back to the drawing page.
#include "drawing/MagicViewKit.h"

class Magic_View_2 : public MagicViewKit::View<Magic_View_2> {
public:
    static constexpr const char* kClassName = scenes::Magic_View_2;
    static const MagicViewKit::Picture& picture();
};
