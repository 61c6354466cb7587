/*
 * Limits the counts a message announces before a caller loops or allocates by them. The reading
 * variants take the 32-bit count first, so the remaining bytes are measured after it.
 */
#include "Game/Network/HeldCount.h"

#include "base/thread/Logger.h"
#include "base/network/Buffer.h"

#include <algorithm>
#include <cstdint>

uint32_t HeldCount(const IStreamBuffer& in, int64_t count, uint32_t cap, uint32_t minBytes, const char* what,
                   const char* who)
{
    const uint64_t asked = count > 0 ? uint64_t(count) : 0;
    // With 40 bytes left and minBytes 12, 3 entries fit. A zero minBytes would divide by zero, so
    // it counts as one byte per entry.
    const uint64_t fits = minBytes ? in.Remaining() / minBytes : in.Remaining();
    // The narrowing loses nothing, since cap is among the minima.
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

void LogPastCap(uint32_t count, uint32_t cap, const char* what, const char* who)
{
    if (count > cap)
        LOG_E("%s: %u %s, the first %u kept", who, count, what, cap);
}

uint32_t ReadCountPastCap(IStreamBuffer& in, uint32_t cap, uint32_t minBytes, const char* what, const char* who)
{
    // UINT32_MAX leaves the message size as the only limit.
    const uint32_t count = ReadHeldCount(in, UINT32_MAX, minBytes, what, who);
    LogPastCap(count, cap, what, who);
    return count;
}
