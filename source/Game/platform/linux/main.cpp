/*
 * Parses the command line, then prints the usage and exits with 0 for help, prints the error and
 * usage to stderr and exits with 2 on bad options, or builds the client and returns its Run
 * result.
 */
#include "Game/platform/linux/ClientApp.h"
#include "Game/platform/linux/ClientOptions.h"
#include "Game/platform/linux/HeapSettings.h"

#include <cstdio>

int main(int argc, char** argv)
{
    platform::ClientOptions options;
    std::string error;
    switch (platform::ParseClientOptions(argc, argv, options, error)) {
    case platform::ParseOutcome::Help:
        std::fputs(platform::ClientUsage(argv[0]).c_str(), stdout);
        return 0;
    case platform::ParseOutcome::Error:
        std::fprintf(stderr, "%s\n%s", error.c_str(), platform::ClientUsage(argv[0]).c_str());
        return 2;
    case platform::ParseOutcome::Run:
        break;
    }
    platform::KeepHeapResident();
    platform::ClientApp app(options);
    return app.Run();
}
