/*
 * Binds the HUD's clips as a match starts, switches them with the match's visibility and mode, and
 * runs the combo, round and tip displays. Init binds the clips and resets the state, then hides
 * everything; Show later sets up what the player or observer may see, and Update passes each
 * frame's time to the single displays. Most tips work in two halves that share flags and a timer:
 * one method raises the tip, and an update method animates it and takes it down. In story mode the
 * combo, and in some levels the round, go to the separate target panel instead of the HUD's own
 * clips.
 */
#include "Game/menu/DlgHUD.h"

#include "Game/app/ConsoleFlags.h"
#include "Game/app/MatchScreens.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "Game/menu/LevelGoal.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/NewModeTips.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kHideGoalTipKey = "hide_game_target_tip";
// The goal tip stays opaque until its timer reaches 3000 ms, then fades until 6000 ms.
constexpr int kGoalTipFullMs = 3000;
constexpr int kGoalTipGoneMs = 6000;
// The most one frame may add to the timer during the fade, so a single long frame cannot skip it:
// 3000 ms of fade take at least five frames.
constexpr int kGoalTipFadeStepMs = 600;
constexpr int kCanNotEatMs = 600;

// The goal text's string id by mode (2 to 41); 0 where the mode has no plain text.
int GoalTextId(int mode)
{
    // Each mode stands in one row only, so the order of rows does not matter. Modes 3 and 35 are
    // absent because GoalText answers them itself. Mode 37 has no row and yields 0. Mode 32's row
    // is the fallback for when no achievement is found.
    static const struct {
        std::initializer_list<int> modes;
        int text;
    } kGoals[] = {
        {{2, 24}, 397}, {{4}, 395}, {{5}, 398}, {{6}, 399}, {{7}, 396}, {{8, 9}, 790}, {{10}, 401},
        {{11, 16, 26, 29}, 403}, {{12, 14}, 387}, {{13, 15}, 391}, {{17}, 764}, {{18}, 767},
        {{19, 20, 23, 25}, 404}, {{21, 22}, 405}, {{27, 28, 30, 36}, 1144}, {{31}, 1224}, {{32}, 1222},
        {{33}, 1223}, {{34}, 1767}, {{38}, 2039}, {{39, 40, 41}, 2038},
    };
    for (const auto& goal : kGoals)
        if (hudmodes::In(mode, goal.modes))
            return goal.text;
    return 0;
}

} // namespace

DlgHUD::DlgHUD(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
    // No clip and a blank digit, until the clock is bound.
    for (auto& digit : m_digits)
        digit = {nullptr, -1};
    m_eatFishRes.reset();
    // The HUD has no close of its own: the "btnclose" below it is the goal tip's, which hides
    // the tip for good rather than the HUD, and stays on the tip rather than at a screen corner.
    UnregisterChNewPos(m_commonBtns[0], s_commonBtnAdjustPos[0]);
    m_commonBtns[0] = nullptr;
}

// The marker group belongs to the overlay's movie, not to the HUD's, so it would stay on screen
// after the HUD is gone.
DlgHUD::~DlgHUD()
{
    SetClipVisible(OverlayMarkerGroup(), false);
}

// Looked up at each call, so no pointer into another dialog's movie is kept. Null while the
// overlay or its movie is absent.
fplayer::character* DlgHUD::OverlayMarkerGroup()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm && cgm->GetMovie() ? cgm->GetMovie()->Find("CGM.bganimegroup") : nullptr;
}

fplayer::character* DlgHUD::Under(const char* path, fplayer::character* parent)
{
    return FindUnder(path, parent);
}

bool DlgHUD::Init()
{
    const bool ok = DlgBase::Init();
    m_shownOnce = false;
    // Outside the item-slot modes there is no choice to wait for, so it counts as over from the
    // start.
    m_hasAddItemSlot = !hudmodes::IsItemSlotMode(hudmodes::Mode());
    m_pveRefreshRequested = false;
    SetMusicPitch(1.0f);
    BindClock();
    BindTips();
    BindButtons();
    BindBossBar();
    BindMarkers();
    if (DlgHudTarget* panel = IgmHudTargetPanel(); panel && IsStoryMode())
        panel->SetLevelModeCombo(false, 0);
    HideIdleClips();
    BindOverlayMarkers();
    BindTeachingAndAnchors();
    m_mapNameDone = false;
    m_tipPending = false;
    m_tipTimer = 0;
    m_overTimeLeft = 0;
    // Comes after the binding because Show works on the bound clips. It also takes control from
    // the hero until the HUD is shown.
    Show(false);
    InitTutorialAreas();
    // The placed x positions must be recorded before the first visible Show, which calls
    // ProcessHandednessChange.
    BackUpCtrlChPos();
    // The HUD is made as a match starts: its mode counts as played.
    SaveModePlayedConfig(true);
    return ok;
}

void DlgHUD::BindTips()
{
    m_round = Under("bground");
    SetClipVisible(m_round, false);
    RegisterChNewPos(m_round, ADJUST_TOP_LEFT);
    m_combo = Under("bgcombo01");
    m_comboText = m_combo ? Under("text_score", m_combo) : nullptr;
    RegisterChNewPos(m_combo, ADJUST_TOP_RIGHT);
    SetClipVisible(m_combo, false);
    m_canNotEat = Under("CanNotEat");
    SetClipVisible(m_canNotEat, false);
    m_canNotEatShown = m_canNotEatFinished = false;
    m_canNotEatTimer = 0;
    m_goalTip = Under("bgtarget");
    fplayer::character* close = m_goalTip ? Under("btnclose", m_goalTip) : nullptr;
    SetClipFrame(close, 0);
    // The button can stay visible because its parent, the tip, is hidden on the next line and
    // shown only when needed.
    SetClipVisible(close, true);
    SetClipVisible(m_goalTip, false);
    m_goalTipEnabled = false;
    m_goalTipTimer = 0;
    char hidden[8];
    // The buffer is uninitialised, so it is compared only after the lookup has succeeded. The
    // stored "1" comes from HideGoalTipForGood.
    m_goalTipHiddenForGood = LGM::GetLocalConfig(kHideGoalTipKey, hidden) && std::strcmp(hidden, "1") == 0;
    m_tutorialTip = false;
    m_countDownFinished = false;
    SetText(Under("texttip"), "");
    m_wellDone = Under("animewelldone");
    SetClipFrame(m_wellDone, 0);
    SetClipVisible(m_wellDone, false);
    m_forceMoveTip = Under("txttip");
    SetClipVisible(m_forceMoveTip, false);
}

void DlgHUD::Show(bool show)
{
    // The console flag can keep the HUD hidden whatever the caller asks. Everything below, the
    // base call included, uses this combined value.
    const bool visible = show && g_showDlgHud;
    const int mode = hudmodes::Mode();
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (visible) {
        ProcessHandednessChange();
        const bool observer = IsGameObserver();
        // Init clears the flag, so the extra slots are offered at most once per match and not at
        // each return from a menu.
        if (!m_shownOnce) {
            m_shownOnce = true;
            OfferItemSlots(observer);
        }
        SetUpSpecialButtons();
        m_actionButtonsAllowed = !observer;
        SetSpeedUpAndAutoUseItemBtnVisible(!observer);
        if (observer)
            SetClipVisible(Under("btnshows"), false);
        SetClipVisible(Under("bgwatch"), observer);
        SetClipVisible(Under("btnswitching"), observer);
        // The lesson's step 5 is completed by the HUD appearing.
        if (tuition && tuition->IsCurTuitionType(5) && tuition->GetCurTuitionStep() == 5)
            tuition->Next();
        DropChatGamepadControls();
    } else {
        fplayer::character* bite = Under("animbite");
        StopClipOnFrame(bite, 0);
        SetClipVisible(bite, false);
        IGM* igm = IGM::s_instance.get();
        DlgBase* pve = igm ? igm->GetDlg(IGM::DLG_PVE_TARGET) : nullptr;
        // The PvE target panel goes away with the HUD, except in a tutorial, in mode 32 and in
        // story mode.
        if (pve && pve->IsShow() && !(IsTuitionMode()) && mode != 32 && !IsStoryMode())
            pve->Show(false);
    }
    // A hidden HUD also means a hero that cannot be steered. While spectating, the hero's control
    // is left untouched.
    if (Hero* hero = ObjectMgr::FindHero(); hero && !hudmodes::Spectating())
        hero->SetControl(visible);
    // Until the start is over a teaching match holds the HUD back for its goal tip.
    if (!m_countDownFinished && !m_tutorialTip && (mode == 9 || (tuition && tuition->IsCurTuitionType(4)))) {
        SetHUDElementsVisible(false);
        // Must follow the call above, so that the menu button is visible whatever that call has
        // hidden.
        SetClipVisible(m_igmButton, true);
    }
    // The menu bar's open time starts again with each call of Show.
    m_barTimer = 0;
    CGM* overlay = CGM::s_instance.get();
    if (auto* tuition = overlay ? dynamic_cast<DlgTuition*>(overlay->GetDlg(CGM::DLG_TUITION)) : nullptr)
        tuition->SetTuitionPageVisible(visible);
    SetClipVisible(OverlayMarkerGroup(), visible);
    DlgBase::Show(visible);
}

void DlgHUD::DropChatGamepadControls()
{
    CGM* cgm = CGM::s_instance.get();
    for (unsigned slot : {unsigned(CGM::DLG_CHAT_TEXT), unsigned(CGM::DLG_CHAT_CONTROL)})
        if (DlgBase* chat = cgm ? cgm->GetDlg(slot) : nullptr)
            chat->DelelteAllCtlAndOthers(true, true);
}

void DlgHUD::OfferItemSlots(bool observer)
{
    // Observers and story levels get no offer, nor do modes without item slots. A choice already
    // on screen is not opened again.
    if (observer || IsStoryMode() || !hudmodes::IsItemSlotMode(hudmodes::Mode()))
        return;
    IGM* igm = IGM::s_instance.get();
    if (DlgBase* choice = igm ? igm->GetDlg(IGM::DLG_ADD_ITEM_SLOT) : nullptr; choice && !choice->IsShow())
        choice->Show(true);
}

// The displays with a running time receive dt; the others only read the current state. An observer
// has no energy gauge to update.
void DlgHUD::Update(int dt)
{
    UpdateSpecialItemCD();
    UpdateRecoverHPCD();
    UpdatePveTargetRefresh();
    UpdateHeroLevel5Timer();
    if (!IsGameObserver())
        UpdateEnergy();
    UpdateMapNameDisplay();
    UpdateTipDisplay(dt);
    UpdateGameStartTimer(dt);
    UpdateTargetShowAndFade(dt);
    UpdateNumberOnerInfo(dt);
    UpdateMaxLevelInfo();
    UpdateSignal();
    UpdateGameOverTimer();
    UpdateCanNotEat(dt);
    UpdateWellDone();
    UpdateTeachItemInfo();
    UpdateGhostLiveInfo();
    UpdateIGMBtnVisible(dt);
    UpdateOverTime(dt);
    UpdateSwitchingButton();
    UpdateBite();
    UpdateAutoUseGameItemBtnState();
    UpdateEnemyTip(dt);
}

void DlgHUD::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // A sub-clip is looked up only under a parent that exists. The auto-use icons take ids 11 and
    // 12 and the six digits 100 to 105, so the ranges do not meet.
    AddDisplayCallback(callback, m_specialItem ? FindUnder("displaycallback", m_specialItem) : nullptr, kSpecialItemCallback);
    AddDisplayCallback(callback, m_bossTip ? FindUnder("displaycallback", m_bossTip) : nullptr, kBossPortraitCallback);
    for (int i = 0; i < 2; ++i)
        AddDisplayCallback(callback, m_autoUse[i] ? FindUnder("displaycallback", m_autoUse[i]) : nullptr, kAutoUseCallback + i);
    for (size_t i = 0; i < m_digits.size(); ++i)
        AddDisplayCallback(callback, m_digits[i].first, kDigitCallbackBase + int(i));
}

// ---- combo and rank ----

void DlgHUD::SetComboScore(int score)
{
    // The score is recorded even when nothing will be shown for it.
    m_comboScore = score;
    if (DlgHudTarget* panel = IgmHudTargetPanel(); panel && IsStoryMode())
        panel->SetLevelModeCombo(false, 0);
    // Hidden before the test below, so that a score of 0 or 1 removes the previous combo.
    SetClipVisible(m_combo, false);
    // Modes 5 and 6 show no combo, and the best combo is not raised there either.
    if (hudmodes::In(hudmodes::Mode(), {5, 6}) || score < 2)
        return;
    m_bestCombo = std::max(m_bestCombo, score);
    SetComboVisible(true, score);
}

void DlgHUD::SetComboVisible(bool visible, int score)
{
    if (IsStoryMode()) {
        if (DlgHudTarget* panel = IgmHudTargetPanel())
            panel->SetLevelModeCombo(visible, score);
        SetClipVisible(m_combo, false);
        return;
    }
    SetClipVisible(m_combo, visible);
    // A score below 1 leaves the previous text in place.
    if (visible && score >= 1)
        SetText(m_comboText, FillText("%d ", {score}).c_str());
}

void DlgHUD::SetRankScore(int rank, int members, int value)
{
    m_rank = rank;
    m_rankMembers = members;
    m_rankValue = value;
    if (CHudTargetMgr* targets = CHudTargetMgr::s_instance.get())
        targets->SetRankScore(rank, members, value);
}

// ---- small displays ----

void DlgHUD::SetDodgeBallModeRound(int round)
{
    if (!hudmodes::IsTimerMode(hudmodes::Mode()))
        return;
    const CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
    // Story levels with target type 1 show the round on the target panel; all other cases use the
    // HUD's own clip.
    if (DlgHudTarget* panel = IgmHudTargetPanel();
        panel && IsStoryMode() && router && router->m_levelTargetType == 1) {
        panel->SetLevelModeRound(round);
        return;
    }
    // Round 0 or less hides the clip.
    SetClipVisible(m_round, round >= 1);
    SetText(m_round ? Under("txtround", m_round) : nullptr, FillText(MenuText(1188), {round}).c_str());
}

void DlgHUD::ShowForceMoveTip(bool show, int ms)
{
    // The seconds are cut, not rounded: 2500 ms reads 2, and anything under a second reads 0.
    if (show)
        SetText(m_forceMoveTip, FillText(MenuText(1580), {ms / 1000}).c_str());
    SetClipVisible(m_forceMoveTip, show);
}

// Starts the animation that UpdateCanNotEat runs. The timer is not reset here, so calls during a
// running animation do not restart it.
void DlgHUD::ShowCanNotEatIcon()
{
    m_canNotEatShown = true;
    SetClipVisible(m_canNotEat, true);
}

void DlgHUD::UpdateCanNotEat(int dt)
{
    if (!m_canNotEatShown)
        return;
    // Taken down one update after the last frame was set, so that frame 20 is on screen for a
    // moment.
    if (m_canNotEatFinished) {
        SetClipVisible(m_canNotEat, false);
        SetClipFrame(m_canNotEat, 1);
        m_canNotEatShown = m_canNotEatFinished = false;
        m_canNotEatTimer = 0;
        return;
    }
    m_canNotEatTimer = std::min(m_canNotEatTimer + dt, kCanNotEatMs);
    if (m_canNotEatTimer < kCanNotEatMs) {
        // One frame per 30 ms: 0 to 29 ms give frame 0, and 570 to 599 ms frame 19. The clamped
        // end at 600 ms sets frame 20 below.
        SetClipFrame(m_canNotEat, m_canNotEatTimer / 30);
    } else {
        SetClipFrame(m_canNotEat, 20);
        m_canNotEatFinished = true;
    }
}

void DlgHUD::SetWellDoneVisible(bool visible)
{
    if (!m_wellDone)
        return;
    m_wellDone->m_visible = visible;
    // Rewound when hiding too, so the next showing plays from the beginning.
    m_wellDone->goto_frame(0);
    m_wellDone->set_play_state(visible ? fplayer::character::PLAY : fplayer::character::STOP);
}

void DlgHUD::UpdateWellDone()
{
    // Frames count from 0, so the last is the count less one. Rewinding keeps a longer clip from
    // meeting this test again on the next update.
    if (m_wellDone && m_wellDone->get_current_frame() >= m_wellDone->get_frame_count() - 1) {
        m_wellDone->m_visible = false;
        m_wellDone->goto_frame(0);
    }
}

// ---- the goal tip ----

std::string DlgHUD::GoalText(int mode)
{
    if (mode == 3 || mode == 35)
        return FillText(MenuText(mode == 3 ? 400 : 1766), {_i_kill_fish_times_to_finish_game});
    // The chapter mode names the achievement that opens the level being played.
    if (Game* game = Game::getInstance(); game && mode == 32)
        if (const AchievementRecord* ach = ChapterLevelAchievement(*game, mode))
            return AchievementTitle(ach);
    const int id = GoalTextId(mode);
    return id ? MenuText(id) : "error-error";
}

void DlgHUD::SetTargetText()
{
    if (!m_goalTip)
        return;
    for (const char* name : {"txttarget", "txttarget01"})
        SetText(Under(name, m_goalTip), MenuText(394));
    const std::string goal = GoalText(hudmodes::Mode());
    for (const char* name : {"txtinfo", "txtinfo01"})
        SetText(Under(name, m_goalTip), goal.c_str());
}

void DlgHUD::ShowTarget()
{
    // Mode 9 is refused here even when GoalTipRuns allows it.
    if (hudmodes::Mode() == 9 || !m_goalTip || !Game::getInstance() || !m_goalTipEnabled)
        return;
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (tuition && tuition->IsCurTuitionType(4) && !m_tutorialTip)
        return;
    SetTargetText();
    m_goalTip->m_visible = true;
}

// True also guarantees that m_goalTip is not null, which UpdateTargetShowAndFade relies on when it
// uses the pointer unchecked.
bool DlgHUD::GoalTipRuns() const
{
    if (!m_goalTip || m_goalTipHiddenForGood)
        return false;
    const int mode = hudmodes::Mode();
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // A tutorial of type 4 holds the tip back until m_tutorialTip is set.
    const bool heldByTutorial = tuition && tuition->IsCurTuitionType(4) && !m_tutorialTip;
    if (mode == 9)
        return m_tutorialTip;
    return !IsStoryMode() && !heldByTutorial;
}

void DlgHUD::UpdateTargetShowAndFade(int dt)
{
    if (!GoalTipRuns())
        return;
    // Disabled means hidden, and this is enforced at every update, not just once.
    if (!m_goalTipEnabled) {
        m_goalTip->m_visible = false;
        return;
    }
    if (!m_goalTip->m_visible)
        ShowTarget();
    if (m_goalTipTimer < kGoalTipFullMs) {
        m_goalTipTimer += dt;
    } else {
        m_goalTipTimer += std::min(dt, kGoalTipFadeStepMs);
        // Falls from 1 to 0 over the second 3000 ms: at 4500 ms it is 0.5, which gives an alpha of
        // 50. The lower bound catches a timer past 6000 ms.
        const float left = 1.0f - float(m_goalTipTimer - kGoalTipFullMs) / float(kGoalTipFullMs);
        SetClipMember(m_goalTip, "_alpha", std::max(left, 0.0f) * 100.0f);
    }
    if (m_goalTipTimer >= kGoalTipGoneMs) {
        m_goalTip->m_visible = false;
        // Ends this showing only; the tip can run again once it is enabled anew.
        m_goalTipEnabled = false;
        m_goalTipTimer = 0;
    }
}

void DlgHUD::HideGoalTipForGood()
{
    SetClipVisible(m_goalTip, false);
    m_goalTipEnabled = false;
    m_goalTipTimer = 0;
    // The flag stops the tip for the current match. The stored setting, read by BindTips, does so
    // for later ones, and it must be set before the save.
    m_goalTipHiddenForGood = true;
    LGM::SetLocalConfig(kHideGoalTipKey, "1");
    LGM::_SaveLocalConfig();
}
