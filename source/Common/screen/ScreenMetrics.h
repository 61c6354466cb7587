#pragma once

// The screen metrics the whole program lays itself out by, the Flash player's display objects
// included. The initial values stand until the GL view computes them, before the application exists.
extern float Screen_Scale;
extern int SCREEN_WIDTH;
extern int SCREEN_HEIGHT;
extern float scaling_X;
extern float scaling_Y;
extern float scaling_X_swf;
extern float scaling_Y_swf;
extern float res_2_screen_offset_X_swf;
extern float res_2_screen_offset_Y_swf;
extern float res_2_fullscreenres_offset_X_swf;
extern float res_2_fullscreenres_offset_Y_swf;

// Sets every metric from the landscape screen size in points and the points-to-pixels
// scale (1 where the platform has none). A scale of 0 or less counts as 1.
void SetScreenMetrics(int pointsWidth, int pointsHeight, float scale);
