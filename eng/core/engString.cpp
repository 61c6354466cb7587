/*
 * Converts text between narrow and wide characters one at a time, without interpreting any
 * encoding, and makes random names.
 */
#include "eng/core/engString.h"

#include <cstdlib>

namespace eng {
namespace core {

stringw stringc2stringw(const char* text)
{
    stringw out;
    if (!text)
        return out;
    // Byte 0xE9 is widened as -23, whose low 8 bits give 0xE9 back in stringw2stringc.
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<wchar_t>(static_cast<signed char>(*p)));
    return out;
}

stringc stringw2stringc(const wchar_t* text)
{
    stringc out;
    if (!text)
        return out;
    for (const wchar_t* p = text; *p; ++p)
        out.push_back(static_cast<char>(static_cast<unsigned int>(*p) & 0xff));
    return out;
}

stringc randomString(int n)
{
    static const char Table[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    stringc out;
    // The modulus 62 leaves out the table's closing zero.
    for (int i = 0; i < n; ++i)
        out.push_back(Table[std::rand() % 62]);
    return out;
}

} // namespace core
} // namespace eng
