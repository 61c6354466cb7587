// The play ground's overlay as the HUD shows it, through a movie of the marker clips and a camera
// that sees the units: bars clear the name plate, boss modes give strong creatures a second row,
// the tower of the hero's team shows its health below it, and a frame without the focus hero
// leaves no bar behind; the eat-info slots of other units are let go every frame.
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"
#include "support/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <string>

namespace ground_hud_overlay_test {

std::string OverlayMarkerMovie()
{
    testkit::ClipTreeMovie m("IGM");
    const std::string h = "dlgHud.";
    m.Box("dlgHud", 0, 0, 960, 640);
    for (int i = 1; i <= 10; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        m.Box(h + "bgenemybloodgroup.bgenemyblood" + n, 0, 0, 100, 10, 11);
        m.Box(h + "bgxuetiaosmall.bgxuexiaoyu" + n, 0, 0, 60, 6, 11);
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string n = "0" + std::to_string(i);
        m.Box(h + "bgdialogue.bgdialogue" + n, 0, 0, 40, 20).Text(h + "bgdialogue.bgdialogue" + n + ".txtdialogue", 0, 0);
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string n = "0" + std::to_string(i);
        m.Box(h + "bgTargetgroup.bgTarget" + n, 0, 0, 20, 20).Box(h + "bgTargetgroup.bgTarget" + n + ".anim", 0, 0, 20, 20, 3);
    }
    m.Box(h + "bgbloodgroup", 0, 0, 100, 20).Box(h + "bgbloodgroup.bgblood", 0, 0, 100, 10, 11);
    m.Text(h + "bgbloodgroup.text", 0, 10);
    return m.Bytes();
}

class PlayGroundHudOverlayTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        StartMatch(OverlayMarkerMovie());
        hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
        ASSERT_NE(nullptr, hud);
        sceneMgr = new SceneMgr(display);
        game->SetSceneMgr(sceneMgr);
        auto* camera = new EntityCamera(sceneMgr->m_rootEntity);
        eng::core::vector3d<float> eye(0, 10, 60), target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        camera->GetEngSceneNode()->updateAbsolutePosition();
        sceneMgr->SetActiveCamera(camera);
        sceneMgr->SetViewPort(eng::core::rect<int>(0, 0, 960, 640));
        ground = ObjectServer::instance()->GetPlayGround();
        ASSERT_NE(nullptr, ground);
        hero->m_team = 1;
        hero->m_level = 2;
        _b_active_hp_attribute = true;
        _b_ai_active_hp_attribute = true;
    }
    // A unit in the camera's sight, listed in the arena and known to the object manager.
    template <class U>
    U& Place(U* unit, int kind, int serial, int team, eng::core::vector3d<float> at = {5, 0, 0})
    {
        unit->SetGUID(MakeGuid(kind, uint32_t(serial)));
        unit->SetPosition(at);
        unit->m_team = team;
        ObjectMgr::instance()->AddUnit(unit);
        ground->m_unitList.push_back(unit);
        return *unit;
    }
    GameUnit& Listed(int kind, int serial, int team, eng::core::vector3d<float> at = {5, 0, 0})
    {
        return Place(new GameUnit(kind), kind, serial, team, at);
    }
    fplayer::character* Hud(const std::string& path) { return Clip("dlgHud." + path); }
    float BarY(const char* path) { return GetClipMember(Hud(path), "_y"); }
    bool Shown(const char* path) { return Hud(path) && Hud(path)->m_visible; }

    // Movie points are half the screen's pixels.
    testkit::ScopedSwfScale swf{2.0f, 2.0f};
    DlgHUD* hud = nullptr;
    SceneMgr* sceneMgr = nullptr;
    PlayGround* ground = nullptr;
};

// The bar stands higher over a name, higher still over a name and a head text, lower over a head
// text alone, and 10 higher in the modes with the taller plates.
TEST_F(PlayGroundHudOverlayTest, BarsClearTheNamePlate)
{
    const char* bar = "bgenemybloodgroup.bgenemyblood01";
    GameUnit& enemy = Listed(KIND_PLAYER, 9, 2);
    game->SetGameModeID(2);
    ground->Render();
    ASSERT_TRUE(Shown(bar));
    const float plain = BarY(bar);
    const struct {
        intptr_t name, head;
        int mode;
        float above;
    } cases[] = {
        {7, 0, 2, 15}, {7, 8, 2, 35}, {0, 8, 2, -15}, {0, 0, 27, 10}, {7, 0, 36, 25},
    };
    for (const auto& c : cases) {
        enemy.m_nameText[0] = c.name;
        enemy.m_nameText[1] = c.head;
        game->SetGameModeID(c.mode);
        ground->Render();
        EXPECT_TRUE(Shown(bar));
        EXPECT_NEAR(c.above, plain - BarY(bar), 0.01f) << "name " << c.name << " head " << c.head << " mode " << c.mode;
    }
    enemy.m_nameText[0] = enemy.m_nameText[1] = 0;
}

// In a boss mode a computer creature above the hero's level gets a second-row bar unless it is one
// of the key units; equal or lower creatures get none, and the first row stays with the players.
TEST_F(PlayGroundHudOverlayTest, BossModesGiveStrongCreaturesASecondRow)
{
    game->SetGameModeID(39);
    CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
    ASSERT_NE(nullptr, router);
    GameUnit& strong = Listed(KIND_NPC, 20, 2, {-5, 0, 0});
    strong.m_isAI = true;
    strong.m_level = 3;
    GameUnit& weak = Listed(KIND_NPC, 21, 2, {0, 0, 5});
    weak.m_isAI = true;
    weak.m_level = 2;
    ground->Render();
    EXPECT_TRUE(Shown("bgxuetiaosmall.bgxuexiaoyu01"));
    EXPECT_FALSE(Shown("bgxuetiaosmall.bgxuexiaoyu02")) << "the weak creature has no bar";
    EXPECT_FALSE(Shown("bgenemybloodgroup.bgenemyblood01")) << "no first-row bar for computer creatures";
    router->m_keyUnits = {uint32_t(strong.GetGUID())};
    ground->Render();
    EXPECT_FALSE(Shown("bgxuetiaosmall.bgxuexiaoyu01")) << "a key unit has its panel instead";
    router->m_keyUnits.clear();
}

// Mode 38 has no small bars: its strong creature and an enemy player each get a bar over units
// of their own.
TEST_F(PlayGroundHudOverlayTest, WithoutSmallBarsAStrongCreatureTakesTheNextBar)
{
    game->SetGameModeID(38);
    GameUnit& strong = Listed(KIND_NPC, 20, 2, {-5, 0, 0});
    strong.m_isAI = true;
    strong.m_level = 3;
    Listed(KIND_PLAYER, 9, 2, {5, 0, 0});
    ground->Render();
    EXPECT_TRUE(Shown("bgenemybloodgroup.bgenemyblood01"));
    EXPECT_TRUE(Shown("bgenemybloodgroup.bgenemyblood02"));
    EXPECT_NE(GetClipMember(Hud("bgenemybloodgroup.bgenemyblood01"), "_x"),
              GetClipMember(Hud("bgenemybloodgroup.bgenemyblood02"), "_x"));
    EXPECT_FALSE(Shown("bgxuetiaosmall.bgxuexiaoyu01"));
}

// The tower of the base prototype shows its health in the hero's team only.
TEST_F(PlayGroundHudOverlayTest, TheTowerOfTheHerosTeamShowsItsHealth)
{
    game->SetGameModeID(19);
    NPCPrototype base;
    base.id = uint32_t(_base_proto_id);
    GameNPC& enemyTower = Place(new GameNPC(), KIND_NPC, 30, 2, {-5, 0, 0});
    enemyTower.m_proto = &base;
    ground->Render();
    EXPECT_FALSE(Shown("bgbloodgroup")) << "the other team's tower";
    GameNPC& tower = Place(new GameNPC(), KIND_NPC, 31, 1, {5, 0, 0});
    tower.m_proto = &base;
    ground->Render();
    EXPECT_TRUE(Shown("bgbloodgroup"));
    EXPECT_EQ(tower.GetGUID(), hud->m_towerGuid);
    eng::core::vector3d<float> foot = tower.GetPosition();
    foot.Y += tower.GetBoundingBoxMinEdgeY();
    eng::core::vector2d<float> at;
    ASSERT_TRUE(Get2DPointFrom3DPosition(foot, at));
    EXPECT_NEAR(ScnYToSwfY(at.Y) + 40, GetClipMember(Hud("bgbloodgroup"), "_y"), 0.01f);
}

// A frame without the focus hero clears every bar; each frame lets the eat-info slots of the other
// units go.
TEST_F(PlayGroundHudOverlayTest, NoFocusHeroLeavesNoBarAndEatSlotsAreLetGo)
{
    game->SetGameModeID(2);
    GameUnit& enemy = Listed(KIND_PLAYER, 9, 2);
    const int slot = hud->GetEatInfoIndexByGuid(enemy.GetGUID());
    ASSERT_EQ(0, slot);
    hud->SetEatInfoVisible(slot, true);
    ground->Render();
    EXPECT_TRUE(Shown("bgenemybloodgroup.bgenemyblood01"));
    EXPECT_FALSE(Shown("bgdialogue.bgdialogue01"));
    EXPECT_EQ(0u, hud->m_eatInfo[0].guid);
    GameUnit& creature = Listed(KIND_NPC, 40, 2, {0, 0, -5});
    ObjectMgr::instance()->SetFocusUnit(&creature);
    ASSERT_EQ(nullptr, ObjectMgr::instance()->GetFocusHero());
    ground->Render();
    EXPECT_FALSE(Shown("bgenemybloodgroup.bgenemyblood01"));
}

// A story level points at the creatures it wants, named by prototype (target type 2) or by their
// index in the item list: a tip over each one in sight but the first key unit, shown while not
// culled, and a large arrow in cell 6 for one off screen; other creatures get neither.
TEST_F(PlayGroundHudOverlayTest, AStoryLevelPointsAtTheCreaturesItWants)
{
    game->m_pGameLevelMgr = new GameLevelMgr();
    game->m_pGameLevelMgr->SetGameLevelStoryTypeAndIdx(1, 0);
    CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
    ASSERT_NE(nullptr, router);
    NPCPrototype wantedRow, otherRow;
    wantedRow.id = 77;
    otherRow.id = 78;
    ground->m_itemList = {&otherRow, &wantedRow};
    auto creature = [this](const NPCPrototype& row, int serial, eng::core::vector3d<float> at) -> GameNPC& {
        GameNPC& npc = Place(new GameNPC(), KIND_NPC, serial, 2, at);
        npc.m_proto = &row;
        return npc;
    };
    GameNPC& seen = creature(wantedRow, 50, {5, 0, 0});
    GameNPC& hidden = creature(wantedRow, 51, {-5, 0, 0});
    hidden.m_culled = true;
    GameNPC& key = creature(wantedRow, 52, {0, 0, 5});
    creature(otherRow, 53, {0, 0, -5}).m_culled = true;
    router->m_keyUnits = {uint32_t(key.GetGUID())};
    const struct {
        int type, value;
    } targets[] = {{2, 77}, {4, 1}};
    for (const auto& t : targets) {
        router->m_levelTargetType = t.type;
        router->m_levelTargetValue = t.value;
        ground->DrawTargetTip();
        EXPECT_TRUE(Shown("bgTargetgroup.bgTarget01")) << "type " << t.type;
        EXPECT_FALSE(Shown("bgTargetgroup.bgTarget02")) << "the culled one waits";
        EXPECT_FALSE(Shown("bgTargetgroup.bgTarget03")) << "no tip over the key unit nor another creature";
        eng::core::vector3d<float> top = seen.GetPosition();
        top.Y += (seen.GetSize() * 0.5f + 1.0f) * 1.6f;
        eng::core::vector2d<float> at;
        ASSERT_TRUE(Get2DPointFrom3DPosition(top, at));
        EXPECT_NEAR(ScnYToSwfY(at.Y) - 50, GetClipMember(Hud("bgTargetgroup.bgTarget01"), "_y"), 0.01f);
        ground->Render();
        int wantedArrows = 0;
        for (int q = 0; q < ground->m_indicators.QuadCount(); ++q) {
            const TTFVertex& v = ground->m_indicators.Vertex(q * IndicatorMesh::kVerticesPerQuad);
            wantedArrows += int(v.u / 0.25f + 0.5f) + 4 * int(v.v / 0.5f + 0.5f) == 6;
        }
        EXPECT_EQ(1, wantedArrows) << "type " << t.type;
    }
    router->m_levelTargetValue = 5;
    router->m_levelTargetType = 4;
    ground->DrawTargetTip();
    EXPECT_FALSE(Shown("bgTargetgroup.bgTarget01")) << "an index beyond the item list wants nothing";
    router->m_keyUnits.clear();
    ground->m_itemList.clear();
}

} // namespace ground_hud_overlay_test
