// The match's state announcement in the waiting room and in the match, the score board and the
// HUD's rank, scores, coins and the target panel's experience, as the menus' screens keep them.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/BareModel.h"
#include "support/PacketRecordWriter.h"
#include "support/ScopedAppClock.h"
#include "support/SessionPackets.h"
#include "support/MatchStateFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using testkit::BodyWriter;

class GameSessionMatchHudTest : public testkit::MatchStateSession {
protected:
    void TearDown() override
    {
        for (BaseMenu* menu : {static_cast<BaseMenu*>(IGM::s_instance.get()), static_cast<BaseMenu*>(LGM::s_instance.get())})
            if (menu)
                menu->Release();
        testkit::DropSingleton<IGM>();
        testkit::DropSingleton<LGM>();
        MatchStateSession::TearDown();
        DlgHUD::s_bShowMatchTimer = false;
    }
    DlgHUD* MakeHud()
    {
        IGM* igm = IGM::newInstance();
        auto* hud = new DlgHUD(igm, "hud");
        igm->SetDlg(IGM::DLG_HUD, hud);
        return hud;
    }
};

// Still in the waiting room, the announcement only reaches the waiting dialog; in the match it
// sets the arena's clock (a count-down flag of 0 ends the count-down at once) and the timer.
TEST_F(GameSessionMatchHudTest, TheStateGoesToTheWaitingRoomOrToTheArena)
{
    LGM* lgm = LGM::newInstance();
    auto* waiting = new DlgWaiting(lgm, "waiting", nullptr);
    lgm->SetDlg(29, waiting);
    waiting->m_state = 3;
    Receive(2412, State(0, 0, 1, 3000, 0, 60000));
    EXPECT_EQ(0, waiting->m_state);
    EXPECT_TRUE(waiting->IsRefreshRequested());
    EXPECT_EQ(0, ground->m_stateValue) << "the arena is not touched from the waiting room";
    // Back home in the aquarium room, a late state of the match left does not bring its room back.
    waiting->Show(false);
    waiting->m_state = 3;
    g_bInAquariumRoom = true;
    Receive(2412, State(0, 1, 0, 0, 9000, 60000));
    g_bInAquariumRoom = false;
    EXPECT_EQ(3, waiting->m_state) << "the room left was entered again";
    lgm->Release();
    testkit::DropSingleton<LGM>();

    DlgHUD* hud = MakeHud();
    const struct {
        uint8_t loading, counting;
        int countDown, limit;
        uint64_t end;
        bool timer, limited;
    } rows[] = {
        {0, 1, 3000, 60000, 503000, false, false},
        {0, 0, 3000, 60000, 500000, true, true},
        {0, 0, 0, 0, 500000, true, false},
        {1, 0, 0, 60000, 500000, false, false},
    };
    for (const auto& r : rows) {
        Receive(2412, State(r.loading, 0, r.counting, r.countDown, 1500, r.limit));
        EXPECT_EQ(7, ground->m_stateValue);
        EXPECT_EQ(r.end, ground->m_countDownEnd) << r.counting;
        EXPECT_EQ(r.counting ? r.countDown : 0, ground->m_countDown);
        EXPECT_EQ(r.loading != 0, ground->m_waitingCountDown);
        EXPECT_EQ(int64_t(500000 - 1500), ground->m_timeBegun);
        EXPECT_EQ(r.timer, DlgHUD::s_bShowMatchTimer);
        EXPECT_EQ(r.limited, g_bHasMatchTimeLimitMode);
    }
    // The limited row's 58.5 s left went to the timer's digits; the others leave them.
    EXPECT_EQ(5, hud->m_digits[0].second);
    EXPECT_EQ(9, hud->m_digits[1].second);
    EXPECT_EQ(-1, hud->m_digits[2].second);
}

// The rank: the member's place and score; its kills in a kill-count match; rank 1 and the first
// side's value in the side-value modes. Without the focus player on the board the HUD is left.
TEST_F(GameSessionMatchHudTest, TheScoreBoardRanksTheFocusPlayer)
{
    DlgHUD* hud = MakeHud();
    AddMember("201", MakeGuid(KIND_PLAYER, 9), 2);
    AddMember("200", hero->GetGUID(), 1);
    const auto board = [](const char* second) {
        return BodyWriter().i32(2).userId("201").i32(0).i32(5).i32(0).i32(900).userId(second).i32(0).i32(3).i32(0)
            .i32(400).i32(8).i32(0).i32(1).i32(77).i32(1).i32(2).i32(3).str();
    };
    const struct {
        int mode;
        int killsToFinish;
        int rank, value;
    } rows[] = {{1, 0, 2, 400}, {1, 2, 2, 3}, {11, 0, 1, 77}};
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        _i_kill_fish_times_to_finish_game = r.killsToFinish;
        Receive(2380, board("200"));
        EXPECT_EQ(r.rank, hud->m_rank) << r.mode;
        EXPECT_EQ(2, hud->m_rankMembers);
        EXPECT_EQ(r.value, hud->m_rankValue) << r.mode;
    }
    ASSERT_EQ(2u, ground->m_scoreBoard.size());
    EXPECT_EQ(2, ground->m_scoreBoard[0].side);
    EXPECT_EQ(400, g_hero_newest_score);
    EXPECT_EQ(8, ground->m_maxPlayers);
    hud->m_rank = -1;
    Receive(2380, board("999"));
    EXPECT_EQ(-1, hud->m_rank) << "no focus player on the board";
}

// Following another player, the HUD's rank line takes that player's place and figure from the
// board the server last sent; a player not on the board leaves the line as it was.
TEST_F(GameSessionMatchHudTest, TheFollowedPlayersRankComesFromTheLastBoard)
{
    DlgHUD* hud = MakeHud();
    Player watched(KIND_PLAYER);
    watched.SetGUID(MakeGuid(KIND_PLAYER, 9));
    Player stranger(KIND_PLAYER);
    stranger.SetGUID(MakeGuid(KIND_PLAYER, 12));
    AddMember("200", hero->GetGUID(), 1);
    AddMember("201", watched.GetGUID(), 2);
    Receive(2380, BodyWriter().i32(3).userId("200").i32(0).i32(5).i32(0).i32(900).userId("555").i32(0).i32(1).i32(0)
                      .i32(600).userId("201").i32(0).i32(3).i32(0).i32(400).i32(8).i32(0).i32(1).i32(77).i32(1)
                      .i32(2).i32(3).str());
    const struct {
        int mode;
        int killsToFinish;
        int rank, value;
    } rows[] = {{1, 0, 3, 400}, {1, 2, 3, 3}, {11, 0, 1, 77}, {33, 4, 1, 77}};
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        _i_kill_fish_times_to_finish_game = r.killsToFinish;
        hud->m_rank = -1;
        hero->SyncFocusHeroScore(&watched);
        EXPECT_EQ(r.rank, hud->m_rank) << r.mode;
        EXPECT_EQ(3, hud->m_rankMembers) << r.mode;
        EXPECT_EQ(r.value, hud->m_rankValue) << r.mode << " " << r.killsToFinish;
    }
    hud->m_rank = -1;
    hero->SyncFocusHeroScore(&stranger);
    hero->SyncFocusHeroScore(nullptr);
    EXPECT_EQ(-1, hud->m_rank) << "a player off the board, or none";
    // A focus switch brings the line along.
    game->SetGameModeID(1);
    _i_kill_fish_times_to_finish_game = 0;
    hero->SyncFocusHeroInfo(hero);
    EXPECT_EQ(1, hud->m_rank);
    EXPECT_EQ(900, hud->m_rankValue);
}

TEST_F(GameSessionMatchHudTest, ScoreChangesBringTheFocusPlayersCoins)
{
    DlgHUD* hud = MakeHud();
    Receive(2399, BodyWriter().guid(MakeGuid(KIND_PLAYER, 7)).i32(10).i32(0).i32(0).i32(3).i32(55).str());
    EXPECT_EQ(0, hero->m_coins) << "another player's change";
    Receive(2399, BodyWriter().guid(hero->GetGUID()).i32(10).i32(0).i32(0).i32(3).i32(55).str());
    EXPECT_EQ(55, hero->m_coins);
    EXPECT_EQ(55, hud->m_coins);
    EXPECT_EQ(3, hud->m_comboScore);
    Receive(2400, BodyWriter().u32(0).i32(60).str());
    EXPECT_EQ(60, hero->m_coins);
    EXPECT_EQ(60, hud->m_coins);
}

// Level experience reaches each listed member's drawn player; the focus player's also shows on
// the target panel. Members not in the room, or not drawn, are passed over; a cut entry ends it.
TEST_F(GameSessionMatchHudTest, LevelExperienceReachesDrawnMembersAndTheFocusPlayersPanel)
{
    IGM* igm = IGM::newInstance();
    auto* target = new DlgHudTarget(igm, "target");
    igm->SetDlg(IGM::DLG_HUD_TARGET, target);
    AddMember("200", hero->GetGUID(), 1);
    AddMember("201", MakeGuid(KIND_PLAYER, 9), 2);  // in the room, never drawn
    const std::string body = BodyWriter().i32(4).userId("201").i32(1).i32(2).userId("999").i32(3).i32(4)
                                 .userId("200").i32(30).i32(120).userId("200").i32(5).str();
    Receive(2381, body);
    EXPECT_EQ(120, hero->GetLevelUpExp());
    EXPECT_EQ(30, target->GetExpLevel());
    EXPECT_EQ(120, target->GetExp());
}

} // namespace
