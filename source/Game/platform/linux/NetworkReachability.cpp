/*
 * Builds the reachability flag word from a configured override or, failing that, from the
 * machine's own network state. ReadReachabilityFlags tries ForcedReachabilityFlags first; a
 * recognised name ends the matter without touching the system. Otherwise it looks for a usable
 * interface and, only if none is found, for an IPv4 default route. Nothing is cached, so each call
 * sees the current state.
 */
#include "Game/platform/linux/NetworkReachability.h"

#include "Game/platform/linux/LocalPlatformConfig.h"
#include "base/thread/Logger.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr unsigned kReachableFlag = 1u << 1;
constexpr unsigned kCellularFlag = 1u << 18;

bool HasUpInterfaceWithAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, so the null test must come before
        // sa_family is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const int family = a->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

// A line of /proc/net/route whose destination is 00000000 is a default route.
bool HasDefaultRoute()
{
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line); // the heading
    for (int n = 0; n < 4096 && std::getline(in, line); ++n) {
        std::istringstream fields(line);
        std::string iface, destination;
        if (fields >> iface >> destination && destination == "00000000")
            return true;
    }
    return false;
}

} // namespace

bool ForcedReachabilityFlags(const std::string& forced, unsigned& flags)
{
    // "wifi" gives 2, "cellular" gives 2 + 262144 = 262146, and "none" gives 0, which still counts
    // as recognised.
    if (forced == "wifi")
        flags = kReachableFlag;
    else if (forced == "cellular")
        flags = kReachableFlag | kCellularFlag;
    else if (forced == "none")
        flags = 0;
    else
        return false;
    return true;
}

unsigned ReadReachabilityFlags()
{
    const std::string forced = LocalPlatformConfig::Get("network", "reachability");
    unsigned flags = 0;
    if (ForcedReachabilityFlags(forced, flags))
        return flags;
    // An empty setting goes on to the probe silently; an unknown one is logged and then probed as
    // well.
    if (!forced.empty())
        LOG_W("platform configuration: reachability \"%s\" unknown (wifi, cellular, none)", forced.c_str());
    return HasUpInterfaceWithAddress() || HasDefaultRoute() ? kReachableFlag : 0;
}

} // namespace platform
