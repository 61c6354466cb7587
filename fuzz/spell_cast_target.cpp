// Reads arbitrary bytes as the cast-target record of a spell packet.
#include "driver/Seeds.h"
#include "Game/game/Spell/SpellCastTarget.h"
#include "authoring/LittleEndian.h"
#include "base/network/NetPacket.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Parses the first 64 bytes of the input as a spell target; no result is compared, so only a crash
// or a hang can fail a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNetPacket<64> packet;
    // The cap equals the packet's capacity: 100 bytes are cut to 64.
    packet.Append(data, size < 64 ? size : 64);
    SpellCastTarget target;
    target.Init(packet);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    std::string full;
    for (uint32_t v : {7u, 10u, 0x480A0000u, 0x3FC00000u, 0u, 0x43960000u})
        authoring::Put32(full, v);
    seeds.push_back(full);
    // Three of the six four-byte words, so the record breaks off halfway.
    seeds.push_back(full.substr(0, 12));
}
