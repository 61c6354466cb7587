/*
 * Holds the layout globals and recomputes them together from the screen size, so readers see a
 * matching set only after SetScreenMetrics returns.
 */
#include "Common/screen/ScreenMetrics.h"

#include <algorithm>

float Screen_Scale = 1.0f;
int SCREEN_WIDTH = 480;
int SCREEN_HEIGHT = 320;
float scaling_X = 1.0f;
float scaling_Y = 1.0f;
float scaling_X_swf = 0.0f;
float scaling_Y_swf = 0.0f;
float res_2_screen_offset_X_swf = 0.0f;
float res_2_screen_offset_Y_swf = 0.0f;
float res_2_fullscreenres_offset_X_swf = 0.0f;
float res_2_fullscreenres_offset_Y_swf = 0.0f;

void SetScreenMetrics(int pointsWidth, int pointsHeight, float scale)
{
    Screen_Scale = scale > 0.0f ? scale : 1.0f;
    SCREEN_WIDTH = (int)((float)pointsWidth * Screen_Scale);
    SCREEN_HEIGHT = (int)(Screen_Scale * (float)pointsHeight);
    scaling_X = (float)SCREEN_WIDTH / 480.0f;
    scaling_Y = (float)SCREEN_HEIGHT / 320.0f;

    // The smaller ratio makes a 960 by 640 stage fit both ways; the half converts from the 480 by
    // 320 base.
    const float s = std::min(scaling_X, scaling_Y) * 0.5f;
    scaling_X_swf = s;
    scaling_Y_swf = s;
    const float w = (float)SCREEN_WIDTH;
    const float h = (float)SCREEN_HEIGHT;
    res_2_screen_offset_X_swf = 0.0f;
    res_2_screen_offset_Y_swf = 0.0f;
    res_2_fullscreenres_offset_X_swf = 0.0f;
    res_2_fullscreenres_offset_Y_swf = 0.0f;
    // The longer direction gets the centring margin, once in pixels and once in stage units: 2272
    // by 1280 pixels give s = 2 and offsets of 176 and 88.
    if (scaling_X > scaling_Y) {
        res_2_screen_offset_X_swf = (w - 960.0f * s) * 0.5f;
        res_2_fullscreenres_offset_X_swf = (w / h * 640.0f - 960.0f) * 0.5f;
    } else if (scaling_X < scaling_Y) {
        res_2_screen_offset_Y_swf = (h - 640.0f * s) * 0.5f;
        res_2_fullscreenres_offset_Y_swf = (h / w * 960.0f - 640.0f) * 0.5f;
    }
}
