/*
 * Alternates two searches, one for the delimiter that ends a piece and one for the next
 * non-delimiter, so "a,,b," cut at commas gives "a" and "b".
 */
#include "Game/menu/StdString.h"

namespace stdString {

void split(const std::string& str, const std::string& delims, std::vector<std::string>& out)
{
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t cut = str.find_first_of(delims, start);
        out.push_back(str.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos)
            return;
        start = str.find_first_not_of(delims, cut);
        if (start == std::string::npos)
            return;
    }
}

} // namespace stdString
