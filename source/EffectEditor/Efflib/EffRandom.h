#pragma once
// The random draws of the effect library on the process-wide rand(): a seeded
// run repeats exactly, so every caller draws in a fixed order.
#include "eng/core/vector3d.h"

namespace effrand {

// An integer in -512..511.
float AxisValue();
// Three axis values drawn x, y, z.
eng::core::vector3d<float> Vector();
// Signed percentage: k in min(v, 0)..max(v, 0); no draw when v is 0 (k is 0).
int RuleA(int v);
inline double RuleAFactor(int v)
{
    return 1.0 + RuleA(v) * 0.01;
}
// Shrinking percentage factor: (100 - min(v, 0) - rand() % (|v| + 1)) / 100; always one draw.
float RuleBFactor(int v);

} // namespace effrand
