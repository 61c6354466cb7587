// Hostile packet bodies read as the platform client's guild and user records and the
// user-information messages: the first byte picks the reader, the rest is the body.
#include "base/network/NetPacket.h"
#include "base/utils/Fatal.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/UserMessages.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <cstdlib>

namespace {

template <class R>
void ReadAll(CNetPacket<256>& p)
{
    // Read records until the body is used up or a read makes no progress.
    while (p.Remaining() > 0) {
        uint32_t before = p.PosRead();
        R r;
        r.unpack(p);
        if (p.PosRead() <= before || p.PosRead() > p.Size())
            break;
    }
    REEF_CHECK(p.PosRead() <= p.Size(), "read past the packet body");
}

template <class M>
void ReadMessage(CNetPacket<256>& p)
{
    M m;
    m.loadFromNetPack(p);
    REEF_CHECK(p.PosRead() <= p.Size(), "read past the packet body");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CNetPacket<256> p;
    p.Append(data + 1, size - 1);
    switch (data[0] % 10) {
    case 0: ReadAll<GUILD_BRIEF_INFO>(p); break;
    case 1: ReadAll<GUILD>(p); break;
    case 2: ReadAll<GUILD_MEMBER>(p); break;
    case 3: ReadAll<GuildMemberInfo>(p); break;
    case 4: ReadAll<GUILD_APPLICATION_INFO>(p); break;
    case 5: ReadAll<GuildInvitation>(p); break;
    case 6: ReadMessage<CLGetUserInfoRespone>(p); break;
    case 7: ReadMessage<CLRefreshUserInfoRespone>(p); break;
    case 8: ReadMessage<TCUpdateUserInfo>(p); break;
    default: ReadMessage<CLGetGuildInfoRespone>(p); break;
    }
    return 0;
}

namespace {

// Two records of a kind packed back to back, as a list in a reply holds them.
template <class R>
std::string Packed(char pick)
{
    CNetPacket<256> p;
    R r;
    r.pack(p);
    r.pack(p);
    return std::string(1, pick) + std::string(reinterpret_cast<const char*>(p.Data()), p.Size());
}

} // namespace

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(Packed<GUILD_BRIEF_INFO>(0));
    seeds.push_back(Packed<GUILD>(1));
    seeds.push_back(Packed<GUILD_MEMBER>(2));
    seeds.push_back(Packed<GuildMemberInfo>(3));
    seeds.push_back(Packed<GUILD_APPLICATION_INFO>(4));
    seeds.push_back(Packed<GuildInvitation>(5));
}
