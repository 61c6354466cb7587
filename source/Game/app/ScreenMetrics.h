#pragma once
#include "Common/screen/ScreenMetrics.h"

// The busy indicator's 40 x 40 point frame: centred, or in the bottom-right corner.
struct IndicatorFrame {
    int x;
    int y;
    int width;
    int height;
};
IndicatorFrame ComputeIndicatorFrame(bool centred);
