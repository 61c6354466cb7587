#pragma once
#include <string>
#include <vector>

namespace stdString {

// Cuts str at any character of delims; a run of delimiters is one separator. Text before a
// leading delimiter is an empty first piece; delimiters at the end add no piece; an empty
// string gives one empty piece. out is replaced.
void split(const std::string& str, const std::string& delims, std::vector<std::string>& out);

} // namespace stdString
