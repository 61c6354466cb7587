// The HUD's action buttons as a match starts and while it plays: the speed and stop layout, the
// speed-up with its energy gauge and light, the special item and heal buttons (hidden until the
// match allows them), the two auto-use buttons and their key labels; the menu bar's clips.
#include "Game/menu/DlgHUD.h"

#include "Game/game/GameConfig.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"

namespace {

constexpr int kEnergyFullSound = 79;
constexpr int kDisabledFrame = 2;
// Game-item indexes of the table run 0 .. 94.
constexpr unsigned kLastGameItem = 94;
constexpr int kTextTipMoveHere = 940;
constexpr int kTextWatching = 892;

// A missing clip counts as already right, so the caller has nothing to change for it.
bool SameVisibility(const fplayer::character* clip, bool visible)
{
    return !clip || clip->m_visible == visible;
}

} // namespace

// Looks up the action clips and puts them in their starting state. m_speedStop and m_speedUp are
// only read here, so they must be bound before this call, or the blocks that depend on them are
// skipped.
void DlgHUD::BindActionButtons()
{
    // The index order matters: SetSpeedUpAndAutoUseItemBtnVisible switches entries 0 to 2 with the
    // speed group and entry 3 with the props group.
    const char* letters[] = {"letters.bgx", "letters.bgy", "letters.bga", "letters.bgb"};
    for (int i = 0; i < 4; ++i)
        m_letters[i] = FindUnder(letters[i]);
    // The key labels belong to one sale channel's game pad; this client has none.
    fplayer::character* labels = FindUnder("letters");
    RegisterChNewPos(labels, ADJUST_BOTTOM_RIGHT);
    SetClipVisible(labels, false);
    m_speedGroup = FindUnder("bggroup");
    m_energyGauge = FindUnder("bggroup.animespeedup");
    m_energyLight = FindUnder("animetlight");
    m_skills = FindUnder("btnskills");
    if (m_speedStop) {
        // The clip is put on frame 1 before btnchange and btnhp are looked up under it, because a
        // frame of this clip holds its own buttons.
        SetClipFrame(m_speedStop, 1);
        m_specialItem = FindUnder("btnchange", m_speedStop);
        StopClipOnFrame(m_specialItem, 0);
        SetClipVisible(m_specialItem, false);
        SetClipVisible(m_letters[1], false);
        m_modeFunction = FindUnder("btnhp", m_speedStop);
        StopClipOnFrame(m_modeFunction, 0);
        SetClipVisible(m_modeFunction, false);
        StopClipOnFrame(m_stopOuter, 0);
        if (m_speedUp) {
            StopClipOnFrame(m_speedUp, 0);
            StopClipOnFrame(m_energyLight, 0);
            SetClipVisible(m_energyLight, false);
        }
        // This frame is provisional. RefreshSpeedStopMode, called below, also weighs the line mode
        // and the hero's motion control, and then finds the stop buttons of the frame it picks.
        SetClipFrame(m_speedStop, _g_auto_move ? 1 : 0);
        StopClipOnFrame(m_skills, 0);
        SetClipVisible(m_skills, false);
        SetClipVisible(m_letters[0], false);
    }
    RefreshSpeedStopMode();
    // This comes after the layout is settled, so a configuration without speed-up has the last
    // word on the button here.
    if (_b_disable_speed_up)
        SetClipVisible(m_speedUp, false);
    m_props = FindUnder("bgprops");
    m_autoUse[0] = m_props ? FindUnder("btnskill01", m_props) : nullptr;
    m_autoUse[1] = m_props ? FindUnder("btnskill02", m_props) : nullptr;
    StopClipOnFrame(m_autoUse[0], 0);
    StopClipOnFrame(m_autoUse[1], 0);
    RegisterChNewPos(m_props, ADJUST_BOTTOM_RIGHT);
    RegisterChNewPos(m_speedGroup, ADJUST_BOTTOM_RIGHT);
}

void DlgHUD::BindMenuBar()
{
    SetClipVisible(FindUnder("btnnews"), false);
    StopClipOnFrame(FindUnder("btnnews"), 0);
    // Stops the bar at the end of the first half of its timeline: with 20 frames, 20 / 2 - 1 gives
    // frame 9.
    if (m_menuBar)
        StopClipOnFrame(m_menuBar, m_menuBar->get_frame_count() / 2 - 1);
    fplayer::character* button = m_menuBar ? FindUnder("btnIgm", m_menuBar) : nullptr;
    StopClipOnFrame(button, 0);
    SetClipVisible(button ? FindUnder("bgigm", button) : nullptr, false);
    StopClipOnFrame(button ? FindUnder("bgsignal", button) : nullptr, 0);
    StopClipOnFrame(m_barToggle, 0);
    RegisterChNewPos(m_menuBar, ADJUST_TOP_RIGHT);
    RegisterChNewPos(m_barToggle, ADJUST_TOP_RIGHT);
}

void DlgHUD::HideIdleClips()
{
    SetText(FindUnder("bgtip.text"), CStringManager::GetString(kTextTipMoveHere));
    fplayer::character* watch = FindUnder("bgwatch");
    SetClipVisible(watch, false);
    RegisterChNewPos(watch, ADJUST_TOP_RIGHT);
    // The text clip is searched for only when its parent was found; otherwise null is handed on as
    // the target.
    SetText(watch ? FindUnder("text", watch) : nullptr, CStringManager::GetString(kTextWatching));
    fplayer::character* switching = FindUnder("btnswitching");
    StopClipOnFrame(switching, 0);
    SetClipVisible(switching, false);
    RegisterChNewPos(switching, ADJUST_BOTTOM_RIGHT);
    fplayer::character* ghost = FindUnder("bgchostinfo");
    // Starts empty; ShowGhostLiveInfo writes the level and the seconds once the ghost info is due.
    SetText(ghost ? FindUnder("textGhost", ghost) : nullptr, "");
    SetClipVisible(ghost, false);
    RegisterChNewPos(ghost, ADJUST_TOP);
    for (const char* name : {"animeenergy", "bgBlueEggGroup", "bgRedEggGroup", "bgtip", "bgghost", "animtanhao",
                             "animhappy", "animliuhan", "animbiaohan", "bgSurvival", "bgreward", "bgcountdownline"})
        SetClipVisible(FindUnder(name), false);
    fplayer::character* bite = FindUnder("animbite");
    StopClipOnFrame(bite, 0);
    SetClipVisible(bite, false);
}

// Keeps the state in m_hudSpeedUp and mirrors it on the button: frame 1 while speeding up, frame 0
// otherwise.
void DlgHUD::StartHUDSpeedUp(bool on)
{
    m_hudSpeedUp = on;
    SetClipFrame(m_speedUp, on ? 1 : 0);
}

// Picks the speed and stop layout and binds the stop buttons again. Call it whenever the auto-move
// setting or the hero's control scheme changes, since both decide the frame.
void DlgHUD::RefreshSpeedStopMode()
{
    ++m_speedStopRefreshes;
    int layout = 0;
    if (!hudmodes::IsLineMode(hudmodes::Mode())) {
        const Hero* hero = ObjectMgr::FindHero();
        // The conditional operator binds weaker than ||, so either auto-move or motion control
        // gives layout 1. Line modes never get here and keep layout 0.
        layout = _g_auto_move || (hero && hero->GetMoveCtrlSolution() == Hero::MOVE_DEVICE_MOTION) ? 1 : 0;
    }
    StopClipOnFrame(m_speedStop, layout);
    // The layout's frame holds its own stop buttons.
    m_stopOuter = m_speedStop ? FindUnder("btnstop", m_speedStop) : nullptr;
    // The inner button is searched for below the outer one just found, so the outer pointer has to
    // be refreshed first.
    m_stopInner = m_stopOuter ? FindUnder("btnstop.btnstop", m_stopOuter) : nullptr;
    StopClipOnFrame(m_stopOuter, 0);
}

// Shows or hides the speed group, the props group and their key labels together, after narrowing
// the request by tutorial step, observer state and mode.
void DlgHUD::SetSpeedUpAndAutoUseItemBtnVisible(bool visible)
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // Tutorial type 5 holds the buttons back through step 16. InitTutorialAreas registers the
    // speed-up button for step 17 of the same type, the first step on which this test lets it
    // show.
    const bool early = tuition && tuition->IsCurTuitionType(5) && tuition->GetCurTuitionStep() <= 16;
    const bool allowed = visible && !early;
    // The first three labels are touched only when the group really changes, so repeated calls
    // with the same value leave them as they are.
    if (m_speedGroup && !SameVisibility(m_speedGroup, allowed)) {
        SetClipVisible(m_speedGroup, allowed);
        for (int i = 0; i < 3; ++i)
            SetClipVisible(m_letters[i], allowed);
    }
    const bool props =
        allowed && !IsGameObserver() && _b_has_game_item && !hudmodes::IsLineMode(hudmodes::Mode());
    SetClipVisible(m_props, props);
    SetClipVisible(m_letters[3], props);
    // Once a hero exists only the second auto-use button is shown, which is also the one
    // BackUpCtrlChPos saves for mirroring.
    if (ObjectMgr::FindHero()) {
        SetClipVisible(m_autoUse[0], false);
        SetClipVisible(m_autoUse[1], true);
    }
    // Stores the narrowed value, not the request. UpdateSwitchingButton works only while this is
    // true, so a false stops it until true is stored again.
    m_actionButtonsAllowed = allowed;
}

void DlgHUD::SetSwitchFocusBtnVisible(bool visible)
{
    SetClipVisible(FindUnder("btnswitching"), visible);
}

// Turns the hero's energy into a gauge frame, where frame 0 is full and the last frame is empty,
// then drives the light and the sound from the result.
void DlgHUD::UpdateEnergy()
{
    if (!m_energyGauge)
        return;
    const Hero* hero = ObjectMgr::FindHero();
    const int n = m_energyGauge->get_frame_count();
    // Without a hero or a usable maximum the gauge stays on frame 0, and m_energyFull keeps the
    // value of the previous update.
    int frame = 0;
    if (hero) {
        const float energy = hero->m_energy;
        const float max = float(_fishEnergyMax[GameUnit::TuningLevel(hero->GetLevel())]);
        // A missing maximum shows a full gauge instead of dividing by it.
        if (energy >= 0 && max > 0) {
            // With 101 frames and a maximum of 100, energy 40 gives 100 * 0.6 - 0.5 = 59.5, so
            // frame 59. Energy 98 gives 1.5 and frame 1, still not full, while energy above the
            // maximum gives a negative value that is reset to 0 below.
            frame = int(float(n - 1) * (1.0f - energy / max) - 0.5f);
            m_energyFull = frame < 1;
            if (m_energyFull)
                frame = 0;
            else
                m_energyFullSoundArmed = true;
        }
    }
    StopClipOnFrame(m_energyGauge, frame);
    if (!m_energyFull || !m_energyLight) {
        StopClipOnFrame(m_energyLight, 0);
        SetClipVisible(m_energyLight, false);
        return;
    }
    m_energyLight->m_visible = true;
    m_energyLight->goto_frame(m_energyLight->get_frame_count());
    m_energyLight->set_play_state(fplayer::character::PLAY);
    // The sound plays once per refill: it is armed whenever the gauge is below full and disarmed
    // here, although this code runs on every update while full.
    if (m_energyFullSoundArmed) {
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kEnergyFullSound), m_energyLight, 0);
        m_energyFullSoundArmed = false;
    }
}

void DlgHUD::UpdateAutoUseGameItemBtnState()
{
    const Hero* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    // The cast turns a negative item type into a huge number, so -1 fails the same single
    // comparison as an index above 94. A dead hero counts as having no item.
    const bool none = unsigned(hero->GetItemTypeInUI(0)) > kLastGameItem || hero->IsDead();
    for (fplayer::character* button : m_autoUse) {
        if (!button)
            continue;
        // Only frames 0 and 2 are swapped. A button on another frame, such as 1, is left alone
        // until it returns to one of these.
        const int frame = button->get_current_frame();
        if (none && frame == 0)
            StopClipOnFrame(button, kDisabledFrame);
        else if (!none && frame == kDisabledFrame)
            StopClipOnFrame(button, 0);
    }
}
