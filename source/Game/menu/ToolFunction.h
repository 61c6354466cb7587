#pragma once
// Drawing helpers the menus share.

struct ToolFunction {
    // Draws a particle effect into the screen rectangle (x, y, w, h) through the menu scene, seen
    // from eye towards the origin; the 2D pass and the frame's viewport come back afterwards.
    // Nothing without the effect, the menu scene or its camera.
    static void RenderEffect(int effect, int x, int y, int w, int h, const float (&eye)[3]);
};
