/*
 * Places a 40 by 40 frame in points by dividing the screen size by Screen_Scale; the corner case
 * leaves a margin of 2.
 */
#include "Game/app/ScreenMetrics.h"

IndicatorFrame ComputeIndicatorFrame(bool centred)
{
    IndicatorFrame f{0, 0, 40, 40};
    if (centred) {
        f.x = (int)((float)(SCREEN_WIDTH / 2) / Screen_Scale) - 20;
        f.y = (int)((float)(SCREEN_HEIGHT / 2) / Screen_Scale) - 20;
    } else {
        f.x = (int)((float)SCREEN_WIDTH / Screen_Scale) - 42;
        f.y = (int)((float)SCREEN_HEIGHT / Screen_Scale) - 42;
    }
    return f;
}
