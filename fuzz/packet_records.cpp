// Hostile packet bodies read as every account and world record: the first byte picks the
// record, the rest is the body.
#include "Game/data/AccountInfo.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/MarriageInfo.h"
#include "Game/data/MoveInfo.h"
#include "Game/data/PlayerItems.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "support/PacketRecordWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Copies the input after its first byte into a packet and reads it as one record type, chosen by
// that byte modulo 8. Records are built fresh for each input, so nothing carries over between
// runs. Only the movement record is also written back out. The seeds put the same selector byte in
// front of bodies made by the test writers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CNetPacket<256> p;
    // A one-byte input gives an empty body, so each reader also meets a packet with nothing in it.
    p.Append(data + 1, size - 1);
    switch (data[0] % 8) {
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
    case 7: {
        std::vector<MarriageRequest> requests;
        ReadMarriageRequests(p, requests);
        break;
    }
    // Only 6 lands here, since 0 to 5 and 7 have cases of their own. Whatever init made of the
    // body is then written to a second packet.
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

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace testkit;
    auto add = [&](char pick, const std::string& body) { seeds.push_back(std::string(1, pick) + body); };
    AchievementBody achievement;
    achievement.extra = {};
    achievement.slots[1].f = 1;
    add(0, WriteAchievementBody(achievement));
    // One seed for each of the two body versions, both under selector 1.
    for (int32_t version : {1, 2})
        add(1, WritePlayerItemsBody(PlayerItems(), version));
    add(2, WriteAccountInfoBody(AccountInfo()));
    add(3, WriteAccountProfileBody(AccountProfile(), 3));
    add(4, WriteMarriageInfoBody(MarriageInfo()));
    add(5, WriteMarriageRequestBody(MarriageRequest(), 7));
    add(6, BodyWriter().i32(1).f32(1.5f).f32(-2.f).f32(0.f).u8(3).str());
    // A count of 2, then two request bodies in a row that differ in their last argument.
    add(7, BodyWriter().u32(2).raw(WriteMarriageRequestBody(MarriageRequest(), 7))
               .raw(WriteMarriageRequestBody(MarriageRequest(), 8)).str());
}
