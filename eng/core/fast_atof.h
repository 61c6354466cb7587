#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace core {

// Powers of ten for fraction digits: entry n scales an n-digit fraction (entry 0 is unused).
inline constexpr f32 fast_atof_table[16] = {0.f,     0.1f,    0.01f,    0.001f,    0.0001f,    1e-5f,
                                            1e-6f,   1e-7f,   1e-8f,    1e-9f,     1e-10f,     1e-11f,
                                            1e-12f,  1e-13f,  1e-14f,   1e-15f};

} // namespace core
} // namespace eng
