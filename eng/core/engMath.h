/*
 * Supplies constants and small numeric helpers for the core value types: tolerant comparison,
 * clamping, angle factors and power-of-two tests.
 */
#pragma once
#include "eng/core/engTypes.h"

#include <cmath>
#include <cstdlib>

namespace eng {
namespace core {

const f32 ROUNDING_ERROR_f32 = 0.000001f;
const f64 ROUNDING_ERROR_f64 = 0.00000001;

const f32 PI = 3.14159265359f;
const f32 RECIPROCAL_PI = 1.0f / PI;
const f32 HALF_PI = PI / 2.0f;
const f64 PI64 = 3.1415926535897932384626433832795028841971693993751;

const f32 DEGTORAD = PI / 180.0f;
const f32 RADTODEG = 180.0f / PI;
const f64 DEGTORAD64 = PI64 / 180.0;
const f64 RADTODEG64 = 57.29577951308232;

template <class T>
inline const T& min_(const T& a, const T& b) { return a < b ? a : b; }
template <class T>
inline const T& max_(const T& a, const T& b) { return a < b ? b : a; }
// The upper limit is applied last, so it wins when low exceeds high: clamp(5, 8, 3) gives 3.
template <class T>
inline T clamp(const T& value, const T& low, const T& high) { return min_(max_(value, low), high); }

// The tolerance is an absolute distance, not scaled to the size of the operands, and NaN equals
// nothing.
inline bool equals(f32 a, f32 b, f32 tolerance = ROUNDING_ERROR_f32) { return (a + tolerance >= b) && (a - tolerance <= b); }
inline bool equals(f64 a, f64 b, f64 tolerance = ROUNDING_ERROR_f64) { return (a + tolerance >= b) && (a - tolerance <= b); }
inline bool equals(s32 a, s32 b, s32 tolerance = 0) { return (a + tolerance >= b) && (a - tolerance <= b); }

inline bool iszero(f32 a, f32 tolerance = ROUNDING_ERROR_f32) { return std::fabs(a) <= tolerance; }
inline bool iszero(f64 a, f64 tolerance = ROUNDING_ERROR_f64) { return std::fabs(a) <= tolerance; }
inline bool iszero(s32 a, s32 = 0) { return a == 0; }

inline f32 reciprocal_squareroot(f32 x) { return 1.0f / std::sqrt(x); }
inline f64 reciprocal_squareroot(f64 x) { return 1.0 / std::sqrt(x); }
inline f32 reciprocal(f32 x) { return 1.0f / x; }

// v & (v - 1) clears the lowest set bit: 8 leaves 0, while 6 leaves 4. Zero would pass too, hence
// its own test.
inline bool isPowerOfTwo(u32 v) { return v != 0 && (v & (v - 1)) == 0; }
// floor(log2(v)); 0 for 0.
inline u32 floorLog2(u32 v)
{
    u32 r = 0;
    // For 10, v goes 5, 2, 1, 0 and r counts three shifts.
    while (v >>= 1)
        ++r;
    return r;
}

} // namespace core
} // namespace eng
