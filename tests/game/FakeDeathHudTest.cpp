// A fake death as the HUD sees it: the timer and the ink of the fish the screens follow.
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class FakeDeathHudTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        _fake_death_time = 0;
        _can_rescue_teammate = false;
        _b_can_reborn = false;
    }
};

// The HUD drops the level-5 timer and the ink for the fish the screens follow: the local hero,
// or while watching, the focus hero.
TEST_F(FakeDeathHudTest, TheFollowedFishsDeathClearsTheHudsTimerAndInk)
{
    Game game(nullptr, nullptr);
    ObjectMgr* objects = ObjectMgr::newInstance();
    IGM* igm = IGM::newInstance();
    auto* hud = new DlgHUD(igm, "hud");
    igm->SetDlg(IGM::DLG_HUD, hud);
    const struct {
        bool watching, local, focus, cleared;
    } rows[] = {
        {false, true, false, true},
        {false, false, true, false},
        {true, false, true, true},
        {true, true, false, false},
    };
    uint32_t serial = 20;
    for (const auto& r : rows) {
        game.m_mapFlagB = r.watching;
        hud->ShowHeroLevel5Timer(true);
        igm->SetDrawInk(true);
        Hero local(KIND_HERO);
        Player other(KIND_PLAYER);
        Player& dying = r.local ? static_cast<Player&>(local) : other;
        dying.SetGUID(MakeGuid(KIND_PLAYER, ++serial));
        dying.m_pModel = new Model();
        objects->SetHeroGuid(r.focus ? dying.GetGUID() : 1);
        dying.EnterFakeDeathCinematic(0, false);
        if (r.cleared) {
            EXPECT_FALSE(hud->IsLevel5MarkerActive()) << r.watching << r.local << r.focus;
        }
        EXPECT_EQ(!r.cleared, igm->IsDrawInk()) << r.watching << r.local << r.focus;
    }
    igm->Release();
    testkit::DropSingleton<IGM>();
    testkit::DropActorRegistries();
}

} // namespace
