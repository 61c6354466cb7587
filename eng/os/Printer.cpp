/*
 * Forwards log calls to the one installed logger, which all callers share through a static
 * pointer.
 */
#include "eng/os/Printer.h"

namespace eng {
namespace os {

ILogger* Printer::Logger = nullptr;

void Printer::log(const char* text, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, level);
}

void Printer::log(const char* text, const char* hint, ELOG_LEVEL level)
{
    if (Logger)
        Logger->log(text, hint, level);
}

void Printer::logf(ELOG_LEVEL level, const char* format, ...)
{
    // Returning before va_start leaves no argument list open; past this point va_end must run.
    if (!Logger)
        return;
    va_list args;
    va_start(args, format);
    Logger->logv(level, format, args);
    va_end(args);
}

void Printer::setLogLevel(ELOG_LEVEL level)
{
    if (Logger)
        Logger->setLogLevel(level);
}

ELOG_LEVEL Printer::getLogLevel()
{
    return Logger ? Logger->getLogLevel() : ELL_NONE;
}

} // namespace os
} // namespace eng
