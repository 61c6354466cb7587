// The marks the HUD puts over units through a movie of its marker clips: health bars (frame by
// health, width and place by mode), the tower's bar, target tips, and the eat-info slots that
// run out after eight units.
#include "Game/menu/DlgHUD.h"

#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/IGM.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace dlg_hud_markers_test {

constexpr int kBarFrames = 11;
constexpr float kBigWidth = 100, kSmallWidth = 60;

std::string MarkerMovie()
{
    testkit::ClipTreeMovie m("IGM");
    const std::string h = "dlgHud.";
    m.Box("dlgHud", 0, 0, 960, 640);
    for (int i = 1; i <= 10; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        m.Box(h + "bgenemybloodgroup.bgenemyblood" + n, 0, 0, kBigWidth, 10, kBarFrames);
        m.Box(h + "bgxuetiaosmall.bgxuexiaoyu" + n, 0, 0, kSmallWidth, 6, kBarFrames);
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string n = "0" + std::to_string(i);
        m.Box(h + "bgTargetgroup.bgTarget" + n, 0, 0, 20, 20).Box(h + "bgTargetgroup.bgTarget" + n + ".anim", 0, 0, 20, 20, 3);
        m.Box(h + "bgdialogue.bgdialogue" + n, 0, 0, 40, 20).Text(h + "bgdialogue.bgdialogue" + n + ".txtdialogue", 0, 0);
    }
    m.Box(h + "bgbloodgroup", 0, 0, 100, 20).Box(h + "bgbloodgroup.bgblood", 0, 0, 100, 10, kBarFrames);
    m.Text(h + "bgbloodgroup.text", 0, 10);
    return m.Bytes();
}

class DlgHUDMarkersTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        StartMatch(MarkerMovie());
        hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
        ASSERT_NE(nullptr, hud);
        enemy = testkit::PlaceTestHero({10, 0, 0}, MakeGuid(KIND_PLAYER, 9));
    }
    static void Health(Unit* unit, uint32_t current, uint32_t maximum)
    {
        unit->SetU32Value(UNIT_HEALTH, current);
        unit->SetU32Value(UNIT_MAX_HEALTH, maximum);
    }
    fplayer::character* Hud(const std::string& path) { return Clip("dlgHud." + path); }

    DlgHUD* hud = nullptr;
    Hero* enemy = nullptr;
};

// Frame 0 is full; in the scaled modes the bar's length follows the maximum health, and the small
// bars of modes 39-41 move aside when clamped; the item-slot modes do not lift the bar.
TEST_F(DlgHUDMarkersTest, HealthBarsShowHealthAndScaleByMode)
{
    const struct {
        int mode;
        bool small;
        uint32_t current, maximum;
        int frame;
        float width, x, y;
    } cases[] = {
        {2, false, 100, 100, 0, kBigWidth, 200, 330},
        {2, false, 50, 100, 5, kBigWidth, 200, 330},
        {2, false, 0, 100, 10, kBigWidth, 200, 330},
        {2, false, 30, 0, 10, kBigWidth, 200, 330},            // no maximum: empty, never divided by
        {19, false, 100, 100, 0, kBigWidth, 200, 300},          // item-slot mode: no lift
        {40, true, 4000, 4000, 0, 1.6f * kSmallWidth, 200 - 0.35f * kSmallWidth, 330 - 80},
        {40, true, 1000, 1000, 0, 0.8f * kSmallWidth, 200 + 0.2f * kSmallWidth, 330},
        {40, false, 1000, 1000, 0, 0.5f * kBigWidth, 200, 330}, // big bar: not clamped
        {21, false, 10000, 10000, 0, 3 * kBigWidth, 200, 330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " health " << c.current << "/" << c.maximum);
        game->SetGameModeID(c.mode);
        Health(enemy, c.current, c.maximum);
        hud->DisplayEnemyHp(3, true, c.small, enemy, {200, 300});
        fplayer::character* bar = Hud(c.small ? "bgxuetiaosmall.bgxuexiaoyu04" : "bgenemybloodgroup.bgenemyblood04");
        EXPECT_TRUE(bar->m_visible);
        EXPECT_EQ(c.frame, bar->get_current_frame());
        EXPECT_NEAR(c.width, GetClipMember(bar, "_width"), 0.5f);
        EXPECT_NEAR(c.x, GetClipMember(bar, "_x"), 0.5f);
        EXPECT_NEAR(c.y, GetClipMember(bar, "_y"), 0.5f);
    }
}

TEST_F(DlgHUDMarkersTest, NoBarForTheFocusedPlayerOrUnderInkOrBeyondTheTenthSlot)
{
    game->SetGameModeID(2);
    Health(enemy, 50, 100);
    Health(hero, 50, 100);
    hud->DisplayEnemyHp(0, true, false, hero, {100, 100});
    EXPECT_FALSE(Hud("bgenemybloodgroup.bgenemyblood01")->m_visible) << "the focused player has no bar";
    hud->DisplayEnemyHp(10, true, false, enemy, {100, 100});
    hud->DisplayEnemyHp(-1, true, false, enemy, {100, 100});

    hud->DisplayEnemyHp(1, true, false, enemy, {100, 100});
    EXPECT_TRUE(Hud("bgenemybloodgroup.bgenemyblood02")->m_visible);
    enemy->SetU32Value(23, 0x100);
    hud->DisplayEnemyHp(1, true, false, enemy, {100, 100});
    EXPECT_FALSE(Hud("bgenemybloodgroup.bgenemyblood02")->m_visible);
    enemy->SetU32Value(23, 0);
    hud->DisplayEnemyHp(1, false, false, enemy, {100, 100});
    EXPECT_FALSE(Hud("bgenemybloodgroup.bgenemyblood02")->m_visible);
}

// Outside modes 39-41 there are no small bars: a small one leaves the big bar of its slot to
// the unit it shows.
TEST_F(DlgHUDMarkersTest, ASmallBarOutsideItsModesLeavesTheBigBarAlone)
{
    game->SetGameModeID(38);
    Health(enemy, 100, 100);
    hud->DisplayEnemyHp(2, true, false, enemy, {200, 300});
    fplayer::character* big = Hud("bgenemybloodgroup.bgenemyblood03");
    ASSERT_TRUE(big->m_visible);
    hud->DisplayEnemyHp(2, false, true, nullptr, {});
    hud->DisplayEnemyHp(2, true, true, enemy, {500, 100});
    EXPECT_TRUE(big->m_visible);
    EXPECT_NEAR(200, GetClipMember(big, "_x"), 0.5f);
}

TEST_F(DlgHUDMarkersTest, TheTowerBarKeepsItsGuidAndShowsHealth)
{
    Health(enemy, 20, 100);
    hud->DisplayTowerHp(true, enemy->GetGUID(), {300, 120});
    EXPECT_EQ(enemy->GetGUID(), hud->m_towerGuid);
    EXPECT_TRUE(Visible("dlgHud.bgbloodgroup"));
    EXPECT_EQ(8, Frame("dlgHud.bgbloodgroup.bgblood"));
    EXPECT_EQ("20", Text("dlgHud.bgbloodgroup.text"));
    EXPECT_NEAR(300, GetClipMember(Hud("bgbloodgroup"), "_x"), 0.5f);
    Health(enemy, 25, 0);
    hud->DisplayTowerHp(false, enemy->GetGUID(), {300, 120});
    EXPECT_EQ(10, Frame("dlgHud.bgbloodgroup.bgblood"));
    EXPECT_FALSE(Visible("dlgHud.bgbloodgroup"));
}

TEST_F(DlgHUDMarkersTest, TargetTipsShowTheirAnimationAtThePoint)
{
    hud->DisplayTargetTip(7, true, nullptr, {40, 50});
    EXPECT_TRUE(Visible("dlgHud.bgTargetgroup.bgTarget08"));
    EXPECT_EQ(1, Frame("dlgHud.bgTargetgroup.bgTarget08.anim"));
    EXPECT_NEAR(50, GetClipMember(Hud("bgTargetgroup.bgTarget08"), "_y"), 0.5f);
    hud->DisplayTargetTip(8, true, nullptr, {40, 50}); // beyond the eighth: nothing
    hud->DisplayTargetTip(7, false, nullptr, {40, 50});
    EXPECT_FALSE(Visible("dlgHud.bgTargetgroup.bgTarget08"));
}

// Eight units hold the eight slots; a ninth gets none until one is released.
TEST_F(DlgHUDMarkersTest, EatInfoSlotsRunOutAfterEightAndComeBackWhenReleased)
{
    for (uint64_t guid = 1; guid <= 8; ++guid)
        EXPECT_EQ(int(guid - 1), hud->GetEatInfoIndexByGuid(guid));
    EXPECT_EQ(2, hud->GetEatInfoIndexByGuid(3)) << "a unit keeps its slot";
    EXPECT_EQ(-1, hud->GetEatInfoIndexByGuid(9));
    hud->SetEatInfoVisible(4, true);
    EXPECT_TRUE(Visible("dlgHud.bgdialogue.bgdialogue05"));
    hud->SetEatInfoVisible(4, false);
    EXPECT_FALSE(Visible("dlgHud.bgdialogue.bgdialogue05"));
    EXPECT_EQ(4, hud->GetEatInfoIndexByGuid(9));
    hud->SetEatInfoVisible(8, true);
    hud->SetEatInfoVisible(-1, false);
    // The movie has no hand slots: showing one changes nothing and frees it.
    EXPECT_EQ(0, hud->GetHandIndicatorIndexByGuid(5));
    hud->SetHandIndicatorVisible(0, true);
    hud->SetHandIndicatorVisible(0, false);
    EXPECT_EQ(0, hud->GetHandIndicatorIndexByGuid(6));
}

} // namespace dlg_hud_markers_test
