/*
 * Runs the settings menu of a running match: sound sliders, control type, four toggles, and the
 * resume, leave and help buttons. FindClips looks the movie's clips up once, and the input
 * handlers turn a clicked clip into an index by comparing pointers, then hand it to the matching
 * method. Show reads the stored settings back into the clips each time the menu opens. A new
 * control type goes straight to the hero, the touch stick and the HUD where they exist, while
 * slider drags reach the sound manager at once and are saved on the way out.
 */
#include "Game/menu/DlgInGameMenu.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/UIColors.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>

using namespace settings;

namespace {

constexpr int kTabTexts[2] = {1075, 1076};
// Indexed by toggle id in _InitText, so the order must follow the toggle ids and a new toggle
// needs an entry here.
constexpr int kMatchToggleTexts[] = {1591, 85, 685, 938};
// Indexed by option id in the same way.
constexpr int kOptionTexts[] = {139, 134, 140};
// The tutorial type whose steps 44 to 46 point at this screen.
constexpr int kOptionsTutorial = 5;

// The match's dialog in a slot, when the match's menus exist.
template <class Dlg>
Dlg* MatchDlg(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    // The cast gives null when the slot holds a dialog of another class, so callers need just one
    // null test for all cases.
    return igm ? dynamic_cast<Dlg*>(igm->GetDlg(slot)) : nullptr;
}

void StoreVolume(const char* key, float percent)
{
    char text[64];
    // Written as plain decimal text: 75 becomes 75.000000.
    std::snprintf(text, sizeof(text), "%f", percent);
    LGM::SetLocalConfig(key, text);
}

} // namespace

DlgInGameMenu::DlgInGameMenu(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

// Stores the volumes once more, so they are kept even when the menu goes away without a closing
// click. Group 1 is music and group 2 effects. Without a sound manager the volume entries stay as
// they were, but the configuration is still written.
DlgInGameMenu::~DlgInGameMenu()
{
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        StoreVolume("sound_bgm", sound->GetGroupVolume(1));
        StoreVolume("sound_sfx", sound->GetGroupVolume(2));
    }
    LGM::_SaveLocalConfig();
}

// A missing row gives a toggle with null clips, which ToggleOf can never match.
DlgInGameMenu::Toggle DlgInGameMenu::FindToggle(const char* row)
{
    Toggle t;
    fplayer::character* clip = FindUnder(row);
    t.button = clip ? FindUnder("btnoperation", clip) : nullptr;
    t.light = clip ? FindUnder("bglight", clip) : nullptr;
    return t;
}

// Must run before the other set-up steps, which work on the members filled here. Numbered clips
// count from 01, so index 0 is btn01.
void DlgInGameMenu::FindClips()
{
    for (int i = 0; i < 2; ++i) {
        m_tabs[i] = FindUnder(NumberedName("btn%02d", i + 1).c_str());
        m_tabLooks[i] = m_tabs[i] ? FindUnder("btntab01", m_tabs[i]) : nullptr;
        m_tabTexts[i] = m_tabs[i] ? FindUnder("text02", m_tabs[i]) : nullptr;
        m_pages[i] = FindUnder(NumberedName("bgoption%02d", i + 1).c_str());
    }
    // The first slider is the effects one and the second the music one, the reverse of the sound
    // groups, where music is 1 and effects 2.
    m_effectSlider = FindUnder("animationgamesetsound01");
    m_musicSlider = FindUnder("animationgamesetsound02");
    m_effectKnob = m_effectSlider ? FindUnder("btngameset", m_effectSlider) : nullptr;
    m_musicKnob = m_musicSlider ? FindUnder("btngameset", m_musicSlider) : nullptr;
    m_length = FindUnder("txtlength");
    m_ctrlRow = FindUnder("bgctrl01");
    m_ctrl.Find(m_ctrlRow);
    m_toggles[HAND] = FindToggle("bgctrl02");
    m_toggles[TIP] = FindToggle("bgctrl07");
    m_toggles[AUTO_MOVE] = FindToggle("bgctrl03");
    m_toggles[AUTO_SPEED] = FindToggle("bgctrl04");
    for (int i = 0; i < OPTION_COUNT; ++i) {
        m_options[i] = FindUnder(NumberedName("btnoption%02d", i + 1).c_str());
        m_optionLights[i] = m_options[i] ? FindUnder("bgoption", m_options[i]) : nullptr;
    }
    m_leaveText = FindUnder("txtoption");
    m_close = FindUnder("btnWindowClose");
    m_prepaidBack = FindUnder("btnprepaidback");
}

bool DlgInGameMenu::Init()
{
    DlgBase::Init();
    FindClips();
    // An observer starts on the second page with both tabs hidden, and so cannot reach the first
    // page by a tab click.
    const bool observer = IsGameObserver();
    ShowFrame(m_tabLooks[0], 1);
    ShowFrame(m_tabLooks[1], 0);
    SetClipVisible(m_pages[0], !observer);
    SetClipVisible(m_pages[1], observer);
    if (observer) {
        SetClipVisible(m_tabs[0], false);
        SetClipVisible(m_tabs[1], false);
    }
    // Each slider carries the other's icon as well; the one that does not belong is hidden.
    SetClipVisible(m_effectSlider ? FindUnder("bgmusic", m_effectSlider) : nullptr, false);
    SetClipVisible(m_musicSlider ? FindUnder("bgvoice", m_musicSlider) : nullptr, false);
    for (const Toggle& t : m_toggles)
        ShowFrame(t.light, 0);
    for (fplayer::character* light : m_optionLights)
        ShowFrame(light, 0);
    for (fplayer::character* clip : {m_close, m_effectSlider, m_musicSlider, m_prepaidBack})
        ShowFrame(clip, 0);
    // This text rests on frame 1 and shows frame 0 while pressed, the other way round from the
    // buttons above.
    ShowFrame(m_leaveText, 1);
    _InitText();
    RegisterChNewPos(FindUnder("bgback"), ADJUST_TOP_LEFT);
    SetClipVisible(m_pDlgChr, false);
    // Comes after FindClips because the tutorial steps are tied to the control row and the back
    // button found there.
    RegisterTutorialTargets();
    return true;
}

void DlgInGameMenu::RegisterTutorialTargets()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition)
        return;
    using Point = eng::core::vector2d<float>;
    fplayer::character* ctrlBg = FindUnder("bgctrl03.bg");
    auto centre = [](fplayer::character* clip) { return Point(GetChrCenterSwfX(clip), GetChrCenterSwfY(clip)); };
    // The list grows by one clip per step: step 44 takes the control row, 45 adds the background
    // of bgctrl03, and 46 adds the back button. The order of the three calls therefore matters.
    std::vector<fplayer::character*> responding = {m_ctrlRow};
    tuition->InitResponseCh(kOptionsTutorial, 44, this, m_ctrlRow, &responding, Point(1.6f, 10), true, false, true,
                            Point(0, 0), false, true, centre(m_ctrlRow));
    responding.push_back(ctrlBg);
    tuition->InitResponseCh(kOptionsTutorial, 45, this, ctrlBg, &responding, Point(4, 16), true, false, true,
                            Point(0, 0), false, true, centre(ctrlBg));
    responding.push_back(m_prepaidBack);
    tuition->InitResponseCh(kOptionsTutorial, 46, this, m_prepaidBack, &responding, Point(7, 7), true, true, false,
                            Point(0, 0), true, false, Point(0, 0));
}

void DlgInGameMenu::_InitText()
{
    DlgBase::_InitText();
    for (int i = 0; i < 2; ++i)
        SetStringText(m_pMenu, m_tabTexts[i], kTabTexts[i]);
    SetStringText(m_pMenu, FindUnder("txtgameoption"), 44);
    SetStringText(m_pMenu, FindUnder("bgback.txtopenroom"), 84);
    SetStringText(m_pMenu, m_effectSlider ? FindUnder("txtgamesettingsound", m_effectSlider) : nullptr, 71);
    SetStringText(m_pMenu, m_musicSlider ? FindUnder("txtgamesettingsound", m_musicSlider) : nullptr, 70);
    m_ctrl.SetTexts(m_pMenu, m_ctrlRow);
    for (int i = 0; i < TOGGLE_COUNT; ++i) {
        // A toggle keeps only its button and light, so the label is reached through the button's
        // parent row.
        fplayer::character* row = m_toggles[i].button ? m_toggles[i].button->get_parent() : nullptr;
        SetStringText(m_pMenu, row ? FindUnder("txtgamesettingmode", row) : nullptr, kMatchToggleTexts[i]);
        SetOperateText(m_toggles[i].light);
    }
    for (const char* label : {"bgctrl05", "bgctrl06"}) {
        fplayer::character* row = FindUnder(label);
        // Character 7 is the last digit of the row name: bgctrl05 gets text 1007 and bgctrl06 gets
        // 1008.
        SetStringText(m_pMenu, row ? FindUnder("txtgamesettingmode", row) : nullptr, label[7] == '5' ? 1007 : 1008);
    }
    for (int i = 0; i < OPTION_COUNT; ++i)
        SetStringText(m_pMenu, m_options[i] ? FindUnder("txtoption", m_options[i]) : nullptr, kOptionTexts[i]);
}

void DlgInGameMenu::Show(bool show)
{
    if (show) {
        // Observers lose the four control rows, as they steer no hero. The contest test applies to
        // players only and takes away the leave button.
        if (IsGameObserver()) {
            for (const char* row : {"bgctrl01", "bgctrl02", "bgctrl03", "bgctrl04"})
                SetClipVisible(FindUnder(row), false);
        } else if (Game::IsHaveInstance() && Game::getInstance()->IsInContest()) {
            SetClipVisible(m_options[LEAVE], false);
        }
        if (DlgHUD* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD); hud && hud->IsShow())
            hud->Show(false);
        _InitText();
        // Runs at every opening, so settings changed elsewhere since the last time are picked up.
        DisplayInGameMenu();
    }
    DlgBase::Show(show);
}

// The helpers return the state they show, and the members keep it as the starting point for the
// next flip in ClickToggle. Auto-move has no such member.
void DlgInGameMenu::DisplayInGameMenu()
{
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        ShowFrame(m_musicSlider, VolumeFrame(m_musicSlider, sound->GetGroupVolume(1), false));
        ShowFrame(m_effectSlider, VolumeFrame(m_effectSlider, sound->GetGroupVolume(2), false));
    }
    m_ctrl.Select(StoredCtrlType());
    SetOperateWayTextBeLight();
    m_tip = ShowInGameTip(m_pMenu, m_toggles[TIP].light);
    ShowAutoMove(m_pMenu, m_toggles[AUTO_MOVE].light);
    m_autoSpeed = ShowAutoSpeed(m_pMenu, m_toggles[AUTO_SPEED].light, m_autoSpeed);
    m_leftHand = ShowLeftHand(m_toggles[HAND].light, m_leftHand);
}

void DlgInGameMenu::SetOperateText(fplayer::character* light)
{
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // helper with two parameters.
    settings::SetOperateText(m_pMenu, light);
}

void DlgInGameMenu::SetOperateWayTextBeLight()
{
    m_ctrl.ShowTexts();
}

void DlgInGameMenu::UpdateOperateAnim()
{
    for (const Toggle& t : m_toggles)
        HoldFinished(t.light);
}

void DlgInGameMenu::Update(int ms)
{
    UpdateOperateAnim();
    DlgBase::Update(ms);
}

// Moves the slider and sets the group volume while the finger drags; nothing is stored here. Any
// knob other than the music one is treated as the effects knob, and onDragged passes no others.
void DlgInGameMenu::HandleAudioVolume(fplayer::character* knob, RoradeVO::Cursor const& cursor)
{
    const bool music = knob && knob == m_musicKnob;
    fplayer::character* slider = music ? m_musicSlider : m_effectSlider;
    if (!knob || !slider)
        return;
    // The position along the track clip becomes a ratio, and the volume is that ratio in percent:
    // 0.4 sets 40.
    const float ratio = TrackRatio(cursor.x, m_length, slider);
    ShowFrame(slider, SliderFrame(slider, ratio));
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->SetGroupVolume(music ? 1 : 2, ratio * 100, 0);
}

// Gives -1 when nothing matches. The test of ch keeps a null click from matching a tab clip that
// was not found; ToggleOf and OptionOf follow the same rule.
int DlgInGameMenu::TabOf(const fplayer::character* ch) const
{
    for (int i = 0; i < 2; ++i)
        if (ch && m_tabs[i] == ch)
            return i;
    return -1;
}

int DlgInGameMenu::ToggleOf(const fplayer::character* ch) const
{
    for (int i = 0; i < TOGGLE_COUNT; ++i)
        if (ch && m_toggles[i].button == ch)
            return i;
    return -1;
}

int DlgInGameMenu::OptionOf(const fplayer::character* ch) const
{
    for (int i = 0; i < OPTION_COUNT; ++i)
        if (ch && m_options[i] == ch)
            return i;
    return -1;
}

// Only changes the look of the pressed clip; the action waits for onClicked. onReleased sets the
// opposite frames, so the two must be changed together.
bool DlgInGameMenu::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_close || ch == m_prepaidBack))
        ShowFrame(const_cast<fplayer::character*>(ch), 1);
    else if (const int option = OptionOf(ch); option >= 0)
        ShowFrame(m_optionLights[option], 1);
    else if (ch && ch == m_leaveText)
        ShowFrame(m_leaveText, 0);
    return true;
}

bool DlgInGameMenu::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_close || ch == m_prepaidBack))
        ShowFrame(const_cast<fplayer::character*>(ch), 0);
    else if (const int option = OptionOf(ch); option >= 0)
        ShowFrame(m_optionLights[option], 0);
    else if (ch && ch == m_leaveText)
        ShowFrame(m_leaveText, 1);
    return true;
}

bool DlgInGameMenu::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_effectKnob || ch == m_musicKnob))
        HandleAudioVolume(const_cast<fplayer::character*>(ch), cursor);
    return true;
}

void DlgInGameMenu::SelectTab(int tab)
{
    for (int i = 0; i < 2; ++i) {
        const bool selected = i == tab;
        // Setting the colour goes through the menu directly, so the menu and the text clip are
        // tested here, and the string is given again with it.
        if (m_pMenu && m_tabTexts[i])
            m_pMenu->SetSWFText(m_tabTexts[i], CStringManager::GetString(kTabTexts[i]),
                                selected ? g_selected_tab_font_color : g_unselected_tab_font_color);
        ShowFrame(m_tabLooks[i], selected ? 1 : 0);
        SetClipVisible(m_pages[i], selected);
    }
}

void DlgInGameMenu::AdjustTouchStick(int type)
{
    if (TouchStick* stick = MatchDlg<TouchStick>(IGM::DLG_TOUCH_STICK))
        stick->ApplyCtrlType(type);
}

// n is the index of the choice, while StoreCtrlType saves it and returns the type that the hero
// and the touch stick work with; the two should not be mixed.
void DlgInGameMenu::ClickCtrlType(int n)
{
    m_ctrl.Select(n);
    // The answer arrives later through CalibrationDeviceMotion. The new type is stored and applied
    // below without waiting for it.
    if (n == 4)
        AskCalibration(new CallbackFuncMember<DlgInGameMenu>(&DlgInGameMenu::CalibrationDeviceMotion, this));
    const int type = StoreCtrlType(n);
    if (Hero* hero = ObjectMgr::FindHero())
        hero->SetMoveCtrlSolution(type);
    AdjustTouchStick(type);
    // Comes last, after the hero and the stick have taken over the new type.
    if (DlgHUD* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD))
        hud->RefreshSpeedStopMode();
}

// Anything but a confirmed answer leaves the device motion setting alone.
void DlgInGameMenu::CalibrationDeviceMotion(void* result)
{
    if (CalibrationConfirmed(result))
        SetDeviceMotion();
}

void DlgInGameMenu::ClickToggle(int id)
{
    fplayer::character* light = m_toggles[id].light;
    switch (id) {
    case TIP:
        m_tip = FlipInGameTip(m_pMenu, light, m_tip);
        break;
    case AUTO_MOVE:
        FlipAutoMove(m_pMenu, light);
        // The HUD is refreshed after the flip so that it sees the new auto-move setting.
        if (DlgHUD* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD))
            hud->RefreshSpeedStopMode();
        break;
    case AUTO_SPEED:
        m_autoSpeed = FlipAutoSpeed(m_pMenu, light, m_autoSpeed);
        break;
    case HAND: {
        m_leftHand = FlipLeftHand(m_pMenu, light, m_leftHand, true);
        TouchStick* stick = MatchDlg<TouchStick>(IGM::DLG_TOUCH_STICK);
        Hero* hero = ObjectMgr::FindHero();
        // The pad is docked again only under control solution 2; for the others the changed hand
        // needs no move here.
        if (stick && hero && hero->GetMoveCtrlSolution() == 2)
            stick->RedockFixedPad();
        break;
    }
    }
}

void DlgInGameMenu::AskToLeave()
{
    // The menu hides itself first, so that it does not stay open along with the game's leave
    // dialog.
    Show(false);
    if (Game::IsHaveInstance())
        Game::getInstance()->ShowBackToMMDlg(this, false);
}

void DlgInGameMenu::ClickOption(int option)
{
    switch (option) {
    case RESUME:
        // No separate save is needed, since BackToLastDlg does it.
        BackToLastDlg();
        break;
    case LEAVE:
        SaveVolumes();
        AskToLeave();
        break;
    case HELP: {
        // Help and leave close with Show(false), which saves nothing, so the volumes are saved
        // explicitly.
        SaveVolumes();
        Show(false);
        CGM* cgm = CGM::s_instance.get();
        if (DlgBase* teach = cgm ? cgm->GetDlg(CGM::DLG_TEACH) : nullptr) {
            // Names this menu as the dialog to go back to; it has to be set before the help opens.
            teach->SetLastDlg(this);
            teach->Show(true);
        }
        break;
    }
    }
}

bool DlgInGameMenu::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    // Each lookup returns -1 for a foreign clip, so the chain falls through to the next, and one
    // click triggers at most one action.
    if (const int tab = TabOf(ch); tab >= 0)
        SelectTab(tab);
    else if (const int n = m_ctrl.IndexOf(ch); n >= 0)
        ClickCtrlType(n);
    else if (const int id = ToggleOf(ch); id >= 0)
        ClickToggle(id);
    else if (const int option = OptionOf(ch); option >= 0)
        ClickOption(option);
    else if (ch && ch == m_close) {
        SaveVolumes();
        BackToLastDlg();
    } else if (ch && ch == m_prepaidBack)
        BackToLastDlg();
    else if (ch && ch == m_leaveText)
        AskToLeave();
    return true;
}

bool DlgInGameMenu::BackToLastDlg()
{
    // Saving sits in this override so that each return through it keeps the volumes, whichever
    // button caused it.
    SaveVolumes();
    DlgBase::BackToLastDlg();
    return true;
}

void DlgInGameMenu::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The background mask is the one callback registered here, so a plain id of 0 is enough.
    RegisterBgMask(callback, 0);
}
