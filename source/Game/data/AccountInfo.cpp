/*
 * Reads account values and the account profile from a packet body, field by field in body order.
 * Constructors set the values that stay when the body leaves something out.
 */
#include "Game/data/AccountInfo.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"

#include <algorithm>
#include <cstring>

AccountInfo::AccountInfo() : values{}
{
    values[0] = 1;
    values[5] = 12;
    memset(name, 0, sizeof name);
}

void AccountInfo::Load(IStreamBuffer& in)
{
    // Index 8 is skipped, so the body's ninth number lands in values[9].
    for (int i = 0; i < 8; ++i)
        in >> values[i];
    for (int i = 9; i < 12; ++i)
        in >> values[i];
    packrec::ReadShortName(in, name);
}

AccountProfile::AccountProfile() : values{}, first{}, second{}, createTime(System::GetRealTime()), flag(false) {}

bool AccountProfile::Load(IStreamBuffer& in)
{
    int32_t present = 0;
    in >> present;
    // Without a profile in the body, all fields keep what they had.
    if (present <= 0)
        return true;
    for (int32_t& v : values)
        in >> v;
    uint32_t n = 0;
    in >> n;
    // A pair takes 8 bytes: with 100 announced and 80 bytes left, only 10 are read.
    const uint32_t held = std::min(n, in.Remaining() / 8);
    if (n > kMaxPairs)
        LOG_W("AccountProfile: %u pairs, the ones past %u are skipped", n, kMaxPairs);
    for (uint32_t i = 0; i < held; ++i) {
        int32_t a = 0, b = 0;
        in >> a >> b;
        // Pairs that do not fit are still read, so the stream moves past them.
        if (i < kMaxPairs) {
            first[i] = a;
            second[i] = b;
        }
    }
    return true;
}
