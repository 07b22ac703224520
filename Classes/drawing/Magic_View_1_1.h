#pragma once
// The second magic colouring picture, in nineteen parts; its buttons to the other two pictures answer as the touch begins.
#include "drawing/MagicViewKit.h"

class Magic_View_1_1 : public MagicViewKit::View<Magic_View_1_1> {
public:
    static constexpr const char* kClassName = scenes::Magic_View_1_1;
    static const MagicViewKit::Picture& picture();
};
