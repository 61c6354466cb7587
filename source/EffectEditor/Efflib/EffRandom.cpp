/*
 * Draws integers from rand() and shapes them into axis values, signed percentages and scale
 * factors.
 */
#include "EffectEditor/Efflib/EffRandom.h"

#include <algorithm>
#include <cstdlib>

namespace effrand {

float AxisValue()
{
    return (float)((std::rand() & 0x3FF) - 512);
}

eng::core::vector3d<float> Vector()
{
    // Separate statements fix the draw order; constructor arguments may be evaluated in any order.
    const float x = AxisValue();
    const float y = AxisValue();
    const float z = AxisValue();
    return eng::core::vector3d<float>(x, y, z);
}

namespace {
// Percentages from files are kept where |v| + 1 cannot overflow.
int sanePercent(int v)
{
    return std::clamp(v, -1000000, 1000000);
}
} // namespace

int RuleA(int v)
{
    v = sanePercent(v);
    if (v == 0)
        return 0;
    // For -30 the draw 0..30 is moved to -30..0.
    return std::rand() % (std::abs(v) + 1) + std::min(v, 0);
}

float RuleBFactor(int v)
{
    v = sanePercent(v);
    // 30 gives 0.70..1.00, -30 gives 1.00..1.30.
    const int factor = 100 - std::min(v, 0) - std::rand() % (std::abs(v) + 1);
    return (float)factor * 0.01f;
}

} // namespace effrand
