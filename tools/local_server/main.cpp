// reef_server: the local server for the demo run and the end-to-end tests.
//   reef_server [--host 127.0.0.1] [--http-port N] [--lobby-port N] [--game-port N] [--join-game-port N]
//               [--scenario FILE]
//               [--log FILE] [--seconds N] [--idle N] [--updates DIR] [--portal DIR] [--clock-file FILE]
//               [--clock-report FILE]
// Prints "ready http=HOST:PORT lobby=HOST:PORT game=HOST:PORT" once it listens; stops on SIGTERM or SIGINT.
#include "LocalServer.h"

#include "base/thread/Logger.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Set by the signal handler and read by the running server, hence atomic.
std::atomic<bool> s_serverStop{false};

// Does nothing but set the flag, because very little else is allowed inside a signal handler; the
// actual shutdown is left to the code that watches the flag.
void StopServer(int)
{
    s_serverStop.store(true);
}

// Reads a decimal port from 0 to 65535. Trailing characters are refused: "80x" leaves end at the
// x. So is "70000", and a number too long for a long, which strtol clamps to a value still above
// the limit. On failure out keeps its earlier value.
bool ReadPort(const char* text, uint16_t& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535)
        return false;
    out = uint16_t(v);
    return true;
}

const char kServerUsage[] =
    "usage: reef_server [--host 127.0.0.1] [--http-port N] [--lobby-port N] [--game-port N] [--join-game-port N]\n"
    "                   [--scenario FILE]\n"
    "                   [--log FILE] [--seconds N] [--idle N] [--updates DIR] [--portal DIR] [--clock-file FILE]\n"
    "                   [--clock-report FILE]\n"
    "  Serves lobby discovery, the region list and the files of --updates DIR for download over HTTP, the lobby\n"
    "  session and its rooms, and the game service on the loopback interface, answering from the\n"
    "  scenario file (defaults otherwise), and the web portal with its notice picture from --portal DIR;\n"
    "  --join-game-port N names port N to the room joins instead of the game service's own (a proxy in front);\n"
    "  logs every request and packet. Stops after --seconds (3600)\n"
    "  and closes a connection that sends nothing for --idle seconds (120), both on the wall clock;\n"
    "  --clock-file FILE plays the matches and the put-off replies on the milliseconds FILE holds (its\n"
    "  first 8 bytes, little-endian, which a test harness rewrites as its client's time goes on);\n"
    "  --clock-report FILE notes there, after each step that left no input unread and no output untaken,\n"
    "  the milliseconds it began at and the count of such steps (two little-endian 8-byte counts).";

} // namespace

// Exits with 0 after a normal run or --help, 2 for a bad argument or a scenario that does not
// load, and 1 when the log or the server cannot be opened.
int main(int argc, char** argv)
{
    localserver::ServerOptions options;
    std::string scenarioPath, logPath;
    // Every option takes a value: the loop steps over both.
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        // Null when the option is the last word. Then ok starts false, each branch that needs a
        // value is passed over, and the final else reports the argument. Only --help works without
        // a value.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (arg == "--help") {
            LOG_N("%s", kServerUsage);
            return 0;
        } else if (arg == "--host" && ok) {
            options.host = value;
        } else if (arg == "--http-port" && ok) {
            ok = ReadPort(value, options.httpPort);
        } else if (arg == "--lobby-port" && ok) {
            ok = ReadPort(value, options.lobbyPort);
        } else if (arg == "--game-port" && ok) {
            ok = ReadPort(value, options.gamePort);
        } else if (arg == "--join-game-port" && ok) {
            ok = ReadPort(value, options.joinGamePort);
        } else if (arg == "--scenario" && ok) {
            scenarioPath = value;
        } else if (arg == "--updates" && ok) {
            options.updatesDir = value;
        } else if (arg == "--portal" && ok) {
            options.portalDir = value;
        } else if (arg == "--clock-file" && ok) {
            options.clockFile = value;
            // An empty path given on the command line is refused here rather than passed on to the
            // server as an option value.
            ok = !options.clockFile.empty();
        } else if (arg == "--clock-report" && ok) {
            options.clockReport = value;
            ok = !options.clockReport.empty();
        } else if (arg == "--log" && ok) {
            logPath = value;
        } else if (arg == "--seconds" && ok) {
            options.seconds = unsigned(std::strtoul(value, nullptr, 10));
            // strtoul gives 0 for text that does not start with a number, so "abc" is refused just
            // as "0" is.
            ok = options.seconds > 0;
        } else if (arg == "--idle" && ok) {
            options.idleSeconds = unsigned(std::strtoul(value, nullptr, 10));
            ok = options.idleSeconds > 0;
        } else {
            ok = false;
        }
        // The first bad argument ends the program, before the scenario, the log or the server has
        // been touched.
        if (!ok) {
            LOG_E("bad argument %s\n%s", arg.c_str(), kServerUsage);
            return 2;
        }
    }
    localserver::Scenario scenario;
    std::string error;
    // Without --scenario nothing is loaded and the default-constructed scenario is used as it is.
    if (!scenarioPath.empty() && !scenario.LoadFile(scenarioPath, error)) {
        LOG_E("scenario: %s", error.c_str());
        return 2;
    }
    localserver::ServerLog log;
    if (!log.Open(logPath)) {
        LOG_E("cannot write the log %s", logPath.c_str());
        return 1;
    }
    // Installed before the server opens, so a signal that arrives during start-up is kept in the
    // flag and is already set when Run receives it.
    std::signal(SIGTERM, &StopServer);
    std::signal(SIGINT, &StopServer);
    // Writing to a connection the client has closed raises SIGPIPE, which by default kills the
    // process. Ignored, it turns into an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    // Declared after the options, scenario and log it is given, so it is destroyed before them.
    localserver::LocalServer server(options, scenario, log);
    if (!server.Open(error)) {
        LOG_E("reef_server: %s", error.c_str());
        log.Line("failed: " + error);
        return 1;
    }
    // An atomic cannot be copied, so Run works on the very flag that StopServer sets.
    server.Run(s_serverStop);
    return 0;
}
