#pragma once
// The base of every menu screen. So far it holds the screens' text helpers: digit
// grouping for the western UI language and pattern replacement.
#include <string>

class DlgBase {
public:
    // "1234567" becomes "1,234,567" when the UI language is 0; other text or languages unchanged.
    static std::string GetNumTxtWest(const char* digits);
    static std::string GetNumTxtWest(int n);
    // Replaces every occurrence of pattern; the search goes on after each inserted text, so a
    // replacement holding the pattern cannot loop.
    static std::string GetReplacedStr(const char* text, const char* pattern, const char* replacement);
};
