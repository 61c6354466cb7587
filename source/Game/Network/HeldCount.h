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
// Entries past `cap` that the caller reads and drops, so that the rest of the message is read in step:
// logged as "<who>: N <what>, the first <cap> kept" when there are any.
void LogPastCap(uint32_t count, uint32_t cap, const char* what, const char* who = "CGameSession");
// A 32-bit count read from `in`, held only to the entries of at least `minBytes` left (not to `cap`), with
// the entries past `cap` logged as above.
uint32_t ReadCountPastCap(IStreamBuffer& in, uint32_t cap, uint32_t minBytes, const char* what,
                          const char* who = "CGameSession");
