/*
 * Puts thousands commas into digit strings when the language is 0.
 */
#include "Game/strings/NumberText.h"

#include "Game/strings/StringManager.h"

std::string GetNumTxtWest(const char* digits)
{
    std::string text = digits ? digits : "";
    if (text.empty() || CStringManager::m_nLanguage != 0 || text.find_first_not_of("0123456789") != std::string::npos)
        return text;
    // Works from the right: "1234567" becomes "1234,567", then "1,234,567".
    for (size_t at = text.size(); at > 3; at -= 3)
        text.insert(at - 3, 1, ',');
    return text;
}

std::string GetNumTxtWest(int n)
{
    return GetNumTxtWest(std::to_string(n).c_str());
}
