#pragma once
#include "eng/core/IReferenceCounted.h"

#include <cstdarg>

namespace eng {

// Engine log levels; a logger lets a message through when its level is at or
// above the logger's own. 4 lets nothing through.
enum ELOG_LEVEL {
    ELL_DEBUG = 0,
    ELL_INFORMATION = 1,
    ELL_WARNING = 2,
    ELL_ERROR = 3,
    ELL_NONE = 4,
    ELL_MATERIAL = 5
};

// The engine's log sink; the client installs CLogger (eng/os/CLogger.h) for its run.
class ILogger : public IReferenceCounted {
public:
    virtual ELOG_LEVEL getLogLevel() const = 0;
    virtual void setLogLevel(ELOG_LEVEL level) = 0;
    virtual void log(const char* text, ELOG_LEVEL level) = 0;
    virtual void log(const char* text, const char* hint, ELOG_LEVEL level) = 0;
    virtual void logv(ELOG_LEVEL level, const char* format, va_list args) = 0;
};

} // namespace eng
