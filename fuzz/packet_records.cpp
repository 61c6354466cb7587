// Hostile packet bodies read as every account and world record: the first byte picks the
// record, the rest is the body.
#include "Game/data/AccountInfo.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/MarriageInfo.h"
#include "Game/data/MoveInfo.h"
#include "Game/data/PlayerItems.h"
#include "base/network/NetPacket.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CNetPacket<256> p;
    p.Append(data + 1, size - 1);
    switch (data[0] % 7) {
    case 0: {
        AchievementRecord a;
        std::vector<Store> rewards;
        std::vector<AchievementRecord> nested;
        UnpackWholeAchievementInfo(a, rewards, p, &nested);
        break;
    }
    case 1: {
        PlayerItems item;
        item.Load(p);
        break;
    }
    case 2: {
        AccountInfo info;
        info.Load(p);
        break;
    }
    case 3: {
        AccountProfile profile;
        profile.Load(p);
        break;
    }
    case 4: {
        MarriageInfo info;
        info.Load(p);
        break;
    }
    case 5: {
        MarriageRequest request;
        request.Load(p);
        break;
    }
    default: {
        MoveInfo move;
        move.init(p);
        CNetPacket<64> out;
        move.write(out);
        break;
    }
    }
    return 0;
}
