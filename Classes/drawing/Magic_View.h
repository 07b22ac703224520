#pragma once
// The first magic colouring picture, in eighteen parts; it leads to the other two pictures and back to the drawing page.
#include "drawing/MagicViewKit.h"

class Magic_View : public MagicViewKit::View<Magic_View> {
public:
    static constexpr const char* kClassName = scenes::Magic_View;
    static const MagicViewKit::Picture& picture();
};
