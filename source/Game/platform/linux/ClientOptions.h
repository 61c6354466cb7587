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
    int logLevel = -1;      // --log-level N: -1 takes REEF_LOG_LEVEL, else kDefaultLogLevel
};

enum class ParseOutcome { Run, Help, Error };

inline constexpr uint64_t kMaxFrames = 1000000000ull;
// Log levels: 0 only the lines always written, 1 errors, 2 and warnings, 3 notices, 4 information,
// 7 debug. Errors and warnings are on unless asked otherwise.
inline constexpr int kMaxLogLevel = 7;
inline constexpr int kDefaultLogLevel = 2;

// Parses argv[1..argc-1]; both "--opt value" and "--opt=value" are accepted. On Error,
// error says what was wrong. Options not given keep the values already in out.
ParseOutcome ParseClientOptions(int argc, const char* const* argv, ClientOptions& out, std::string& error);

// The run's log level: the option's, else the environment's REEF_LOG_LEVEL (`env`, may be null),
// else the default. An unusable environment value is ignored and said in `warning`.
int RunLogLevel(const ClientOptions& options, const char* env, std::string& warning);

// The --help text.
std::string ClientUsage(const char* program);

} // namespace platform
