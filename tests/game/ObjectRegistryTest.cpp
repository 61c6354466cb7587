// The two object registries: units spawned, updated, admitted by distance, held, drawn and
// deleted once, whatever the order the registries are emptied in.
#include "Game/app/MatchScreens.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ShadowMesh.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The distance pass runs over a world with a tiled terrain; these tests have none.
class OpenWorldServer : public ObjectServer {
protected:
    // Without this answer the pass would not run and no unit spawned away from the hero would be
    // admitted.
    bool HasTiledTerrain() const override { return true; }
};

// Gives each test a fresh pair of registries, linked to each other. The members are plain pointers
// that the fixture does not delete: TearDown leaves both registries to
// testkit::DropActorRegistries, so a test that owns its units must take them out of the registries
// before it ends.
class ObjectRegistryTest : public ::testing::Test {
protected:
    // The limits are static and outlive a test, so they are set again each time. The server has to
    // exist before AddClient can link the client to it; that link is how units found near the hero
    // reach `objects`.
    void SetUp() override
    {
        // The debug console's limits as a match begins.
        ObjectMgr::s_displayPlayerNb = 10;
        // Far more creatures than any test spawns, so only the player limit of 10 ever decides
        // what is drawn here.
        ObjectMgr::s_displayNpcNb = 200000;
        server = new OpenWorldServer();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
    }
    void TearDown() override { testkit::DropActorRegistries(); }

    // Sends a create packet through the server as the network would. An empty body gives a packet
    // with nothing to read. With `local` set the unit is held by `objects` at once, without
    // waiting for a distance pass. The result is null for a kind the server does not make.
    Unit* Spawn(uint32_t kind, uint32_t serial, const std::string& body = {}, bool local = false)
    {
        CNetPacket<512> packet;
        packet.Append(body.data(), body.size());
        return server->SpawnUnit(MakeGuid(kind, serial), packet, local);
    }
    // The position is set after the spawn, so the create itself admits nothing; the next distance
    // pass is the first to see the unit at this place.
    Unit* SpawnAt(uint32_t kind, uint32_t serial, eng::core::vector3d<float> at)
    {
        Unit* unit = Spawn(kind, serial);
        if (unit)
            unit->SetPosition(at);
        return unit;
    }
    // Runs frames until the next distance pass has run.
    void Pass()
    {
        // Each step is a whole interval, so two of them reach a pass however far the current
        // interval has already run.
        for (int i = 0; i < 2; ++i)
            server->Update(ObjectServer::kDistancePassMs);
    }

    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
};

// The kind inside the GUID alone picks the class, since the packets are empty. 0x080A gives
// neither a Player nor a GameNPC, and so does 0xC80A; the last three kinds give nothing.
TEST_F(ObjectRegistryTest, SpawnMakesTheClassOfTheKind)
{
    const struct {
        uint32_t kind;
        bool made;
        bool player;
        bool npc;
    } rows[] = {{0x080A, true, false, false}, {0x180A, true, false, true},  {0x480A, true, true, false},
                {0xC80A, true, false, false}, {0x0004, false, false, false}, {0x0102, false, false, false},
                {0x020A, false, false, false}};
    // Moves on only after a successful spawn: the four made units take 1 to 4, and the three
    // refused kinds all try 5.
    uint32_t serial = 1;
    for (const auto& row : rows) {
        Unit* unit = Spawn(row.kind, serial);
        EXPECT_EQ(row.made, unit != nullptr) << std::hex << row.kind;
        if (!unit)
            continue;
        EXPECT_EQ(row.kind, unit->GetKind());
        EXPECT_EQ(MakeGuid(row.kind, serial), unit->GetGUID());
        EXPECT_EQ(row.player, dynamic_cast<Player*>(unit) != nullptr);
        EXPECT_EQ(row.npc, dynamic_cast<GameNPC*>(unit) != nullptr);
        EXPECT_EQ(unit, server->GetUnit(unit->GetGUID()));
        // The timer's start value shows that the initialising step ran. The next test overwrites
        // it to show that a repeated create does not run that step again.
        EXPECT_EQ(150000, unit->m_initTimer) << "initialised";
        ++serial;
    }
    CNetPacket<16> packet;
    // Ethereal objects have their own entry point and count. A GUID of another kind is refused
    // there, so the count stays at 1.
    EXPECT_NE(nullptr, server->SpawnEtherealObject(MakeGuid(KIND_ETHEREAL, 9), packet));
    EXPECT_EQ(nullptr, server->SpawnEtherealObject(MakeGuid(KIND_NPC, 9), packet));
    EXPECT_EQ(1u, server->EtherealCount());
}

// A create for a GUID already registered returns the same object and reads the new values into it:
// slot 7 goes from 100 to 40. It makes no second unit and does not start the first one over.
TEST_F(ObjectRegistryTest, ASecondCreateRereadsWithoutInitOrAdmission)
{
    testkit::GameUnitCreateLayer layer;
    layer.values[7] = 100;
    Unit* first = Spawn(KIND_PLAYER, 4, testkit::WriteGameUnitCreateLayer(layer));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(100u, first->GetUInt32Value(7));
    // A mark that a second initialisation would replace with 150000.
    first->m_initTimer = 5;
    layer.values[7] = 40;
    EXPECT_EQ(first, Spawn(KIND_PLAYER, 4, testkit::WriteGameUnitCreateLayer(layer)));
    EXPECT_EQ(40u, first->GetUInt32Value(7));
    EXPECT_EQ(5, first->m_initTimer);
    // Neither create was local and no distance pass has run, so the unit is known to the server
    // and not held by the client.
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(0u, objects->UnitCount());
}

// Every unit of a match reads the game-unit layer straight after the body layer; the creature's
// own fields follow it.
TEST_F(ObjectRegistryTest, ServerUnitsReadTheGameUnitLayer)
{
    testkit::GameUnitCreateLayer layer;
    layer.body.position[0] = 7;
    layer.values[31] = 31;
    layer.team = 2;
    layer.items = {3};
    // The serial is 6 for all three, yet the GUIDs differ because the kind is part of them.
    // Otherwise the second spawn would reread the first unit instead of making a new one.
    for (uint32_t kind : {KIND_UNIT, KIND_NPC, KIND_PLAYER}) {
        std::string body = testkit::WriteGameUnitCreateLayer(layer);
        if (kind == KIND_NPC)
            body += testkit::WriteGameNpcCreateLayer(0, 18, true);
        // The cast gives null both for a refused spawn and for a class outside GameUnit, so the
        // one assertion covers both before the fields are read.
        auto* unit = dynamic_cast<GameUnit*>(Spawn(kind, 6, body));
        ASSERT_NE(nullptr, unit) << kind;
        EXPECT_EQ(7.0f, unit->GetPosition().X) << kind;
        EXPECT_EQ(31u, unit->GetUInt32Value(31)) << kind;
        EXPECT_EQ(2, unit->m_team) << kind;
        EXPECT_EQ(3, unit->m_pendingItemEffects[0]) << kind;
        if (kind == KIND_NPC) {
            // The 18 comes from the creature's own layer. It is right only if the layers before it
            // consumed exactly their bytes; one byte too many or too few would shift it.
            EXPECT_EQ(18, unit->GetItemType());
        }
    }
}

// The plain unit's own layer: the aura records are read only while the packet holds them.
TEST_F(ObjectRegistryTest, AnAuraCountPastThePacketStopsAtItsEnd)
{
    testkit::UnitCreateLayer layer;
    layer.auras = {{5, 11, 1}, {6, 12, 2}};
    // The packet claims 100000 records and carries two, so the reader has to stop when the bytes
    // run out, not when the count is reached.
    layer.auraCount = 100000;
    const std::string body = testkit::WriteUnitCreateLayer(layer);
    CNetPacket<512> packet;
    packet.Append(body.data(), body.size());
    GameUnit unit(KIND_UNIT);
    // The qualified call goes round virtual dispatch, so only Unit's own layer is read from a body
    // that holds nothing else.
    unit.Unit::LoadFromCreatePacket(packet);
    EXPECT_EQ(2, unit.m_aurasRead);
}

// Records past the cap are passed over, not left for the subclass's fields to read.
TEST_F(ObjectRegistryTest, AurasPastTheCapAreSkippedToTheFieldsAfterThem)
{
    const struct {
        size_t records;
        int read;
    } cases[] = {{256, 256}, {300, 256}};
    for (const auto& c : cases) {
        testkit::UnitCreateLayer layer;
        layer.auras.assign(c.records, {5, 11, 1});
        // Stands for the fields of a subclass, which start right after the last record whether or
        // not that record was stored.
        const std::string body = testkit::WriteUnitCreateLayer(layer) + "TAIL";
        CNetPacket<16384> packet;
        packet.Append(body.data(), body.size());
        GameUnit unit(KIND_UNIT);
        unit.Unit::LoadFromCreatePacket(packet);
        EXPECT_EQ(c.read, unit.m_aurasRead) << c.records;
        char tail[4] = {};
        // With 300 records, stopping at the cap without skipping would leave 44 records in front
        // of the tail, and both checks would fail.
        EXPECT_EQ(4u, packet.Remaining()) << c.records;
        EXPECT_TRUE(packet.Read(tail, 4) && std::string(tail, 4) == "TAIL") << c.records;
    }
}

// Both units start with 50 in slot 7 and receive the same body. The creature dies and gets 80 in
// slot 8; the plain unit keeps its 50, because its kind takes no status.
TEST_F(ObjectRegistryTest, StatusPacketsKillOnlyKnownPlayersAndCreatures)
{
    Unit* npc = Spawn(KIND_NPC, 1);
    Unit* plain = Spawn(KIND_UNIT, 2);
    npc->SetU32Value(7, 50);
    plain->SetU32Value(7, 50);
    for (Unit* unit : {npc, plain}) {
        const std::string body = testkit::WriteUnitStatusBody(unit->GetGUID(), 1, 0, 3, 80, 9);
        CNetPacket<64> packet;
        packet.Append(body.data(), body.size());
        server->UpdateObjectStatus(packet);
    }
    EXPECT_TRUE(npc->IsDead());
    EXPECT_EQ(80u, npc->GetUInt32Value(8));
    EXPECT_FALSE(plain->IsDead()) << "kind 0x080A takes no status";
    EXPECT_EQ(50u, plain->GetUInt32Value(7));
    // Two bytes cannot hold a status body. There is no state to compare afterwards: the call only
    // has to return.
    CNetPacket<8> shortPacket;
    shortPacket.Append("\x01\x02", 2);
    server->UpdateObjectStatus(shortPacket);
}

// Deletion is put off while the cinematic flag is set. DeleteCreature marks the creature as
// disappearing but keeps it registered, and each server update looks again; the first one after
// the flag is cleared removes it.
TEST_F(ObjectRegistryTest, ACreatureInItsFakeDeathGoesAfterItsCinematic)
{
    // The cast needs no check, as creatures of this kind are made as GameNPC. The pointer may be
    // used only up to the last update, which removes the creature.
    auto* npc = static_cast<GameNPC*>(Spawn(KIND_NPC, 1));
    npc->m_bDead = true;
    npc->m_bFakeDeathCinematic = true;
    server->DeleteCreature(npc->GetGUID());
    ASSERT_EQ(npc, server->GetUnit(npc->GetGUID()));
    EXPECT_TRUE(npc->IsDisappear());
    server->Update(16);
    EXPECT_EQ(1u, server->CreatureCount());
    npc->m_bFakeDeathCinematic = false;
    server->Update(16);
    EXPECT_EQ(0u, server->CreatureCount());
}

// Distances are compared squared and without Y, against a limit of 400 that is itself outside. At
// x = 300 the squared distance is 90000; at 399 it is 159201, which is under 160000 in spite of a
// height of 500; at 400 it is exactly 160000 and the creature stays out.
TEST_F(ObjectRegistryTest, TheDistancePassAdmitsAndDropsByHorizontalDistance)
{
    testkit::PlaceTestHero({0, 0, 0});
    Unit* near = SpawnAt(KIND_NPC, 1, {300, 0, 0});
    Unit* high = SpawnAt(KIND_NPC, 2, {399, 500, 0});
    Unit* edge = SpawnAt(KIND_NPC, 3, {400, 0, 0});
    Unit* player = SpawnAt(KIND_PLAYER, 4, {0, 0, 300});
    Pass();
    EXPECT_TRUE(near->IsActive());
    EXPECT_EQ(90000.f, near->m_distToHero);
    EXPECT_TRUE(high->IsActive()) << "height is ignored";
    EXPECT_FALSE(edge->IsActive());
    EXPECT_TRUE(player->IsActive());
    EXPECT_EQ(near, objects->GetUnit(near->GetGUID()));
    // The admitted player is the only entry: the hero is not kept in the player list.
    EXPECT_EQ(1u, objects->GetPlayerList().size());

    // Moving an admitted creature onto the limit drops it at the next pass, so the same bound
    // serves for entering and leaving. Only the client lets go; the server still finds the unit by
    // its GUID.
    near->SetPosition({400, 0, 0});
    Pass();
    EXPECT_FALSE(near->IsActive());
    EXPECT_EQ(nullptr, objects->GetUnit(near->GetGUID()));
    EXPECT_EQ(near, server->GetUnit(near->GetGUID())) << "still registered";
}

// The first Pass uses up the pass that is due, so the time that follows starts from a fresh
// interval. The two updates then add up to exactly one interval, and the second of them runs the
// pass.
TEST_F(ObjectRegistryTest, ThePassRunsOnceASecond)
{
    testkit::PlaceTestHero({0, 0, 0});
    Pass();
    Unit* npc = SpawnAt(KIND_NPC, 1, {10, 0, 0});
    server->Update(16);
    EXPECT_FALSE(npc->IsActive()) << "not before the stored time";
    server->Update(ObjectServer::kDistancePassMs - 16);
    EXPECT_TRUE(npc->IsActive());
}

// Only KIND_HERO is spared. It is a different kind from KIND_PLAYER, so another player goes with
// the creatures and one of the three units remains.
TEST_F(ObjectRegistryTest, DeleteAllObjectsKeepsTheHeroKind)
{
    Unit* hero = Spawn(KIND_HERO, 1);
    Spawn(KIND_NPC, 2);
    Spawn(KIND_PLAYER, 3);
    server->DeleteAllObjects();
    EXPECT_EQ(1u, server->CreatureCount());
    EXPECT_EQ(hero, server->GetUnit(hero->GetGUID()));
}

// Whichever registry empties first, every unit is freed once and neither keeps a pointer
// (the sanitizer build checks the frees).
TEST_F(ObjectRegistryTest, EmptyingTheRegistriesInEitherOrderFreesEachUnitOnce)
{
    for (bool serverFirst : {true, false}) {
        // Emptying the registries breaks the link, as the last check of the loop shows, so the
        // second round must join them again. The hero has to be placed again for the same reason.
        server->AddClient(objects);
        testkit::PlaceTestHero({0, 0, 0});
        Spawn(KIND_NPC, 1, {}, true);
        SpawnAt(KIND_PLAYER, 2, {5, 0, 0});
        SpawnAt(KIND_NPC, 3, {1000, 0, 0});
        Pass();
        // The three held units are the hero, the locally spawned creature and the player at
        // distance 5. The creature at 1000 is known only to the server, so the round covers units
        // in both registries as well as one in a single registry.
        ASSERT_EQ(3u, objects->UnitCount());
        if (serverFirst) {
            server->ClearAllObjects();
            objects->RemoveAllUnits();
        } else {
            objects->RemoveAllUnits();
            server->ClearAllObjects();
        }
        EXPECT_EQ(0u, objects->UnitCount());
        EXPECT_EQ(0u, server->CreatureCount());
        EXPECT_EQ(nullptr, objects->GetHero());
        EXPECT_EQ(nullptr, server->GetClient());
    }
}

// A match names its hero before the hero is spawned; a state that ends in between with nothing
// held must not forget it.
TEST_F(ObjectRegistryTest, EmptyingNothingKeepsTheHerosGuid)
{
    // The GUID is only a name here: no unit with it exists in either registry.
    const uint64_t heroGuid = MakeGuid(KIND_PLAYER, 7);
    objects->SetHeroGuid(heroGuid);
    objects->RemoveAllUnits();
    EXPECT_EQ(heroGuid, objects->GetHeroGuid());
    // One held unit is enough to make the next call a real clearing, although that unit is not the
    // hero.
    Spawn(KIND_NPC, 1, {}, true);
    objects->RemoveAllUnits();
    EXPECT_EQ(0u, objects->GetHeroGuid()) << "with units held the hero goes with them";
}

// The pool is shared by all creatures, so the test compares counts relative to each other and
// expects no absolute number.
TEST_F(ObjectRegistryTest, DeletedCreatureBlocksGoBackToThePool)
{
    GameNPC::FreePool();
    Unit* a = Spawn(KIND_NPC, 1);
    // Taken after the first spawn, so that any blocks that spawn itself added to the pool are
    // already counted. The deletion must then add exactly one, and the next spawn must take
    // exactly one away.
    const size_t pooled = GameNPC::PooledBlocks();
    server->DeleteCreature(a->GetGUID());
    EXPECT_EQ(pooled + 1, GameNPC::PooledBlocks());
    Spawn(KIND_NPC, 2);
    EXPECT_EQ(pooled, GameNPC::PooledBlocks()) << "the block is reused";
}

// ---- the drawn-object manager ----

class CountingPlayer : public Player {
public:
    // Counts draw calls in place of drawing. The tests keep these players in unique_ptrs and add
    // them straight to `objects`, so each must be removed from it before the vector is destroyed.
    CountingPlayer() : Player(KIND_PLAYER) {}
    void Render() override { ++renders; }
    int renders = 0;
};

// Up to nineteen players the limit stays at its maximum. From the twentieth on it is the distance
// of the twentieth in order, which a newcomer has to beat.
TEST_F(ObjectRegistryTest, ThePlayerAdmissionDistanceIsTheTwentiethsOnceTheListIsFull)
{
    std::vector<std::unique_ptr<CountingPlayer>> players;
    for (int i = 1; i <= 21; ++i) {
        auto p = std::make_unique<CountingPlayer>();
        p->SetGUID(MakeGuid(KIND_PLAYER, uint32_t(i)));
        p->m_distToHero = float(i * 1000);
        // AddUnit does not check the distance itself: the twenty-first player is taken at 21000
        // while the limit stands at 20000.
        ASSERT_TRUE(objects->AddUnit(p.get()));
        players.push_back(std::move(p));
        const float expected = i < 20 ? ObjectMgr::kMaxAdmitDist : 20000.f;
        EXPECT_EQ(expected, objects->GetPlayerAdmitDist()) << i;
    }
    EXPECT_FALSE(objects->AddUnit(players[0].get())) << "a GUID already held";
    // The player at 4000 leaves, twenty remain, and the twentieth in order is now the one at
    // 21000.
    objects->RemoveUnit(players[3].get());
    EXPECT_EQ(21000.f, objects->GetPlayerAdmitDist());
    // After this player and another are gone, eighteen are left. The list is no longer full, so
    // the limit returns to its maximum and the 500000 plays no part in it.
    players[20]->m_distToHero = 500000.f;
    objects->RemoveUnit(players[20].get());
    objects->RemoveUnit(players[5].get());
    EXPECT_EQ(ObjectMgr::kMaxAdmitDist, objects->GetPlayerAdmitDist());
    // Three of these were removed above, so RemoveUnit must also accept a unit that is no longer
    // held.
    for (auto& p : players)
        objects->RemoveUnit(p.get());
}

// Twelve players stand at x = 10 to 21 and the limit is ten. Once the last has moved to x = 1, it
// and players 0 to 8 are drawn, while 9 and 10, at 19 and 20, are left out.
TEST_F(ObjectRegistryTest, OnlyTheNearestTenPlayersAreDrawn)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    std::vector<std::unique_ptr<CountingPlayer>> players;
    for (int i = 0; i < 12; ++i) {
        auto p = std::make_unique<CountingPlayer>();
        p->SetGUID(MakeGuid(KIND_PLAYER, uint32_t(i + 100)));
        p->SetPosition({float(10 + i), 0, 0});
        objects->AddUnit(p.get());
        players.push_back(std::move(p));
    }
    // The farthest comes nearest: the lists are sorted again on each update.
    players[11]->SetPosition({1, 0, 0});
    // The update has to come before the drawing: it refreshes the order that Render cuts off after
    // ten.
    objects->Update(16);
    objects->Render();
    EXPECT_EQ(objects->GetPlayerList().front(), players[11].get());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i < 9 || i == 11 ? 1 : 0, players[size_t(i)]->renders) << i;
    // A switch, so the second call further down shows everything again. The hero is exempt and
    // stays visible.
    objects->SwitchHideAll();
    objects->Render();
    EXPECT_EQ(1, players[0]->renders) << "nothing is drawn while all are hidden";
    EXPECT_FALSE(players[0]->IsVisible());
    EXPECT_TRUE(hero->IsVisible());
    objects->SwitchHideAll();
    for (auto& p : players)
        objects->RemoveUnit(p.get());
}

// The hero keeps no enemies: removing a drawn unit, its target among them, leaves the hero's
// target as it was, while another unit forgets the removed one.
TEST_F(ObjectRegistryTest, RemovingADrawnUnitLeavesTheHerosTarget)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    Unit* watcher = Spawn(KIND_NPC, 1, {}, true);
    Unit* aimed = Spawn(KIND_NPC, 2, {}, true);
    Unit* asUnit = hero;
    // Called through Unit, as code that does not know it holds the hero would call it; the hero
    // still records no enemy.
    asUnit->AddEnemy(aimed);
    EXPECT_EQ(0u, hero->EnemyCount());
    hero->SetTargetGuid(aimed->GetGUID());
    watcher->SetTargetGuid(aimed->GetGUID());
    // The unit leaves the drawn registry but is not freed, which is why its GUID can still be read
    // below.
    objects->RemoveUnit(aimed);
    EXPECT_EQ(aimed->GetGUID(), hero->GetTargetGuid());
    objects->ForgetUnit(aimed);
    EXPECT_EQ(aimed->GetGUID(), hero->GetTargetGuid());
    // Checked after ForgetUnit, the call that makes other units drop a target; the hero keeps its
    // own through both calls.
    EXPECT_EQ(0u, watcher->GetTargetGuid());
}

// A creature held while there is no hero (a menu scene's) is still shown: only the sorting
// needs the hero.
class LoadCountingUnit : public GameUnit {
public:
    // The GUID is set here because AddUnit refuses one that is already held, so a unit needs its
    // own before it is added.
    explicit LoadCountingUnit(uint32_t serial) : GameUnit(KIND_UNIT) { SetGUID(MakeGuid(KIND_UNIT, serial)); }
    void LoadModelsAndAnimations() override { ++loads; }
    int loads = 0;
};

TEST_F(ObjectRegistryTest, HeldCreaturesAreShownWithoutAHero)
{
    // Lives on the stack, so it must be removed before the test returns, or the registry would be
    // left with a dangling pointer.
    LoadCountingUnit creature(3);
    ASSERT_TRUE(objects->AddUnit(&creature));
    ASSERT_EQ(nullptr, objects->GetHeroUnit());
    objects->Update(16);
    EXPECT_EQ(1, creature.loads);
    objects->RemoveUnit(&creature);
}

// Order is by distance, 5 before 300, until the hero targets the far creature; the target then
// comes first whatever its distance.
TEST_F(ObjectRegistryTest, TheHerosTargetSortsFirstAndTheHeroStays)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    Unit* near = Spawn(KIND_NPC, 1, {}, true);
    Unit* far = Spawn(KIND_NPC, 2, {}, true);
    near->SetPosition({5, 0, 0});
    far->SetPosition({300, 0, 0});
    objects->Update(16);
    EXPECT_EQ(near, objects->GetNpcList().front());
    hero->SetTargetGuid(far->GetGUID());
    objects->Update(16);
    EXPECT_EQ(far, objects->GetNpcList().front());
    EXPECT_EQ(far, hero->GetTarget());
    // Removing the hero singly is ignored. Only RemoveAllUnits lets it go, and that call also puts
    // both admission distances back to their maximum.
    objects->RemoveUnit(hero);
    EXPECT_EQ(hero, objects->GetHero()) << "the hero is never removed";
    objects->RemoveAllUnits();
    EXPECT_EQ(nullptr, objects->GetHero());
    EXPECT_EQ(ObjectMgr::kMaxAdmitDist, objects->GetNpcAdmitDist());
    EXPECT_EQ(ObjectMgr::kMaxAdmitDist, objects->GetPlayerAdmitDist());
}

// No distance pass runs, so the creature at 2000 is never admitted. The lookup by GUID fails in
// the drawn registry and has to go on to the server, and the combat position follows the target
// found there.
TEST_F(ObjectRegistryTest, ATargetOutsideTheDrawnUnitsIsFoundAmongTheServerObjects)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    Unit* far = SpawnAt(KIND_NPC, 7, {2000, 0, 0});
    hero->SetTargetGuid(far->GetGUID());
    EXPECT_EQ(nullptr, objects->GetUnit(far->GetGUID()));
    EXPECT_EQ(far, hero->GetTarget());
    EXPECT_EQ(far->GetPosition(), hero->GetCombatPosition());
}

TEST_F(ObjectRegistryTest, BulletsEndByTimeOrByTheServerUnlessTheyFlyOn)
{
    // Two items lying still for a second: a plain one and a lasting one (effect kind 1).
    static NPCPrototype plain;
    // Both prototypes are static, so their addresses outlive the bullets made from them.
    plain.flags = 0;
    plain.c21_28[0] = 1000;
    // Copied once, after the fields of the plain one are set, so it has the same duration of 1000
    // and differs only in the effect kind below.
    static NPCPrototype lasting = plain;
    lasting.c6_9[0] = 1;
    const eng::core::vector3d<float> at(1, 0, 1);
    auto* spent = new GameItemBullet(0, 7, at, {1, 1, 1}, at, &plain, 1);
    auto* piercing = new GameItemBullet(0, 7, at, {1, 1, 1}, at, &lasting, 2);
    // The manager takes over the bullets: the test never deletes them and only sees the count
    // fall.
    objects->AddGameItemBullet(spent);
    objects->AddGameItemBullet(piercing);
    objects->CheckRemoveGameItemBullet(1);
    objects->CheckRemoveGameItemBullet(2);
    // No bullet has the number 3, so this must change nothing.
    objects->CheckRemoveGameItemBullet(3);
    objects->Update(1);
    // Without an end effect to play, the ended bullet goes at once.
    EXPECT_EQ(1u, objects->BulletCount());
    EXPECT_FALSE(piercing->IsFinished()) << "a lasting bullet flies on";
    EXPECT_TRUE(objects->IsCollisionChanged()) << "a bullet's end raises the flag";
    objects->Update(1);
    EXPECT_TRUE(objects->IsCollisionChanged()) << "seen for one more update";
    objects->Update(1);
    EXPECT_FALSE(objects->IsCollisionChanged());
    // The lasting bullet has now lived 1003 ms against its duration of 1000, so time ends what the
    // server's request could not.
    objects->Update(1000);
    EXPECT_EQ(0u, objects->BulletCount());
}

// Vertex 0 is the centre and 1 to 8 run round the edge. Texture coordinates are the position plus
// one half: vertex 3 at (-0.5, 0.5) gets (0, 1).
TEST_F(ObjectRegistryTest, TheShadowQuadIsACentredFanOverAUnitSquare)
{
    const ShadowMeshArrays a = BuildShadowMeshArrays();
    const float expected[9][5] = {{0, 0, 0, 0.5f, 0.5f},    {-0.5f, 0, -0.5f, 0, 0}, {-0.5f, 0, 0, 0, 0.5f},
                                  {-0.5f, 0, 0.5f, 0, 1},   {0, 0, 0.5f, 0.5f, 1},   {0.5f, 0, 0.5f, 1, 1},
                                  {0.5f, 0, 0, 1, 0.5f},    {0.5f, 0, -0.5f, 1, 0},  {0, 0, -0.5f, 0.5f, 0}};
    for (int i = 0; i < 9; ++i) {
        const ShadowVertex& v = a.vertices[i];
        EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.u, v.v}),
                  (std::vector<float>(expected[i], expected[i] + 5)))
            << i;
        EXPECT_EQ(0xFFFFFFFFu, v.colour);
    }
    // Eight triangles share the centre. The last one returns to vertex 1 to close the ring;
    // without it one eighth of the quad would be missing.
    const uint16_t fan[24] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1};
    EXPECT_EQ(std::vector<uint16_t>(fan, fan + 24), std::vector<uint16_t>(a.indices, a.indices + 24));
    // Five floats and a four-byte colour with no padding. Code that hands the array over as raw
    // memory depends on this stride.
    EXPECT_EQ(24u, sizeof(ShadowVertex));
}

} // namespace
