// The play ground's overlay pass: which off-screen units get an edge arrow, in which atlas
// cell, and the mesh's limit of 66 quads; the enemy mark and the eggs the tutorials point at.
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A creature whose item type is given (eggs are 14 and 15).
class OverlayItemCreature : public GameUnit {
public:
    explicit OverlayItemCreature(int itemType) : GameUnit(KIND_NPC), m_overlayItemType(itemType) {}
    // Lets a test give the item type directly, so the egg search can be tried without any
    // prototype row behind the creature.
    int GetItemType() const override { return m_overlayItemType; }
    int m_overlayItemType;
};

// The fixture owns its units in the units vector, while the arena's list holds plain pointers to
// them. A test may therefore clear the arena's list between cases, and the units still live until
// TearDown.
class PlayGroundOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ground.InitPlayGround();
        hero = testkit::PlaceTestHero({0, 0, 0});
        // Team 1 is the viewpoint of the tests: a unit of team 1 is a team mate, one of team 2 an
        // opponent.
        hero->m_team = 1;
    }
    void TearDown() override
    {
        units.clear();
        testkit::DropActorRegistries();
        RestoreMatchTuning();
    }
    // A unit out of sight of the camera, listed in the arena.
    GameUnit& OffScreen(int kind, int team, int ringState = 1)
    {
        // Each unit is allocated on its own, so the reference returned here stays valid when the
        // vector grows.
        units.push_back(std::make_unique<GameUnit>(kind));
        GameUnit& unit = *units.back();
        unit.m_team = team;
        unit.m_safeRingState = ringState;
        unit.m_culled = true;
        // Put straight into the list, without SetPlayGround or Init, so no counter or prototype
        // rule decides whether the unit is there.
        ground.m_unitList.push_back(&unit);
        return unit;
    }
    // The atlas cell of quad q, read back from its first corner's texture coordinate.
    int CellOf(int q) const
    {
        const TTFVertex& v = ground.m_indicators.Vertex(q * IndicatorMesh::kVerticesPerQuad);
        // The atlas has four columns of 0.25 and rows of 0.5. Adding 0.5 before the cut to int
        // rounds to the nearest cell: u 0.75, v 0 gives 3, and u 0, v 0.5 gives 4.
        return int(v.u / 0.25f + 0.5f) + 4 * int(v.v / 0.5f + 0.5f);
    }

    // Declared before the ground, so it is built first and destroyed last; the arena's mode tests
    // ask it for the current mode.
    Game game{nullptr, nullptr};
    PlayGround ground;
    Hero* hero = nullptr;
    std::vector<std::unique_ptr<GameUnit>> units;
};

TEST_F(PlayGroundOverlayTest, OffScreenUnitsGetAnArrowInTheCellOfTheirRingStateTeamMatesTheirOwn)
{
    game.SetGameModeID(2);
    OffScreen(KIND_PLAYER, 2, 0);
    OffScreen(KIND_PLAYER, 2, 2);
    // A team mate with ring state 0 gets cell 3 and not cell 0: for team mates the team decides,
    // not the state.
    OffScreen(KIND_PLAYER, 1, 0);
    // This unit and the next two each miss one condition: on screen, hidden, or gone. None may add
    // a quad to the three above.
    OffScreen(KIND_PLAYER, 2, 1).m_culled = false;
    OffScreen(KIND_PLAYER, 2, 1).SetVisible(false);
    OffScreen(KIND_PLAYER, 2, 1).m_gone = true;
    ground.Render();
    ASSERT_EQ(3, ground.m_indicators.QuadCount());
    EXPECT_EQ(0, CellOf(0));
    EXPECT_EQ(2, CellOf(1));
    EXPECT_EQ(3, CellOf(2));
    // Corners (-,-) (-,+) (+,-) (+,-) (-,+) (+,+) span one 0.25 x 0.5 cell.
    const TTFVertex& last = ground.m_indicators.Vertex(1 * IndicatorMesh::kVerticesPerQuad + 5);
    // Quad 1 shows cell 2, which starts at u 0.5 in the upper row, so its far corner lies at 0.5 +
    // 0.25 and 0 + 0.5.
    EXPECT_FLOAT_EQ(0.75f, last.u);
    EXPECT_FLOAT_EQ(0.5f, last.v);
}

// Mode 21 turns the rule round: the team mate gets the arrow and the opponent none. Aura flag 16
// hides an opponent in mode 4, and a computer unit is pointed at in mode 12 but not in mode 10.
TEST_F(PlayGroundOverlayTest, ArrowsByMode)
{
    const struct {
        int mode;
        int kind;
        int team;
        bool ai;
        bool ghost;
        bool arrow;
    } cases[] = {
        {2, KIND_PLAYER, 2, false, false, true},  {4, KIND_PLAYER, 2, false, false, true},
        {4, KIND_PLAYER, 2, false, true, false},  {10, KIND_PLAYER, 2, false, false, true},
        {10, KIND_PLAYER, 1, false, false, false}, {31, KIND_PLAYER, 2, false, false, false},
        {21, KIND_PLAYER, 2, false, false, false}, {21, KIND_PLAYER, 1, false, false, true},
        {10, KIND_UNIT, 2, true, false, false},   {12, KIND_UNIT, 2, true, false, true},
    };
    for (const auto& c : cases) {
        game.SetGameModeID(c.mode);
        GameUnit& unit = OffScreen(c.kind, c.team);
        unit.m_isAI = c.ai;
        if (c.ghost)
            unit.addAuraFlag(16);
        // Render has to rebuild the mesh each time: the third case expects no quad right after the
        // second one drew its arrow.
        ground.Render();
        EXPECT_EQ(c.arrow ? 1 : 0, ground.m_indicators.QuadCount()) << "mode " << c.mode << " kind " << c.kind;
        ground.m_unitList.clear();
    }
}

TEST_F(PlayGroundOverlayTest, NoArrowsUnderInkNorAfterGameOverAndAtMost66)
{
    game.SetGameModeID(2);
    // Four units more than the mesh has quads for; the surplus must be dropped, not written past
    // the end.
    for (int i = 0; i < 70; ++i)
        OffScreen(KIND_PLAYER, 2);
    ground.Render();
    EXPECT_EQ(PlayGround::kIndicators, ground.m_indicators.QuadCount());
    hero->m_inkOn = true;
    ground.Render();
    EXPECT_EQ(0, ground.m_indicators.QuadCount());
    hero->m_inkOn = false;
    ground.m_gameOver = true;
    // Emptied by hand, so the zero below shows that Render adds nothing after game over, whether
    // or not it clears the mesh itself.
    ground.m_indicators.Clear();
    ground.Render();
    EXPECT_EQ(0, ground.m_indicators.QuadCount());
}

// Each failing player row differs from the first row in one property, so it shows which condition
// refused it: no level, on screen, or invisible. The last row is a creature that the computer does
// not play.
TEST_F(PlayGroundOverlayTest, TheEnemyMarkIsAPlayerOrAComputerCreatureWithALevelOffScreen)
{
    const struct {
        int kind;
        bool ai;
        int level;
        bool culled;
        bool visible;
        bool mark;
    } cases[] = {
        {KIND_PLAYER, false, 1, true, true, true},  {KIND_PLAYER, false, 0, true, true, false},
        {KIND_PLAYER, false, 1, false, true, false}, {KIND_PLAYER, false, 1, true, false, false},
        {KIND_NPC, true, 3, true, true, true},       {KIND_NPC, false, 3, true, true, false},
    };
    for (const auto& c : cases) {
        GameUnit& unit = OffScreen(c.kind, 2);
        unit.m_isAI = c.ai;
        unit.m_level = c.level;
        unit.m_culled = c.culled;
        unit.SetVisible(c.visible);
        eng::core::vector2d<float> at(-1, -1);
        EXPECT_EQ(c.mark, ground.GetFirstEnemyMark(at)) << "kind " << c.kind << " level " << c.level;
        ground.m_unitList.clear();
    }
    // The focus hero itself is never the mark.
    ground.m_unitList.push_back(hero);
    // Marked off screen, so that being in view cannot be the reason it is passed over.
    hero->m_culled = true;
    eng::core::vector2d<float> at;
    EXPECT_FALSE(ground.GetFirstEnemyMark(at));
}

// The flag chooses the side: true looks for an egg of the focus hero's team, false for one of
// another team. With an egg of team 1 and a type 13 item of team 2 listed, only the first search
// succeeds, until the type 15 egg of team 2 joins.
TEST_F(PlayGroundOverlayTest, EggsAreFoundByTheFocusHerosTeamOrAnother)
{
    auto egg = [this](int itemType, int team) {
        units.push_back(std::make_unique<OverlayItemCreature>(itemType));
        units.back()->m_team = team;
        ground.m_unitList.push_back(units.back().get());
    };
    eng::core::vector2d<float> at;
    egg(14, 1);
    egg(13, 2);
    EXPECT_TRUE(ground.GetEggScreenPos(at, true));
    EXPECT_FALSE(ground.GetEggScreenPos(at, false)) << "item type 13 is no egg";
    egg(15, 2);
    EXPECT_TRUE(ground.GetEggScreenPos(at, false));
    ground.m_unitList.clear();
    EXPECT_FALSE(ground.GetEggScreenPos(at, true));
}

} // namespace
