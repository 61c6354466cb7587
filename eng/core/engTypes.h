/*
 * Short names for the fixed-width integer and floating-point types the engine code uses.
 */
#pragma once
#include <cstdint>

namespace eng {

typedef uint8_t u8;
typedef int8_t s8;
typedef char c8;
typedef uint16_t u16;
typedef int16_t s16;
typedef uint32_t u32;
typedef int32_t s32;
typedef uint64_t u64;
typedef int64_t s64;
typedef float f32;
typedef double f64;

} // namespace eng
