#include "Game/Network/HeldCount.h"

#include "base/thread/Logger.h"
#include "base/network/Buffer.h"

#include <algorithm>

uint32_t HeldCount(const IStreamBuffer& in, int64_t count, uint32_t cap, uint32_t minBytes, const char* what,
                   const char* who)
{
    const uint64_t asked = count > 0 ? uint64_t(count) : 0;
    const uint64_t fits = minBytes ? in.Remaining() / minBytes : in.Remaining();
    const auto held = uint32_t(std::min({asked, uint64_t(cap), fits}));
    if (held < asked)
        LOG_W("%s: %llu %s announced, %u read", who, static_cast<unsigned long long>(asked), what, held);
    return held;
}

uint32_t ReadHeldCount(IStreamBuffer& in, uint32_t cap, uint32_t minBytes, const char* what, const char* who)
{
    uint32_t count = 0;
    in >> count;
    return HeldCount(in, count, cap, minBytes, what, who);
}
