// Spells, loot and the hero's item slots from the wire: cast bars and spell visuals by caster,
// missiles only at known targets, cast failures that keep the bar, eating, spell damage shown on
// the drawn target, the loot list's capacity and the rules of the slots the server moves.
#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/System.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using testkit::BodyWriter;

constexpr uint32_t kPlainVisual = 40, kMissileVisual = 41, kMissileRow = 42;

// The match's screens as the spell handlers reach them: a skill button and a match menu when the
// test puts them up, and the UI and equip sounds asked for.
class SpellScreensRecorder final : public IMatchScreens {
public:
    bool SkillButtonAfterAttack(uint32_t /*spell*/) override { return skillButton; }
    bool MatchMenuExists() override { return matchMenu; }
    void PlayUiSound(int index) override { uiSounds.push_back(index); }
    void PlayEquipSound(Item* /*item*/, bool equip) override { equipSounds.push_back(equip); }
    // The sounds asked for since the last take.
    std::vector<int> TakeUiSounds() { return std::exchange(uiSounds, {}); }
    std::vector<bool> TakeEquipSounds() { return std::exchange(equipSounds, {}); }

    bool skillButton = false;
    bool matchMenu = false;
    std::vector<int> uiSounds;
    std::vector<bool> equipSounds;
};

class GameSessionSpellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::RegisterScreens({.match = &screens});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
        spells = SpellEffectMgr::newInstance();
        SpellVisual plain;
        plain.id = kPlainVisual;
        plain.c1_9[3] = 60;  // impacts stay only with a row for their state
        DatabaseMgr::GetTable<SpellVisual>(false)->AddEntry(&plain);
        SpellVisual missile;
        missile.id = kMissileVisual;
        missile.c1_9[6] = kMissileRow;
        DatabaseMgr::GetTable<SpellVisual>(false)->AddEntry(&missile);
        SpellVisualEffect flight;
        flight.id = kMissileRow;
        DatabaseMgr::GetTable<SpellVisualEffect>(false)->AddEntry(&flight);
    }
    void TearDown() override
    {
        testkit::DropSingleton<SpellEffectMgr>();
        testkit::DropActorRegistries();
        testkit::DropSingleton<CGameSession>();
        delete game;
        DatabaseMgr::GetTable<SpellVisual>(false, true);
        DatabaseMgr::GetTable<SpellVisualEffect>(false, true);
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        RestoreMatchTuning();
        ui::ResetScreens();
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    // What a handler left unread of the body.
    size_t Unread(uint16_t code, const std::string& body)
    {
        CNetPacket<4096> packet(code);
        packet.Append(body.data(), body.size());
        session->HandlePacket(&packet);
        return packet.Remaining();
    }
    GameUnit* Spawn(uint32_t kind, uint32_t serial)
    {
        CNetPacket<16> none;
        auto* unit = dynamic_cast<GameUnit*>(server->SpawnUnit(MakeGuid(kind, serial), none, false));
        if (unit && !objects->GetUnit(unit->GetGUID()))
            objects->AddUnit(unit);
        return unit;
    }
    // The session's own hero, known to both registries.
    Hero* SessionHero()
    {
        const uint64_t guid = MakeGuid(KIND_PLAYER, 1);
        auto owned = std::make_unique<Hero>(KIND_HERO);
        owned->SetGUID(guid);
        session->SetHero(std::move(owned));
        objects->SetHeroGuid(guid);
        CNetPacket<16> none;
        return dynamic_cast<Hero*>(server->SpawnUnit(guid, none, false));
    }
    // An item of the session hero's storage.
    Item* Stored(uint64_t guid, int slot, uint32_t protoId = 0)
    {
        auto* item = new Item();
        item->SetGUID(guid);
        item->m_protoId = int32_t(protoId);
        EXPECT_EQ(ItemStorage::RESULT_DONE, session->GetHero()->GetItemStorage()->AddItemToSlot(item, slot));
        return item;
    }
    static std::string Target(float x = 0, float y = 0, float z = 0)
    {
        return BodyWriter().u32(0).guid(0).f32(x).f32(y).f32(z).str();
    }
    static std::string Go(uint64_t caster, uint32_t visual, std::vector<uint64_t> targets,
                          const std::string& aim = Target())
    {
        BodyWriter w;
        w.guid(caster).u32(7).u32(visual).f32(2.5f).raw(aim).u8(uint8_t(targets.size()));
        for (uint64_t t : targets)
            w.guid(t);
        return w.str();
    }
    static std::string Failed(uint64_t caster, uint32_t error)
    {
        return BodyWriter().guid(caster).u32(7).u32(error).str();
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    SpellEffectMgr* spells = nullptr;
    SpellScreensRecorder screens;
};

// A start opens the cast bar and the caster's cast visual; a go closes the bar, ends a computer
// player's casting and shows impacts on each target (or missiles at the known ones).
TEST_F(GameSessionSpellsTest, CastsOpenTheBarAndGoesReachTheirTargets)
{
    screens.skillButton = true;
    GameUnit* caster = Spawn(KIND_HERO, 3);
    GameUnit* target = Spawn(KIND_NPC, 4);
    ASSERT_TRUE(caster && target);
    Receive(582, BodyWriter().guid(caster->GetGUID()).u32(7).u32(1500).u32(kPlainVisual).raw(Target()).str());
    EXPECT_EQ(Unit::CAST_CAST, caster->m_castBar.type);
    EXPECT_EQ(1500u, caster->m_castBar.end);
    EXPECT_EQ(1u, spells->GetCastEffects().count(caster->GetGUID()));

    caster->m_casting = true;
    const size_t impacts = spells->GetPersistentEffects().size();
    Receive(583, Go(caster->GetGUID(), kPlainVisual, {target->GetGUID(), MakeGuid(KIND_NPC, 99)},
                    Target(4, -2, 9)));
    EXPECT_FALSE(caster->m_casting);
    EXPECT_EQ(Unit::CAST_NONE, caster->m_castBar.type);
    EXPECT_EQ(impacts + 1, spells->GetPersistentEffects().size()) << "an impact on each known target";
    ASSERT_EQ(1u, spells->GetCastEffects().count(caster->GetGUID()));
    const eng::core::vector3d<float> aim = spells->GetCastEffects().at(caster->GetGUID())->GetPosition();
    EXPECT_EQ(eng::core::vector3d<float>(4, -2, 9), aim) << "the cast shows where the server aimed it";

    Receive(583, Go(caster->GetGUID(), kMissileVisual, {target->GetGUID(), MakeGuid(KIND_NPC, 99)}));
    EXPECT_EQ(1u, spells->GetMissiles().size()) << "missiles fly only at known targets";
}

// Without a caster or a visual row the target list is left as it is; a missile row that is
// missing reads the targets past.
TEST_F(GameSessionSpellsTest, AGoWithoutItsRowsLeavesTheTargets)
{
    GameUnit* caster = Spawn(KIND_PLAYER, 3);
    GameUnit* target = Spawn(KIND_NPC, 4);
    ASSERT_TRUE(caster && target);
    SpellVisual broken;
    broken.id = 50;
    broken.c1_9[6] = 51;
    DatabaseMgr::GetTable<SpellVisual>(false)->AddEntry(&broken);
    const std::vector<uint64_t> targets = {target->GetGUID(), target->GetGUID()};
    EXPECT_EQ(16u, Unread(583, Go(caster->GetGUID(), 77, targets))) << "no visual row";
    EXPECT_EQ(0u, Unread(583, Go(caster->GetGUID(), 50, targets))) << "no missile row";
    EXPECT_EQ(0u, Unread(583, Go(MakeGuid(KIND_PLAYER, 9), kPlainVisual, targets))) << "no caster";
    EXPECT_TRUE(spells->GetMissiles().empty());
}

// The hero's failures 0x8008 and 0x8009 keep its cast bar and visual; any other failure, or
// another caster's, closes both. A chant returns to idle either way.
TEST_F(GameSessionSpellsTest, SomeFailuresOfTheHeroKeepItsCastBar)
{
    screens.matchMenu = true;
    Hero* hero = SessionHero();
    GameUnit* other = Spawn(KIND_PLAYER, 5);
    ASSERT_TRUE(hero && other);
    const struct {
        Unit* caster;
        uint32_t error;
        bool kept;
    } rows[] = {{hero, 0x8008, true}, {hero, 0x8009, true}, {hero, 0x8007, false}, {other, 0x8008, false}};
    for (const auto& r : rows) {
        r.caster->m_castBar = {};
        r.caster->SetSpellCastTime(0, 900, Unit::CAST_CAST, 7);
        spells->AddSpellEffect(r.caster->GetGUID(), kPlainVisual, 1, {0, 0, 0});
        r.caster->GetStateManager()->SetState(ACTION_STATE_SPELL_CHANT, 0);
        r.caster->GetStateManager()->Update(0);
        screens.TakeUiSounds();
        Receive(589, Failed(r.caster->GetGUID(), r.error));
        r.caster->GetStateManager()->Update(0);
        EXPECT_EQ(r.kept ? 900u : 0u, r.caster->m_castBar.end) << std::hex << r.error;
        EXPECT_EQ(r.kept ? 1u : 0u, spells->GetCastEffects().count(r.caster->GetGUID())) << std::hex << r.error;
        EXPECT_NE(ACTION_STATE_SPELL_CHANT, r.caster->GetStateManager()->GetState(STATE_TYPE_ACTION));
        EXPECT_EQ(std::vector<int>{4}, screens.TakeUiSounds());
    }
    // Neither a caster nor the match's skill button: no sound.
    Receive(589, Failed(MakeGuid(KIND_PLAYER, 66), 0x8007));
    EXPECT_TRUE(screens.TakeUiSounds().empty());
}

// A channel runs its bar down; its last update ends the casting and the visuals.
TEST_F(GameSessionSpellsTest, AChannelEndsWithItsLastUpdate)
{
    GameUnit* caster = Spawn(KIND_HERO, 3);
    ASSERT_TRUE(caster);
    caster->m_casting = true;
    Receive(590, BodyWriter().guid(caster->GetGUID()).u32(3000).str());
    EXPECT_EQ(Unit::CAST_CHANNEL, caster->m_castBar.type);
    EXPECT_EQ(3000u, caster->m_castBar.progress);
    spells->AddSpellEffect(caster->GetGUID(), kPlainVisual, 1, {0, 0, 0});
    Receive(591, BodyWriter().guid(caster->GetGUID()).u32(1000).u32(2000).str());
    EXPECT_TRUE(caster->m_casting);
    EXPECT_EQ(1u, spells->GetCastEffects().count(caster->GetGUID()));
    Receive(591, BodyWriter().guid(caster->GetGUID()).u32(3000).u32(0).str());
    EXPECT_FALSE(caster->m_casting);
    EXPECT_EQ(0u, spells->GetCastEffects().count(caster->GetGUID()));
}

// Eating starts on the drawn unit; only an eating unit goes back to idle.
TEST_F(GameSessionSpellsTest, EatingStartsAndEnds)
{
    GameUnit* unit = Spawn(KIND_NPC, 3);
    ASSERT_TRUE(unit);
    StateManager* states = unit->GetStateManager();
    Receive(594, BodyWriter().guid(unit->GetGUID()).str());
    states->Update(0);
    EXPECT_EQ(ACTION_STATE_EAT, states->GetState(STATE_TYPE_ACTION));
    Receive(595, BodyWriter().guid(unit->GetGUID()).str());
    states->Update(0);
    EXPECT_EQ(ACTION_STATE_IDLE, states->GetState(STATE_TYPE_ACTION));
}

// Spell damage shows on the drawn target as a defence; an unknown target takes nothing.
TEST_F(GameSessionSpellsTest, SpellDamageShowsOnTheDrawnTarget)
{
    GameUnit* source = Spawn(KIND_PLAYER, 3);
    GameUnit* target = Spawn(KIND_NPC, 4);
    ASSERT_TRUE(source && target);
    const auto damage = [&](uint64_t to) {
        return BodyWriter().guid(source->GetGUID()).guid(to).u32(0).i32(20).i32(-30).guid(0).str();
    };
    Receive(662, damage(target->GetGUID()));
    EXPECT_EQ(20, target->m_defend.result);
    EXPECT_EQ(source->GetGUID(), target->m_defend.attacker);
    EXPECT_EQ(1, target->m_combatLogsShown);
    Receive(662, damage(MakeGuid(KIND_NPC, 50)));
    EXPECT_EQ(1, target->m_combatLogsShown);
}

// A loot list puts the hero into its loot posture, whatever its length; an empty one with no
// money does nothing.
TEST_F(GameSessionSpellsTest, ALootListOfAnyLengthPutsTheHeroToLoot)
{
    Hero* hero = SessionHero();
    ASSERT_TRUE(hero);
    const auto loot = [](uint32_t money, unsigned entries) {
        BodyWriter w;
        w.guid(MakeGuid(KIND_NPC, 8)).u32(money).u8(uint8_t(entries));
        testkit::ItemCreateData item;
        item.protoId = 300;
        for (unsigned k = 0; k < entries; ++k)
            w.guid(k).raw(testkit::WriteItemCreateData(item)).u32(k + 1);
        return w.str();
    };
    StateManager* states = hero->GetStateManager();
    Receive(769, loot(0, 0));
    states->Update(0);
    EXPECT_NE(POSTURE_STATE_LOOT, states->GetState(STATE_TYPE_POSTURE));
    for (unsigned entries : {0u, 12u}) {
        states->SetState(POSTURE_STATE_STAND, 0);
        states->Update(0);
        EXPECT_EQ(0u, Unread(769, loot(entries ? 0 : 5, entries)));
        states->Update(0);
        EXPECT_EQ(POSTURE_STATE_LOOT, states->GetState(STATE_TYPE_POSTURE)) << entries;
    }
}

// Swaps check both slots and both GUIDs before anything moves; moving between worn slots and
// the bag sounds the equip or unequip.
TEST_F(GameSessionSpellsTest, SlotSwapsCheckTheirItems)
{
    ItemPrototype helmet;
    helmet.id = 70;
    helmet.c4_13[7] = 1;
    helmet.c4_13[8] = 99;
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&helmet);
    ASSERT_TRUE(SessionHero());
    ItemStorage* storage = session->GetHero()->GetItemStorage();
    const uint64_t worn = MakeGuid(KIND_ITEM, 1), bag = MakeGuid(KIND_ITEM, 2);
    const auto swap = [](uint64_t a, uint32_t slotA, uint64_t b, uint32_t slotB) {
        return BodyWriter().guid(a).u32(slotA).guid(b).u32(slotB).str();
    };
    const struct {
        std::string body;
        uint64_t at1, at30, at31;
        bool sound;
    } rows[] = {
        {swap(worn, 1, 0, 31), 0, bag, worn, false},     // worn to an empty bag slot
        {swap(worn, 31, bag, 30), 0, worn, bag, false},  // bag to bag
        {swap(worn, 30, 77, 31), 0, worn, bag, false},   // the other slot holds another GUID
        {swap(bag, 30, 0, 31), 0, worn, bag, false},     // the first slot holds another GUID
        {swap(worn, 30, 0, 190), 0, worn, bag, false},   // past the storage
        {swap(worn, 30, 0, 1), worn, 0, bag, true},      // bag to a worn slot
    };
    Stored(worn, 1, 70);
    Stored(bag, 30, 70);
    Receive(802, rows[0].body);
    EXPECT_EQ(std::vector<bool>{false}, screens.TakeEquipSounds()) << "unequipped";
    for (size_t k = 1; k < std::size(rows); ++k) {
        Receive(802, rows[k].body);
        const auto guidAt = [&](int slot) {
            const Item* item = storage->GetItemInSlot(slot);
            return item ? item->GetGUID() : 0;
        };
        EXPECT_EQ(rows[k].at1, guidAt(1)) << k;
        EXPECT_EQ(rows[k].at30, guidAt(30)) << k;
        EXPECT_EQ(rows[k].at31, guidAt(31)) << k;
        EXPECT_EQ(rows[k].sound, !screens.TakeEquipSounds().empty()) << k;
    }
}

// A moved item is found at its slot or else by its GUID; counts, binds and enchantments take an
// item only at its own slot, and an enchantment's end is an absolute time.
TEST_F(GameSessionSpellsTest, SlotUpdatesNeedTheItemAtItsSlot)
{
    ASSERT_TRUE(SessionHero());
    ItemStorage* storage = session->GetHero()->GetItemStorage();
    const uint64_t guid = MakeGuid(KIND_ITEM, 1);
    Item* item = Stored(guid, 40);
    Receive(800, BodyWriter().guid(guid).u32(5000).u32(41).str());
    EXPECT_EQ(item, storage->GetItemInSlot(41)) << "found by its GUID";
    Receive(800, BodyWriter().guid(guid).u32(41).u32(190).str());
    EXPECT_EQ(item, storage->GetItemInSlot(41)) << "a new slot past the storage";

    for (uint32_t slot : {40u, 190u, 0xFFFFFFFFu})
        Receive(810, BodyWriter().u32(slot).guid(guid).u32(9).str());
    EXPECT_EQ(0u, item->GetCount()) << "the item is not at those slots";
    Receive(810, BodyWriter().u32(41).guid(guid).u32(9).str());
    Receive(811, BodyWriter().u32(41).guid(guid).u32(1).str());
    EXPECT_EQ(9u, item->GetCount());
    EXPECT_EQ(1u, item->GetUInt32Value(7));

    const uint32_t before = System::CurrentTimeMillis();
    Receive(818, BodyWriter().u32(41).guid(guid).u32(12).u32(60000).str());
    EXPECT_EQ(12, item->m_spellProperty[0]);
    EXPECT_GE(uint32_t(item->m_spellProperty[1]), before + 60000);
    Receive(819, BodyWriter().u32(41).guid(MakeGuid(KIND_ITEM, 2)).str());
    EXPECT_EQ(12, item->m_spellProperty[0]) << "another GUID";
    Receive(819, BodyWriter().u32(41).guid(guid).str());
    EXPECT_EQ(0, item->m_spellProperty[0]);
    EXPECT_EQ(0, item->m_spellProperty[1]);
}

// Every prefix of every body is read with defaults, with and without the objects it names.
TEST_F(GameSessionSpellsTest, EveryPrefixOfEveryBodyIsRead)
{
    ASSERT_TRUE(SessionHero());
    GameUnit* unit = Spawn(KIND_NPC, 3);
    ASSERT_TRUE(unit);
    Stored(MakeGuid(KIND_ITEM, 1), 2);
    const uint64_t u = unit->GetGUID(), h = session->GetHero()->GetGUID(), i = MakeGuid(KIND_ITEM, 1);
    testkit::ItemCreateData item;
    item.protoId = 300;
    const struct {
        uint16_t code;
        std::string body;
    } rows[] = {
        {582, BodyWriter().guid(u).u32(1).u32(100).u32(kPlainVisual).raw(Target()).str()},
        {583, Go(u, kMissileVisual, {h, u})},
        {585, BodyWriter().guid(u).u32(1).str()},
        {589, Failed(h, 5)},
        {590, BodyWriter().guid(u).u32(10).str()},
        {591, BodyWriter().guid(u).u32(1).u32(0).str()},
        {594, BodyWriter().guid(u).str()},
        {657, BodyWriter().guid(u).raw(std::string(29, '\1')).str()},
        {662, BodyWriter().guid(h).guid(u).u32(0).i32(20).i32(5).guid(h).str()},
        {709, BodyWriter().guid(1).str()},
        {769, BodyWriter().guid(u).u32(1).u8(1).guid(0).raw(testkit::WriteItemCreateData(item)).u32(1).str()},
        {772, BodyWriter().guid(0).u32(0).guid(i).str()},
        {773, BodyWriter().guid(u).u32(3).str()},
        {800, BodyWriter().guid(i).u32(2).u32(3).str()},
        {802, BodyWriter().guid(i).u32(3).guid(0).u32(2).str()},
        {803, BodyWriter().guid(h).u32(0).u32(0).str()},
        {808, BodyWriter().u32(0x6000).u32(1).str()},
        {810, BodyWriter().u32(2).guid(i).u32(4).str()},
        {811, BodyWriter().u32(2).guid(i).u32(1).str()},
        {812, BodyWriter().u32(3).str()},
        {818, BodyWriter().u32(2).guid(i).u32(1).u32(10).str()},
        {819, BodyWriter().u32(2).guid(i).str()},
    };
    for (const auto& r : rows)
        for (size_t n = 0; n <= r.body.size(); ++n)
            Receive(r.code, r.body.substr(0, n));
    EXPECT_EQ(3u, dynamic_cast<NPC*>(unit)->m_lootState);
}

} // namespace
