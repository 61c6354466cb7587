#pragma once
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

// One filter of a PlaceObject3 filter list: its type and its parameter bytes as read.
struct filter {
    uint8_t m_id = 0;
    array<uint8_t> m_data;
};

// Blend mode and filter list of a placed character.
struct effect {
    int32_t m_blend_mode = 0;
    array<filter> m_filters;
    static const effect identity;
};

// Reads a SWF filter list; false (with a logged error) when a filter type is unknown or the
// list runs past the tag.
bool read_filter_list(stream* in, effect& e);

} // namespace fplayer
