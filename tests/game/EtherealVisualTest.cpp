// Body-less spell visuals: started while time is left, removed by their handle when it runs out
// or when the object goes, and read from the create packet.
#include "Game/game/entities/Actors/EtherealObject.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/SpellVisuals.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hands out handles from 40 on and records what was asked.
class RecordingSpellVisuals : public SpellVisuals {
public:
    void AddAurasEffect(uint64_t, uint64_t, unsigned, int) override {}
    void RemoveAurasEffect(uint64_t, unsigned) override {}
    // The start is stored before the handle is computed, so the first handle is 41 and the second
    // 42.
    int AddSpellEffect(uint64_t caster, unsigned spellId, int kind, const eng::core::vector3d<float>& at) override
    {
        started.push_back({caster, spellId, kind, at});
        return 40 + int(started.size());
    }
    void RemoveSpellEffect(int handle) override { removed.push_back(handle); }

    struct Start {
        uint64_t caster;
        unsigned spell;
        int kind;
        eng::core::vector3d<float> at;
    };
    std::vector<Start> started;
    std::vector<int> removed;
};

class EtherealVisualTest : public ::testing::Test {
protected:
    void SetUp() override { SpellVisuals::Current() = &visuals; }
    // The registries go while the recorder is still installed, because an object with a visual
    // still showing asks for its removal as it goes.
    void TearDown() override
    {
        testkit::DropActorRegistries();
        SpellVisuals::Current() = nullptr;
    }
    // The object's own fields follow the common layer: the duration in milliseconds, two further
    // words, then the spell id. The position (4, 0, 6) is what the first test expects back.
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
    RecordingSpellVisuals visuals;
};

TEST_F(EtherealVisualTest, HalfASecondAt33MsFrames)
{
    EtherealObject object;
    Load(object, Body(500, 77));
    object.Update(33);
    ASSERT_EQ(1u, visuals.started.size()) << "started in the first frame";
    EXPECT_EQ(77u, visuals.started[0].spell);
    EXPECT_EQ(EtherealObject::kVisualAtPoint, visuals.started[0].kind);
    EXPECT_EQ(eng::core::vector3d<float>(4, 0, 6), visuals.started[0].at);
    // The first frame left 500 - 33 = 467. Fifteen frames use 495 and leave 5, so the visual
    // stays; the sixteenth brings the total to 528 and ends it.
    for (int frame = 2; frame <= 15; ++frame)
        object.Update(33);
    EXPECT_TRUE(visuals.removed.empty());
    object.Update(33);
    EXPECT_EQ(std::vector<int>{41}, visuals.removed) << "removed by its handle in the sixteenth frame";
    object.Update(33);
    EXPECT_EQ(1u, visuals.started.size()) << "never started again";
    EXPECT_EQ(1u, visuals.removed.size());
}

TEST_F(EtherealVisualTest, DurationOneStartsOnlyInAFrameWithoutTime)
{
    // The frame's time is taken off before the check: 0 leaves 1 and starts the visual, while 1
    // leaves 0 and 33 goes below it, so neither does.
    for (int dt : {0, 1, 33}) {
        EtherealObject object;
        Load(object, Body(1, 5));
        // The recorder is shared by the three turns, so only the growth within this one counts.
        const size_t before = visuals.started.size();
        object.Update(dt);
        EXPECT_EQ(dt == 0, visuals.started.size() > before) << dt;
    }
}

TEST_F(EtherealVisualTest, AVisualStillShownGoesWithItsObject)
{
    ObjectServer* server = ObjectServer::newInstance();
    ObjectMgr* objects = ObjectMgr::newInstance();
    // The client is added before the spawn so that it learns of the object, and the hero's guid is
    // set before the first update, where it is passed on as the caster.
    server->AddClient(objects);
    objects->SetHeroGuid(MakeGuid(KIND_PLAYER, 3));
    const std::string bytes = Body(10000, 9);
    CNetPacket<128> packet;
    packet.Append(bytes.data(), bytes.size());
    const uint64_t guid = MakeGuid(KIND_ETHEREAL, 1);
    ASSERT_NE(nullptr, server->SpawnEtherealObject(guid, packet));
    objects->Update(33);
    ASSERT_EQ(1u, visuals.started.size()) << "the object manager runs its frames";
    EXPECT_EQ(MakeGuid(KIND_PLAYER, 3), visuals.started[0].caster);
    // Only 33 of 10000 milliseconds have passed, so the removal comes from the deletion and not
    // from time running out.
    server->DeleteEtherealObject(guid);
    EXPECT_EQ(std::vector<int>{41}, visuals.removed);
    objects->Update(33);
    EXPECT_EQ(1u, visuals.started.size());
}

TEST_F(EtherealVisualTest, WithoutADurationNothingShows)
{
    EtherealObject object;
    Load(object, testkit::WriteSubstanceCreateLayer(testkit::SubstanceCreateLayer()));
    // The packet ends after the common layer. A frame of 0 would start a visual even with a
    // duration of 1, so this shows that none is assumed.
    object.Update(0);
    object.Update(33);
    EXPECT_TRUE(visuals.started.empty());
}

} // namespace
