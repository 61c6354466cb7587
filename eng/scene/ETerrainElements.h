#pragma once

namespace eng {
namespace scene {

// Vertices per side of one terrain patch.
enum E_TERRAIN_PATCH_SIZE { ETPS_9 = 9, ETPS_17 = 17, ETPS_33 = 33, ETPS_65 = 65, ETPS_129 = 129 };

} // namespace scene
} // namespace eng
