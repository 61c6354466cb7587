#include "Game/menu/DlgBase.h"

#include "Game/strings/StringManager.h"

#include <cstring>

std::string DlgBase::GetNumTxtWest(const char* digits)
{
    std::string text = digits ? digits : "";
    if (text.empty() || CStringManager::m_nLanguage != 0 || text.find_first_not_of("0123456789") != std::string::npos)
        return text;
    for (size_t at = text.size(); at > 3; at -= 3)
        text.insert(at - 3, 1, ',');
    return text;
}

std::string DlgBase::GetNumTxtWest(int n)
{
    return GetNumTxtWest(std::to_string(n).c_str());
}

std::string DlgBase::GetReplacedStr(const char* text, const char* pattern, const char* replacement)
{
    std::string out = text ? text : "";
    if (!pattern || !*pattern)
        return out;
    const std::string with = replacement ? replacement : "";
    const size_t patternLen = std::strlen(pattern);
    for (size_t at = out.find(pattern); at != std::string::npos; at = out.find(pattern, at + with.size())) {
        out.replace(at, patternLen, with);
    }
    return out;
}
