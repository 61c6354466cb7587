#pragma once
#include <string>

namespace platform {

// The reachability flags the network check reads (bit 1 reachable, bit 18 cellular). The
// platform configuration's [network] reachability ("wifi", "cellular", "none") decides when
// set; otherwise the machine is reachable when a non-loopback interface is up with an address
// or a default route exists. A desktop has no cellular route.
unsigned ReadReachabilityFlags();

// The flags a forced value names; false for an empty or unknown one.
bool ForcedReachabilityFlags(const std::string& forced, unsigned& flags);

} // namespace platform
