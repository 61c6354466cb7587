#pragma once
// Element counts taken from the wire: held to what a list may hold and to the entries that what is left
// of the message can still carry, so that a lying count neither allocates nor reads past the message.
#include <cstdint>

class IStreamBuffer;

// `count` (none when negative) held to `cap` and to entries of at least `minBytes` in what is left of
// `in`; a cut count is logged as "<who>: N <what> announced, M read".
uint32_t HeldCount(const IStreamBuffer& in, int64_t count, uint32_t cap, uint32_t minBytes, const char* what,
                   const char* who = "CGameSession");
// The same for a 32-bit count read first from `in`.
uint32_t ReadHeldCount(IStreamBuffer& in, uint32_t cap, uint32_t minBytes, const char* what,
                       const char* who = "CGameSession");
