/*
 * Filters engine messages by level and passes them to the client log under a one-letter severity.
 * The scoped installer puts such a logger behind Printer only when none is present, and its
 * destructor undoes just that.
 */
#include "eng/os/CLogger.h"

#include "eng/os/Printer.h"

#include "base/thread/Logger.h"

#include <cstdio>

namespace eng {

char CLogger::letterOf(ELOG_LEVEL level)
{
    switch (level) {
    case ELL_WARNING:
        return 'W';
    case ELL_ERROR:
    case ELL_MATERIAL:
        return 'E';
    default:
        return 'D';
    }
}

void CLogger::log(const char* text, ELOG_LEVEL level)
{
    if (passes(level))
        Logger::Log(nullptr, "eng", 0, letterOf(level), "%s", text ? text : "");
}

void CLogger::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    if (passes(level))
        Logger::Log(nullptr, "eng", 0, letterOf(level), "%s: %s", text ? text : "", hint ? hint : "");
}

void CLogger::logv(ELOG_LEVEL level, const char* format, va_list args)
{
    if (!passes(level) || !format)
        return;
    // Holds 1023 characters and the terminator; vsnprintf cuts longer messages.
    char message[1024];
    std::vsnprintf(message, sizeof message, format, args);
    Logger::Log(nullptr, "eng", 0, letterOf(level), "%s", message);
}

namespace os {

ScopedPrinterLogger::ScopedPrinterLogger()
{
    if (Printer::Logger)
        return;
    Installed = new CLogger();
    Printer::Logger = Installed;
}

ScopedPrinterLogger::~ScopedPrinterLogger()
{
    if (!Installed)
        return;
    // Another logger may have been installed meanwhile, and that one must stay. Clearing comes
    // before the drop so Printer keeps no dangling pointer.
    if (Printer::Logger == Installed)
        Printer::Logger = nullptr;
    Installed->drop();
}

} // namespace os
} // namespace eng
