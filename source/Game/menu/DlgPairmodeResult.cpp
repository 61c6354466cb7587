// The pair-mode settlement: set-up, the first showing, the reveal steps, the level bar and the buttons.
#include "Game/menu/DlgPairmodeResult.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MatchTeamCounters.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/GuildRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kPairTeachingMode = 9;
constexpr int kPairRankMode = 32;
constexpr int kPairDisabledFrame = 3;
constexpr int kPairOpenRoomText = 752, kPairSettlementText = 272, kPairLeaveText = 134, kPairHallText = 166, kPairGoldText = 183,
              kPairExpText = 182, kPairCameraText = 54, kPairNewScoreText = 163, kPairRankText = 174, kPairScoreText = 181,
              kPairTowerRankText = 1005, kPairTowerLostText = 1006, kPairRankWonText = 1402, kPairRankLostText = 1403;
constexpr int kPairSoundRank = 71, kPairSoundLost = 72, kPairSoundLevelUp = 74, kPairSoundPartner = 75, kPairSoundTotals = 76,
              kPairSoundButtons = 83;
// The hero's level, experience and experience to the next level (update values).
constexpr int kPairValueLevel = 3, kPairValueExp = 70, kPairValueExpNext = 72;
// The current user's record at the game over: experience and level.
constexpr int kPairSavedExp = 0, kPairSavedLevel = 2;
constexpr int kPairDoubleExpAura = 3;
constexpr int kPairDoubleGoldAura = 4;
constexpr int kPairGuildExpSkill = 8, kPairGuildGoldSkill = 11;
constexpr int kPairTutorialType = 9, kPairTutorialTimeStep = 11;
constexpr const char* kPairNoShareChannel = "android_tencent";
// Indexed by the BTN_ values; the labels array in _InitText has to keep the same order.
constexpr const char* kPairButtonNames[DlgPairmodeResult::BTN_NUM] = {"btnnextgame01", "btnnextgame02", "btnnextgame03"};

Game* PairGame()
{
    return Game::getInstance();
}

// Mode 0 stands in when there is no Game.
int PairMode()
{
    Game* game = PairGame();
    return game ? game->GetGameModeID() : 0;
}

GameRoomUser* PairUser()
{
    Game* game = PairGame();
    return game ? game->GetCurUser() : nullptr;
}

// Modes whose rank line is built from the playground's m_towerInfo in _InitText.
bool PairTowerMode(int mode)
{
    return mode == 19 || mode == 20 || mode == 23 || mode == 25;
}

void PlayPairSound(int index)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), nullptr, 0);
}

// Rewinds before playing, so a clip that has already run starts over instead of staying on its
// last frame.
void PairPlayFromStart(fplayer::character* clip)
{
    if (!clip)
        return;
    clip->m_visible = true;
    RoradeVO::GotoFrame(clip, 0, true, -1);
}

// The frame of a bar of n frames that shows value out of whole; the last frame for a whole below 1.
int PairBarFrame(int frames, int value, int whole)
{
    if (frames < 1)
        return 0;
    if (whole < 1)
        return frames - 1;
    // Rounds to the nearest frame and clamps to the bar. With 101 frames, 30 out of 120 gives 100
    // * 30 / 120 + 0.5 = 25.5, so frame 25; a value above the whole stays on frame 100 and a
    // negative one on frame 0.
    return std::max(0, std::min(frames - 1, int(double(frames - 1) * value / whole + 0.5)));
}

// The local user's score-board row and its index; null when the user has none.
const ScoreBoardMember* PairOwnRow(const PlayGround& ground, int& index)
{
    GameRoomUser* user = PairUser();
    // Stays -1 whenever the function returns null.
    index = -1;
    if (!user)
        return nullptr;
    for (size_t i = 0; i < ground.m_scoreBoard.size(); ++i)
        if (ground.m_scoreBoard[i].userId == user->m_userId) {
            index = int(i);
            return &ground.m_scoreBoard[i];
        }
    return nullptr;
}

} // namespace

DlgPairmodeResult::DlgPairmodeResult(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

// Looks up the clips and hides what the reveal steps will later show. The clips must be found
// before _InitText, which writes the button labels through m_buttons, and before Show(false),
// which sets the level bar.
bool DlgPairmodeResult::Init()
{
    DlgBase::Init();
    // Below zero already, so the first Update starts the first step without waiting for a beat.
    m_stepTimer = -1;
    auto hide = [this](const char* path) { SetClipVisible(FindUnder(path), false); };
    // Parks an animation on frame 0 without playing it, hides it and returns the clip, null if it
    // is not found.
    auto stop = [this](const char* path) {
        fplayer::character* clip = FindUnder(path);
        if (clip)
            RoradeVO::GotoFrame(clip, 0, false, -1);
        SetClipVisible(clip, false);
        return clip;
    };
    for (const char* path : {"bgtop", "txtrank", "bghead", "txtscore", "txtsettlementscoreinfo",
                             "txtsettlementscoreinfo01", "txtscore03", "txtnewscore", "txtadd", "txtequal", "bggold",
                             "txtgold", "txtgold01", "txtsettlementgoldinfo", "txtsettlementgoldinfo01", "txtexp",
                             "txtexp01", "txtsettlementEXPinfo", "txtsettlementEXPinfo01", "bglv", "txtnowlv",
                             "animsuccess", "animlost", "bgtime", "animeresult.bg"})
        hide(path);
    for (const char* path : {"animtwoexp", "animtwogold", "animtwogold_guild", "animtwoexp_guild", "animepoppers"})
        stop(path);
    m_pLevelBar = stop("animlv");
    m_pLevelUp = stop("animlvup");
    m_pOwnHead = FindUnder("bghead");
    m_pOwnIcon = m_pOwnHead ? FindUnder("displaycallbackicon", m_pOwnHead) : nullptr;
    SetClipVisible(m_pOwnHead ? FindUnder("bgvip", m_pOwnHead) : nullptr, false);
    for (int k = 0; k < kPartners; ++k) {
        Partner& p = m_partners[k];
        // Clip names count from 01 while slots count from 0: slot 1 is bghead02 and txtscore02.
        p.head = FindUnder(NumberedName("bghead%02d", k + 1).c_str());
        p.score = FindUnder(NumberedName("txtscore%02d", k + 1).c_str());
        if (p.head) {
            p.icon = FindUnder("displaycallback", p.head);
            p.name = FindUnder("txtname", p.head);
            p.vip = FindUnder("bgvip", p.head);
        }
        SetClipVisible(p.head, false);
        SetClipVisible(p.score, false);
    }
    for (int i = 0; i < kStars; ++i) {
        // Stars come in pairs inside numbered groups: i = 3 gives group 3 / 2 + 1 = 2, so bgstar02
        // inside animetstar02. PlayAnimStar relies on neighbours 2k and 2k + 1 sharing a group.
        fplayer::character* group = FindUnder(NumberedName("animetstar%02d", i / 2 + 1).c_str());
        m_stars[i] = group ? FindUnder(i % 2 == 0 ? "bgstar01" : "bgstar02", group) : nullptr;
        SetClipVisible(m_stars[i], false);
    }
    for (int b = 0; b < BTN_NUM; ++b) {
        m_buttons[b] = FindUnder(kPairButtonNames[b]);
        m_buttonBgs[b] = m_buttons[b] ? FindUnder("bg", m_buttons[b]) : nullptr;
        SetClipFrame(m_buttonBgs[b], 0);
        SetClipVisible(m_buttons[b], false);
    }
    m_pCamera = FindUnder("btncamera");
    SetClipFrame(m_pCamera, 0);
    SetClipVisible(m_pCamera, true);
    m_pTime = FindUnder("bgtime.txttime");
    if (fplayer::character* hint = FindUnder("bgcamera"))
        RegisterChNewPos(hint, _ADJUST_CH_POS(3));
    if (fplayer::character* open = FindUnder("bgopen01"))
        RegisterChNewPos(open, _ADJUST_CH_POS(3));
    // Update leaves the gold and experience totals alone until this flag is set again, so values
    // from an earlier match are not written.
    g_bRefreshExpValue = false;
    if (_app_sale_channel == kPairNoShareChannel) {
        SetClipVisible(m_pCamera, false);
        hide("bgcamera");
        hide("bgopen01.txtopenroom");
    }
    _InitText();
    Show(false);
    return true;
}

// Besides setting the labels it blanks the value texts, the level number included, so whatever
// fills those values has to run after it. It is called from Init and again at the first showing,
// when the match data for the rank line can be read.
void DlgPairmodeResult::_InitText()
{
    auto text = [this](const char* path, const std::string& value) { SetText(FindUnder(path), value.c_str()); };
    text("bgopen01.txtopenroom", MenuText(kPairOpenRoomText));
    text("txtsettlement", MenuText(kPairSettlementText));
    for (const char* path : {"txtsettlementname", "txtnowlv", "txtaddlv", "txtsettlementgoldinfo",
                             "txtsettlementgoldinfo01", "txtsettlementEXPinfo", "txtsettlementEXPinfo01", "txtNicework",
                             "txtNicework01"})
        text(path, "");
    const int labels[BTN_NUM] = {kPairLeaveText, kPairHallText, DlgGameResult::GetNextGameStrIdForPve()};
    for (int b = 0; b < BTN_NUM; ++b)
        if (m_buttons[b])
            SetText(FindUnder("txtnextgame", m_buttons[b]), MenuText(labels[b]));
    text("txtgold", MenuText(kPairGoldText));
    text("txtgold01", MenuText(kPairGoldText));
    text("txtexp", MenuText(kPairExpText));
    text("txtexp01", MenuText(kPairExpText));
    text("bgcamera.text", MenuText(kPairCameraText));
    text("txtnewscore", MenuText(kPairNewScoreText));
    std::string rank = MenuText(kPairRankText);
    if (PairTowerMode(PairMode())) {
        // The second number must reach the first for the rank text, which then shows the first
        // less one: {5, 5} shows 4, while {5, 4} gives the lost text. The lost text also appears
        // when there is no playground.
        PlayGround* ground = MatchPlayGround();
        if (ground && ground->m_towerInfo[1] >= ground->m_towerInfo[0])
            rank = FillText(MenuText(kPairTowerRankText), {ground->m_towerInfo[0] - 1});
        else
            rank = MenuText(kPairTowerLostText);
    }
    text("txtrank", rank);
    text("txtrank01", rank);
}

// ---- showing ----

void DlgPairmodeResult::Show(bool show)
{
    // Only the change from hidden to shown prepares the results. Hiding, or showing again while
    // shown, instead cancels an open overlay message box on behalf of this dialog.
    if (show && !IsShow()) {
        FirstShowing();
    } else if (DlgMsgBox* box = sessionui::OverlayMsgBox(); box && box->IsShow()) {
        box->CancelMsg(this);
    }
    // Has to follow FirstShowing, whose _InitText blanks the level number that this call writes.
    SetHeroGoldAndExp();
    DlgBase::Show(show);
}

// Gathers the texts and button states for the results; most of the clips it fills stay hidden
// until the reveal steps. The success or lost animation of the rank mode is the exception and
// shows at once.
void DlgPairmodeResult::FirstShowing()
{
    Game* game = PairGame();
    // Story levels ask for their progress under key -1, other matches under their mode id.
    const int modeKey = game && game->IsStoryGameLevel() ? -1 : PairMode();
    m_levelCompleted = false;
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    const GameLevelRecord* level = levels ? levels->GetCurGameLevel() : nullptr;
    // Once every level of the chapter is finished, the current level no longer counts as completed
    // here.
    if (level && !game->IsFinishAllGameLevel(game->m_selectedChapter, modeKey) && level->IsCompleted())
        m_levelCompleted = true;
    _InitText();
    ShowScores();
    ShowNextGameState();
    SetClipVisible(FindUnder("txtrankinfo"), false);
    SetClipVisible(FindUnder("bgblue"), false);
    fplayer::character* success = FindUnder("animsuccess");
    fplayer::character* lost = FindUnder("animlost");
    fplayer::character* rank = FindUnder("txtrank");
    // Outside story and tutorial levels, rank mode replaces the rank line that _InitText has just
    // written, so this block must come after it. The new text becomes visible with step 1.
    if (PairMode() == kPairRankMode && success && lost && rank && game && !game->IsStoryGameLevel() &&
        !game->m_bTutorialLevel && !game->IsFinishAllGameLevel(game->m_selectedChapter, kPairRankMode)) {
        PlayPairSound(m_levelCompleted ? kPairSoundRank : kPairSoundLost);
        SetClipVisible(m_levelCompleted ? success : lost, true);
        SetText(rank, MenuText(m_levelCompleted ? kPairRankWonText : kPairRankLostText));
    }
}

// Writes the scores while their clips are still hidden. Pair mode fills the team counter and the
// partner slots, other modes the score of the first row.
void DlgPairmodeResult::ShowScores()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    if (PlayGround::IsPairMode()) {
        Hero* hero = ObjectMgr::FindHero();
        // Without a hero the counter of team 0 is shown.
        const int team = hero ? hero->GetTeamId() : 0;
        SetText(FindUnder("txtscore03"), FillText("%d", {MatchTeamCounter(*ground, team)}).c_str());
        CGameSession* session = CGameSession::s_instance.get();
        // The screen has two partner slots: rows past the second have none.
        for (size_t i = 0; i < ground->m_scoreBoard.size() && i < size_t(kPartners); ++i) {
            const ScoreBoardMember& row = ground->m_scoreBoard[i];
            const GameRoomUser* member = session ? session->m_gameRoom.GetGameRoomUser(row.userId) : nullptr;
            // A row whose player is no longer in the room leaves its slot empty; later rows do not
            // move up, because displayCallback finds the row by the slot's index.
            if (!member)
                continue;
            Partner& p = m_partners[i];
            // ShowPartner and displayCallback skip a slot that lacks this mark.
            p.shown = true;
            SetText(p.score, GetNumTxtWest(row.score).c_str());
            const char* name = session->GetUserNameByUid(row.userId);
            SetText(p.name, SanitizePlayerText(name ? name : "").c_str());
            p.isVip = member->m_vipLevel != -1;
        }
    } else if (!ground->m_scoreBoard.empty()) {
        SetText(FindUnder("txtscore"), MenuText(kPairScoreText));
        const std::string score = GetNumTxtWest(ground->m_scoreBoard[0].score);
        SetText(FindUnder("txtsettlementscoreinfo"), score.c_str());
        SetText(FindUnder("txtsettlementscoreinfo01"), score.c_str());
    }
}

// Decides whether the play-on button works and records it twice: in m_nextGameAllowed, which
// ButtonReacts tests, and in the button's background frame, which Disabled reads.
void DlgPairmodeResult::ShowNextGameState()
{
    Game* game = PairGame();
    const int mode = PairMode();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    GameLevelRecord* level = levels ? levels->GetCurGameLevel() : nullptr;
    // A match without a current level has nothing to unlock, so it passes.
    const bool levelOk = !level || level->IsCanStartNextLevel();
    // Tutorial and teaching matches close the hall button and skip the power and challenge-count
    // checks; the level alone decides about playing on.
    if ((game && game->m_bTutorialLevel) || mode == kPairTeachingMode) {
        SetClipFrame(m_buttonBgs[BTN_HALL], kPairDisabledFrame);
        SetClipFrame(m_buttonBgs[BTN_PLAY_ON], levelOk ? 0 : kPairDisabledFrame);
        m_nextGameAllowed = levelOk;
        return;
    }
    m_nextGameAllowed = levelOk && game && game->CheckHasEnoughPower(mode, false, nullptr) &&
                        game->CheckHasChalngTimes(mode, nullptr);
    SetClipFrame(m_buttonBgs[BTN_PLAY_ON], m_nextGameAllowed ? 0 : kPairDisabledFrame);
}

// Sets the level number and bar to the values saved at the game over, not the hero's present ones.
// Steps 6 and 7 then animate from here to the present values. Without a hero or a user everything
// stays as it was.
void DlgPairmodeResult::SetHeroGoldAndExp()
{
    Hero* hero = ObjectMgr::FindHero();
    GameRoomUser* user = PairUser();
    if (!hero || !user)
        return;
    m_levelShown = user->m_lastExp[kPairSavedLevel];
    m_expShown = user->m_lastExp[kPairSavedExp];
    SetText(FindUnder("txtnowlv"), FillText("%d", {m_levelShown}).c_str());
    if (m_pLevelBar) {
        const int frame = PairBarFrame(m_pLevelBar->get_frame_count(), m_expShown, hero->GetInt32Value(kPairValueExpNext));
        RoradeVO::GotoFrame(m_pLevelBar, frame, false, -1);
    }
}

// ---- the reveal ----

void DlgPairmodeResult::PlayAnimStar(int first)
{
    // Starts two neighbouring stars, first and first + 1. A star still visible is in the middle of
    // its run and is not restarted; UpdateAnimStar hides it when it ends.
    for (int i = first; i < first + 2 && i < kStars; ++i) {
        fplayer::character* star = m_stars[i];
        if (star && !star->m_visible)
            PairPlayFromStart(star);
    }
}

// Moves the reveal one step on: starts the stars that belong to the step being left, picks the
// next step and shows it. Update calls it when a beat runs out, or when the level bar of step 6 or
// 7 is done.
void DlgPairmodeResult::ChangeState()
{
    // Rearmed before the test for the last step, so at the end Update comes back once a beat and
    // nothing more happens.
    m_stepTimer = kBeatMs;
    if (m_step >= kLastStep)
        return;
    // These are the old step numbers, so the stars play together with the following step: the
    // first pair with step 1, the last pair with step 5.
    if (m_step == 0)
        PlayAnimStar(0);
    else if (m_step == 1)
        PlayAnimStar(2);
    else if (m_step == 4)
        PlayAnimStar(4);
    // Steps 2 and 3 show partners, which a solo match lacks. Solo runs 1, 4, 5, while pair mode
    // runs 1, 2, 3, 4, 5.
    m_step = PlayGround::IsSoloMode() && m_step == 1 ? 4 : m_step + 1;
    ShowStepAction();
}

void DlgPairmodeResult::ShowPartner(int slot)
{
    Partner& p = m_partners[slot];
    // An empty slot stays hidden and silent, but its step still takes a full beat.
    if (!p.shown)
        return;
    SetClipVisible(p.head, true);
    SetClipVisible(p.score, true);
    PlayPairSound(kPairSoundPartner);
    SetClipVisible(p.vip, p.isVip);
}

// Shows what belongs to the step just entered. Steps 6 and 7 fall to the default because Update
// drives them frame by frame.
void DlgPairmodeResult::ShowStepAction()
{
    switch (m_step) {
    case 1:
        PlayPairSound(kPairSoundRank);
        SetClipVisible(FindUnder("txtrank"), true);
        return;
    case 2:
    case 3:
        // Step 2 shows slot 0 and step 3 shows slot 1.
        ShowPartner(m_step - 2);
        return;
    case 4:
        PlayPairSound(kPairSoundPartner);
        if (PlayGround::IsPairMode())
            SetClipVisible(FindUnder("txtscore03"), true);
        else
            for (const char* path : {"txtscore", "txtsettlementscoreinfo", "txtsettlementscoreinfo01"})
                SetClipVisible(FindUnder(path), true);
        return;
    case 5:
        UpdateGoldAndExp();
        return;
    // The buttons appear once the level bar has finished; from this step on Update also counts
    // down the waiting time.
    case 8: {
        for (fplayer::character* button : m_buttons)
            SetClipVisible(button, true);
        SetClipVisible(m_pCamera, true);
        SetClipVisible(FindUnder("bgtime"), true);
        PlayGround* ground = MatchPlayGround();
        if (ground && ground->BreakRecord())
            SetClipVisible(FindUnder("txtnewscore"), true);
        PlayPairSound(kPairSoundButtons);
        return;
    }
    default:
        return;
    }
}

// Reveals the gold, experience and level clips and the bonus marks. The totals themselves are
// written by Update once g_bRefreshExpValue is set. The level bar has to be visible from here,
// since the next two steps animate it.
void DlgPairmodeResult::UpdateGoldAndExp()
{
    for (const char* path : {"bggold", "txtgold", "txtsettlementgoldinfo", "txtgold01", "txtsettlementgoldinfo01"})
        SetClipVisible(FindUnder(path), true);
    PlayPairSound(kPairSoundTotals);
    for (const char* path : {"txtexp", "txtsettlementEXPinfo", "txtexp01", "txtsettlementEXPinfo01", "animlv", "bglv",
                             "txtnowlv"})
        SetClipVisible(FindUnder(path), true);
    Game* game = PairGame();
    if (game && game->m_auraOwned[kPairDoubleExpAura])
        PairPlayFromStart(FindUnder("animtwoexp"));
    if (game && game->m_auraOwned[kPairDoubleGoldAura])
        PairPlayFromStart(FindUnder("animtwogold"));
    PlayGuildMarks();
    SetClipVisible(m_pOwnHead, true);
    const GameRoomUser* user = PairUser();
    SetClipVisible(m_pOwnHead ? FindUnder("bgvip", m_pOwnHead) : nullptr, user && user->m_vipLevel != -1);
}

// The guild's skills up to its level mark the gold and experience bonuses.
void DlgPairmodeResult::PlayGuildMarks()
{
    Game* game = PairGame();
    CGameSession* session = CGameSession::s_instance.get();
    const GUILD* guild = session ? session->m_client.GetCurUserGuild() : nullptr;
    // A guild record with id 0 counts as having no guild.
    if (!game || !guild || guild->id == 0)
        return;
    for (const Game::GuildSkill& skill : game->m_guildSkills) {
        // Both sides are compared as unsigned, so a negative level would count as a huge one. With
        // a guild level of 5, a skill unlocked at 3 is marked and one unlocked at 6 is passed
        // over.
        if (uint32_t(skill.unlockLevel) > uint32_t(guild->values[0]))
            continue;
        if (skill.spellId == kPairGuildGoldSkill)
            PairPlayFromStart(FindUnder("animtwogold_guild"));
        else if (skill.spellId == kPairGuildExpSkill)
            PairPlayFromStart(FindUnder("animtwoexp_guild"));
    }
}

// Plays the bar to its end once for each level gained; returns 0 while there is more to play and 1
// when done. From a saved level 4 to the hero's level 6, the bar runs from the saved experience to
// its end, the number turns 5, it runs again from frame 0, the number turns 6, and the next step
// fills the rest.
int DlgPairmodeResult::UpdateLevelUpgrade(int)
{
    Hero* hero = ObjectMgr::FindHero();
    // Reports done when there is nothing to animate, since a 0 here would hold the reveal at this
    // step for good.
    if (!hero || !m_pLevelBar)
        return 1;
    if (m_barRunning) {
        if (!RoradeVO::IsAnimOver(m_pLevelBar))
            return 0;
        // Back to empty before the next run, which starts from the bar's current frame.
        RoradeVO::GotoFrame(m_pLevelBar, 0, false, -1);
        m_barRunning = false;
        ++m_levelShown;
        SetText(FindUnder("txtnowlv"), FillText("%d", {m_levelShown}).c_str());
        if (m_pLevelUp && !m_pLevelUp->m_visible) {
            m_pLevelUp->m_visible = true;
            RoradeVO::GotoFrame(m_pLevelUp, m_pLevelBar->get_frame_count() - 1, true, -1);
        }
        PlayPairSound(kPairSoundLevelUp);
    }
    // Below the hero's level the bar runs again; a saved level above it has nothing to catch up.
    if (m_levelShown < hero->GetInt32Value(kPairValueLevel)) {
        RoradeVO::GotoFrame(m_pLevelBar, m_pLevelBar->get_current_frame(), true, -1);
        m_barRunning = true;
        return 0;
    }
    return 1;
}

// Lets the bar play from where step 6 left it up to the hero's present experience, then stops it.
// Returns 0 while it plays and 1 when done, as UpdateLevelUpgrade does.
int DlgPairmodeResult::UpdateNewestLevelExpIncrease(int)
{
    Hero* hero = ObjectMgr::FindHero();
    if (!hero || !m_pLevelBar)
        return 1;
    const int frames = m_pLevelBar->get_frame_count();
    // One frame short of the exact place: with 101 frames and 30 of 120 experience, PairBarFrame
    // gives 25 and the target is 24. With no experience the target is -1, which the next call
    // finds already reached.
    const int target = PairBarFrame(frames, hero->GetInt32Value(kPairValueExp), hero->GetInt32Value(kPairValueExpNext)) - 1;
    // The first call only starts the bar; the position is tested from the second call on.
    if (!m_fillStarted) {
        m_fillStarted = true;
        RoradeVO::GotoFrame(m_pLevelBar, m_pLevelBar->get_current_frame(), true, -1);
        return 0;
    }
    // The end of the animation also ends the wait, so a target the bar cannot reach does not hold
    // up the reveal.
    if (m_pLevelBar->get_current_frame() < target && !RoradeVO::IsAnimOver(m_pLevelBar))
        return 0;
    RoradeVO::GotoFrame(m_pLevelBar, m_pLevelBar->get_current_frame(), false, -1);
    return 1;
}

// Hiding a finished star also frees it for PlayAnimStar, which skips visible ones.
void DlgPairmodeResult::UpdateAnimStar()
{
    for (fplayer::character* star : m_stars)
        if (star && star->m_visible && RoradeVO::IsAnimOver(star))
            star->m_visible = false;
}

// Runs the reveal by two clocks: steps 6 and 7 last as long as the level bar needs, the others one
// beat of kBeatMs. It also tidies finished animations, writes the totals and counts down the
// waiting time.
void DlgPairmodeResult::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateAnimStar();
    if (m_pLevelUp && m_pLevelUp->m_visible && RoradeVO::IsAnimOver(m_pLevelUp))
        RoradeVO::GotoFrame(m_pLevelUp, 0, false, -1);
    GameRoomUser* user = PairUser();
    if (g_bRefreshExpValue && user) {
        SetText(FindUnder("txtsettlementgoldinfo"),
                GetNumTxtWest(GetMoneyTextOrAvatarName(2, user->m_money).c_str()).c_str());
        SetText(FindUnder("txtsettlementEXPinfo"),
                GetNumTxtWest(GetMoneyTextOrAvatarName(1, user->m_exp).c_str()).c_str());
    }
    if (m_step == 6 || m_step == 7) {
        if ((m_step == 6 ? UpdateLevelUpgrade(ms) : UpdateNewestLevelExpIncrease(ms)) == 1)
            ChangeState();
        // The beat timer stands still during the bar steps; ChangeState has already rearmed it for
        // the step that follows.
        return;
    }
    if (m_step >= 8) {
        PlayGround* ground = MatchPlayGround();
        const int left = _default_result_wait_time - (ground ? ground->m_sinceGameOver : 0);
        // Whole seconds, cut toward zero: 4500 shows 4, and -999 still shows 0. From -1000 down
        // the text is no longer written, so it does not turn negative.
        if (m_pTime && left > -1000)
            SetText(m_pTime, GetNumTxtWest(left / 1000).c_str());
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        // The step test means the tutorial is only moved forward to this step, not back from a
        // later one, though this runs on every update.
        if (tuition && tuition->GetCurTuitionType() == kPairTutorialType && tuition->GetCurTuitionStep() < kPairTutorialTimeStep)
            tuition->SetStep(kPairTutorialTimeStep);
    }
    m_stepTimer -= ms;
    if (m_stepTimer < 0)
        ChangeState();
}

// ---- touches ----

int DlgPairmodeResult::ButtonOf(const fplayer::character* ch) const
{
    for (int b = 0; ch && b < BTN_NUM; ++b)
        if (ch == m_buttons[b])
            return b;
    return -1;
}

// The background's frame is the state itself: 0 idle, 1 pressed, kPairDisabledFrame disabled. A
// button without a background counts as enabled.
bool DlgPairmodeResult::Disabled(int button) const
{
    const fplayer::character* bg = m_buttonBgs[button];
    return bg && bg->get_current_frame() == kPairDisabledFrame;
}

// In teaching mode only the leave button reacts. Elsewhere playing on also needs the permission
// worked out by ShowNextGameState.
bool DlgPairmodeResult::ButtonReacts(int button) const
{
    if ((button == BTN_HALL || button == BTN_PLAY_ON) && PairMode() == kPairTeachingMode)
        return false;
    return button != BTN_PLAY_ON || m_nextGameAllowed;
}

bool DlgPairmodeResult::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    if (ch == m_pCamera) {
        SetClipFrame(m_pCamera, 1);
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0 || !ButtonReacts(b))
        return false;
    // A disabled button keeps its frame: moving it to 1 here and back to 0 on release would wipe
    // out the state that Disabled reads.
    if (!Disabled(b))
        SetClipFrame(m_buttonBgs[b], 1);
    return true;
}

bool DlgPairmodeResult::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    if (ch == m_pCamera) {
        SetClipFrame(m_pCamera, 0);
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0 || !ButtonReacts(b))
        return false;
    if (!Disabled(b))
        SetClipFrame(m_buttonBgs[b], 0);
    return true;
}

bool DlgPairmodeResult::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    if (ch == m_pCamera) {
        Share();
        return true;
    }
    const int b = ButtonOf(ch);
    if (b < 0)
        return false;
    // Both resets happen for a click on any of the three buttons, even a disabled one.
    g_bJoinRoomFromHall = false;
    Game* game = PairGame();
    if (game)
        game->ResetSpecialTurnParam();
    // The click is taken but does nothing, whereas onPressed returns false for a button that does
    // not react.
    if (!ButtonReacts(b) || Disabled(b))
        return true;
    switch (b) {
    case BTN_LEAVE:
        LeaveForMainMenu();
        break;
    case BTN_HALL:
        // Set before leaving, so that it already holds when ShowBackToMMDlg runs.
        g_bToGameHallDirectly = true;
        LeaveForMainMenu();
        break;
    default:
        PlayOn();
        break;
    }
    return true;
}

void DlgPairmodeResult::LeaveForMainMenu()
{
    // Hiding first also cancels an open overlay message box through Show.
    Show(false);
    if (Game* game = PairGame())
        game->ShowBackToMMDlg(this, true);
}

void DlgPairmodeResult::PlayOn()
{
    Game* game = PairGame();
    if (!game)
        return;
    const int mode = PairMode();
    if (m_nextGameAllowed) {
        // Drops the chosen chapter and the level's story type and index, -1 meaning none, before
        // the game is told not to return to the room.
        game->m_selectedChapter = -1;
        if (GameLevelMgr* levels = game->GetGameLevelMgr())
            levels->SetGameLevelStoryTypeAndIdx(-1, -1);
        game->SetReturnToRoom(false);
    } else if (!game->CheckHasChalngTimes(mode, nullptr)) {
        game->TipChalngTimesNotEnough(mode, this);
    } else {
        game->TipPowerShortage();
    }
}

// Shares the counter of the local user's team. Without a row of their own team 0 is used, and
// without a playground the score is 0.
void DlgPairmodeResult::Share()
{
    int score = 0;
    if (PlayGround* ground = MatchPlayGround()) {
        int index = -1;
        const ScoreBoardMember* row = PairOwnRow(*ground, index);
        score = MatchTeamCounter(*ground, row ? row->value1 : 0);
    }
    m_shareScore = score;
    PhotoAndShareMatch(&score);
}

// Touches on clips other than the camera and the three buttons make no sound.
void DlgPairmodeResult::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && (ch == m_pCamera || ButtonOf(ch) >= 0))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

// ---- pictures ----

void DlgPairmodeResult::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The mask registration gets the callback even when it is null; the portraits need a real one.
    RegisterBgMask(callback, 0);
    if (!callback)
        return;
    // Partner portraits are registered in pair mode only, so the mode has to be known before this
    // is called.
    if (PlayGround::IsPairMode()) {
        AddDisplayCallback(callback, m_partners[0].icon, CB_PARTNER1);
        AddDisplayCallback(callback, m_partners[1].icon, CB_PARTNER2);
    }
    AddDisplayCallback(callback, m_pOwnIcon, CB_OWN);
}

// Draws the portraits in the places the movie reserves for them, with the bgrank clip as their
// mask. Nothing is drawn while the score board is empty.
void DlgPairmodeResult::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    PlayGround* ground = MatchPlayGround();
    if (!ground || ground->m_scoreBoard.empty())
        return;
    fplayer::character* mask = FindUnder("bgrank");
    if (id == CB_PARTNER1 || id == CB_PARTNER2) {
        // The callback id is the slot number plus one: id 2 is slot 1 and needs a score board of
        // at least two rows.
        Partner& p = m_partners[id - 1];
        if (!PlayGround::IsPairMode() || !p.shown || ground->m_scoreBoard.size() < size_t(id))
            return;
        ShowUserIcon(ground->m_scoreBoard[size_t(id - 1)].userId, x, y, w, h, mask, false, nullptr);
        // Kept as left, top, right and bottom, not as a size: x 10, y 20 with 64 by 64 becomes 10,
        // 20, 74, 84.
        const int rect[4] = {x, y, x + w, y + h};
        std::copy(rect, rect + 4, p.rect);
        return;
    }
    if (id == CB_OWN)
        if (GameRoomUser* user = PairUser())
            ShowUserIcon(user->m_userId, x, y, w, h, mask, false, nullptr);
}
