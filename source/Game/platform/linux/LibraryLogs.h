#pragma once
// What SDL and ALSA would print themselves goes to our log at debug level while one of these
// lives: SDL's log output function is ours, and ALSA's error handler (which writes to standard
// error, a line per device it tries on a machine without a sound card) is ours too. The client
// says what matters in its own lines. The previous SDL function and ALSA's default come back at
// the end.
#include <SDL.h>

namespace platform {

class ScopedLibraryLogs {
public:
    ScopedLibraryLogs();
    ~ScopedLibraryLogs();
    ScopedLibraryLogs(const ScopedLibraryLogs&) = delete;
    ScopedLibraryLogs& operator=(const ScopedLibraryLogs&) = delete;

private:
    SDL_LogOutputFunction m_sdlOutput = nullptr;
    void* m_sdlData = nullptr;
};

} // namespace platform
