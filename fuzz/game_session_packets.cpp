// Hostile game packets handed to the session's dispatch: the first two bytes are the
// operation code, the rest is the body.
#include "Game/Network/CGameSession.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "authoring/MatchConfigWriter.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "driver/SessionHandlers.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbySession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// One session, made on the first input, serves the whole process, while the registries of match
// objects are emptied after each input. A packet can therefore build on state that earlier ones
// left in the session, but not on their match objects. Each seed is a single packet, its body
// built field by field in wire order, so a change to a handler's layout needs the same change in
// its seed. Start-up only arranges for the session handlers to be freed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FreeSessionHandlersAtExit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes are the least that hold a code; exactly two give a packet with an empty body.
    if (size < 2)
        return 0;
    // The lambda runs on the first input only, so the room id and the marriage manager are in
    // place before any dispatch. What a packet changes in the session stays for later inputs, so a
    // result can depend on the inputs before it.
    static CGameSession* session = [] {
        CGameSession* s = CGameSession::newInstance();
        s->m_gameRoom.m_roomId = 1;
        CMarriageMgr::newInstance();
        return s;
    }();
    uint16_t code = 0;
    // Copied because data need not be aligned for a uint16_t. The bytes are taken in the machine's
    // own order, which the seeds use as well.
    std::memcpy(&code, data, 2);
    // The remainder folds each code into 0 to 2447, so 2448 becomes 0 and 65535 becomes 1887. The
    // largest seed code is 2443, so seeds keep their codes; a seed with a code of 2448 or more
    // would reach another handler.
    CNetPacket<256> p(code % 2448);
    p.Append(data + 2, size - 2);
    // The match's objects live in the registries for the length of one input.
    ObjectServer* server = ObjectServer::instance();
    ObjectMgr* objects = ObjectMgr::instance();
    // The object manager must be a client of the server before the packet is handled.
    server->AddClient(objects);
    session->HandlePacket(&p);
    server->ClearAllObjects();
    objects->RemoveAllUnits();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using testkit::BodyWriter;
    auto add = [&](uint16_t code, const std::string& body) {
        // Writes the code as the two raw bytes that the memcpy in the entry point reads back. The
        // length is passed explicitly because either byte may be zero.
        seeds.push_back(std::string(reinterpret_cast<const char*>(&code), 2) + body);
    };
    add(5, BodyWriter().i32(0x3103).str());
    // The lottery: one ordinary type with one prize and one ultimate step, then the per-type
    // values; the free draws in records of versions 1, 2 (with extras) and 0.
    {
        Store prize;
        prize.id = 1101;
        // With no prices, the store body stays as short as the format allows. The goods store
        // further down is set up the same way.
        prize.priceCount = 0;
        BodyWriter lottery;
        lottery.u32(3).u32(1).u32(1).u32(6).u32(1).raw(testkit::WriteStoreBody(prize)).u32(6);
        lottery.u32(0).u32(1).u32(1).u32(2).u32(3).u32(4).u32(0).i32(2);
        lottery.u32(1).u32(0).u32(480).u32(2).u32(480).u32(1).u32(10).u32(20).u8(1).u32(11).u32(21).u8(0);
        add(113, lottery.str());
        add(115, BodyWriter().u8(1).u32(2).u32(1).raw(testkit::WriteStoreBody(prize)).u32(0).u32(1).str());
        BodyWriter free;
        // The first 3 is the number of records. Their ids are 3, 4 and 5 with versions 1, 2 and 0,
        // and only the version 0 record leaves out the 8-byte time.
        free.u32(3).u32(3).i32(1).put(uint64_t(1800000000)).u8(1).u32(2).u8(0);
        free.u32(4).i32(2).put(uint64_t(1800000900)).u8(0).u32(5).u8(1).u8(1).u32(11).u32(12);
        free.u32(5).i32(0).u8(0);
        add(232, free.str());
    }
    // The rewards centre: a sign-in sheet with rewards and a period with surplus flag bytes, a
    // newcomer package list and a collection, a full gallery list; breeding and the exchange list.
    {
        Store goods;
        goods.id = 1102;
        goods.priceCount = 0;
        BodyWriter sheet;
        sheet.u32(1).i32(2).i32(1).u32(5).u32(3).u8(1).u8(0).u8(1);
        sheet.u8(1).u32(1).u32(2);
        sheet.u8(1).u8(0).u32(7).u32(1).raw(testkit::WriteStoreBody(goods)).u8(0).u8(1).u32(8).u32(0);
        sheet.u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(1).u32(1).u32(2).u32(3).u32(4);
        add(234, sheet.str());
        add(219, BodyWriter().i32(-1).u32(1).u32(7).u32(1).u32(500).u32(0).u32(1).u32(1)
                     .raw(testkit::WriteStoreBody(goods)).str());
        // The same code as the seed above but another layout: the leading number is -1 for the
        // package list and 0 for the collection, and the fields after it differ.
        add(219, BodyWriter().i32(0).u8(1).u32(2).u8(1).u32(500).u8(0).u32(0).str());
        // chat: a player to a creature, a creature to nobody; channel masks; zone channels
        add(1025, BodyWriter().u32(1).u32(0x480A).userId("20002").text("Bob").u32(2).u32(0x180A).u32(55).u32(0)
                      .text("hi \x12player=1\x13x").str());
        // The word 0x180A is followed by two numbers, where 0x480A in the seed above is followed
        // by a user id and a name. The zeros after the sender stand for no target.
        add(1025, BodyWriter().u32(1).u32(0x180A).u32(55).u32(0).u32(0).u32(0).text("grr").str());
        add(122, BodyWriter().u32(0xFFFF).u32(0x30).str());
        add(2365, BodyWriter().u8(0).text("12").str());
        // marriage: the marriage, requests, answers, a flirt and the rules
        MarriageInfo marriage;
        marriage.id = 5;
        MarriageRequest proposal;
        // Both requests in the 202 seed are written from this one object and so share id 3, which
        // the 203 seed then names. They differ only in the last argument of the writer.
        proposal.id = 3;
        add(201, BodyWriter().u8(1).raw(testkit::WriteMarriageInfoBody(marriage)).str());
        add(202, BodyWriter().u8(1).u32(2).raw(testkit::WriteMarriageRequestBody(proposal, 1))
                     .raw(testkit::WriteMarriageRequestBody(proposal, 2)).str());
        add(203, BodyWriter().u32(3).str());
        add(204, testkit::WriteMarriageInfoBody(marriage));
        add(209, BodyWriter().u8(1).raw(testkit::WriteMarriageRequestBody(proposal, 1)).str());
        add(211, BodyWriter().u8(1).u8(0).u32(0).str());
        add(212, BodyWriter().u32(5).userId("1").userId("2").str());
        add(214, BodyWriter().u8(1).i32(2).userId("1").str());
        add(217, BodyWriter().i32(2).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).i32(8).i32(9).i32(1).i32(10)
                     .i32(1).i32(1).i32(2).i32(3).i32(1).i32(1).i32(2).i32(4).i32(5).str());
        add(220, BodyWriter().userId("2").str());
        testkit::AchievementBody record;
        record.ach.id = 12;
        record.extra = {0};
        // The sections follow the order used in fuzz/gallery_list.cpp: the flag, one gallery, no
        // loose items, one progress pair giving id 12 the time 5, then one source entry.
        add(117, BodyWriter().u8(1).u32(1).raw(testkit::WriteAchievementBody(record)).u32(0).u32(1).u32(12)
                     .put(uint64_t(5)).u32(1).u32(40).u32(1).u32(2).u32(3).u32(4).str());
        add(98, BodyWriter().u32(0).u32(1).u32(1).u32(1).u32(2).u32(3).u32(4).u32(5).u32(1)
                    .raw(testkit::WriteStoreBody(goods)).u8(1).str());
        add(177, BodyWriter().u32(1).u32(5).u32(1).u32(2).u32(3).u32(4).u32(1).u32(1).u32(11).u32(12).str());
        add(242, BodyWriter().u32(2).u32(7001).u32(1).u32(7002).u32(2).u32(0).str());
        // A full enhancement list of one fish with a detailed attribute, an update of it, the lock
        // states and both resolve replies.
        BodyWriter attr;
        // One attribute block is shared by both 197 seeds, so the full list and the update
        // describe the same attribute and differ only in the fields around it.
        attr.u32(1).u8(1).u8(0).u8(1).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(7).u32(1).u32(8).u32(9);
        add(197, BodyWriter().u8(1).u8(1).u32(1).u32(5).u8(1).u32(1).raw(attr.str()).u32(1).u32(1).u32(10)
                     .u8(1).u32(0).u32(1).u32(2).u32(3).u32(4).u8(0).u32(0).u32(0).u32(0).u32(0).str());
        add(197, BodyWriter().u8(1).u8(0).u32(5).u8(0).u32(1).raw(attr.str()).u8(0).u32(1).u32(2).u32(3).u32(4)
                     .u8(1).u32(9).str());
        add(240, BodyWriter().u32(2).u32(5).u8(1).u32(6).u8(0).str());
        // Entries vary in length: 5 has its flag set and three numbers after it, while 6 has a
        // clear flag and ends there.
        add(228, BodyWriter().u32(2).u32(5).u8(1).u32(1).u32(2).u32(3).u32(6).u8(0).str());
        add(230, BodyWriter().u8(1).u32(1).u32(5).u32(1).u32(2).str());
    }
    add(18, BodyWriter().i32(16385).i32(3).str());
    // The 2 is the number of id and flag pairs that follow, 5 with 1 and 6 with 0. The 240 seed
    // uses the same pairs without the leading code.
    add(36, BodyWriter().i32(20482).i32(2).u32(5).u8(1).u32(6).u8(0).str());
    add(38, BodyWriter().u32(1).guid(0x480A00000005ULL).text("Fin").u32(1).u32(2).u8(0).u8(0).i32(4).str());
    add(40, BodyWriter().i32(16385).guid(0x480A00000005ULL).str());
    add(43, BodyWriter().u16(2).f32(1).f32(2).f32(3).u8(1).u8(0).str());
    add(45, BodyWriter().guid(1).u16(2).u32(3).u32(4).u32(5).str());
    add(47, BodyWriter().i32(1).userId("7").guid(9).text("Fin").u32(1).u32(2).u8(0).u8(0).str());
    add(95, BodyWriter().u32(3).u32(1).u32(2).u32(3).str());
    add(99, BodyWriter().u8(1).i32(1).userId("7").u8(1).str());
    add(101, BodyWriter().i32(4).i32(2).u8(1).i32(6).i32(0xFFFE).str());
    // A store: id, presence, id, one goods entry, name, discount and required level, one price.
    add(128, BodyWriter().i32(1073).i32(1).u32(1073).u32(1).i32(5).i32(0).i32(9).i32(5).u32(0).text("Power").u32(0)
                 .u32(1).u32(50).u32(10).i32(1).u32(100).u32(0).str());
    add(131, BodyWriter().userId("7").u32(0).str());
    // The old merchant's list of one item and the hero's bank of no items.
    add(789, BodyWriter().i32(1).i32(3).guid(4).i32(0).i32(1).i32(0).i32(316).str());
    add(814, BodyWriter().i32(250).u8(0).str());
    // A goods page of two stores, level data and rewards, and a contest list with its times.
    Store store;
    // This store has one price, unlike the two above, so its body also covers the price entry.
    store.priceCount = 1;
    add(85, BodyWriter().i32(0).i32(3).i32(2).i32(2).str() + testkit::WriteStoreBody(store) +
                testkit::WriteStoreBody(store));
    add(2438, BodyWriter().u8(1).str());
    add(2439, BodyWriter().i32(2).i32(0).i32(5).i32(1).i32(2).i32(10).i32(1).i32(1).i32(1).str());
    add(2443, BodyWriter().i32(2).u8(0).u8(1).userId("7").i32(1).u32(0).i32(2).u8(1).str() +
                  testkit::WriteStoreBody(store));
    {
        BodyWriter contest;
        contest.i32(1);
        // Each of the 36 numbers equals its own index, so a value read from the wrong position is
        // easy to spot.
        for (int i = 0; i < 36; ++i) contest.i32(i);
        contest.i32(3).text("a").text("b").i32(8).u32(60).u32(120);
        add(162, contest.str());
    }
    // Achievements and tasks: an unlock with a reward block, the lock list, a mode's list, the
    // full task reply and the account's record.
    const std::string noRewards(48, '\0');
    // The reward block is 48 zero bytes appended after the typed fields. It has to be joined as a
    // std::string of known length, because a C string would stop at the first zero.
    add(2372, BodyWriter().userId("7").guid(1).u32(5).str() + noRewards);
    // Two id and value pairs, 20 with 0 and 21 with 5, followed by three flag bytes.
    add(247, BodyWriter().u32(2).u32(20).u32(0).u32(21).u32(5).u8(1).u8(1).u8(0).str());
    add(133, BodyWriter().u32(16).u32(2).u32(5).str() + noRewards + BodyWriter().u8(1).u8(0).u32(2).u32(1).u32(2).str());
    add(105, BodyWriter().u8(1).u32(1).u8(1).u32(1).u32(8).str() + noRewards +
                 BodyWriter().u32(1).u32(6).u8(0).u32(2).u32(1).u32(2).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).str());
    add(102, BodyWriter().userId("7").i32(3).i32(0).i32(0).i32(-1).i32(6).i32(20).i32(0).i32(1).i32(0).i32(-1)
                 .i32(400).i32(0).i32(1).i32(316).str());
    add(118, BodyWriter().i32(2).i32(0).i32(0).i32(0).i32(0).i32(85).i64(2000000000).text("vip").str());
    add(1536, BodyWriter().guid(1).u32(0).f32(1).f32(2).f32(3).f32(0.5f).str());
    add(1540, BodyWriter().guid(1).f32(1).f32(2).f32(3).u32(0).u32(0).u32(0).i32(1).i32(2).i32(3).i32(4).str());
    add(2369, BodyWriter().text("warning").u8(1).u8(0).str());
    // Match objects: creates by kind, then changes to them.
    constexpr uint64_t kUnit = 0x180A00000003ULL, kPlayer = 0x480A00000004ULL, kEthereal = 0x010200000005ULL;
    testkit::GameUnitCreateLayer layer;
    // Slot 7 starts at 100 here, and the 270 seed below sets the same slot to 20. The unit and the
    // player are both created from this layer, while the third object takes the substance layer.
    layer.values[7] = 100;
    layer.items = {1, 2};
    add(258, BodyWriter().guid(kUnit).str() + testkit::WriteGameUnitCreateLayer(layer));
    add(258, BodyWriter().guid(kPlayer).str() + testkit::WriteGameUnitCreateLayer(layer));
    add(258, BodyWriter().guid(kEthereal).str() + testkit::WriteSubstanceCreateLayer({}));
    // From here on the seeds name objects by guid. Each seed is an input of its own and the
    // registries are emptied after each, so a change sent alone does not find the object that an
    // earlier create seed made.
    add(261, BodyWriter().guid(kUnit).str());
    add(262, testkit::WriteUnitStatusBody(kUnit, 1, 0, 2, 3, 4));
    add(267, BodyWriter().guid(kUnit).u32(2).str());
    add(268, BodyWriter().guid(kEthereal).str());
    add(269, BodyWriter().guid(kUnit).str());
    add(270, BodyWriter().guid(kUnit).str() + testkit::UpdateValueBlockWriter().u32(7, 20).str());
    add(271, BodyWriter().guid(kUnit).i32(1).u8(1).u8(0).str());
    add(272, BodyWriter().u32(500).u8(0).str());
    add(273, BodyWriter().userId("10001").u32(1).u32(30).str());
    add(274, BodyWriter().u32(1).u32(2).str());
    add(1290, BodyWriter().u8(2).guid(kUnit).u32(1).guid(kPlayer).u32(2).str());
    add(2368, BodyWriter().guid(kUnit).u32(2).str());
    add(94, BodyWriter().u8(1).str());
    // Movement: a relayed move (moving), a position, a correction, teleports and a facing lock.
    const std::string move = BodyWriter().guid(kPlayer).f32(1).f32(2).f32(3).f32(0.5f).f32(0).u8(1).f32(10).f32(0)
                                 .f32(0).f32(1).str();
    // These five codes take the same body, so one string serves them all; a change to the shared
    // move layout has to suit each of them.
    for (uint16_t code : {336, 339, 340, 343, 344})
        add(code, move);
    add(345, BodyWriter().guid(kPlayer).f32(7).f32(0).f32(3).str());
    add(2376, BodyWriter().u8(1).u8(1).guid(kPlayer).f32(4).f32(0).f32(4).f32(1).f32(0).f32(0).f32(12).f32(12).str());
    add(2388, BodyWriter().guid(kPlayer).f32(1).f32(2).f32(3).u8(0).f32(1).f32(0).f32(0).str());
    // The same code as the line above, but the body ends after the position, without the flag byte
    // and the three floats that follow it there.
    add(2388, BodyWriter().guid(kPlayer).f32(1).f32(2).f32(3).str());
    add(2441, BodyWriter().guid(kPlayer).guid(kUnit).str());
    add(2429, BodyWriter().u32(17).str());
    // Combat: a target, a hit, a defended hit, a death, a stand state, rebirths, rescues and items.
    add(514, BodyWriter().guid(kPlayer).guid(kUnit).str());
    // A zero guid in the second place is the case of no target, next to the 514 seed, which names
    // the unit.
    add(517, BodyWriter().guid(kPlayer).guid(0).str());
    // The body has four guids, the last of them zero, and a negative number among the values after
    // them. Codes 518 and 520 both take it unchanged.
    const std::string hit = BodyWriter().guid(kPlayer).guid(kUnit).guid(kPlayer).guid(0).i32(1).i32(-5).u32(0).u32(0)
                                .str();
    add(518, hit);
    add(520, hit);
    add(1538, BodyWriter().guid(kPlayer).f32(1).f32(2).f32(3).u32(1).u32(2).u32(3).u8(1).str());
    add(1541, BodyWriter().guid(kPlayer).u32(2).str());
    add(2382, BodyWriter().guid(kPlayer).u32(30).u32(4000).str());
    add(2391, BodyWriter().guid(kPlayer).i32(2).i32(5).i32(6).str());
    add(2393, BodyWriter().guid(kPlayer).u8(0).u32(7).str());
    add(2422, BodyWriter().guid(kPlayer).u32(12).str());
    add(2425, BodyWriter().guid(kPlayer).guid(0xC80A00000006ULL).str());
    // Names the same guid as the 2425 seed above, so the two packets refer to one object.
    add(2426, BodyWriter().guid(0xC80A00000006ULL).str());
    // Emotes and the expression answer.
    add(266, BodyWriter().guid(kPlayer).guid(kUnit).u32(40).u32(0).u8(1).str());
    add(155, BodyWriter().u8(0).str());
    add(275, BodyWriter().guid(kPlayer).u32(3).u32(4).str());
    add(2402, BodyWriter().guid(kPlayer).u32(3).str());
    // Match state and scores.
    add(2412, BodyWriter().u8(0).i32(7).u8(0).u8(1).i32(3000).i32(0).i32(60000).u8(0).u8(1).i32(0).i32(5).i32(6)
                  .u8(1).i32(2).str());
    add(2427, BodyWriter().u8(1).i32(5000).str());
    add(2420, BodyWriter().u8(1).u8(0).str());
    add(2380, BodyWriter().i32(1).userId("7").i32(0).i32(2).i32(0).i32(40).i32(8).i32(0).i32(1).i32(1).i32(2).i32(3)
                  .i32(4).str());
    add(2399, BodyWriter().guid(kPlayer).i32(10).i32(1).i32(2).i32(3).i32(55).guid(kUnit).i32(2).str());
    add(2400, BodyWriter().u32(0).i32(60).str());
    add(2385, BodyWriter().guid(kUnit).guid(kPlayer).i32(5).u8(1).i32(0).i32(1).str());
    add(2379, BodyWriter().guid(kPlayer).i32(5).u32(0).u8(1).i32(3000).i32(12).u8(1).str());
    add(2381, BodyWriter().i32(1).userId("7").i32(10).i32(100).str());
    // Mode information.
    add(2416, BodyWriter().i32(7).u8(1).guid(kPlayer).i32(1).u8(0).str());
    // The four 2416 bodies start with different numbers, 7, 20, 36 and 11, and what follows has a
    // different shape each time. The first number must therefore be read before the rest can be
    // understood.
    add(2416, BodyWriter().i32(20).i32(1).i32(2).guid(kPlayer).i32(3).i32(40).str());
    add(2416, BodyWriter().i32(36).i32(1).guid(kPlayer).i32(50).str());
    add(2416, BodyWriter().i32(11).u8(1).i32(1).i32(2).i32(3).str());
    add(2417, BodyWriter().u32(0).guid(kPlayer).u32(0).i32(2).i32(59999).i32(4).str());
    add(2418, BodyWriter().i32(19).u8(1).i32(1).i32(30000).i32(0).i32(501).i32(3).str());
    add(2432, BodyWriter().i32(5).u8(1).str());
    add(2423, BodyWriter().i32(17).u8(1).str());
    add(2442, BodyWriter().i32(2).u32(5).u32(6).str());
    // Spells, loot and the hero's item slots.
    const std::string castTarget = BodyWriter().u32(0).guid(kUnit).f32(1).f32(2).f32(3).str();
    add(582, BodyWriter().guid(kPlayer).u32(7).u32(1500).u32(40).raw(castTarget).str());
    // The byte 2 is the number of guids that follow it, the unit and the player.
    add(583, BodyWriter().guid(kPlayer).u32(7).u32(41).f32(2).raw(castTarget).u8(2).guid(kUnit).guid(kPlayer).str());
    add(585, BodyWriter().guid(kPlayer).u32(7).str());
    add(589, BodyWriter().guid(kPlayer).u32(7).u32(0x8008).str());
    add(590, BodyWriter().guid(kPlayer).u32(3000).str());
    add(591, BodyWriter().guid(kPlayer).u32(1000).u32(0).str());
    add(594, BodyWriter().guid(kUnit).str());
    // After the guid come 29 bytes of value 1, so no field in that stretch is zero.
    add(657, BodyWriter().guid(kUnit).raw(std::string(29, '\1')).str());
    add(662, BodyWriter().guid(kPlayer).guid(kUnit).u32(0).i32(20).i32(-5).guid(0).str());
    testkit::ItemCreateData lootItem;
    lootItem.protoId = 300;
    // The byte 2 counts the entries. Each entry is a zero guid, the item data and a closing
    // number, 1 for the first and 2 for the second, so both must be read in full to reach the end.
    add(769, BodyWriter().guid(kUnit).u32(5).u8(2).guid(0).raw(testkit::WriteItemCreateData(lootItem)).u32(1).guid(0)
                 .raw(testkit::WriteItemCreateData(lootItem)).u32(2).str());
    add(772, BodyWriter().guid(0).u32(1).guid(0x000400000001ULL).str());
    add(773, BodyWriter().guid(kUnit).u32(3).str());
    // Uses the same item guid as the 772 seed, as do 802, 810 and 818 below. The 802 body differs
    // from this one by a zero guid before the last number.
    add(800, BodyWriter().guid(0x000400000001ULL).u32(2).u32(30).str());
    add(802, BodyWriter().guid(0x000400000001ULL).u32(2).guid(0).u32(30).str());
    add(803, BodyWriter().guid(kPlayer).u32(1).u32(2).u32(3).str());
    add(808, BodyWriter().u32(0x6000).u32(1).u32(2).str());
    add(810, BodyWriter().u32(2).guid(0x000400000001ULL).u32(4).str());
    add(818, BodyWriter().u32(2).guid(0x000400000001ULL).u32(12).u32(60000).str());
    // The match configuration: whole, cut after its first section, and with counts past the tables.
    const auto configSeed = [&](const authoring::MatchConfig& config, int lastField) {
        // The second argument is the last field to write, which is how a cut configuration is
        // made: 75 gives the whole body and 15 stops early.
        const std::vector<uint8_t> body = authoring::WriteMatchConfig(config, lastField);
        add(2384, std::string(body.begin(), body.end()));
    };
    authoring::MatchConfig config;
    config.specialItems = {{501, 30}, {502, 45}};
    configSeed(config, 75);
    configSeed(config, 15);
    // The counts are raised only after the first two seeds are built, so just the last one carries
    // them. It claims 50 special items while the list still holds two.
    config.levelCount = 9;
    config.speedLevelCount = 12;
    config.specialItemCount = 50;
    configSeed(config, 75);
    add(519, BodyWriter().guid(kPlayer).guid(kPlayer).u32(85).f32(1.5f).str());
    add(2428, BodyWriter().i32(4).i32(1).i32(0x480A).u32(0).i32(5000).u8(1).str());
}
