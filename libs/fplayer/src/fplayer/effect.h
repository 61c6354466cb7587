#pragma once
#include "eng/core/SColor.h"
#include "fplayer/src/base/container.h"

#include <cstdint>

namespace fplayer {

class stream;

namespace blend_mode {
// SWF BlendMode values; 15 and 16 are the renderer's own (mask submission, wire frame).
enum id : int32_t {
    BLEND_NORMAL = 0,
    BLEND_NORMAL_1 = 1,
    BLEND_LAYER = 2,
    BLEND_MULTIPLY = 3,
    BLEND_SCREEN = 4,
    BLEND_LIGHTEN = 5,
    BLEND_DARKEN = 6,
    BLEND_DIFFERENCE = 7,
    BLEND_ADD = 8,
    BLEND_SUBTRACT = 9,
    BLEND_INVERT = 10,
    BLEND_ALPHA = 11,
    BLEND_ERASE = 12,
    BLEND_OVERLAY = 13,
    BLEND_HARDLIGHT = 14,
    BLEND_MASK = 15,
    BLEND_WIRE_FRAME = 16,
    BLEND_COUNT = 17
};
}

// A kept filter of a SWF filter list: drop shadow, blur or glow (the SWF filter ids).
struct filter {
    enum kind_id : int32_t { DROP_SHADOW = 0, BLUR = 1, GLOW = 2 };
    int32_t m_kind = BLUR;
    eng::video::SColor m_colour;
    float m_blur_x = 0, m_blur_y = 0; // pixels
    float m_angle = 0, m_distance = 0;
    float m_strength = 0;
    bool m_inner = false; // inner shadow or inner glow
    bool m_knockout = false;
    bool m_composite_source = false;
    int32_t m_passes = 0;
};

// Blend mode and filter list of a placed character.
struct effect {
    int32_t m_blend_mode = 0;
    array<filter> m_filters;
    static const effect identity;
};

// Reads a SWF filter list and appends its drop shadow, blur and glow filters; the other kinds
// are read past. False (with a logged error) when the list runs past the tag: reading stops there.
bool read_filter_list(stream* in, effect& e);

} // namespace fplayer
