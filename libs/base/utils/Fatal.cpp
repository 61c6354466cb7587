#include "base/utils/Fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace base {

void Fatal(const char* file, int line, const char* format, ...)
{
    // One buffer, one write: lines from two failing threads do not interleave.
    char text[1024];
    int n = std::snprintf(text, sizeof text, "%s:%d: fatal: ", file, line);
    if (n < 0 || n >= static_cast<int>(sizeof text))
        n = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof text - n, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    std::abort();
}

} // namespace base
