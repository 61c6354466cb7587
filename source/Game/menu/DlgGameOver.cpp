/*
 * Runs the end of a match as a timed sequence driven by Update. Showing the dialog resets the
 * sequence flags and clears the match screens; soon after, ShowGameResult fills the banner from
 * DecideOutcome, and later ShowNextDlg hides it and picks the following screen. The outcome comes
 * from the story level, the towers or a per-mode table over the PlayGround's score board and team
 * counters. The helpers at the top look up the game, session and object singletons on each call
 * and fall back to null or 0, so the sequence still runs when one of them is gone.
 */
#include "Game/menu/DlgGameOver.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MatchTeamCounters.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

constexpr int kBannerSound = 83;
// Texts are cut to one byte less than this, so at most 255 bytes reach the banner.
constexpr int kBannerBytes = 256;
constexpr int kTutorialBanner = 1805;
constexpr int kNoContestBanner = 1611;

bool GameOverModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool GameOverTowerMode(int mode)
{
    return GameOverModeIn(mode, {19, 20, 23, 25});
}

bool GameOverBossMode(int mode)
{
    return mode >= 38 && mode <= 41;
}

Game* GameOverGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

// Without a game the mode is 0, which matches no listed mode and so lands in the last branch of
// ModeTableOutcome.
int GameOverMode()
{
    Game* game = GameOverGame();
    return game ? game->GetGameModeID() : 0;
}

// The level manager while a story level runs, else null.
GameLevelMgr* GameOverStoryLevels()
{
    Game* game = GameOverGame();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    return levels && levels->GetCurGameLevel() && levels->IsCurGameLevelStoryMode() ? levels : nullptr;
}

CGameSession* GameOverSession()
{
    return CGameSession::s_instance.get();
}

uint64_t GameOverFocusGuid()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetFocusHeroGuid() : 0;
}

int GameOverFocusTeam()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetFocusHeroTeamId() : 0;
}

// Whether the row is the watched player's, through the room's member of its user id.
bool GameOverRowIsFocus(const ScoreBoardMember& row)
{
    // The score row carries a user id and the watched hero a guid, so the room user links the two.
    // A row whose user is not in the room never matches.
    CGameSession* session = GameOverSession();
    const GameRoomUser* user = session ? session->m_gameRoom.GetGameRoomUser(row.userId) : nullptr;
    return user && user->m_guid == GameOverFocusGuid();
}

// The result points into m_scoreBoard itself, which lets ModeTableOutcome compare it by address
// with the first row; it must not be kept past a change to the board.
const ScoreBoardMember* GameOverFocusRow(const PlayGround& ground)
{
    for (const ScoreBoardMember& row : ground.m_scoreBoard)
        if (GameOverRowIsFocus(row))
            return &row;
    return nullptr;
}

std::string GameOverText(int id)
{
    return MenuText(id);
}

std::string GameOverText(int id, std::initializer_list<TextValue> values)
{
    return FillText(MenuText(id), values, kBannerBytes - 1);
}

// Mode 35's leader: the first row with the highest second counter above 0, else the first row.
DlgGameOver::Outcome EatRaceLeaderOutcome(const PlayGround& ground)
{
    DlgGameOver::Outcome out;
    out.end = true;
    if (ground.m_scoreBoard.empty())
        return out;
    const ScoreBoardMember* leader = &ground.m_scoreBoard.front();
    // Only a strictly higher counter replaces the leader, so ties go to the earlier row: counters
    // 3, 7, 7 pick the second row, and all zeros keep the first.
    int32_t best = 0;
    for (const ScoreBoardMember& row : ground.m_scoreBoard)
        if (row.kills > best) {
            best = row.kills;
            leader = &row;
        }
    bool mine = false;
    // An observer has no row of their own, so the watched player stands in; a player is matched by
    // user id.
    if (IsGameObserver()) {
        mine = GameOverRowIsFocus(*leader);
    } else {
        Game* game = GameOverGame();
        const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
        mine = self && self->m_userId == leader->userId;
    }
    // The text names the target that finishes the match, not the leader's own counter.
    const int kills = _i_kill_fish_times_to_finish_game;
    out.text = mine ? GameOverText(1768, {kills}) : GameOverText(1769, {StripMarkupBytes(leader->name), kills});
    return out;
}

DlgGameOver::Outcome ModeTableOutcome(const PlayGround& ground, int mode)
{
    DlgGameOver::Outcome out;
    const ScoreBoardMember* focusRow = GameOverFocusRow(ground);
    // A missing row for the watched player shows as a score of 0.
    const int v = focusRow ? focusRow->score : 0;
    const int focusTeam = GameOverFocusTeam();
    if (GameOverModeIn(mode, {2, 5, 6, 21, 22, 31, 34})) {
        out.text = GameOverText(1606);
        out.end = true;
    } else if (mode == 3) {
        Hero* hero = ObjectMgr::FindHero();
        const int team = IsGameObserver() ? focusTeam : (hero ? hero->GetTeamId() : 0);
        // The teams are numbered 0 and 1, so 1 - team is the other side. Equal counters do not
        // count as ahead: 5 against 5 gives text 1784.
        const bool ahead = MatchTeamCounter(ground, team, 2) > MatchTeamCounter(ground, 1 - team, 2);
        out.text = GameOverText(ahead ? 1783 : 1784, {_i_kill_fish_times_to_finish_game});
        out.end = true;
    } else if (mode == 4) {
        out.text = GameOverText(1609);
        out.end = true;
    } else if (mode == 7) {
        // Here a tie counts as won, unlike in mode 3: 2 against 2 shows the win background.
        const bool won = MatchTeamCounter(ground, focusTeam, 0) >= MatchTeamCounter(ground, 1 - focusTeam, 0);
        out.text = GameOverText(won ? 1607 : 1608);
        out.win = won;
        out.lost = !won;
    } else if (mode == 14 || mode == 15) {
        out.text = GameOverText(1603, {v});
        out.end = true;
    } else if (mode == 35) {
        out = EatRaceLeaderOutcome(ground);
    } else if (mode == 37) {
        // First place is the position in the score board, not a comparison of scores. A found row
        // also proves the board is not empty, so front() may be called.
        const bool first = focusRow && focusRow == &ground.m_scoreBoard.front();
        out.text = GameOverText(1603, {v});
        out.win = first;
        out.lost = !first;
    } else if (GameOverBossMode(mode)) {
        out.text = GameOverText(ground.m_bossWon ? 1601 : 1602);
        out.win = ground.m_bossWon;
        out.lost = !ground.m_bossWon;
    } else {
        // Modes without a branch of their own get the score text and the neutral background.
        out.text = GameOverText(1600, {v});
        out.end = true;
    }
    return out;
}

// Matched free-for-all rooms with at most one side left, and team modes with a side missing,
// end without a contest.
bool EndsWithoutContest(const PlayGround& ground, int mode)
{
    // Mode 4 keeps its own text however many sides are left.
    if (mode == 4)
        return false;
    const int focusTeam = GameOverFocusTeam();
    bool valid = true;
    // A counter of -1 marks a missing side; 0 is a side that is present but has nothing yet.
    if (GameOverModeIn(mode, {3, 6, 7, 22}))
        valid = MatchTeamCounter(ground, focusTeam, 0) != -1 && MatchTeamCounter(ground, 1 - focusTeam, 0) != -1;
    Game* game = GameOverGame();
    if (game && game->IsForMatching() && GameOverModeIn(mode, {2, 5, 21, 31, 34, 35})) {
        int present = 0;
        // The room size is capped at the number of seats a PlayGround holds. Each seat counts as
        // its own team here, so with six seats and one player left, present is 1 and the match
        // ends without a contest.
        const int seats = std::min(g_waitingroom_max_player_num, int(PlayGround::kSeats));
        for (int t = 0; t < seats; ++t)
            present += MatchTeamCounter(ground, t, 0) >= 0 ? 1 : 0;
        return present <= 1;
    }
    return !valid;
}

bool InModeTutorial(int mode)
{
    Game* game = GameOverGame();
    // The match the task screen's mode tutorial belongs to.
    return game && mode == _tuition_Array[0].modeId && game->m_bTutorialLevel;
}

// Gives null both when the menu is gone and when the slot holds a dialog of another type, so
// callers need a single check.
template <class Dlg>
Dlg* MatchResultDlg(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<Dlg*>(igm->GetDlg(slot)) : nullptr;
}

void ShowMatchDlg(unsigned slot)
{
    if (DlgBase* dlg = MatchResultDlg<DlgBase>(slot))
        dlg->Show(true);
}

void ShowSettlement(int type)
{
    if (auto* result = MatchResultDlg<DlgGameResult>(IGM::DLG_GAME_RESULT)) {
        // The type is set before the dialog is shown, so it never opens with the type of an
        // earlier match.
        result->SetResultType(type);
        result->Show(true);
    }
}

// The boss modes 38 to 41 are listed too: ShowNextDlg comes here for them once the boss result has
// been shown, or when there is none.
bool SettlesAsType1(int mode)
{
    return GameOverModeIn(mode, {8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 25, 27, 28, 32, 33, 38, 39, 40,
                                 41});
}

} // namespace

DlgGameOver::DlgGameOver(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgGameOver::Init()
{
    DlgBase::Init();
    m_animResult = FindUnder("animeresult");
    if (m_animResult)
        RoradeVO::GotoFrame(m_animResult, 0, false, -1);
    m_banner = FindUnder("bgtip");
    _InitText();
    Show(false);
    return true;
}

void DlgGameOver::Show(bool show)
{
    // Only the change from hidden to shown restarts the sequence; a repeated Show(true) leaves the
    // clock and flags alone.
    if (show && !IsShow())
        InitDlgData();
    DlgBase::Show(show);
}

void DlgGameOver::InitDlgData()
{
    m_elapsed = 0;
    m_soundPlayed = false;
    // The in-match menus can outlive a match: each showing runs the sequence from its start.
    m_overShown = m_switched = m_bossResultShown = m_bannerFilled = false;
    if (m_animResult) {
        m_animResult->m_visible = false;
        RoradeVO::GotoFrame(m_animResult, 0, true, -1);
    }
    // Stays hidden until ShowGameResult has filled it, so the last match's text does not flash up.
    if (m_banner)
        m_banner->m_visible = false;
    HideMatchScreens();
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->StopAllSounds(1000);
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->StopBgSounds();
}

// From CGM only the four named dialogs are hidden, while IGM is cleared except for this dialog,
// the touch stick and the button switch.
void DlgGameOver::HideMatchScreens()
{
    if (CGM* cgm = CGM::s_instance.get())
        for (unsigned slot : {CGM::DLG_CHAT_CONTROL, CGM::DLG_FRIEND_LIST, CGM::DLG_PLAYER_LINK, CGM::DLG_TEACH})
            if (DlgBase* dlg = cgm->GetDlg(slot))
                dlg->Show(false);
    IGM* igm = IGM::s_instance.get();
    if (!igm)
        return;
    for (int slot = 0; slot < igm->GetDlgNum(); ++slot) {
        DlgBase* dlg = igm->GetDlg(unsigned(slot));
        if (!dlg || dlg == this || slot == IGM::DLG_TOUCH_STICK || slot == IGM::DLG_BUTTON_SWITCH)
            continue;
        if (dlg->IsShow())
            dlg->Show(false);
    }
}

void DlgGameOver::Update(int ms)
{
    DlgBase::Update(ms);
    // Once m_switched is set the clock stops, and later updates only follow the result animation.
    if (!m_switched) {
        m_elapsed += ms;
        // With steps of 16 ms the banner fills on the first update and the switch comes on the
        // 188th, at 3008 ms. A single step of 3500 ms does both in one call, fill first.
        if (!m_bannerFilled && m_elapsed >= kFillAt) {
            m_bannerFilled = true;
            ShowGameResult();
        }
        if (m_elapsed < kSwitchAt)
            return;
        // Set before the next screen opens, so the timed switch happens once per showing.
        m_switched = true;
        if (m_banner)
            m_banner->m_visible = false;
        ShowNextDlg();
        CheckUnlockNewMode();
    }
    FollowResultAnimation();
}

void DlgGameOver::FollowResultAnimation()
{
    if (!m_animResult || m_animResult->get_play_state() != fplayer::character::PLAY)
        return;
    const int frame = m_animResult->get_current_frame();
    // With 30 frames this fires at frame 29. The animation is parked there and the next screen is
    // requested.
    if (frame >= m_animResult->get_frame_count() - 1) {
        RoradeVO::GotoFrame(m_animResult, frame, false, -1);
        // The sound waits for frame 9 but tests for "at least", since an update may skip frames;
        // the flag keeps it to one playing.
        ShowNextDlg();
    } else if (frame >= 9 && !m_soundPlayed) {
        m_soundPlayed = true;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kBannerSound), nullptr, 0);
    }
}

// The order sets the priority: a running story level beats the tower modes, which beat the mode
// table, and the mode tutorial overrides them all at the end. Without a PlayGround a table mode
// gives an empty outcome with no background.
DlgGameOver::Outcome DlgGameOver::DecideOutcome(const PlayGround* ground)
{
    const int mode = GameOverMode();
    Outcome out;
    if (GameLevelMgr* story = GameOverStoryLevels()) {
        const bool won = story->m_bLastLevelWon;
        out.text = GameOverText(won ? 1601 : 1602);
        out.win = won;
        out.lost = !won;
    } else if (GameOverTowerMode(mode)) {
        // Team 0's value must be strictly higher, so 3 against 3 is lost, and so is a missing
        // PlayGround.
        const bool won = ground && ground->m_towerInfo[0] > ground->m_towerInfo[1];
        out.text = GameOverText(won ? 1601 : 1602);
        out.win = won;
        out.lost = !won;
    } else if (ground) {
        out = ModeTableOutcome(*ground, mode);
        // Only the text is replaced; the background still follows the mode table.
        if (EndsWithoutContest(*ground, mode))
            out.text = GameOverText(kNoContestBanner);
    }
    if (InModeTutorial(mode)) {
        // The tutorial counts as won whatever the score, so the other two flags are cleared to
        // leave one background.
        out.text = GameOverText(kTutorialBanner);
        out.win = true;
        out.lost = out.end = false;
    }
    return out;
}

void DlgGameOver::ShowGameResult()
{
    if (m_banner)
        m_banner->m_visible = true;
    const Outcome out = DecideOutcome(MatchPlayGround());
    const std::pair<const char*, bool> backgrounds[] = {{"bgwin", out.win}, {"bglost", out.lost}, {"bgend", out.end}};
    // Each background is set both ways, so one left visible by an earlier match is turned off.
    for (const auto& [name, shown] : backgrounds)
        if (fplayer::character* clip = m_banner ? FindUnder(name, m_banner) : nullptr)
            clip->m_visible = shown;
    if (out.end)
        if (fplayer::character* end = m_banner ? FindUnder("bgend", m_banner) : nullptr)
            if (fplayer::character* language = FindUnder("bglanguage", end)) {
                // The neutral background has one frame per language index; frame 0 serves when
                // there is no game.
                Game* game = GameOverGame();
                RoradeVO::GotoFrame(language, game ? game->GetLanguage() : 0, false, -1);
            }
    // Texts without values skip FillText and its limit, so the cut is made again here.
    if (fplayer::character* text = m_banner ? FindUnder("text", m_banner) : nullptr)
        m_pMenu->SetSWFText(text, out.text.substr(0, kBannerBytes - 1).c_str(), eng::video::SColor(0));
    if (!GameOverTowerMode(GameOverMode()))
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kBannerSound), nullptr, 0);
}

void DlgGameOver::ShowNextDlg()
{
    // HasShowGameOverDlg stays true from here until the next showing resets it.
    m_overShown = true;
    Show(false);
    const int mode = GameOverMode();
    Game* game = GameOverGame();
    const bool observer = IsGameObserver();
    // The flag is set on the first pass, so when the boss result calls back, the same mode falls
    // through to the later branches and reaches its settlement.
    if (GameOverBossMode(mode) && !m_bossResultShown && game && !game->m_vecBossResult.empty()) {
        m_bossResultShown = true;
        ShowMatchDlg(IGM::DLG_GAME_BOSS_RESULT);
    } else if (game && game->IsFamilyContest()) {
        ShowMatchDlg(IGM::DLG_GUILD_MATCH_RESULT);
    } else if (GameOverStoryLevels()) {
        ShowMatchDlg(IGM::DLG_STORY_MODE_RESULT);
    } else if (SettlesAsType1(mode)) {
        if (observer)
            ShowMatchDlg(IGM::DLG_OBSERVER_RESULT);
        else
            ShowSettlement(1);
    } else {
        PlayGround* ground = MatchPlayGround();
        // A shared rank skips the podium and goes straight to the settlement, or to the observer
        // result for an observer.
        if (ground && ground->IsHaveSameRank()) {
            if (observer)
                ShowMatchDlg(IGM::DLG_OBSERVER_RESULT);
            else
                ShowSettlement(2);
        } else {
            // The result dialog is only prepared here, not shown; the podium comes first.
            if (auto* result = MatchResultDlg<DlgGameResult>(IGM::DLG_GAME_RESULT))
                result->SetResultType(2);
            ShowMatchDlg(IGM::DLG_GAME_PODIUM);
        }
    }
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (tuition && tuition->IsShow() && !tuition->IsFinish()) {
        const int type = tuition->GetCurTuitionType();
        // An unfinished tuition of types 30 to 39 is closed with the match; other types keep
        // running.
        if (type >= 30 && type <= 39)
            tuition->Finish(false);
    }
}

void DlgGameOver::CheckUnlockNewMode()
{
    if (IsGameObserver())
        return;
    Game* game = GameOverGame();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    // The level from before the match; the gap to the hero's present level is what may unlock
    // modes.
    const int oldLevel = user ? user->m_lastExp[2] : 0;
    Hero* hero = ObjectMgr::FindHero();
    // The level the hero saved at the game over, as it stands now.
    const int newLevel = hero ? hero->GetInt32Value(3) : 0;
    if (oldLevel == newLevel || !game)
        return;
    CGM* cgm = CGM::s_instance.get();
    auto* unlock = cgm ? dynamic_cast<DlgUnlockAchievement*>(cgm->GetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT)) : nullptr;
    if (!unlock)
        return;
    // The old level is excluded and the new one included: a rise from 4 to 6 queues modes that
    // require 5 or 6, but not 4. One of the two flags must also be set on the mode.
    for (const _st_game_mode_data& record : game->GetGameModeInfo())
        if ((record.flag54 || record.flag55) && oldLevel < record.requiredLevel && record.requiredLevel <= newLevel)
            unlock->PushUnlockMode(int(record.modeId));
}
