#pragma once
#include "fplayer/src/base/container.h"

#include <cstdint>

namespace fplayer {

class stream;

namespace blend_mode {
enum id : int32_t { BLEND_NORMAL = 0 };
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
