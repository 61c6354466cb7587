// The shadow pass draws a body's disc on the ground under it: half a unit above the ground,
// scaled and turned with the body, its rim lifted onto small steps only, coloured with the
// model's alpha; nothing is drawn where a body casts no shadow.
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ShadowMesh.h"
#include "support/ModelTestFixture.h"
#include "support/ActorPackets.h"
#include "eng/scene/CCameraSceneNode.h"
#include "support/TerrainWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ShadowVec = eng::core::vector3d<float>;

// The game physics over the test's own terrain.
class ShadowGroundPhysics : public CGamePhysics {
public:
    TerrainTiled* terrain = nullptr;

protected:
    TerrainTiled* GetTerrain() const override { return terrain; }
};

// A unit that counts the culling reports of the shadow pass.
class ShadowedUnit : public GameUnit {
public:
    ShadowedUnit() : GameUnit(KIND_NPC) {}
    void CulledCallback(bool culled) override { reports.push_back(culled); }
    std::vector<bool> reports;
};

class SubstanceShadowDrawTest : public testkit::ModelTestFixture {
protected:
    SubstanceShadowDrawTest()
    {
        // Ground at 2; the next column of tiles is a small step up (2.2), the next row a big one (3).
        world.Files()
            .AddFlatTiles("reef", 0, 1, 0, 1, 2.0f, 128)
            .AddFlatTiles("reef", 1, 2, 0, 1, 2.2f, 128)
            .AddFlatTiles("reef", 0, 2, 1, 2, 3.0f, 128);
    }
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        physics = new ShadowGroundPhysics();
        physics->terrain = &world.Make();
        physics->terrain->UpdateTiles(ShadowVec(32, 0, 32));
        physics->terrain->UpdateTiles(ShadowVec(32, 0, 32));
        tile = float(physics->terrain->GetTerrainTile(0, 0) ? physics->terrain->GetTerrainTile(0, 0)->TileSize() : 0);
        hero = testkit::PlaceTestHero({0, 0, 0});
        WriteFish();
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        CGamePhysics::s_instance = nullptr;
        delete physics;
        // The terrain's chunks hold the display's driver.
        world.Reset();
        ModelTestFixture::TearDown();
    }
    // Loads the tiles around the point and looks at it from above.
    void LookAt(const ShadowVec& at)
    {
        physics->terrain->UpdateTiles(at);
        physics->terrain->UpdateTiles(at);
        Aim(at + ShadowVec(0, 30, 1), at);
    }
    // The frustum is the one of the frame drawn last: the shadow pass follows the scene's drawing.
    void Aim(const ShadowVec& eye, const ShadowVec& target)
    {
        PlaceCamera(eye, target);
        static_cast<eng::scene::CCameraSceneNode*>(camera->GetEngSceneNode())->recalculateMatrices();
    }
    std::vector<testkit::VideoTestDriver::SDraw> DrawShadow(SubstanceObject& body)
    {
        driver->clearCalls();
        body.RenderShadow();
        return driver->Draws;
    }
    ShadowMesh& Mesh() const { return *ObjectMgr::s_shadowMesh; }
    std::vector<float> RimHeights() const
    {
        std::vector<float> out;
        for (int i = 1; i < ShadowMesh::kVertices; ++i)
            out.push_back(Mesh().Vertex(i).y);
        return out;
    }
    static std::vector<uint8_t> ColourBytes(uint32_t colour)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &colour, sizeof(bytes));
        return std::vector<uint8_t>(bytes, bytes + 4);
    }

    testkit::TerrainWorld world{3, 3};
    ShadowGroundPhysics* physics = nullptr;
    Hero* hero = nullptr;
    float tile = 0;
};

TEST_F(SubstanceShadowDrawTest, TheDiscLiesHalfAUnitAboveTheGroundTurnedAndScaledWithTheBody)
{
    ASSERT_GT(tile, 4.0f);
    EXPECT_EQ(nullptr, ObjectMgr::s_shadowMesh) << "the manager alone makes no disc: the home screen draws none";
    const ShadowVec at(tile * 0.5f, 17, tile * 0.5f);
    LookAt(at);
    ShadowedUnit body;
    body.m_highlighted = true;
    body.SetPosition(at);
    body.SetDirectionAtOnce(ShadowVec(1, 0, 0));
    const auto draws = DrawShadow(body);
    ASSERT_NE(nullptr, ObjectMgr::s_shadowMesh) << "made by the first shadow drawn";
    ASSERT_EQ(1u, draws.size());
    ShadowVec corner(0.5f, 0, 0.5f);
    draws[0].World.transformVect(corner);
    // Scale 1.5, a quarter turn about the vertical axis, at ground 2 + 0.5.
    const ShadowVec centre(at.X, 2.5f, at.Z);
    EXPECT_NEAR(0.75f * std::sqrt(2.0f), corner.getDistanceFrom(centre), 1e-3f);
    EXPECT_NEAR(2.5f, corner.Y, 1e-4f);
    ShadowVec front(0, 0, 0.5f);
    draws[0].World.transformVect(front);
    EXPECT_NEAR(0.75f, std::fabs(front.X - at.X), 1e-3f) << "the disc's front turns to the body's facing";
    EXPECT_NEAR(0.0f, front.Z - at.Z, 1e-3f);
    EXPECT_EQ(std::vector<float>(8, 0.0f), RimHeights()) << "flat ground";
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 255}), ColourBytes(Mesh().Vertex(4).colour)) << "highlight colour";
}

TEST_F(SubstanceShadowDrawTest, TheRimClimbsSmallStepsOnly)
{
    ASSERT_GT(tile, 4.0f);
    struct Case {
        const char* what;
        ShadowVec at;
        std::vector<float> rim;
    } cases[] = {
        // Rim points 5-7 lie on x = +0.5, over the next column (0.2 higher).
        {"small step", {tile - 0.4f, 17, tile * 0.5f}, {0, 0, 0, 0, 0.2f, 0.2f, 0.2f, 0}},
        // Rim points 3-5 lie on z = +0.5, over the next row (1.0 higher).
        {"big step", {tile * 0.5f, 17, tile - 0.4f}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        LookAt(c.at);
        ShadowedUnit body;
        body.m_highlighted = true;
        body.SetPosition(c.at);
        ASSERT_EQ(1u, DrawShadow(body).size()) << c.what;
        const std::vector<float> rim = RimHeights();
        for (size_t i = 0; i < rim.size(); ++i)
            EXPECT_NEAR(c.rim[i], rim[i], 1e-3f) << c.what << ", rim point " << i + 1;
    }
}

TEST_F(SubstanceShadowDrawTest, APlainShadowTakesTheModelsSizeAndAlpha)
{
    const ShadowVec at(tile * 0.5f, 12.5f, tile * 0.5f);
    LookAt(at);
    ShadowedUnit body;
    ASSERT_TRUE(body.LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
    body.SetPosition(at);
    body.UpdateModel(0);
    body.GetModel()->GetRootNode()->updateAbsolutePosition();
    body.GetModel()->m_alphaFactor = 0.5f;
    const auto draws = DrawShadow(body);
    ASSERT_EQ(1u, draws.size());
    const eng::core::aabbox3d<float> box = body.GetModel()->GetBoundingBox();
    // Clearance 12.5 - 2.5 = 10: a shadow of 0.6 times the box's diagonal.
    ShadowVec edge(0.5f, 0, 0);
    draws[0].World.transformVect(edge);
    EXPECT_NEAR(0.6f * box.MaxEdge.getDistanceFrom(box.MinEdge) * 0.5f,
                edge.getDistanceFrom(ShadowVec(at.X, 2.5f, at.Z)), 1e-3f);
    EXPECT_EQ((std::vector<uint8_t>{87, 87, 87, 127}), ColourBytes(Mesh().Vertex(0).colour));

    Aim(at + ShadowVec(0, 0, 30), at + ShadowVec(0, 0, 60));
    EXPECT_TRUE(DrawShadow(body).empty()) << "culled";
    EXPECT_TRUE(DrawShadow(body).empty());
    LookAt(at);
    EXPECT_EQ(1u, DrawShadow(body).size());
    EXPECT_EQ((std::vector<bool>{true, false}), body.reports) << "reported once each way";
}

TEST_F(SubstanceShadowDrawTest, BodiesThatCastNoShadowDrawNothing)
{
    const ShadowVec at(tile * 0.5f, 17, tile * 0.5f);
    LookAt(at);
    struct Case {
        const char* what;
        void (*arrange)(ShadowedUnit&);
    } cases[] = {
        {"dead", [](ShadowedUnit& u) { u.OnDead(); }},
        {"gone", [](ShadowedUnit& u) { u.m_gone = true; }},
        {"below the ground", [](ShadowedUnit& u) { u.SetPosition(u.GetPosition() - ShadowVec(0, 16, 0)); }},
        {"no hero", [](ShadowedUnit&) {
             testkit::DropActorRegistries();
             ObjectMgr::instance();
         }},
    };
    for (const Case& c : cases) {
        hero = testkit::PlaceTestHero({0, 0, 0});
        ShadowedUnit body;
        body.m_highlighted = true;
        body.SetPosition(at);
        c.arrange(body);
        EXPECT_TRUE(DrawShadow(body).empty()) << c.what;
        EXPECT_EQ(nullptr, ObjectMgr::s_shadowMesh) << c.what << ": no disc made while none is drawn";
    }
}

} // namespace
