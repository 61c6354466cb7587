#pragma once
// UI colour constants; every source file that includes this gets its own copy.
// Components are given as red, green, blue, alpha (the bytes in memory order).
#include "eng/core/SColor.h"

static const eng::video::SColor EMITTER_COLOR(255, 0, 0, 255);
static const eng::video::SColor g_selected_tab_font_color(0, 0, 0, 0);
static const eng::video::SColor g_unselected_tab_font_color(251, 242, 198, 255);
static const eng::video::SColor g_unseleted_flat_tab_font_color(255, 255, 255, 255);
static const eng::video::SColor g_seleted_new_flat_font_color(94, 56, 3, 255);
static const eng::video::SColor g_normal_model_color(255, 255, 255, 255);
static const eng::video::SColor g_dark_model_color(65, 65, 65, 255);

// Text colours by index (combat-log numbers, gallery and exchange panels, leaderboard detail).
static const eng::video::SColor FontClr[19] = {
    eng::video::SColor(0, 0, 0, 0),         eng::video::SColor(0, 230, 0, 255),
    eng::video::SColor(255, 255, 0, 255),   eng::video::SColor(255, 255, 255, 255),
    eng::video::SColor(255, 0, 0, 255),     eng::video::SColor(128, 128, 128, 255),
    eng::video::SColor(255, 255, 255, 255), eng::video::SColor(255, 255, 0, 255),
    eng::video::SColor(0, 104, 255, 255),   eng::video::SColor(51, 51, 51, 255),
    eng::video::SColor(179, 89, 0, 255),    eng::video::SColor(0, 128, 0, 255),
    eng::video::SColor(243, 94, 94, 255),   eng::video::SColor(0, 50, 0, 255),
    eng::video::SColor(0, 255, 255, 255),   eng::video::SColor(51, 0, 51, 255),
    eng::video::SColor(255, 185, 2, 255),   eng::video::SColor(63, 116, 166, 255),
    eng::video::SColor(255, 0, 255, 255),
};

// Item-quality colours by quality 0 to 7: yellow, grey, white, green, blue, purple, orange, red.
static const eng::video::SColor QualityClr[8] = {
    eng::video::SColor(255, 255, 0, 255), eng::video::SColor(128, 128, 128, 255),
    eng::video::SColor(255, 255, 255, 255), eng::video::SColor(0, 230, 0, 255),
    eng::video::SColor(0, 104, 255, 255), eng::video::SColor(150, 0, 255, 255),
    eng::video::SColor(255, 150, 0, 255), eng::video::SColor(255, 0, 0, 255),
};

// The common text colours of the result lists: blue, magenta, amber, green and white.
static constexpr int kFontColours = 5;
static constexpr int kFontColourWhite = 4;
static const eng::video::SColor g_fontcolors[kFontColours] = {
    eng::video::SColor(1, 158, 230, 255),  eng::video::SColor(222, 33, 170, 255),
    eng::video::SColor(248, 188, 35, 255), eng::video::SColor(13, 175, 60, 255),
    eng::video::SColor(255, 255, 255, 255),
};
