// Spell visuals of match objects shown through the spell-effect manager: a body-less object's
// visual at a point (started while time is left, removed by its handle when the time runs out or
// the object goes) and the loot glow of a dead creature.
#include "Game/data/SpellRows.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/EtherealObject.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

// Owner under which the ethereal objects' point visuals are looked up: the tests below find them
// with ShownBy(kVisualsHeroGuid), not under a GUID of the object itself.
const uint64_t kVisualsHeroGuid = MakeGuid(KIND_UNIT, 3);

// Fixture that joins the object server, the object manager as its client, a hero and a
// spell-effect manager over hand-written table rows. A test feeds an object or creature its state,
// runs frames by hand with a chosen time step, and reads the outcome from the effect manager's
// persistent list. Both suites below are aliases of it, so they share the same set-up and
// teardown.
class MatchObjectVisuals : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::newInstance();
        spells = SpellEffectMgr::newInstance();
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        // The manager has to be a client before anything spawns, so that it hears of the hero here
        // and of the objects a test spawns later.
        server->AddClient(objects);
        CNetPacket<16> empty;
        ASSERT_NE(nullptr, server->SpawnUnit(kVisualsHeroGuid, empty, true));
        objects->SetHeroGuid(kVisualsHeroGuid);
        // Spells 77 and 9 show a point visual (state 5); spell 8 has no row.
        for (uint32_t spell : {77u, 9u}) {
            // The row's id is the spell id a create packet carries, and its entry 5 names the
            // state row 500 added after the loop.
            SpellVisual visual;
            visual.id = spell;
            visual.c1_9[5] = 500;
            DatabaseMgr::GetTable<SpellVisual>(false)->AddEntry(&visual);
        }
        SpellVisualState state;
        state.id = 500;
        DatabaseMgr::GetTable<SpellVisualState>(false)->AddEntry(&state);
    }
    void TearDown() override
    {
        // Effects go first, while the actors and the tables still exist. Each exchange then clears
        // the global pointer before the delete, so the next test starts with no instance left
        // over.
        spells->DeInit();
        testkit::DropActorRegistries();
        delete SpellEffectMgr::s_instance.exchange(nullptr);
        delete DatabaseMgr::s_instance.exchange(nullptr);
    }
    // Builds the create-packet bytes: the layer with its position, then duration, two filler
    // numbers and the spell, in that order. Only x and z are set, which is why the visual is
    // expected at (4, 0, 6).
    static std::string Body(int32_t duration, uint32_t spell)
    {
        testkit::SubstanceCreateLayer body;
        body.position[0] = 4;
        body.position[2] = 6;
        return testkit::WriteSubstanceCreateLayer(body) +
               testkit::BodyWriter().i32(duration).u32(1).u32(2).u32(spell).str();
    }
    static void Load(EtherealObject& object, const std::string& bytes)
    {
        CNetPacket<128> packet;
        packet.Append(bytes.data(), bytes.size());
        object.LoadFromCreatePacket(packet);
    }
    // This is the manager's live list, not a snapshot: each call reflects the effects present at
    // that moment.
    const std::list<SpellEffect*>& Shown() const { return spells->GetPersistentEffects(); }
    // The visuals shown on (or by) a GUID, as "visual/state".
    std::vector<std::string> ShownBy(uint64_t guid) const
    {
        std::vector<std::string> out;
        for (const SpellEffect* effect : Shown())
            if (effect->GetOwnerGuid() == guid)
                out.push_back(std::to_string(effect->GetVisualId()) + "/" + std::to_string(effect->GetState()));
        return out;
    }

    SpellEffectMgr* spells = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
};

using EtherealVisualTest = MatchObjectVisuals;
using CreatureLootGlowTest = MatchObjectVisuals;

// The time step is taken off before the visual is started or removed. Fifteen frames use 15 * 33 =
// 495 ms of the 500, leaving 5; the sixteenth brings the sum to 528 and ends the visual. The
// handle then falls back to 0.
TEST_F(EtherealVisualTest, HalfASecondAt33MsFrames)
{
    EtherealObject object;
    Load(object, Body(500, 77));
    object.Update(33);
    ASSERT_EQ(std::vector<std::string>{"77/5"}, ShownBy(kVisualsHeroGuid)) << "started in the first frame";
    EXPECT_EQ(eng::core::vector3d<float>(4, 0, 6), Shown().front()->GetPosition());
    EXPECT_EQ(Shown().front()->GetId(), object.GetEffectHandle());
    for (int frame = 2; frame <= 15; ++frame)
        object.Update(33);
    EXPECT_EQ(1u, Shown().size());
    object.Update(33);
    EXPECT_TRUE(Shown().empty()) << "removed in the sixteenth frame";
    EXPECT_EQ(0, object.GetEffectHandle());
    object.Update(33);
    EXPECT_TRUE(Shown().empty()) << "never started again";
}

TEST_F(EtherealVisualTest, DurationOneStartsOnlyInAFrameWithoutTime)
{
    // With 1 ms of duration, a step of 0 leaves 1 ms and the visual starts; steps of 1 and 33 use
    // the time up first, so nothing is started at all.
    for (int dt : {0, 1, 33}) {
        EtherealObject object;
        Load(object, Body(1, 77));
        object.Update(dt);
        EXPECT_EQ(dt == 0, !Shown().empty()) << dt;
        // Clears the list so that a visual from this round cannot count in the next one.
        spells->DeInit();
    }
}

// Both visuals belong to the same hero, so a removal by owner would take both. The first object
// has 40 - 33 = 7 ms left after one frame and expires in the second, and only its own handle's
// effect may go.
TEST_F(EtherealVisualTest, EachObjectRemovesOnlyItsOwnVisual)
{
    EtherealObject shortLived;
    EtherealObject longLived;
    Load(shortLived, Body(40, 77));
    Load(longLived, Body(10000, 9));
    shortLived.Update(33);
    longLived.Update(33);
    ASSERT_EQ((std::vector<std::string>{"77/5", "9/5"}), ShownBy(kVisualsHeroGuid));
    shortLived.Update(33);
    EXPECT_EQ(std::vector<std::string>{"9/5"}, ShownBy(kVisualsHeroGuid));
}

// The duration of 10,000 ms is far from over after one 33 ms frame, so it is the deletion of the
// object that removes the visual here. The further update checks that the manager no longer runs
// the deleted object.
TEST_F(EtherealVisualTest, AVisualStillShownGoesWithItsObject)
{
    const std::string bytes = Body(10000, 9);
    CNetPacket<128> packet;
    packet.Append(bytes.data(), bytes.size());
    const uint64_t guid = MakeGuid(KIND_ETHEREAL, 1);
    ASSERT_NE(nullptr, server->SpawnEtherealObject(guid, packet));
    objects->Update(33);
    ASSERT_EQ(std::vector<std::string>{"9/5"}, ShownBy(kVisualsHeroGuid)) << "the object manager runs its frames";
    server->DeleteEtherealObject(guid);
    EXPECT_TRUE(Shown().empty());
    objects->Update(33);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(EtherealVisualTest, NothingShowsWithoutADurationAVisualRowOrAManager)
{
    EtherealObject timeless;
    // These bytes end after the layer, with no duration or spell behind it.
    Load(timeless, testkit::WriteSubstanceCreateLayer(testkit::SubstanceCreateLayer()));
    timeless.Update(0);
    timeless.Update(33);
    EXPECT_TRUE(Shown().empty());

    EtherealObject unknown;
    Load(unknown, Body(100, 8));
    unknown.Update(33);
    EXPECT_TRUE(Shown().empty());
    // Takes the total to 133 ms, past the duration of 100, so the expiry also runs for an object
    // that never got a handle.
    unknown.Update(100);
    EXPECT_EQ(0, unknown.GetEffectHandle());

    // Hides the manager without destroying it. The inner block makes the object's destructor run
    // while no manager is set, too.
    SpellEffectMgr* kept = SpellEffectMgr::s_instance.exchange(nullptr);
    {
        EtherealObject alone;
        Load(alone, Body(100, 77));
        alone.Update(33);
        EXPECT_EQ(0, alone.GetEffectHandle());
    }
    // Must be put back before the test ends, since TearDown deletes whatever instance this pointer
    // holds.
    SpellEffectMgr::s_instance = kept;
    EXPECT_TRUE(Shown().empty());
}

// Drives the glow through UpdateReborn, which compares the loot state with what is shown on each
// call: it starts a glow once, keeps it, and removes it when the state returns to 0. Unlike the
// point visuals above, the glow is owned by the creature's own GUID.
TEST_F(CreatureLootGlowTest, ADeadLootableBodyGlowsUntilLootedOrRevived)
{
    CNetPacket<16> empty;
    const uint64_t guid = MakeGuid(KIND_NPC, 5);
    auto* npc = dynamic_cast<NPC*>(server->SpawnUnit(guid, empty, true));
    ASSERT_NE(nullptr, npc);
    npc->OnDead();
    npc->m_lootState = 1;
    npc->UpdateReborn(33);
    EXPECT_TRUE(ShownBy(guid).empty()) << "not before the death pose is shown";
    // Set by hand in place of the death animation's end; with the loot state already 1, the next
    // update may start the glow.
    npc->m_deathPending = false;
    npc->UpdateReborn(33);
    npc->UpdateReborn(33);
    EXPECT_EQ(std::vector<std::string>{"22/4"}, ShownBy(guid)) << "one glow, kept each frame";
    npc->m_lootState = 0;
    npc->UpdateReborn(33);
    EXPECT_TRUE(ShownBy(guid).empty()) << "looted";
    npc->m_lootState = 1;
    npc->UpdateReborn(33);
    ASSERT_EQ(std::vector<std::string>{"22/4"}, ShownBy(guid));
    // Reviving also resets the loot state to 0, so the update that follows finds no reason to
    // start the glow again.
    npc->OnRevive();
    EXPECT_TRUE(ShownBy(guid).empty()) << "revived";
    EXPECT_EQ(0u, npc->m_lootState);
    npc->UpdateReborn(33);
    EXPECT_TRUE(ShownBy(guid).empty());
}

} // namespace
