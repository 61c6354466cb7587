/*
 * Converts between text and floats, and from float to int, without shared state beyond one
 * constant table. The reader walks the text once, building the integer part, then the fraction,
 * then the exponent, and applies the sign last.
 */
#include "eng/io/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace eng {
namespace io {

namespace {

// Indexed by the number of fraction digits kept, 0 to 15, so raising the digit limit in readNumber
// needs a longer table.
const float kFractionPowers[16] = {
    1.f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f, 0.000001f, 0.0000001f, 0.00000001f,
    0.000000001f, 0.0000000001f, 0.00000000001f, 0.000000000001f, 0.0000000000001f,
    0.00000000000001f, 0.000000000000001f};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

float readNumber(const char* c, const char** end)
{
    bool negative = false;
    if (*c == '-') {
        negative = true;
        ++c;
    }

    uint32_t intValue = 0;
    while (isDigit(*c)) {
        intValue = intValue * 10u + (uint32_t)(*c - '0');
        ++c;
    }
    float value = (float)intValue;

    if (*c == '.') {
        ++c;
        // 64 bits hold 15 digits, so a long fraction is not wrapped into garbage
        uint64_t frac = 0;
        int digits = 0;
        while (isDigit(*c)) {
            if (digits < 15) {
                frac = frac * 10u + (uint64_t)(*c - '0');
                ++digits;
            }
            ++c;
        }
        // For "2.50", frac is 50 and digits is 2, so 50 * 0.01 adds 0.5.
        if (digits > 0)
            value += (float)((double)frac * (double)kFractionPowers[digits]);

        if (*c == 'e') {
            ++c;
            // floatToText writes "e+NN": reading the '+' keeps large values through a save and load.
            bool negExp = false;
            if (*c == '-' || *c == '+') {
                negExp = *c == '-';
                ++c;
            }
            uint32_t e = 0;
            while (isDigit(*c)) {
                e = e * 10u + (uint32_t)(*c - '0');
                ++c;
            }
            // The exponent becomes a double before it is negated, because negating the unsigned
            // value would wrap.
            double p = std::pow(10.0, negExp ? -(double)e : (double)e);
            value = (float)((double)value * p);
        }
    }

    if (negative)
        value = -value;
    if (end)
        *end = c;
    return value;
}

std::string floatToText(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", (double)f);
    return buf;
}

int floatToInt(float f)
{
    if (std::isnan(f))
        return 0;
    // The bound is 2^31 because a float cannot hold 2147483647 exactly; casting a value outside
    // the int range is undefined.
    if (f >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return (int)f;
}

} // namespace io
} // namespace eng
