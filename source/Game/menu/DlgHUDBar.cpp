// The HUD's menu bar that closes by itself, the network signal, the mirrored controls of a
// left-handed player, the watched-player switch and the small infos (ghost, teaching items).
#include "Game/menu/DlgHUD.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ServerSignal.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"
#include "vkrn_client/GameServerSession.h"

#include <initializer_list>

namespace {

constexpr int kMenuBarOpenMs = 8000;
constexpr float kDesignWidth = 960.0f;
constexpr float kHudBarTwips = 20.0f;
// The bounds cover whole seconds 1 to 120, since UpdateGhostLiveInfo divides by 1000 and 120999
// still gives 120.
constexpr uint32_t kGhostInfoFromMs = 1000;
constexpr uint32_t kGhostInfoToMs = 120999;
constexpr int kTextGhostLive = 304;
constexpr int kTeachItemTutorial = 5;
constexpr int kTeachProgressMidFrame = 14;

// Being on the last frame is not enough: a clip still playing there does not count as finished,
// and neither does a missing one.
bool StoppedOnLastFrame(const fplayer::character* clip)
{
    return clip && clip->get_play_state() == fplayer::character::STOP &&
           clip->get_current_frame() >= clip->get_frame_count() - 1;
}

bool HudBarPlaying(const fplayer::character* clip)
{
    return clip && clip->get_play_state() == fplayer::character::PLAY;
}

// Returns -1 without a tutorial manager, which matches none of the types tested here.
int TutorialType()
{
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    return tuition ? tuition->GetCurTuitionType() : -1;
}

} // namespace

// ---- the menu bar ----

bool DlgHUD::SettingsShown()
{
    const int mode = hudmodes::Mode();
    // Mode 9 and tutorial type 30 also keep the bar closed in UpdateIGMBtnVisible, so the two
    // conditions must stay in step.
    return mode != 9 && TutorialType() != 30 && !IsModeHideSettingAndChat();
}

// Runs the bar's open and closed states. While open it counts down to closing; while closed it
// offers the toggle and hides the ranking once that has slid away. dt is in milliseconds.
void DlgHUD::UpdateIGMBtnVisible(int dt)
{
    if (hudmodes::Mode() == 9 || TutorialType() == 30) {
        // Only the flag is cleared here; the clips keep the visibility that BindTeachingAndAnchors
        // gave them from SettingsShown.
        m_menuBarOpen = false;
        return;
    }
    // Spectating freezes everything, the timer included, so an open bar resumes with the time it
    // had left.
    if (hudmodes::Spectating())
        return;
    // The target panel's ranking slides in and out with the bar; its companion shows while closed.
    DlgHudTarget* panel = IgmHudTargetPanel();
    fplayer::character* rankGroup = panel ? panel->GetRankTab() : nullptr;
    fplayer::character* companion = panel ? panel->GetRankBlue() : nullptr;
    // Shown on every call so that the slide can be seen; the closed branch hides it again at the
    // end.
    SetClipVisible(rankGroup, true);
    if (m_menuBarOpen) {
        SetClipVisible(m_barToggle, false);
        SetClipVisible(companion, false);
        set_igm_btn_visible(nullptr, m_menuBar, true);
        set_igm_btn_visible(nullptr, rankGroup, true);
        // Time counts only when both clips are at rest, so the slide does not shorten the open
        // period.
        if (HudBarPlaying(m_menuBar) || HudBarPlaying(rankGroup))
            return;
        // With steps of 16 ms, the 500th counted call reaches 8000 and closes the bar. The closing
        // slide starts on the next call, through the branch for the closed state.
        m_barTimer += dt;
        if (m_barTimer >= kMenuBarOpenMs) {
            m_barTimer = 0;
            m_menuBarOpen = false;
            SetClipFrame(m_barToggle, 0);
        }
        return;
    }
    SetClipVisible(m_barToggle, true);
    SetClipVisible(companion, true);
    // Zeroed all the while the bar is closed, so each opening gets the full period.
    m_barTimer = 0;
    set_igm_btn_visible(nullptr, m_menuBar, false);
    set_igm_btn_visible(nullptr, rankGroup, false);
    // The ranking is hidden only when its slide has ended on frame 0; hiding it earlier would cut
    // the movement short.
    if (rankGroup && !HudBarPlaying(rankGroup) && rankGroup->get_current_frame() == 0)
        SetClipVisible(rankGroup, false);
}

// Turns a new item slot into a refresh request and serves a request once, by making the target
// dialog's visibility match whether the player is playing or spectating.
void DlgHUD::UpdatePveTargetRefresh()
{
    if (m_hasAddItemSlot) {
        m_hasAddItemSlot = false;
        m_pveRefreshRequested = true;
    }
    if (!m_pveRefreshRequested)
        return;
    // Cleared before the checks below, so a request that meets a missing dialog or an excluded
    // mode is dropped, not retried.
    m_pveRefreshRequested = false;
    IGM* igm = IGM::s_instance.get();
    DlgBase* targets = igm ? igm->GetDlg(IGM::DLG_PVE_TARGET) : nullptr;
    const bool playing = !hudmodes::Spectating();
    if (!targets || targets->IsShow() == playing || (IsTuitionMode()) ||
        hudmodes::Mode() == 32 || IsStoryMode())
        return;
    targets->Show(playing);
}

// ---- the network signal ----

void DlgHUD::UpdateSignal()
{
    // The clips are looked up on each call, and without a menu bar there is no signal to set.
    fplayer::character* button = m_menuBar ? FindUnder("btnIgm", m_menuBar) : nullptr;
    if (fplayer::character* signal = button ? FindUnder("bgsignal", button) : nullptr)
        StopClipOnFrame(signal, CurrentServerSignalFrame());
}

// ---- handedness ----

void DlgHUD::BackUpCtrlChPos()
{
    // Emptied first so that a second backup does not list a clip twice. Clips not yet bound are
    // left out, so this has to run after binding.
    m_mirrored.clear();
    for (fplayer::character* clip : {m_speedStop, m_speedUp, m_autoUse[1]})
        if (clip)
            m_mirrored.push_back({clip, GetClipMember(clip, "_x")});
    // The saved positions are right-handed ones, so only a left-handed player needs a pass of
    // ProcessHandednessChange after the backup.
    g_bHandednessChanged = g_bLeftHandedness;
}

// Applies a changed handedness once, always starting from the saved x and not the current one, so
// switching back and forth does not add up.
void DlgHUD::ProcessHandednessChange()
{
    if (!g_bHandednessChanged)
        return;
    for (const auto& [clip, x] : m_mirrored) {
        // Mirrors within the 960-wide design: x 800 becomes 160 for the left hand and returns to
        // 800 for the right.
        SetClipMember(clip, "_x", g_bLeftHandedness ? kDesignWidth - x : x);
        if (g_bLeftHandedness && clip->get_matrix()) {
            fplayer::matrix m = *clip->get_matrix();
            // The extra shift goes on top of the position just set, so it must follow it. The
            // matrix is in twips, 20 to a pixel: an offset of 30 moves the clip 2 * 30 * 20 = 1200
            // twips to the left.
            m.m_[0][2] -= 2.0f * res_2_fullscreenres_offset_X_swf * kHudBarTwips;
            clip->store_matrix(m);
        }
    }
    g_bHandednessChanged = false;
}

// ---- whole-HUD visibility ----

void DlgHUD::SetHUDElementsVisible(bool visible)
{
    // An observer loses the action buttons but keeps the menu button and the target panel's
    // groups.
    const bool allowed = visible && !IsGameObserver();
    m_actionButtonsAllowed = allowed;
    // This call stores m_actionButtonsAllowed again, and may narrow it to false for an early
    // tutorial step.
    SetSpeedUpAndAutoUseItemBtnVisible(allowed);
    SetClipVisible(m_igmButton, visible);
    SetClipVisible(FindUnder("btnnews"), false);
    if (DlgHudTarget* panel = IgmHudTargetPanel())
        panel->SetMultiGroupVisible(visible && hudmodes::Mode() != 9);
}

// ---- the watched player ----

void DlgHUD::SwitchWatchedPlayer()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // Taken before the switch, as the comparison below is the only sign that the focus really
    // moved.
    const uint64_t before = objects ? objects->GetFocusHeroGuid() : 0;
    if (Hero* hero = ObjectMgr::FindHero())
        hero->SwitchToNextFocusPlayer(0);
    // The rebirth dialog is closed only for a spectator whose focus changed; with nobody else to
    // watch it stays open.
    if (!hudmodes::Spectating() || !objects || objects->GetFocusHeroGuid() == before)
        return;
    IGM* igm = IGM::s_instance.get();
    if (DlgBase* rebirth = igm ? igm->GetDlg(IGM::DLG_DEATH_AND_REBORN) : nullptr; rebirth && rebirth->IsShow())
        rebirth->Show(false);
}

// Swaps the action buttons for the switch button when the focused player is dead. In solo mode, or
// when the focused unit is not a player, the switch button stays hidden.
void DlgHUD::UpdateSwitchingButton()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!m_actionButtonsAllowed || !objects)
        return;
    Player* focus = objects->GetFocusHero();
    const Unit* unit = objects->GetFocusUnit();
    if (!focus || !unit)
        return;
    const bool down = focus->IsDead();
    SetSpeedUpAndAutoUseItemBtnVisible(!down);
    SetClipVisible(FindUnder("btnswitching"), down && unit->IsKind(KIND_PLAYER) && !PlayGround::IsSoloMode());
}

// ---- small infos ----

void DlgHUD::ShowGhostLiveInfo(int seconds)
{
    fplayer::character* info = FindUnder("bgchostinfo");
    const Game* game = Game::getInstance();
    // The ghost may be gone or not be a GameUnit; the cast then yields null and the text shows
    // level 0.
    const Unit* ghost = game ? ObjectServer::FindUnit(game->GetGhostGuid()) : nullptr;
    const auto* unit = dynamic_cast<const GameUnit*>(ghost);
    SetText(info ? FindUnder("textGhost", info) : nullptr,
            FillText(CStringManager::GetString(kTextGhostLive), {unit ? unit->GetLevel() : 0, seconds}).c_str());
}

// Shows the ghost's level and the seconds since it went live, in mode 4 only and while the game
// asks for it.
void DlgHUD::UpdateGhostLiveInfo()
{
    fplayer::character* info = FindUnder("bgchostinfo");
    const Game* game = Game::getInstance();
    if (!info)
        return;
    if (hudmodes::Mode() != 4 || !game || !game->GetShowGhostLiveInfo()) {
        info->m_visible = false;
        return;
    }
    // Unsigned, so a begin time ahead of the clock wraps to a huge value: 5000 - 5200 gives
    // 4294967096, which the upper bound rejects.
    const uint32_t t = MatchClockNow() - game->GetGhostLiveBeginTime();
    // Outside the window the clip is left as it is, not hidden, so the last text shown stays.
    if (t < kGhostInfoFromMs || t > kGhostInfoToMs)
        return;
    info->m_visible = true;
    ShowGhostLiveInfo(int(t / 1000));
}

// The counter reads done before total, the reverse of the parameters: total 8 and done 3 show
// "3/8".
void DlgHUD::ShowSoloTeachThrewItemInfo(bool show, int total, int done)
{
    SetClipVisible(m_round, show);
    if (show)
        SetText(m_round ? FindUnder("txtround", m_round) : nullptr, FillText("%d/%d", {done, total}).c_str());
}

// Maps a tutorial step to its text id; 0 means the step has no text, which SetTeachItemInfo turns
// into an empty line.
int DlgHUD::TeachItemText(int step)
{
    if (step >= 11 && step <= 13)
        return 799;
    if (step == 17 || step == 18)
        return 800;
    if (step == 30 || step == 32)
        return 801;
    if (step == 36 || step == 37)
        return 802;
    return 0;
}

void DlgHUD::SetTeachItemInfo()
{
    fplayer::character* item = FindUnder("bgcompletegroup.bgcomplete01");
    if (!item)
        return;
    StopClipOnFrame(FindUnder("animecomplete", item), 0);
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // In another tutorial the old text stays, though the completion clip has already been reset
    // above.
    if (!tuition || !tuition->IsCurTuitionType(kTeachItemTutorial))
        return;
    const int text = TeachItemText(tuition->GetCurTuitionStep());
    SetText(FindUnder("text", item), text ? MenuText(text) : "");
}

void DlgHUD::UpdateTeachItemInfo()
{
    fplayer::character* group = FindUnder("bgcompletegroup");
    if (!group)
        return;
    // The last frame is tested first, since it would also pass the test for frame 14. There the
    // clip rewinds; from frame 14 up to it, the text is refreshed on each call.
    if (group->get_current_frame() >= group->get_frame_count() - 1)
        group->goto_frame(0);
    else if (group->get_current_frame() >= kTeachProgressMidFrame)
        SetTeachItemInfo();
}

// Hides the finished bite animation and rewinds it, so that it is ready to play from its start.
void DlgHUD::UpdateBite()
{
    fplayer::character* bite = FindUnder("animbite");
    if (StoppedOnLastFrame(bite)) {
        bite->m_visible = false;
        bite->goto_frame(0);
    }
}

// ---- binding ----

void DlgHUD::BindTeachingAndAnchors()
{
    fplayer::character* group = FindUnder("bgcompletegroup");
    StopClipOnFrame(group, 0);
    fplayer::character* item = group ? FindUnder("bgcomplete01", group) : nullptr;
    SetText(item ? FindUnder("text", item) : nullptr, "");
    StopClipOnFrame(item ? FindUnder("animecomplete", item) : nullptr, 0);
    SetClipVisible(group, false);
    fplayer::character* chat = FindUnder("moduleapchat");
    SetText(chat ? FindUnder("txtdialogue01", chat) : nullptr, "");
    SetClipVisible(chat, false);
    StopClipOnFrame(FindUnder("animachievement"), 0);
    RegisterChNewPos(FindUnder("bgpvescore"), ADJUST_TOP_LEFT);
    RegisterChNewPos(group, ADJUST_TOP_LEFT);
    RegisterChNewPos(FindUnder("rank"), ADJUST_TOP_LEFT);
    RegisterChNewPos(m_timer02, ADJUST_TOP);
    RegisterChNewPos(chat, ADJUST_BOTTOM);
    RegisterChNewPos(FindUnder("animachievement"), ADJUST_BOTTOM);
    RegisterChNewPos(FindUnder("btnnews"), ADJUST_BOTTOM);
    const bool settings = SettingsShown();
    SetClipVisible(m_menuBar, settings);
    SetClipVisible(m_barToggle, settings);
    // The bar starts open with a fresh timer, so UpdateIGMBtnVisible closes it after its usual
    // period unless the mode does so at once.
    m_menuBarOpen = true;
    m_barTimer = 0;
}

// Registers the clips a tutorial step waits for. The clips must be bound already, because a
// missing one is simply not registered.
void DlgHUD::InitTutorialAreas()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition)
        return;
    using point = eng::core::vector2d<float>;
    // One list serves all registrations and keeps growing, so a later one also passes the clips
    // pushed before it.
    std::vector<fplayer::character*> responding;
    fplayer::character* energy = FindUnder("animeenergy");
    if (energy) {
        responding.push_back(energy);
        // The height is scaled to twips and divided by 40 below, which gives half the height in
        // pixels: 50 becomes 1000, and the offset -25.
        const float h = GetClipMember(energy, "_height") * kHudBarTwips;
        for (const auto& [type, step] : {std::pair{9, 9}, std::pair{4, 15}})
            tuition->InitResponseCh(type, step, this, energy, &responding, point(5.0f, 12.0f), true, false, true,
                                    point(0, -h / 40.0f), true, false, point(0, 0));
    }
    if (m_speedUp) {
        responding.push_back(m_speedUp);
        tuition->InitResponseCh(5, 17, this, m_speedUp, &responding, point(3.5f, 3.5f), true, true, false,
                                point(0, 0), true, false, point(0, 0));
    }
    if (m_igmButton) {
        responding.push_back(m_igmButton);
        tuition->InitResponseCh(5, 43, this, m_igmButton, &responding, point(7.0f, 7.0f), true, true, false,
                                point(0, 0), true, false, point(0, 0));
    }
}
