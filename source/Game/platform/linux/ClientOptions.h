#pragma once
#include "Game/platform/linux/GLContext.h"

#include <cstdint>
#include <string>

namespace platform {

// Command line of the reef executable.
struct ClientOptions {
    bool headless = false;  // --headless: never try a window
    uint64_t frames = 0;    // --frames N: stop after N frames; 0 runs until the window closes
    std::string dataDir;    // --data DIR: resource directory (default: data/ beside the executable)
    std::string userDir;    // --user DIR: user directory (default: $XDG_DATA_HOME/reef)
    int width = 960;        // --size WxH: the screen size the client pretends to have
    int height = 640;
    std::string model;      // --model NAME: machine model instead of uname's
    GLApi api = GLApi::Auto; // --gles 1|2
};

enum class ParseOutcome { Run, Help, Error };

inline constexpr uint64_t kMaxFrames = 1000000000ull;

// Parses argv[1..argc-1]; both "--opt value" and "--opt=value" are accepted. On Error,
// error says what was wrong. Options not given keep the values already in out.
ParseOutcome ParseClientOptions(int argc, const char* const* argv, ClientOptions& out, std::string& error);

// The --help text.
std::string ClientUsage(const char* program);

} // namespace platform
