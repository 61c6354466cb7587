#pragma once
// Reads an "STSV" shadow volume file back, in either byte order.
#include "eng/core/aabbox3d.h"
#include "eng/core/vector3d.h"

#include <cstddef>
#include <vector>

namespace testkit {

struct ShadowVolumeFile {
    bool BigEndian = false;
    bool DepthFail = false;
    eng::core::aabbox3d<eng::f32> Box;
    std::vector<eng::core::vector3d<eng::f32>> Vertices;
    std::vector<eng::u16> Indices;
    eng::u16 RangeStart = 0;
    eng::u16 RangeEnd = 0;
};

// False (logged) for a wrong tag or byte-order mark, counts past the data,
// indices past the vertices or bytes after the end.
bool readShadowVolumeFile(const eng::u8* data, std::size_t size, ShadowVolumeFile& out);

} // namespace testkit
