/*
 * Turns the command line into a ClientOptions and settles the run's log level. ParseClientOptions
 * walks the arguments once, splitting off a value joined by "=" before matching the name; numbers
 * go through ParseCount, and sizes through ParseSize on top of it. Results gather in a local copy
 * that reaches the caller only when the whole line is good. RunLogLevel applies the same number
 * rules to the environment's text, and ClientUsage builds the help text.
 */
#include "Game/platform/linux/ClientOptions.h"

#include <cstring>

namespace platform {

namespace {
// Decimal digits only, at most max; no sign, no spaces, no suffix.
bool ParseCount(const std::string& text, uint64_t max, uint64_t& value)
{
    // Empty text is refused here because the loop below would let it through as 0. Leading zeros
    // count towards the 20 characters but are otherwise harmless: "007" is 7.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Checking after each digit keeps v at or below max before the next multiplication, so a
        // limit like kMaxFrames leaves no room for overflow. With max 7, "12" gives 1, then 12,
        // and fails.
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > max)
            return false;
    }
    value = v;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height)
{
    // Splits at the first x: "960x640" gives "960" and "640". In "960x640x2" the second part is
    // "640x2", which ParseCount refuses, as it does an empty half.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    uint64_t w = 0, h = 0;
    if (!ParseCount(text.substr(0, x), GLContext::kMaxSize, w) || !ParseCount(text.substr(x + 1), GLContext::kMaxSize, h))
        return false;
    if (w == 0 || h == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
} // namespace

ParseOutcome ParseClientOptions(int argc, const char* const* argv, ClientOptions& out, std::string& error)
{
    // Works on a copy so that Error and Help leave out as it was, even after valid options. A
    // repeated option overwrites the earlier one.
    ClientOptions opts = out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool hasValue = false;
        if (arg.rfind("--", 0) == 0) {
            // The first "=" splits, so "--data=a=b" gives the value "a=b". A single dash is not
            // split: "-h=1" ends as an unknown argument.
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        }
        // Yields the value joined by "=", or else takes the next argument and moves i past it, so
        // the loop doesn't read it as an option. "--model=" counts as having a value, an empty
        // one, and consumes nothing further.
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= argc || !argv[i + 1]) {
                error = arg + " needs a value";
                return false;
            }
            value = argv[++i];
            hasValue = true;
            return true;
        };
        auto noValue = [&]() -> bool {
            if (hasValue) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue())
                return ParseOutcome::Error;
            // Arguments after the help option are not looked at, though a mistake before it has
            // already returned Error.
            return ParseOutcome::Help;
        } else if (arg == "--headless") {
            if (!noValue())
                return ParseOutcome::Error;
            opts.headless = true;
        } else if (arg == "--frames") {
            if (!takeValue())
                return ParseOutcome::Error;
            uint64_t n = 0;
            // 0 is refused because in ClientOptions it stands for no limit.
            if (!ParseCount(value, kMaxFrames, n) || n == 0) {
                error = "--frames wants a whole number from 1 to " + std::to_string(kMaxFrames) + ", not \"" + value + "\"";
                return ParseOutcome::Error;
            }
            opts.frames = n;
        } else if (arg == "--data" || arg == "--user") {
            if (!takeValue())
                return ParseOutcome::Error;
            if (value.empty()) {
                error = arg + " wants a directory";
                return ParseOutcome::Error;
            }
            (arg == "--data" ? opts.dataDir : opts.userDir) = value;
        } else if (arg == "--size") {
            if (!takeValue())
                return ParseOutcome::Error;
            if (!ParseSize(value, opts.width, opts.height)) {
                error = "--size wants WIDTHxHEIGHT, each from 1 to " + std::to_string(GLContext::kMaxSize) + ", not \"" +
                        value + "\"";
                return ParseOutcome::Error;
            }
        } else if (arg == "--model") {
            if (!takeValue())
                return ParseOutcome::Error;
            if (value.empty() || value.size() > 31) {
                error = "--model wants a name of 1 to 31 characters";
                return ParseOutcome::Error;
            }
            opts.model = value;
        } else if (arg == "--gles") {
            if (!takeValue())
                return ParseOutcome::Error;
            if (value == "1")
                opts.api = GLApi::ES1;
            else if (value == "2")
                opts.api = GLApi::ES2;
            else {
                error = "--gles wants 1 or 2, not \"" + value + "\"";
                return ParseOutcome::Error;
            }
        } else if (arg == "--log-level") {
            if (!takeValue())
                return ParseOutcome::Error;
            uint64_t level = 0;
            // Here 0 is a valid level. The -1 for "not given" can't be typed, since ParseCount
            // takes no sign.
            if (!ParseCount(value, kMaxLogLevel, level)) {
                error = "--log-level wants a whole number from 0 to " + std::to_string(kMaxLogLevel) + ", not \"" +
                        value + "\"";
                return ParseOutcome::Error;
            }
            opts.logLevel = static_cast<int>(level);
        } else {
            error = "unknown argument \"" + arg + "\"";
            return ParseOutcome::Error;
        }
    }
    out = opts;
    return ParseOutcome::Run;
}

int RunLogLevel(const ClientOptions& options, const char* env, std::string& warning)
{
    // The command line wins before env is looked at, so a bad environment value then gives no
    // warning.
    if (options.logLevel >= 0)
        return options.logLevel;
    if (!env || !*env)
        return kDefaultLogLevel;
    uint64_t level = 0;
    if (!ParseCount(env, kMaxLogLevel, level)) {
        warning = "REEF_LOG_LEVEL wants a whole number from 0 to " + std::to_string(kMaxLogLevel) + ", not \"" +
                  std::string(env) + "\"; the log level stays " + std::to_string(kDefaultLogLevel);
        return kDefaultLogLevel;
    }
    return static_cast<int>(level);
}

std::string ClientUsage(const char* program)
{
    std::string name = program && *program ? program : "reef";
    // Keeps only the last path part: "/usr/bin/reef" becomes "reef".
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // The defaults below are plain text, not built from the constants: change them together with
    // ClientOptions and kDefaultLogLevel.
    return "Usage: " + name +
           " [options]\n"
           "  --headless      draw off-screen, without a window\n"
           "  --frames N      stop after N frames (default: run until the window closes)\n"
           "  --data DIR      resource directory (default: data/ beside the executable)\n"
           "  --user DIR      user directory (default: $XDG_DATA_HOME/reef or ~/.local/share/reef)\n"
           "  --size WxH      screen size the client pretends to have, in pixels (default: 960x640,\n"
           "                  the layout size; menus keep 3:2 and are letterboxed)\n"
           "  --model NAME    machine model to report (default: uname's machine)\n"
           "  --gles 1|2      use only OpenGL ES 1.1 or 2.0 (default: 2.0, else 1.1)\n"
           "  --log-level N   log lines up to level N: 0 only the essential, 1 errors, 2 warnings,\n"
           "                  3 notices, 4 information, 7 debug (default: 2, or REEF_LOG_LEVEL)\n"
           "  --help          show this text\n"
           "scripts/run.sh starts the client on the content kit's demo data and the local server;\n"
           "with --data DIR it runs on real content and the servers the user directory configures.\n";
}

} // namespace platform
