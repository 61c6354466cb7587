#pragma once
// Text helpers of the dialogs: digit grouping for the western UI language and pattern
// replacement.
#include <string>

namespace DlgText {

// "1234567" becomes "1,234,567" when the UI language is 0; other text or languages unchanged.
std::string GetNumTxtWest(const char* digits);
std::string GetNumTxtWest(int n);
// Replaces every occurrence of pattern; the search goes on after each inserted text, so a
// replacement holding the pattern cannot loop.
std::string GetReplacedStr(const char* text, const char* pattern, const char* replacement);

} // namespace DlgText
