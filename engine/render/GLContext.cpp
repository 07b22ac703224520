/*
 * Fits a shape into an area by trying the full height first, falling back to the full width when
 * that would be too wide.
 */
#include "render/GLContext.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect fitPicture(Size area, Size shape) {
    const Rect whole(0, 0, area.width, area.height);
    if (!(area.width > 0 && area.height > 0 && shape.width > 0 && shape.height > 0)) return whole;
    const double aspect = double(shape.width) / double(shape.height);
    const double fittedWidth = std::round(double(area.height) * aspect);
    if (std::fabs(fittedWidth - area.width) <= 1) return whole;
    if (fittedWidth < area.width) {  // wider than the shape: bands left and right
        // Rounding down leaves the odd pixel on the right: 4:3 in 1000x500 gives width 667, left
        // 166.
        const float left = std::floor((area.width - float(fittedWidth)) / 2);
        return Rect(left, 0, float(fittedWidth), area.height);
    }
    // An extremely wide shape could round to zero height; one row is kept.
    const float height = float(std::max(1.0, std::round(double(area.width) / aspect)));
    const float top = std::floor((area.height - height) / 2);  // taller: bands above and below
    return Rect(0, top, area.width, height);
}

}  // namespace engine
