// The HUD's own buttons: pressed looks, the speed-up and stop, the in-match options, the menu
// bar's toggle, the goal tip's close and the automatic item buttons; everything else is the
// joystick's.
#include "Game/menu/DlgHUD.h"

#include "Game/app/ConsoleFlags.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgInGameMenu.h"
#include "Game/menu/IGM.h"
#include "Game/menu/SoundUIDefine.h"

#include <cstring>

namespace {

constexpr int kIgmButtonSound = 66;
// Releases beside the menu button that flip the debug information, and those counted so far.
constexpr int kDebugInfoReleases = 3;
int show_debug_info_count = 0;

bool Named(const fplayer::character* ch, const char* name)
{
    return ch && ch->get_name() == name;
}

// A button shows its pressed look unless it stands on its disabled frame 2.
bool OnDisabledFrame(const fplayer::character* ch)
{
    return ch && ch->get_current_frame() == 2;
}

TouchStick* HudStick()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK)) : nullptr;
}

// The stop button: the "btnstop" inside the "btnstop" that shows the press. The menu hands a touch
// to the outermost clip that takes touches, so the outer one may get it too; both are known by
// their names, since the clips are made anew when their group changes frame.
bool IsStopButton(const fplayer::character* ch)
{
    return Named(ch, "btnstop") && (Named(ch->get_parent(), "btnstop") || Named(ch->get_parent(), "bgspeedstop"));
}

// The outer stop clip, which shows the press.
fplayer::character* StopLook(const fplayer::character* ch)
{
    return Named(ch->get_parent(), "btnstop") ? ch->get_parent() : const_cast<fplayer::character*>(ch);
}

} // namespace

void DlgHUD::BindButtons()
{
    m_speedStop = FindUnder("bgspeedstop");
    m_speedUp = FindUnder("bggroup.btnspeedup");
    // The stop button holds a button of the same name: the outer one shows the pressed look.
    m_stopOuter = m_speedStop ? FindUnder("btnstop", m_speedStop) : nullptr;
    m_stopInner = m_stopOuter ? FindUnder("btnstop.btnstop", m_stopOuter) : nullptr;
    m_igmButton = FindUnder("btnIgm");
    m_barToggle = FindUnder("btnshows");
    m_menuBar = FindUnder("setting_hide");
    BindActionButtons();
    BindMenuBar();
}

bool DlgHUD::IsPressLookButton(const fplayer::character* ch) const
{
    for (const char* name : {"btnswitching", "btnshows", "btnIgm", "btnnews", "btnclose"})
        if (Named(ch, name))
            return true;
    return (Named(ch, "btnchange") || Named(ch, "btnhp")) && !SpecialItemCooling() && !OnDisabledFrame(ch);
}

bool DlgHUD::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    auto* clip = const_cast<fplayer::character*>(ch);
    if (IsPressLookButton(ch))
        SetClipFrame(clip, 1);
    if (IsStopButton(ch)) {
        SetClipFrame(StopLook(ch), 1);
        if (Hero* hero = ObjectMgr::FindHero()) {
            hero->StopMove();
            hero->m_control = false;
        }
    }
    if ((Named(ch, "btnskill01") || Named(ch, "btnskill02")) && !OnDisabledFrame(ch))
        SetClipFrame(clip, 1);
    return true;
}

bool DlgHUD::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchStick* stick = HudStick())
        stick->onReleased(path, ch, controller, cursor);
    auto* clip = const_cast<fplayer::character*>(ch);
    if (IsPressLookButton(ch))
        SetClipFrame(clip, 0);
    if (IsStopButton(ch)) {
        SetClipFrame(StopLook(ch), 0);
        if (Hero* hero = ObjectMgr::FindHero())
            hero->m_control = true;
    }
    if ((Named(ch, "btnskill01") || Named(ch, "btnskill02")) && !OnDisabledFrame(ch))
        SetClipFrame(clip, 0);
    return true;
}

bool DlgHUD::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (TouchStick* stick = HudStick())
        stick->onDragged(path, ch, controller, cursor);
    return true;
}

bool DlgHUD::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                     const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_igmButton && ++show_debug_info_count >= kDebugInfoReleases) {
        show_debug_info_count = 0;
        g_show_debug_info = !g_show_debug_info;
    }
    onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgHUD::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    Hero* hero = ObjectMgr::FindHero();
    if (ch && ch == m_speedUp) {
        if (hero)
            hero->SpeedUp();
    } else if (IsStopButton(ch)) {
        if (hero)
            hero->StopMove();
    } else if (ch && ch == m_igmButton) {
        OpenInGameMenu();
    } else if (m_goalTip && ch && ch == FindUnder("btnclose", m_goalTip)) {
        HideGoalTipForGood();
    } else if (ch && ch == m_barToggle) {
        m_menuBarOpen = !m_menuBarOpen;
        SetClipFrame(m_barToggle, 0);
    } else if ((Named(ch, "btnskill01") || Named(ch, "btnskill02")) && !OnDisabledFrame(ch)) {
        if (hero)
            hero->AutoUseGameItem();
    } else if (Named(ch, "btnswitching")) {
        SwitchWatchedPlayer();
    } else if (ch && (ch == m_specialItem || ch == m_modeFunction)) {
        if (!SpecialItemCooling() && !OnDisabledFrame(ch))
            return ClickSpecialButton();
    } else if (TouchStick* stick = HudStick()) {
        stick->onClicked(path, ch, controller, cursor);
    }
    return true;
}

void DlgHUD::OpenInGameMenu()
{
    if (!m_menuBar)
        return;
    m_menuBarOpen = true;
    if (m_menuBar->get_current_frame() > 0)
        m_menuBar->goto_frame(m_menuBar->get_frame_count() / 2 - 1);
    IGM* igm = IGM::s_instance.get();
    DlgBase* options = igm ? igm->GetDlg(IGM::DLG_IN_GAME_MENU) : nullptr;
    if (!options || options->IsShow())
        return;
    options->SetLastDlg(this);
    options->Show(true);
}

void DlgHUD::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (Named(ch, "btnnews") || (ch && ch->get_name() == "btnstick"))
        return;
    if (ch && ch == m_igmButton) {
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kIgmButtonSound), ch, 0);
        return;
    }
    DlgBase::PlayClickSfx(ch, controller, cursor);
}
