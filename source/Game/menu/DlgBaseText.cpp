/*
 * Gives dialogs their number texts and a replacement of every match in a string.
 */
#include "Game/menu/DlgBase.h"

#include "Game/strings/NumberText.h"
#include "Game/strings/StringManager.h"

#include <cstring>

std::string DlgBase::GetNumTxtWest(const char* digits)
{
    return ::GetNumTxtWest(digits);
}

std::string DlgBase::GetNumTxtWest(int n)
{
    return ::GetNumTxtWest(n);
}

std::string DlgBase::GetReplacedStr(const char* text, const char* pattern, const char* replacement)
{
    std::string out = text ? text : "";
    if (!pattern || !*pattern)
        return out;
    const std::string with = replacement ? replacement : "";
    const size_t patternLen = std::strlen(pattern);
    // The search goes on behind the inserted text, so replacing "a" by "aa" ends, and "ab" becomes
    // "aab".
    for (size_t at = out.find(pattern); at != std::string::npos; at = out.find(pattern, at + with.size())) {
        out.replace(at, patternLen, with);
    }
    return out;
}
