// The match objects from the wire: creates and removals by the GUID's kind, changes to known
// units, scene-object states, and what the current user gains.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/CCheatParser.h"
#include "Game/game/Game.h"
#include "Game/data/ItemRows.h"
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/NPC.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "vkrn_client/User.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

// Feeds create, change, removal and gain packets to a session and checks what they leave in the
// unit registry, the hero's item storage and the current user. The GUID at the front of an
// object's body carries its kind, and the kind decides where the packet goes. The game's user and
// the session client's user get the same id, since gains are matched by user id. Each test starts
// with empty registries, and TearDown drops them before the session and the game are deleted.
class GameSessionObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        game->SetCurUser(new GameRoomUser());
        game->GetCurUser()->m_userId = "10001";
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
        // A global that outlives the fixture, so it is reset both here and in TearDown to keep one
        // test's value out of the next.
        g_bRefreshExpValue = false;
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        // Reads the static instead of the fixture's own pointer and skips the delete when it is
        // already null.
        if (CGameSession* s = CGameSession::s_instance.get()) {
            CGameSession::s_instance = nullptr;
            delete s;
        }
        delete game;
        g_bRefreshExpValue = false;
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    static std::string Guid(uint64_t guid) { return BodyWriter().guid(guid).str(); }
    // A create body whose health (value 7) shows the unit read it.
    static std::string UnitCreate(uint64_t guid, uint32_t health)
    {
        testkit::GameUnitCreateLayer layer;
        layer.values[7] = health;
        // The GUID goes first because the session needs its kind before anything can read the
        // layer behind it.
        return Guid(guid) + testkit::WriteGameUnitCreateLayer(layer);
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
};

TEST_F(GameSessionObjectsTest, CreatesGoByTheKindOfTheGuidAndACreateAgainRereads)
{
    // Three kinds make units, one makes an ethereal object, and an item without a hero or the kind
    // 0x0001 adds to neither count.
    const struct {
        uint32_t kind;
        bool unit;
        bool ethereal;
    } rows[] = {{KIND_UNIT, true, false},     {KIND_NPC, true, false},   {KIND_PLAYER, true, false},
                {KIND_ETHEREAL, false, true}, {KIND_ITEM, false, false}, {0x0001, false, false}};
    uint32_t serial = 1;
    for (const auto& row : rows) {
        const uint64_t guid = MakeGuid(row.kind, serial++);
        // Counts are taken anew for each row because objects pile up: by the KIND_ETHEREAL row
        // there are already three units.
        const size_t units = server->CreatureCount(), ethereals = server->EtherealCount();
        Receive(258, UnitCreate(guid, 40));
        EXPECT_EQ(units + (row.unit ? 1 : 0), server->CreatureCount()) << std::hex << row.kind;
        EXPECT_EQ(ethereals + (row.ethereal ? 1 : 0), server->EtherealCount()) << std::hex << row.kind;
        if (row.ethereal) {
            // The repeat carries the GUID alone, so an ethereal object's create also works without
            // a body.
            Receive(258, Guid(guid));
            EXPECT_EQ(ethereals + 1, server->EtherealCount()) << "a second create makes no second object";
        }
        if (!row.unit)
            continue;
        Unit* unit = server->GetUnit(guid);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(40u, unit->GetUInt32Value(UNIT_HEALTH)) << "the body after the GUID is the unit's";
        // The same GUID with health 25 instead of 40: the pointer must stay the same while the
        // value changes, so holders of the unit keep a valid pointer.
        Receive(258, UnitCreate(guid, 25));
        EXPECT_EQ(unit, server->GetUnit(guid));
        EXPECT_EQ(units + 1, server->CreatureCount()) << "a second create makes no second object";
        EXPECT_EQ(25u, unit->GetUInt32Value(UNIT_HEALTH));
    }
}

// Both the session and the object manager are told the hero's GUID before the create arrives. The
// test never calls AddUnit, so finding the same pointer in both registries shows that the create
// itself made the hero a drawn object.
TEST_F(GameSessionObjectsTest, TheHerosCreateMakesTheSessionsHeroADrawnObject)
{
    const uint64_t guid = MakeGuid(KIND_PLAYER, 5);
    session->m_characterGuid = guid;
    objects->SetHeroGuid(guid);
    Receive(258, UnitCreate(guid, 70));
    Unit* hero = server->GetUnit(guid);
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(hero, objects->GetUnit(guid));
    EXPECT_EQ(70u, hero->GetUInt32Value(UNIT_HEALTH));
}

// Items (kind 4) go to the session hero's storage at their own slot; a create of a stored GUID
// replaces that item, value updates reach it, and a removal takes it out. Without a hero the
// bodies are dropped.
TEST_F(GameSessionObjectsTest, ItemsFillTheHerosStorage)
{
    const uint64_t guid = MakeGuid(KIND_ITEM, 7);
    const auto create = [&](int32_t slot) {
        testkit::ItemCreateData item;
        item.slot = slot;
        item.protoId = 300;
        return Guid(guid) + testkit::WriteItemCreateData(item);
    };
    // Arrives before there is a hero and must be dropped, not kept for later; the new hero's
    // storage is checked for it below.
    Receive(258, create(30));
    session->SetHero(std::make_unique<Hero>(KIND_HERO));
    // A borrowed pointer, good only as long as the session keeps this hero.
    ItemStorage* storage = session->GetHero()->GetItemStorage();
    ASSERT_EQ(nullptr, storage->GetItemByGuid(guid));
    Receive(258, create(30));
    Item* item = storage->GetItemInSlot(30);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(guid, item->GetGUID());
    // Value 3 of an item is its count, so the update is seen through GetCount.
    Receive(270, Guid(guid) + testkit::UpdateValueBlockWriter().u32(3, 6).str());
    EXPECT_EQ(6u, item->GetCount());
    // Same GUID, new slot: slot 30 has to be empty afterwards, or the item would exist twice.
    Receive(258, create(31));
    EXPECT_EQ(nullptr, storage->GetItemInSlot(30));
    ASSERT_NE(nullptr, storage->GetItemInSlot(31));
    EXPECT_EQ(guid, storage->GetItemInSlot(31)->GetGUID());
    // The old item in slot 31 goes even though the new one finds no place, so the GUID is no
    // longer found at all.
    Receive(258, create(190));
    EXPECT_EQ(nullptr, storage->GetItemByGuid(guid)) << "a slot past the storage keeps nothing";
    // Stored once more, so that the removal below has something to take out.
    Receive(258, create(31));
    Receive(268, Guid(guid));
    EXPECT_EQ(nullptr, storage->GetItemByGuid(guid));
}

TEST_F(GameSessionObjectsTest, RemovalsGoByKindAndUnknownObjectsAreIgnored)
{
    const uint64_t creature = MakeGuid(KIND_NPC, 1), ethereal = MakeGuid(KIND_ETHEREAL, 2);
    Receive(258, UnitCreate(creature, 10));
    Receive(258, Guid(ethereal));
    ASSERT_EQ(1u, server->CreatureCount());
    ASSERT_EQ(1u, server->EtherealCount());
    // An unknown creature, an item while there is no hero, and a zero GUID: none may touch the two
    // objects that exist.
    for (uint64_t stranger : {MakeGuid(KIND_NPC, 9), MakeGuid(KIND_ITEM, 1), uint64_t(0)})
        Receive(268, Guid(stranger));
    EXPECT_EQ(1u, server->CreatureCount());
    EXPECT_EQ(1u, server->EtherealCount());
    Receive(268, Guid(creature));
    Receive(268, Guid(ethereal));
    EXPECT_EQ(0u, server->CreatureCount());
    EXPECT_EQ(0u, server->EtherealCount());
    EXPECT_EQ(nullptr, server->GetUnit(creature));
}

// One creature goes through all the packets in turn, so the steps build on each other. The maximum
// health of 90 set early on is what the revival near the end restores, and the giver status 4 is
// what the head icon is chosen by.
TEST_F(GameSessionObjectsTest, KnownUnitsTakeTheirChanges)
{
    const uint64_t guid = MakeGuid(KIND_NPC, 3);
    Receive(258, UnitCreate(guid, 10));
    Unit* unit = server->GetUnit(guid);
    ASSERT_NE(nullptr, unit);

    Receive(267, BodyWriter().guid(guid).u32(7).str());
    EXPECT_EQ(7u, unit->m_faction);
    Receive(270, Guid(guid) + testkit::UpdateValueBlockWriter().u32(UNIT_MAX_HEALTH, 90).str());
    EXPECT_EQ(90u, unit->GetUInt32Value(UNIT_MAX_HEALTH));
    Receive(2368, BodyWriter().guid(guid).u32(3).str());
    EXPECT_EQ(3u, unit->m_disableReason);
    // The count says three; the packet holds one record and the unit after it is not read.
    Receive(1290, BodyWriter().u8(3).guid(guid).u32(4).u32(99).str());
    EXPECT_EQ(4u, unit->m_giverStatus);
    // The reason 3 set above goes back to 0 before the icon is read, so that it has no say in the
    // result.
    Receive(2368, BodyWriter().guid(guid).u32(0).str());
    // The head icon is asked of the NPC type, so this also checks that a KIND_NPC create made one.
    auto* creature = dynamic_cast<NPC*>(unit);
    ASSERT_NE(nullptr, creature);
    EXPECT_EQ("ui/icons/head/ui_head_questavailable_special.png", creature->GetHeadIconName())
        << "the status from the wire names the creature's head icon";

    // Killed directly and asserted dead, since otherwise the revival could pass without doing
    // anything. The unit was created with health 10, so reading 90 afterwards means the maximum
    // was used.
    unit->OnDead();
    ASSERT_TRUE(unit->IsDead());
    Receive(261, Guid(guid));
    EXPECT_FALSE(unit->IsDead());
    EXPECT_EQ(90u, unit->GetUInt32Value(UNIT_HEALTH)) << "revived at full health";
    Receive(269, Guid(guid));
    // Packet 269 only marks the unit as disappearing; it can still be read here, unlike after a
    // removal.
    EXPECT_TRUE(unit->IsDisappear());
}

TEST_F(GameSessionObjectsTest, ASceneObjectChangesStateOnlyToANewStateOfAtMostOne)
{
    auto* door = new SceneObject();
    const uint64_t guid = MakeGuid(KIND_UNIT, 40);
    door->SetGUID(guid);
    server->AddSceneObject(door);
    // State and physics are decided apart. The physics byte counts only when the reload byte is
    // set: row one leaves the physics registered despite its 0, while row three has its state 2
    // refused and still gets the physics back. The rows run in order on one door, each starting
    // from the state the last one left.
    const struct {
        int32_t state;
        uint8_t reload, physicsOn;
        int expectState;
        const char* expectAnim;
        bool expectPhysics;
    } rows[] = {
        {1, 0, 0, 1, "opened", true},  // opens; the physics bytes ask nothing
        {1, 1, 0, 1, "opened", false}, // repeated: no replay, but the physics goes
        {2, 1, 1, 1, "opened", true},  // above 1: the state stays
        {0, 0, 0, 0, "closed", true},  // closes
        {-3, 0, 0, -3, "closed", true},
    };
    for (const auto& row : rows) {
        // Both values are kept from before the packet, so the last check can tie a step of the
        // animation to a change of state. Going from 0 to -3 counts as one, although the
        // animation's name stays "closed".
        const int animMs = door->m_animMs;
        const int32_t before = door->m_soState;
        Receive(271, BodyWriter().guid(guid).i32(row.state).u8(row.reload).u8(row.physicsOn).str());
        EXPECT_EQ(row.expectState, door->m_soState) << row.state;
        EXPECT_EQ(row.expectAnim, door->m_secAnim) << row.state;
        EXPECT_EQ(row.expectPhysics, door->m_physicsRegistered) << row.state;
        EXPECT_EQ(before != row.expectState, door->m_animMs != animMs) << "animation steps only on a change";
    }
    // The state packet is for objects of the game-unit kinds only.
    auto* other = new SceneObject();
    // Same class as the door but with an ethereal GUID, so the state must stay 0 because of the
    // kind alone.
    other->SetGUID(MakeGuid(KIND_ETHEREAL, 41));
    server->AddSceneObject(other);
    Receive(271, BodyWriter().guid(other->GetGUID()).i32(1).u8(0).u8(0).str());
    EXPECT_EQ(0, other->m_soState);
}

TEST_F(GameSessionObjectsTest, TheCheatFlagOnceSetStaysSet)
{
    // The flag is a global that no packet here can clear, so the test sets it to false by hand and
    // puts the earlier value back at the end.
    const bool saved = s_cheatEnable;
    s_cheatEnable = false;
    Receive(94, BodyWriter().u8(0).str());
    EXPECT_FALSE(s_cheatEnable);
    // A value of 2 shows that it is not only 1 that sets the flag.
    Receive(94, BodyWriter().u8(2).str());
    EXPECT_TRUE(s_cheatEnable);
    Receive(94, BodyWriter().u8(0).str());
    EXPECT_TRUE(s_cheatEnable);
    s_cheatEnable = saved;
}

// Whose gain counts depends on the observer bit: without it the user's own id 10001, with it the
// id of the focus player, 20002. The refresh flag needs both a match and a finished game, so the
// last row, over but for the unknown 30003, leaves it false.
TEST_F(GameSessionObjectsTest, MoneyGoesToTheCurrentUserOrTheWatchedPlayer)
{
    GameRoomUser* member = new GameRoomUser();
    member->m_userId = "20002";
    // The member and the unit created below share this GUID, which is what links the watched
    // player to a user id.
    member->m_guid = MakeGuid(KIND_PLAYER, 8);
    session->m_gameRoom.m_users.push_back(member);
    Receive(258, UnitCreate(member->m_guid, 10));
    auto* watched = dynamic_cast<Player*>(server->GetUnit(member->m_guid));
    ASSERT_NE(nullptr, watched);
    objects->SetFocusHeroGuid(watched);
    const struct {
        bool observer;
        const char* id;
        bool over;
        bool money;
        bool refresh;
    } rows[] = {
        {false, "10001", false, true, false}, {false, "10001", true, true, true},  {false, "20002", false, false, false},
        {true, "20002", false, true, false},  {true, "10001", false, false, false}, {true, "30003", true, false, false},
    };
    uint32_t amount = 300, memberAmount = 0;
    Draw2dMsgMgr* messages = Draw2dMsgMgr::newInstance();
    for (const auto& row : rows) {
        const size_t packs = messages->PackCount();
        // The bit is set or cleared for every row, because the state carries over from the row
        // before.
        if (row.observer)
            session->m_client.GetCurUser().m_state |= UserInfo_V2::STATE_OBSERVER;
        else
            session->m_client.GetCurUser().m_state &= ~UserInfo_V2::STATE_OBSERVER;
        server->GetPlayGround()->m_gameOver = row.over;
        g_bRefreshExpValue = false;
        // Back to 0 per row, so that an earlier gain cannot pass for this one.
        game->GetCurUser()->m_money = 0;
        // Amounts run from 301 to 306, one per row, so a value found later names the row it came
        // from.
        ++amount;
        Receive(273, BodyWriter().userId(row.id).u32(1).u32(amount).str());
        // Holds for rows three and four, whether observing or not, and so ends at 304.
        if (std::string(row.id) == "20002")
            memberAmount = amount;
        EXPECT_EQ(row.money ? int32_t(amount) : 0, game->GetCurUser()->m_money) << row.id << " " << row.observer;
        EXPECT_EQ(row.refresh, g_bRefreshExpValue) << row.id << " " << row.observer;
        // Packs are queued by the match state alone, even for gains that are not the user's; the
        // two rows with the game over add none.
        EXPECT_EQ(packs + (row.over ? 0 : 1), messages->PackCount()) << "every gain floats while the match runs";
    }
    messages->Update(1);
    // Four packs are waiting by now, and one update must bring out the oldest, from the first row.
    EXPECT_EQ(301u, messages->LastPack().value) << "the first gain floats first";
    DestroySingletonOf<Draw2dMsgMgr>();
    // The last gain of 20002 was 304, and 304 - 256 leaves 48 in the byte.
    EXPECT_EQ(uint8_t(memberAmount), member->m_moneyByte) << "the member keeps the low byte of its last gain";
}

// The two item counts are stored in the order they arrive. After the current user is taken away
// the same packets come once more and only have to be survived, with the experience body also
// lacking its last byte.
TEST_F(GameSessionObjectsTest, ExperienceAndItemsGoToTheCurrentUser)
{
    Receive(272, BodyWriter().u32(1234).u8(1).str());
    Receive(274, BodyWriter().u32(3).u32(4).str());
    EXPECT_EQ(1234, game->GetCurUser()->m_exp);
    EXPECT_EQ(3, game->GetCurUser()->m_itemCount1);
    EXPECT_EQ(4, game->GetCurUser()->m_itemCount2);
    game->SetCurUser(nullptr);
    Receive(272, BodyWriter().u32(5).str());
    Receive(274, BodyWriter().u32(5).u32(5).str());
}

// Every prefix of a valid body is read with the missing fields at their defaults.
TEST_F(GameSessionObjectsTest, EveryPrefixOfAValidBodyIsRead)
{
    const uint64_t unit = MakeGuid(KIND_PLAYER, 2);
    const uint64_t ethereal = MakeGuid(KIND_ETHEREAL, 2);
    // The order matters: creates come first so the changes after them have a unit to work on, and
    // the removals come last.
    const std::vector<std::pair<uint16_t, std::string>> bodies = {
        {258, UnitCreate(unit, 5)},
        {258, Guid(ethereal) + testkit::WriteSubstanceCreateLayer({})},
        {262, testkit::WriteUnitStatusBody(unit, 0, 1, 2, 3, 4)},
        {267, BodyWriter().guid(unit).u32(2).str()},
        {270, Guid(unit) + testkit::UpdateValueBlockWriter().u32(7, 3).str()},
        {271, BodyWriter().guid(unit).i32(1).u8(1).u8(1).str()},
        {272, BodyWriter().u32(9).u8(0).str()},
        {273, BodyWriter().userId("10001").u32(1).u32(50).str()},
        {274, BodyWriter().u32(1).u32(2).str()},
        {1290, BodyWriter().u8(1).guid(unit).u32(3).str()},
        {2368, BodyWriter().guid(unit).u32(2).str()},
        {261, Guid(unit)},
        {269, Guid(unit)},
        {268, Guid(unit)},
        {268, Guid(ethereal)},
    };
    // The length runs from 0 up to and including the full size, so each body ends with its
    // complete form before the next one begins.
    for (const auto& [code, body] : bodies)
        for (size_t n = 0; n <= body.size(); ++n)
            Receive(code, body.substr(0, n));
    // The last full bodies removed what the prefixes made.
    EXPECT_EQ(0u, server->CreatureCount());
    // Only the two GUIDs above are removed, so a count of zero also shows that no prefix cut
    // inside a GUID left an object of its own behind.
    EXPECT_EQ(0u, server->EtherealCount());
}

} // namespace
