// The match clock and its end, pauses, the score board, scores, coins, kills, levels and the
// client's own state and payment requests.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Applies the server's view of a running match to the playground, its units and the match screens.
// Handlers look up the playground, hero or unit first and skip the parts whose object is missing,
// since packets can arrive while no match is up. Values are stored before the screens are told.
// The score board is rebuilt whole from each packet, while kills, levels and coins change single
// units. Level 5 is the top level throughout and decides which score is kept and when a sound
// plays.
bool g_bHasMatchTimeLimitMode = false;
bool bFirstUpdateDisWhenShowHud = false;
int g_hero_score_before_max_level = 0;
int g_iHitTargetTimes = 0;
int g_iHitPerfectTimes = 0;

namespace {

// Caps the rows kept from one score packet at the number of seats a playground has.
constexpr int kScoreBoardMembers = PlayGround::kSeats;

int MatchStateModeId()
{
    // Without a game the mode is 0, which is in none of the mode lists below.
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool MatchStateModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// Modes whose rank shows the first side's value rather than a member's score.
bool RankShowsSideValue(int mode)
{
    return IsStoryMode() || MatchStateModeIn(mode, {11, 12, 13, 20, 25, 28, 33, 26, 29, 30, 39, 40, 41});
}

// The modes whose every fish reaching the top level is heard.
bool TopLevelAlwaysHeard(int mode)
{
    return MatchStateModeIn(mode, {11, 16, 26, 29, 27, 28, 30, 36, 31, 32, 33});
}

// Modes in which the score before the top level is kept.
bool KeepsScoreBeforeMaxLevel(int mode)
{
    return MatchStateModeIn(mode, {11, 16, 26, 29, 12, 13, 14, 15, 27, 28, 30, 36, 31, 32, 33});
}

// The unit the score board follows: the focus unit, or the focus hero without one or for a
// computer-controlled focus.
uint64_t ScoreFocusGuid()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return 0;
    auto* focus = dynamic_cast<GameUnit*>(objects->GetFocusUnit());
    // A computer-controlled focus falls through to the focus hero, so the rank shown stays that of
    // a player.
    if (focus && !focus->m_isAI)
        return focus->GetGUID();
    return objects->GetFocusHeroGuid();
}

bool MatchStateIsGameUnit(uint64_t guid)
{
    // The upper 32 bits of a guid hold the unit's kind: 0x000000100000002A gives kind 0x10.
    return IsKindOf(uint32_t(guid >> 32), KIND_UNIT);
}

// A human player passes the player test but not the local-player test.
bool MatchStateIsHumanPlayer(uint64_t guid)
{
    const uint32_t kind = uint32_t(guid >> 32);
    return IsKindOf(kind, KIND_PLAYER) && !IsKindOf(kind, KIND_HERO);
}

} // namespace

// ---- senders ----

void CGameSession::SendChangeDungeonScript(int script)
{
    Send(2435, int32_t(script));
}

void CGameSession::SendTakeRebornMoney(bool useCoin, int cost, int mode)
{
    // One byte, then two 32-bit values; the next two senders use the same layout under their own
    // packet numbers.
    Send(106, uint8_t(useCoin ? 1 : 0), int32_t(cost), int32_t(mode));
}

void CGameSession::SendAddGameItemSlot(bool useCoin, int cost, int mode)
{
    Send(138, uint8_t(useCoin ? 1 : 0), int32_t(cost), int32_t(mode));
}

void CGameSession::SendCallGameModeFunction(bool useCoin, int cost, int mode)
{
    Send(153, uint8_t(useCoin ? 1 : 0), int32_t(cost), int32_t(mode));
}

// ---- the match state ----

void CGameSession::HandleAnnounceGameState(INetPacket& p)
{
    uint8_t loading = 0, over = 0, countingDown = 0, returnNow = 0, overtime = 0, resultFlag = 0;
    int32_t state = 0, countDown = 0, elapsed = 0, timeLimit = 0, resultCode = 0;
    int32_t ot[3] = {0, 0, 0};
    p >> loading >> state >> over >> countingDown >> countDown >> elapsed >> timeLimit >> returnNow;
    // Asked before the overtime fields are read, because afterwards the bytes would be gone. A
    // packet that ends earlier leaves the playground's overtime details alone.
    const bool hasOvertime = p.Remaining() >= 1;
    p >> overtime >> ot[0] >> ot[1] >> ot[2] >> resultFlag >> resultCode;
    PlayGround* ground = MatchPlayGround();
    if (hasOvertime && ground)
        ground->SetOverTimeState(overtime != 0, ot[0], ot[1], ot[2]);
    // Set before the lobby check, so the loading flag follows the server even when the rest of the
    // state is not applied.
    g_bWaitOtherPlayerLoading = loading != 0;
    if (ui::Match().LobbyMenuExists()) {
        // Back in the aquarium room (signed out idle, gone home), a late state is of a match the
        // player has left: opening its waiting room would draw it under the home screen.
        if (g_bInAquariumRoom) {
            LOG_W("CGameSession::HandleAnnounceGameState, the state of a left room in the aquarium room: ignored");
            return;
        }
        // Still in the waiting room: only its dialog hears of it.
        ui::Match().WaitingRoomMatchStarted(!g_bObserverMode);
        return;
    }
    if (ground) {
        // From here the lobby menu is gone and the match itself takes over the clock and the end
        // state.
        ground->m_waitingCountDown = loading != 0;
        ground->m_stateValue = state;
        ground->SetCountDown(countingDown != 0, countDown);
        ground->m_timeLimit = timeLimit;
        ground->m_playTime = elapsed;
        // Turns elapsed time into a start time: with the clock at 100000 and 30000 elapsed, the
        // match began at 70000. The clock is made signed first, so an elapsed time above it gives
        // a negative start instead of wrapping.
        ground->m_timeBegun = int64_t(MatchClockNow()) - elapsed;
        ground->SetGameOver(over != 0, resultFlag != 0, resultCode, returnNow != 0);
        ground->SetInOverTime(overtime != 0);
    }
    // Cleared first, so a match that is loading, over or counting down has no time limit showing;
    // only a running one sets it again below.
    g_bHasMatchTimeLimitMode = false;
    if (loading || over || countingDown) {
        ui::Match().MatchTimerAllowed(false);
        return;
    }
    ui::Match().MatchTimerAllowed(true);
    // Both flags are set before MatchTimerStarted, so the screens find them ready when they start
    // the timer.
    bFirstUpdateDisWhenShowHud = true;
    g_bHasMatchTimeLimitMode = timeLimit != 0;
    ui::Match().MatchTimerStarted();
}

void CGameSession::HandleEndGameCountDown(INetPacket& p)
{
    uint8_t start = 0;
    int32_t time = 0;
    p >> start >> time;
    Hero* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    if (start) {
        _end_game_count_time = time;
        // Only shortens the hero's cinematic: with _stick_time at 10, a timer of 50 drops to 11
        // and one of 5 stays 5.
        hero->m_cinematicTimer = std::min(hero->m_cinematicTimer, _stick_time + 1);
        ui::Match().EndCountDownStarted(_end_game_count_time);
    } else if (!hero->IsInFakeDeathCinematic()) {
        // A stop clears the display only when the hero is not in its death cinematic; during one,
        // the branch below shows a countdown of 0 instead.
        ui::Match().EndCountDownStopped();
    } else {
        _end_game_count_time = 0;
        ui::Match().EndCountDownStarted(0);
    }
}

void CGameSession::HandleGamePause(INetPacket& p)
{
    uint8_t paused = 0, second = 0;
    p >> paused >> second;
    if (PlayGround* ground = MatchPlayGround())
        ground->SetGamePauseState(paused != 0, second != 0);
}

// ---- scores ----

void CGameSession::HandleSyncScore(INetPacket& p)
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    // Emptied before the reading starts: each packet carries the whole board, so old rows must not
    // stay beside the new ones.
    ground->m_scoreBoard.clear();
    // A guid of 0 means there is nobody to follow; the loop then marks no row and the rank is left
    // as it is.
    const uint64_t focus = ScoreFocusGuid();
    int32_t count = 0;
    p >> count;
    int focusIndex = -1;
    for (int32_t i = 0; i < count && p.Remaining() > 0; ++i) {
        ScoreBoardMember member;
        p >> member.userId >> member.value1 >> member.kills >> member.value3 >> member.score;
        if (p.ReadFailed())
            break; // a cut-off entry: a short read consumes nothing, so the loop would never end
        // No room holds more: each member kept costs a name look-up, which may ask the lobby.
        if (ground->m_scoreBoard.size() >= size_t(kScoreBoardMembers)) {
            if (i == kScoreBoardMembers)
                LOG_W("score board: %d members, the first %d kept", count, kScoreBoardMembers);
            // The row was already read in full, so skipping it keeps the values after the list in
            // step.
            continue;
        }
        // A member the room doesn't know still gets a row, but without a side from the room, and
        // it can't be the focus row.
        if (GameRoomUser* user = m_gameRoom.GetGameRoomUser(member.userId)) {
            member.side = user->m_accountValue4;
            // The row is added further down, so the current size is the index it will get: with
            // three rows kept, the focus row becomes index 3 and rank 4.
            if (focus && user->m_guid == focus)
                focusIndex = int(ground->m_scoreBoard.size());
        }
        member.name = GetUserNameByUid(member.userId);
        ground->m_scoreBoard.push_back(member);
    }
    int32_t maxPlayers = 0, second = 0, sides = 0;
    p >> maxPlayers >> second >> sides;
    if (p.ReadFailed()) {
        // The room's size is shared with the waiting room: a cut-off board must not zero it.
        LOG_E("score board: cut off before the room's size, %zu rows kept", ground->m_scoreBoard.size());
        // The rows read so far stay on the board, but the rank and the screens are not refreshed
        // from a cut packet.
        return;
    }
    ground->m_maxPlayers = maxPlayers;
    g_waitingroom_max_player_num = maxPlayers;
    ground->m_scoreValue = second;
    if (sides > PlayGround::kSeats)
        LOG_W("score board: %d sides, the first %d kept", sides, PlayGround::kSeats);
    // One side takes four 32-bit values, 16 bytes: with 40 bytes left and three sides announced,
    // two are read.
    for (int32_t t = 0; t < sides && p.Remaining() >= 16; ++t) {
        int32_t v[4] = {};
        p >> v[0] >> v[1] >> v[2] >> v[3];
        if (t >= PlayGround::kSeats)
            continue;
        ground->m_seatValues[size_t(t)] = v[0];
        ground->m_seatRanks[size_t(t)] = v[1];
        ground->m_seatScores[size_t(t)] = v[2];
        ground->m_seatKills[size_t(t)] = v[3];
    }
    if (focusIndex >= 0) {
        const ScoreBoardMember& mine = ground->m_scoreBoard[size_t(focusIndex)];
        const int mode = MatchStateModeId();
        g_hero_newest_score = mine.score;
        Player* focusHero = ObjectMgr::s_instance ? ObjectMgr::s_instance->GetFocusHero() : nullptr;
        // Stops following the score at level 5. With 900 points at level 4 and 1200 at level 5,
        // the newest score is 1200 while this one stays 900.
        if (KeepsScoreBeforeMaxLevel(mode) && focusHero && focusHero->GetLevel() != 5)
            g_hero_score_before_max_level = mine.score;
        const int members = int(ground->m_scoreBoard.size());
        // In these modes the rank is fixed at 1 and the first side's value is shown. In the others
        // the rank is the row's place in the packet, so it relies on the server's order, and kills
        // replace the score when a kill goal is set.
        if (RankShowsSideValue(mode))
            ui::Match().RankScoreChanged(1, members, ground->m_seatValues[0]);
        else
            ui::Match().RankScoreChanged(focusIndex + 1, members,
                                         _i_kill_fish_times_to_finish_game >= 1 ? mine.kills : mine.score);
    }
    // Reached without a focus row too, because the board itself has changed either way.
    ui::Match().ScoreBoardChanged();
}

void CGameSession::HandleMyScoreChange(INetPacket& p)
{
    uint64_t guid = 0, target = 0;
    int32_t change = 0, valueA = 0, valueB = 0, combo = 0, coins = 0, hitKind = 0;
    p >> guid >> change >> valueA >> valueB;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // Changes of other units are dropped here, before the second half of the packet is read.
    if (!objects || guid != objects->GetFocusHeroGuid())
        return;
    p >> combo >> coins >> target >> hitKind;
    // Coins and combo belong to the player's own hero, so an observer's display is left alone.
    if (Hero* hero = objects->GetHero(); hero && !g_bObserverMode) {
        hero->m_coins = coins;
        ui::Match().CoinsChanged(coins);
        ui::Match().ComboScoreChanged(combo);
    }
    // Placed after the coins and combo, which have to be updated even when the score didn't move.
    if (change == 0)
        return;
    const int mode = MatchStateModeId();
    if (PlayGround::IsModeOf(PlayGround::MODE_TOWER, mode)) {
        // A perfect hit counts in both totals: hit kinds 2, 1, 2 add two perfect hits and three
        // target hits.
        if (hitKind == 2)
            ++g_iHitPerfectTimes;
        ++g_iHitTargetTimes;
    }
    // Modes 21 and 22 draw the points over the unit that was hit. The others show them on the
    // scoring unit, except mode 4 and modes 38 to 41, which show nothing here.
    if (mode != 21 && mode != 22) {
        auto* unit = dynamic_cast<GameUnit*>(objects->GetUnit(guid));
        if (unit && mode != 4 && (mode < 38 || mode > 41))
            unit->DisplayGetComboBreakScore(valueB, change, valueA);
        return;
    }
    if (Unit* hit = objects->GetUnit(target)) {
        char text[24];
        // A gain needs its plus sign added, while a loss brings its own minus: 15 becomes "+15"
        // and -5 becomes "-5".
        std::snprintf(text, sizeof text, change >= 1 ? "+%d" : "%d", change);
        DrawHitKindText(*hit, text, 80.0f, hitKind);
    }
}

void CGameSession::HandleMyCoinChange(INetPacket& p)
{
    uint32_t skipped = 0;
    int32_t coins = 0;
    p >> skipped >> coins;
    Hero* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    hero->m_coins = coins;
    ui::Match().CoinsChanged(coins);
}

void CGameSession::HandleKillInfo(INetPacket& p)
{
    uint64_t killerGuid = 0, victimGuid = 0;
    // The starting values mean "nothing to do": no item, no gift, no change to the rebirths. Item
    // 0 is a real item, so its empty value is -1.
    int32_t item = -1, gift = 0, rebirths = -1;
    uint8_t slowDeath = 1;
    p >> killerGuid >> victimGuid >> item >> slowDeath >> gift >> rebirths;
    auto* killer = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(killerGuid));
    auto* victim = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(victimGuid));
    if (victim && MatchStateIsGameUnit(victimGuid)) {
        // A killer that is missing or isn't a game unit is passed on as 0, and the death still
        // goes ahead.
        const uint64_t by = killer && MatchStateIsGameUnit(killerGuid) ? killerGuid : 0;
        PlayGround* ground = victim->m_pPlayGround;
        // Any game unit dies this way: a creature's own death scene passes its item to the eater.
        if (ground && ground->Playing()) {
            // A victim already in its death scene is left in it, so a second kill packet doesn't
            // start the scene again.
            if (!victim->IsInFakeDeathCinematic())
                victim->EnterFakeDeathCinematic(by, slowDeath != 0);
        } else {
            // The death can't be played while the playground isn't running or isn't there, so it
            // is noted on the unit instead.
            victim->m_fakeDeathWhenPlaying = true;
        }
    }
    // Items and gifts are applied here for human players other than the local hero, whose kind the
    // test excludes.
    if (killer && MatchStateIsHumanPlayer(killerGuid) && killer->m_pPlayGround) {
        if (item >= 0)
            killer->m_pPlayGround->OnItemRemoved(killer, item);
        if (gift != 0)
            killer->m_pPlayGround->OnGiftReceived(killer, unsigned(gift));
    }
    // Creatures are finished at this point; rebirths and the help tip concern players, the local
    // hero included.
    if (!victim || !IsKindOf(uint32_t(victimGuid >> 32), KIND_PLAYER))
        return;
    if (rebirths >= 0)
        victim->m_rebirthsUsed = rebirths;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // The tip changes only for a fallen teammate, and not for the local hero.
    if (MatchStateIsHumanPlayer(victimGuid) && objects && victim->GetTeamId() == objects->GetFocusHeroTeamId())
        ui::Match().HelpTipChanged(victimGuid, true);
}

void CGameSession::HandlePlayerLevelChange(INetPacket& p)
{
    uint64_t guid = 0;
    int32_t level = 0, immortalTime = 0, avatar = 0;
    uint32_t skipped = 0;
    uint8_t immortal = 0, changed = 0;
    p >> guid >> level >> skipped >> immortal >> immortalTime >> avatar >> changed;
    auto* unit = MatchStateIsGameUnit(guid) ? dynamic_cast<GameUnit*>(ObjectServer::FindUnit(guid)) : nullptr;
    if (!unit)
        return;
    // Taken before SetLevel, because afterwards the unit would already report the new level and
    // reaching the top could not be told from being there.
    const int before = unit->GetLevel();
    unit->SetU32Value(6, uint32_t(avatar));
    // Without this byte the level stays, while the avatar and the immortal state are still
    // applied.
    if (changed)
        unit->SetLevel(level);
    unit->SetImmortal(immortal != 0, immortalTime);
    PlayGround* ground = MatchPlayGround();
    // Goes on only when the top level is newly reached: 4 to 5 continues, 5 to 5 and 3 to 4 end
    // here.
    if (level != 5 || !ground || before == 5)
        return;
    const int mode = MatchStateModeId();
    bool play = true;
    if (!TopLevelAlwaysHeard(mode)) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        // Outside the modes that always play it, the sound announces the others' progress: in team
        // modes the focus hero's team stays silent, otherwise only the own hero does.
        if (PlayGround::IsTeamMode())
            play = !(objects && unit->GetTeamId() == objects->GetFocusHeroTeamId());
        else
            play = !(objects && guid == objects->GetHeroGuid());
    }
    if (play)
        ui::Match().PlayUiSound(81);
}

void CGameSession::HandleSyncLevelUpExp(INetPacket& p)
{
    if (!MatchPlayGround())
        return;
    int32_t count = 0;
    p >> count;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    for (int32_t i = 0; i < count && p.Remaining() > 0; ++i) {
        _UserId id;
        int32_t inLevel = 0, forLevel = 0;
        p >> id >> inLevel >> forLevel;
        // Ends the loop on a cut entry, so its zeros don't reach a player as experience values.
        if (p.ReadFailed())
            break;
        // The packet names users, not units, so the room supplies the guid. A user without a room
        // entry or a player unit is skipped; the entry is already read, so the next one stays in
        // step.
        GameRoomUser* user = m_gameRoom.GetGameRoomUser(id);
        auto* player = user && objects ? dynamic_cast<Player*>(objects->GetUnit(user->m_guid)) : nullptr;
        if (!player)
            continue;
        // Each player found gets the amount its level needs; the progress inside the level goes
        // only to the screen, and only for the focus hero.
        player->SetLevelUpExp(forLevel);
        if (user->m_guid == objects->GetFocusHeroGuid())
            ui::Match().ExpInLevelChanged(inLevel, forLevel);
    }
}
