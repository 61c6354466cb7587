/*
 * Redirects SDL and ALSA messages to the debug log for the lifetime of a scoped object, using one
 * callback per library.
 */
#include "Game/platform/linux/LibraryLogs.h"

#include "base/thread/Logger.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {

void SdlLine(void*, int category, SDL_LogPriority priority, const char* message)
{
    LOG_D("SDL (category %d, priority %d): %s", category, int(priority), message ? message : "");
}

void AlsaLine(const char* file, int line, const char* function, int err, const char* format, ...)
{
    // A longer message is cut to 511 characters, and a null format leaves the text empty. A
    // non-zero err adds ": " and ALSA's description of it.
    char text[512];
    text[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    LOG_D("ALSA %s:%d (%s): %s%s%s", file ? file : "?", line, function ? function : "?", text,
          err ? ": " : "", err ? snd_strerror(err) : "");
}

} // namespace

ScopedLibraryLogs::ScopedLibraryLogs()
{
    // Saved before ours is installed, since the destructor needs the previous function and its
    // data.
    SDL_LogGetOutputFunction(&m_sdlOutput, &m_sdlData);
    SDL_LogSetOutputFunction(&SdlLine, nullptr);
    snd_lib_error_set_handler(&AlsaLine);
}

ScopedLibraryLogs::~ScopedLibraryLogs()
{
    snd_lib_error_set_handler(nullptr);
    SDL_LogSetOutputFunction(m_sdlOutput, m_sdlData);
}

} // namespace platform
