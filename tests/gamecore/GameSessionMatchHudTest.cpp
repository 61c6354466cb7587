// The score board and the HUD's rank, scores, coins and the target panel's experience as the
// session and the hero tell the match's screens, seen by a recording of them.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "support/MatchStateFixture.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::BodyWriter;

// The HUD's rank line, coins and combo, and the target panel's experience, as the session and the
// hero hand them to the match's screens.
class MatchHudRecorder final : public IMatchScreens, public IHudScreens {
public:
    bool HasHud() override { return shown; }
    void RankScoreChanged(int rank, int members, int value) override
    {
        m_rank = rank;
        m_rankMembers = members;
        m_rankValue = value;
    }
    void CoinsChanged(int coins) override { m_coins = coins; }
    void ComboScoreChanged(int combo) override { m_comboScore = combo; }
    void ExpInLevelChanged(int inLevel, int forLevel) override
    {
        m_expLevel = inLevel;
        m_exp = forLevel;
    }

    bool shown = false;
    int m_rank = -1, m_rankMembers = 0, m_rankValue = 0;
    int m_coins = 0, m_comboScore = 0;
    int m_expLevel = 0, m_exp = 0;
};

class GameSessionMatchHudTest : public testkit::MatchStateSession {
protected:
    void SetUp() override
    {
        MatchStateSession::SetUp();
        ui::RegisterScreens({.match = &screens, .hud = &screens});
    }
    void TearDown() override
    {
        ui::ResetScreens();
        MatchStateSession::TearDown();
    }
    // The HUD put up: the hero's rank reaches it as well.
    MatchHudRecorder* MakeHud()
    {
        screens.shown = true;
        return &screens;
    }

    MatchHudRecorder screens;
};

// The rank: the member's place and score; its kills in a kill-count match; rank 1 and the first
// side's value in the side-value modes. Without the focus player on the board the HUD is left.
TEST_F(GameSessionMatchHudTest, TheScoreBoardRanksTheFocusPlayer)
{
    MatchHudRecorder* hud = MakeHud();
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
    MatchHudRecorder* hud = MakeHud();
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
    MatchHudRecorder* hud = MakeHud();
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
    // The target panel without the HUD.
    MatchHudRecorder* target = &screens;
    AddMember("200", hero->GetGUID(), 1);
    AddMember("201", MakeGuid(KIND_PLAYER, 9), 2);  // in the room, never drawn
    const std::string body = BodyWriter().i32(4).userId("201").i32(1).i32(2).userId("999").i32(3).i32(4)
                                 .userId("200").i32(30).i32(120).userId("200").i32(5).str();
    Receive(2381, body);
    EXPECT_EQ(120, hero->GetLevelUpExp());
    EXPECT_EQ(30, target->m_expLevel);
    EXPECT_EQ(120, target->m_exp);
}

} // namespace
