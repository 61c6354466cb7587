#pragma once

namespace platform {

// Where the layout screen is drawn in a window: scaled as large as the window allows with its
// aspect kept, centred, with bands on the two sides the layout does not fill. In window pixels,
// the origin at the top left.
struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Sizes below 1 count as 1.
LayoutRect FitLayout(int windowWidth, int windowHeight, int layoutWidth, int layoutHeight);

} // namespace platform
