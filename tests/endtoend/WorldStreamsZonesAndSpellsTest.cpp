// The world of a match on the kit's sea map: its nine tiles' objects (bubbles, rocks, kelp and a
// hut) come in through the loading thread, the camera follows the hero across the border of the
// shallows into the deep water, the zone change brings the deep water's fog, sky, hills and
// background sound, the second player's spell plays and throws its missile at the hero, and the
// hero swims into the hut, whose closed room hides the outside and whose open room shows it.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/engine/3d/Model.h"
#include "Game/Network/CGameSession.h"
#include "content_kit/KitFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kSeaOtherFish = 0x480A00000006ULL;
// The hero's place in the deep water: east of the zones' border (x = 96), on the middle tile.
constexpr float kDeepX = 120.0f;
constexpr float kDeepZ = 40.0f;

// The zone state seen on one side of the border.
struct ZoneSide {
    uint64_t frame = 0;
    int zone = 0;
    int sound = -1;
    uint32_t fogColour = 0;
    float fogFar = 0;
    float cameraToHero = 0; // horizontal distance of the camera's eye from the hero
    float heroScale = 0;
    std::string sky, hills;
    bool hillsShown = false;
    bool captured = false;
};

// What the hut shows with the hero at one place.
struct HutStep {
    float dx = 0; // from the hut's middle along x
    int state = 0;
    bool current = false;
    bool insideShown = false;
    bool rockShown = false; // a model of the outside
};

struct WorldSeen {
    uint64_t groupsDoneFrame = 0;
    int groupRecords = 0; // records over the nine tiles once all were done
    ZoneSide shallows, deep;
    uint64_t movedFrame = 0;
    uint64_t castFrame = 0;
    bool castShown = false;   // the second player's cast visual
    uint64_t missileFrame = 0;
    uint64_t missileGoneFrame = 0;
    int models = 0; // placed model entities with their models
    int houses = 0;
    std::vector<HutStep> hut; // the walk through the hut, one step every few frames
    uint64_t hutFrame = 0;
    bool hutDone = false;
};

bool Shown(const Model* model)
{
    return model && model->GetRootNode() && model->GetRootNode()->isVisible();
}

// The groups' placed models and houses, and the first model of the outside (a rock or kelp).
void CountScenery(SceneMgr& scene, WorldSeen& seen, Entity3D*& outside)
{
    seen.models = seen.houses = 0;
    for (int y = 0; y < kit::kSeaTiles; ++y) {
        for (int x = 0; x < kit::kSeaTiles; ++x) {
            for (Entity* child : scene.GetEntityGroup(x, y)->m_children) {
                if (child->IsEntityKind(Entity::KIND_HOUSE)) {
                    ++seen.houses;
                } else if (child->IsEntityKind(Entity::KIND_3D) && static_cast<Entity3D*>(child)->GetModel()) {
                    ++seen.models;
                    if (!outside)
                        outside = static_cast<Entity3D*>(child);
                }
            }
        }
    }
}

// Every tile of the sea map has its group, all of whose records are made and no job is queued.
bool AllGroupsDone(SceneMgr& scene, int& records)
{
    records = 0;
    for (int y = 0; y < kit::kSeaTiles; ++y) {
        for (int x = 0; x < kit::kSeaTiles; ++x) {
            EntityGroup* group = scene.GetEntityGroup(x, y);
            if (!group || group->PendingJobCount() != 0 || group->ProcessedCount() < group->RecordCount())
                return false;
            records += group->RecordCount();
        }
    }
    return true;
}

void ReadZoneSide(ZoneSide& side, uint64_t frame, const Hero& hero, SceneMgr& scene)
{
    side.frame = frame;
    if (ZoneMgr* zones = ZoneMgr::s_instance.get()) {
        side.zone = zones->GetCurTopZone() ? zones->GetCurTopZone()->id : 0;
        side.sound = zones->m_bgSound.m_curSoundId;
        side.fogColour = zones->GetBlendedState().c12_13[1];
        side.fogFar = zones->GetBlendedState().c14_16[1];
    }
    if (EntityCamera* camera = scene.GetActiveCamera()) {
        const eng::core::vector3d<float> eye = camera->GetEye(), at = hero.GetPosition();
        side.cameraToHero = std::hypot(eye.X - at.X, eye.Z - at.Z);
        side.heroScale = hero.m_scaleCurrent;
    }
    if (EntitySkybox* sky = scene.GetSkybox()) {
        side.sky = sky->GetSkyFileName();
        side.hills = sky->GetHillFileName();
        side.hillsShown = Shown(sky->m_hillModel);
    }
}

} // namespace

TEST(EndToEnd, WorldStreamsZonesAndSpells)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../sea.scenario";
    {
        std::ofstream out(scenario);
        out << "match.spell_after = 154\nmatch.spell_speed = 40\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    // A zone check comes once a second and the colours blend over two: 100 frames settle both.
    constexpr uint64_t kSettle = 100;
    testkit::RoadSeen road;
    WorldSeen seen;
    testkit::RgbaImage shallowsFrame, deepFrame;
    Entity3D* outside = nullptr;
    // The hut's walk: outside, its closed room, its open room, the closed room again, out.
    const float kHutWalk[] = {-30, -3, 3, -3, -30};
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        Hero* hero = session.GetHero();
        SceneMgr* scene = game.GetSceneMgr();
        if (!road.playFrame || !hero || !scene)
            return;
        if (!seen.groupsDoneFrame && AllGroupsDone(*scene, seen.groupRecords)) {
            seen.groupsDoneFrame = frame.number;
            CountScenery(*scene, seen, outside);
        }
        if (!seen.shallows.frame && frame.number >= road.playFrame + kSettle) {
            ReadZoneSide(seen.shallows, frame.number, *hero, *scene);
            seen.shallows.captured = frame.read(shallowsFrame);
            hero->SetPosition(kDeepX, hero->GetPosition().Y, kDeepZ);
            seen.movedFrame = frame.number;
        }
        if (seen.movedFrame && !seen.deep.frame && frame.number >= seen.movedFrame + kSettle) {
            ReadZoneSide(seen.deep, frame.number, *hero, *scene);
            seen.deep.captured = frame.read(deepFrame);
            // The expression makes the server's second player cast at the hero.
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            seen.castFrame = frame.number;
        }
        if (!seen.castFrame)
            return;
        SpellEffectMgr* spells = SpellEffectMgr::s_instance.get();
        if (!spells)
            return;
        if (spells->GetCastEffects().count(kSeaOtherFish))
            seen.castShown = true;
        if (!seen.missileFrame && !spells->GetMissiles().empty())
            seen.missileFrame = frame.number;
        if (seen.missileFrame && !seen.missileGoneFrame && spells->GetMissiles().empty())
            seen.missileGoneFrame = frame.number;
        if (!seen.missileGoneFrame || seen.hutDone)
            return;
        // Every fifth frame the hero takes the next place of the walk; the frame before each move
        // reads what the last place showed (the houses update with the scene each frame).
        if (seen.hutFrame && frame.number < seen.hutFrame + 5)
            return;
        if (!seen.hut.empty()) {
            HutStep& step = seen.hut.back();
            for (Entity* child : scene->GetEntityGroup(2, 1)->m_children) {
                if (child->IsEntityKind(Entity::KIND_HOUSE)) {
                    auto* hut = static_cast<EntityHouse*>(child);
                    step.state = hut->GetState();
                    step.current = EntityHouse::CurrentHeroHouse == hut;
                    step.insideShown = Shown(hut->GetInsideModel());
                }
            }
            step.rockShown = outside && Shown(outside->GetModel());
        }
        if (seen.hut.size() < std::size(kHutWalk)) {
            HutStep& step = seen.hut.emplace_back();
            step.dx = kHutWalk[seen.hut.size() - 1];
            hero->SetPosition(kit::kSeaHutX + step.dx, hero->GetPosition().Y, kit::kSeaHutZ);
            seen.hutFrame = frame.number;
        } else {
            seen.hutDone = true;
        }
    });
    run.StopWhen([&] { return seen.hutDone; });
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started to play";
    EXPECT_NE(seen.groupsDoneFrame, 0u) << "the tiles' objects never all came in";
    EXPECT_EQ(seen.groupRecords, kit::SeaTileObjectCount());
    EXPECT_EQ(seen.models, 6) << "the rocks, the kelp and the sea bed were not all made";
    EXPECT_EQ(seen.houses, 1) << "the hut was not made (its interior or shapes are missing)";

    ASSERT_NE(seen.shallows.frame, 0u);
    EXPECT_EQ(seen.shallows.zone, kit::kSeaShallows);
    EXPECT_EQ(seen.shallows.sound, kit::kSeaShallowsSound);
    EXPECT_EQ(seen.shallows.fogColour, 0x1E5A78u);
    EXPECT_EQ(seen.shallows.sky, kit::kSeaSkyShallows);
    EXPECT_FALSE(seen.shallows.hillsShown) << "the shallows hide the hills";
    ASSERT_NE(seen.deep.frame, 0u) << "the run ended before the hero had crossed";
    EXPECT_EQ(seen.deep.zone, kit::kSeaDeep);
    EXPECT_EQ(seen.deep.sound, kit::kSeaDeepSound);
    EXPECT_EQ(seen.deep.fogColour, 0x0A2E3Cu) << "two seconds after the change the fog has the deep water's colour";
    EXPECT_NEAR(seen.deep.fogFar, 70.0f, 0.5f);
    EXPECT_EQ(seen.deep.sky, kit::kSeaSkyDeep);
    EXPECT_EQ(seen.deep.hills, kit::kSeaHills);
    EXPECT_TRUE(seen.deep.hillsShown);
    // The camera caught up with the hero: the kit's 25 units and 3.1 per unit of the hero's scale,
    // at 45 degrees down.
    EXPECT_NEAR(seen.deep.cameraToHero, (25.0f + 3.1f * seen.deep.heroScale) * 0.7071f, 3.0f)
        << "the camera stayed behind at the hero's scale " << seen.deep.heroScale;

    EXPECT_TRUE(seen.castShown) << "the second player's cast showed no visual";
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"-> 0x0247"}), "") << "the server sent no spell";
    ASSERT_NE(seen.missileFrame, 0u) << "no missile flew";
    EXPECT_NE(seen.missileGoneFrame, 0u) << "the missile never reached the hero";

    // Outside, closed room, open room, closed room, outside.
    ASSERT_EQ(seen.hut.size(), std::size(kHutWalk)) << "the hero never walked through the hut";
    const struct {
        int state;
        bool current, insideShown, rockShown;
    } kHutSeen[] = {
        {EntityHouse::STATE_OUTSIDE, false, false, true},
        {EntityHouse::STATE_INSIDE_CLOSED, true, true, false},
        {EntityHouse::STATE_INSIDE_OPEN, true, true, true},
        {EntityHouse::STATE_INSIDE_CLOSED, true, true, false},
        {EntityHouse::STATE_OUTSIDE, false, false, true},
    };
    for (size_t i = 0; i < seen.hut.size(); ++i) {
        const HutStep& step = seen.hut[i];
        EXPECT_EQ(step.state, kHutSeen[i].state) << "at " << step.dx << " from the hut's middle";
        EXPECT_EQ(step.current, kHutSeen[i].current) << "at " << step.dx;
        EXPECT_EQ(step.insideShown, kHutSeen[i].insideShown) << "at " << step.dx;
        EXPECT_EQ(step.rockShown, kHutSeen[i].rockShown) << "at " << step.dx;
    }

    ASSERT_TRUE(seen.shallows.captured && seen.deep.captured);
    for (const auto& [frame, name] : {std::pair<const testkit::RgbaImage*, const char*>{&shallowsFrame, "zone_a"},
                                      {&deepFrame, "zone_b"}}) {
        // Below the HUD's goal tip and start count-down: they come and go with the server's start,
        // which reaches the client after a load-dependent number of frames.
        const std::string mismatch = testkit::matchReference(
            testkit::cropImage(*frame, 0, 150, 480, 170), testkit::ReferencePath(std::string(name) + ".png"), name, 8,
            0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
