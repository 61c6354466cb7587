#pragma once
#include "eng/os/ILogger.h"

namespace eng {
namespace os {

// Front end of the engine log. Every call is dropped while no logger is installed.
class Printer {
public:
    static void log(const char* text, ELOG_LEVEL level = ELL_INFORMATION);
    static void log(const char* text, const char* hint, ELOG_LEVEL level = ELL_INFORMATION);
    static void logf(ELOG_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void setLogLevel(ELOG_LEVEL level);
    // ELL_NONE (4) without a logger.
    static ELOG_LEVEL getLogLevel();

    // Not owned: whoever installs a logger keeps it alive and removes it.
    static ILogger* Logger;
};

} // namespace os
} // namespace eng
