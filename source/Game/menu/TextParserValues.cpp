/*
 * Turns the text of tag values into numbers without reporting errors: reading stops at the first
 * character that does not fit, and what was read so far counts. The functions keep no state and
 * expect a non-null, terminated string. ReadIdList relies on ReadInt stopping at ';'.
 */
#include "Game/menu/TextParserValues.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace TextParserValues {

int ReadInt(const char* text)
{
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capping one above INT_MAX keeps the next multiplication from overflowing and still lets
        // "-2147483648" come out exactly; "9999999999" becomes INT_MAX.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        return (int)-value;
    return value > INT_MAX ? INT_MAX : (int)value;
}

float ReadFloat(const char* text)
{
    // Only the leading plain decimal fraction: strtod alone would also take "inf", "nan" and
    // hexadecimal floats.
    const char* p = text;
    while (*p == ' ')
        ++p;
    char digits[64];
    size_t n = 0;
    if (*p == '+' || *p == '-')
        digits[n++] = *p++;
    // One place stays free for the terminator. p[-1] is inside the text, because a sign at the
    // start was already taken above.
    while (n + 1 < sizeof(digits) && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' ||
                                      ((*p == '+' || *p == '-') && (p[-1] == 'e' || p[-1] == 'E'))))
        digits[n++] = *p++;
    digits[n] = 0;
    const double value = std::strtod(digits, nullptr);
    // The bound keeps the cast within float range: "1e39" gives 0 and is not saturated.
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38)
        return 0;
    return (float)value;
}

unsigned ReadHex(const char* text)
{
    unsigned value = 0;
    for (const char* p = text;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return value;
        value = (value << 4) | (unsigned)digit;
    }
}

std::vector<int> ReadIdList(const char* text)
{
    std::vector<int> ids;
    const char* p = text;
    for (;;) {
        ids.push_back(ReadInt(p));
        const char* semicolon = std::strchr(p, ';');
        // "5;" gives 5 alone, "5;;7" gives 5, 0 and 7, and an empty text gives a single 0.
        if (!semicolon || semicolon[1] == 0)
            return ids;
        p = semicolon + 1;
    }
}

} // namespace TextParserValues
