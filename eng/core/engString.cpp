#include "eng/core/engString.h"

namespace eng {
namespace core {

stringw stringc2stringw(const char* text)
{
    stringw out;
    if (!text)
        return out;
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

} // namespace core
} // namespace eng
