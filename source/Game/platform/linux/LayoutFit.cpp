#include "Game/platform/linux/LayoutFit.h"

#include <algorithm>
#include <cmath>

namespace platform {

LayoutRect FitLayout(int windowWidth, int windowHeight, int layoutWidth, int layoutHeight)
{
    windowWidth = std::max(1, windowWidth);
    windowHeight = std::max(1, windowHeight);
    layoutWidth = std::max(1, layoutWidth);
    layoutHeight = std::max(1, layoutHeight);
    LayoutRect r;
    // Compared in integers, so a window of the layout's own aspect has no band at all.
    if ((long long)windowWidth * layoutHeight <= (long long)windowHeight * layoutWidth) {
        r.width = windowWidth;
        r.height = std::max(1, (int)std::lround((double)windowWidth * layoutHeight / layoutWidth));
    } else {
        r.height = windowHeight;
        r.width = std::max(1, (int)std::lround((double)windowHeight * layoutWidth / layoutHeight));
    }
    r.x = (windowWidth - r.width) / 2;
    r.y = (windowHeight - r.height) / 2;
    return r;
}

} // namespace platform
