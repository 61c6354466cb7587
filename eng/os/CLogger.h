#pragma once
// The engine logger that writes into the client's log: errors (and the material system's level 5)
// as error lines, warnings as warnings, information and debug texts as debug lines.
#include "eng/os/ILogger.h"

namespace eng {

class CLogger : public ILogger {
public:
    explicit CLogger(ELOG_LEVEL level = ELL_INFORMATION) : Level(level) {}

    ELOG_LEVEL getLogLevel() const override { return Level; }
    void setLogLevel(ELOG_LEVEL level) override { Level = level; }
    void log(const char* text, ELOG_LEVEL level) override;
    void log(const char* text, const char* hint, ELOG_LEVEL level) override;
    void logv(ELOG_LEVEL level, const char* format, va_list args) override;

    // The client log's letter for an engine level.
    static char letterOf(ELOG_LEVEL level);

private:
    bool passes(ELOG_LEVEL level) const { return Level != ELL_NONE && level >= Level; }

    ELOG_LEVEL Level;
};

namespace os {

// Installs a logger as Printer::Logger for its lifetime, unless one is installed already; the
// engine device made meanwhile shares it. Put back on destruction.
class ScopedPrinterLogger {
public:
    ScopedPrinterLogger();
    ~ScopedPrinterLogger();
    ScopedPrinterLogger(const ScopedPrinterLogger&) = delete;
    ScopedPrinterLogger& operator=(const ScopedPrinterLogger&) = delete;

    bool installed() const { return Installed != nullptr; }

private:
    ILogger* Installed = nullptr;
};

} // namespace os
} // namespace eng
