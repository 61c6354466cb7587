/*
 * Decodes a sign-in record whose run of flag bytes may be longer than the two that are kept.
 */
#include "Game/data/RewardRecords.h"

#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

void CheckInData::unpack(IStreamBuffer& in)
{
    if (in.Remaining() < 4)
        return;
    int32_t version = 0;
    uint32_t count = 0;
    in >> version;
    if (version < 1)
        return;
    in >> checkInValue >> count;
    for (uint32_t k = 0; k < count && k < kFlagBytes; ++k)
        in >> checkInFlags[k];
    if (count <= kFlagBytes)
        return;
    LOG_W("CheckInData: %u flag bytes, the ones past %u are skipped", count, kFlagBytes);
    // A count of 5 skips three bytes. If the skip fails, the read position is put at the end of
    // the body.
    if (!in.Skip(count - kFlagBytes))
        in.SetPosRead(in.Size());
}
