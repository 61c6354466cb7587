/*
 * Runs the settings page: volume sliders, control type, on/off rows, the visit choice and links to
 * other screens. Init collects the clips, Show fills them through DisplaySetting, and each touched
 * clip is matched to an id that selects the action. The settings differ in when they take hold: a
 * toggle acts at the tap, a volume changes during the drag but is saved on leaving, and the visit
 * choice goes to the game and the session only through OnClickCommonBack.
 */
#include "Game/menu/DlgSetting.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgServerRegion.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <cstdio>
#include <cstring>

using namespace settings;

namespace {

constexpr int kPageTitles[3] = {1075, 1076, 1077};
constexpr int kOtherPageTitle = 44;
// The order must match the rows array in _InitText, which pairs text and toggle by position.
constexpr int kToggleTexts[] = {85, 685, 938, 1591, 1007, 1008};
constexpr int kVisitTexts[3] = {1060, 1061, 1062};
constexpr unsigned kLanguageSlot = LGM::DLG_LANGUAGE;
constexpr unsigned kAboutSlot = 20;
constexpr unsigned kViewportSlot = 24;

bool SettingSaleChannelIs(const char* channel) { return _app_sale_channel == channel; }

// Null when there is no lobby menu or the slot's dialog is not a Dlg.
template <class Dlg>
Dlg* SettingLobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<Dlg*>(lgm->GetDlg(slot)) : nullptr;
}

DlgBase* SettingCommonDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetDlg(slot) : nullptr;
}

} // namespace

DlgSetting::DlgSetting(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName) {}

// Dragging changes the sound groups without saving them, so the volumes are saved here too, in
// case the page is destroyed without being left through OpenOver or BackToLastDlg.
DlgSetting::~DlgSetting()
{
    SaveVolumes();
}

// A missing parent or row gives a toggle of null clips, which ToggleOf and VisitOf cannot match
// because they refuse a null ch.
DlgSetting::Toggle DlgSetting::FindToggle(const char* row, fplayer::character* under)
{
    Toggle t;
    fplayer::character* clip = under ? FindUnder(row, under) : nullptr;
    t.button = clip ? FindUnder("btnoperation", clip) : nullptr;
    t.light = clip ? FindUnder("bglight", clip) : nullptr;
    return t;
}

void DlgSetting::FindLinks()
{
    m_group1 = FindUnder("bggroup01");
    m_group2 = FindUnder("bggroup02");
    // Both tables are indexed by link id, not by screen position, which is why btnoption02 stands
    // last in the second one. The null marks a link that the first row does not have.
    static const char* const kRow1[LINK_COUNT] = {"btnoption01", "btnoption02", "btnoption03", nullptr};
    static const char* const kRow2[LINK_COUNT] = {"btnoption01", "btnoption03", "btnoption04", "btnoption02"};
    fplayer::character* rows[2] = {m_group1, m_group2};
    const char* const* names[2] = {kRow1, kRow2};
    for (int r = 0; r < 2; ++r)
        for (int l = 0; l < LINK_COUNT; ++l) {
            m_links[r][l] = rows[r] && names[r][l] ? FindUnder(names[r][l], rows[r]) : nullptr;
            m_linkLights[r][l] = m_links[r][l] ? FindUnder("bgoption", m_links[r][l]) : nullptr;
        }
    m_serverEntry = m_links[1][SERVER];
    m_group1Btn = m_group1 ? FindUnder("btn", m_group1) : nullptr;
    m_group1Light = m_group1 ? FindUnder("bglanguage01", m_group1) : nullptr;
}

bool DlgSetting::Init()
{
    DlgBase::Init();
    SetClipVisible(FindUnder("background"), false);
    for (int i = 0; i < 3; ++i) {
        m_pages[i] = FindUnder(NumberedName("bgoption%02d", i + 1).c_str());
        SetClipVisible(m_pages[i], i == 0);
    }
    m_effectSlider = FindUnder("animationgamesetsound01");
    m_musicSlider = FindUnder("animationgamesetsound02");
    m_effectKnob = m_effectSlider ? FindUnder("btngameset", m_effectSlider) : nullptr;
    m_musicKnob = m_musicSlider ? FindUnder("btngameset", m_musicSlider) : nullptr;
    // The parent matters in these lookups: bgctrl02 names the tip row under the third page and the
    // left-hand row under the dialog itself.
    m_toggles[TIP] = FindToggle("bgctrl02", m_pages[2]);
    m_toggles[AUTO_MOVE] = FindToggle("bgctrl03", m_pages[0]);
    m_toggles[AUTO_SPEED] = FindToggle("bgctrl04", m_pages[0]);
    m_toggles[LEFT_HAND] = FindToggle("bgctrl02", m_pDlgChr);
    m_toggles[FRIEND_TIP] = FindToggle("bgctrl05", m_pages[2]);
    m_toggles[GUILD_TIP] = FindToggle("bgctrl06", m_pages[2]);
    for (int k = 0; k < 3; ++k) {
        // The three visit rows are bgctrl07 to bgctrl09.
        m_visits[k] = FindToggle(NumberedName("bgctrl%02d", 7 + k).c_str(), m_pages[2]);
    }
    m_ctrlRow = FindUnder("bgctrl01");
    m_ctrl.Find(m_ctrlRow);
    FindLinks();
    // On other channels the entry stays hidden until ShowServerListBtn finds that it applies.
    if (!SettingSaleChannelIs("android_isTV"))
        SetClipVisible(m_serverEntry, false);
    SetClipVisible(m_effectSlider ? FindUnder("bgmusic", m_effectSlider) : nullptr, false);
    SetClipVisible(m_musicSlider ? FindUnder("bgvoice", m_musicSlider) : nullptr, false);
    SetClipVisible(m_group2, false);
    for (const Toggle& t : m_toggles)
        ShowFrame(t.light, 0);
    for (const Toggle& t : m_visits)
        ShowFrame(t.light, 0);
    for (auto& row : m_linkLights)
        for (fplayer::character* light : row)
            ShowFrame(light, 0);
    ShowFrame(m_effectSlider, 0);
    ShowFrame(m_musicSlider, 0);
    ShowFrame(m_group1Light, 0);
    _InitText();
    RegisterChNewPos(FindUnder("bgback"), ADJUST_TOP_LEFT);
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgSetting::SetLinkTexts()
{
    static const int kLinkTexts[LINK_COUNT] = {41, 72, 69, 0};
    // The loop stops before SERVER because that link's text depends on the sale channel and is set
    // in ShowServerListBtn.
    for (int r = 0; r < 2; ++r)
        for (int l = 0; l < SERVER; ++l)
            SetStringText(m_pMenu, m_links[r][l] ? FindUnder("txtoption", m_links[r][l]) : nullptr, kLinkTexts[l]);
    SetStringText(m_pMenu, m_group1 ? FindUnder("txtlanguage", m_group1) : nullptr, 2014);
}

void DlgSetting::_InitText()
{
    // The range test guards the table: pages 0 to 2 have their own title and any other value gets
    // the common one.
    m_title = CStringManager::GetString(m_page >= 0 && m_page < 3 ? kPageTitles[m_page] : kOtherPageTitle);
    DlgBase::_InitText();
    SetStringText(m_pMenu, m_effectSlider ? FindUnder("txtgamesettingsound", m_effectSlider) : nullptr, 71);
    SetStringText(m_pMenu, m_musicSlider ? FindUnder("txtgamesettingsound", m_musicSlider) : nullptr, 70);
    const Toggle rows[] = {m_toggles[TIP], m_toggles[AUTO_MOVE], m_toggles[AUTO_SPEED],
                           m_toggles[LEFT_HAND], m_toggles[FRIEND_TIP], m_toggles[GUILD_TIP]};
    for (int i = 0; i < TOGGLE_COUNT; ++i) {
        // A toggle keeps only its button and light, so the row that holds the label is reached
        // through the button's parent.
        fplayer::character* row = rows[i].button ? rows[i].button->get_parent() : nullptr;
        SetStringText(m_pMenu, row ? FindUnder("txtgamesettingmode", row) : nullptr, kToggleTexts[i]);
    }
    for (int k = 0; k < 3; ++k) {
        fplayer::character* row = m_visits[k].button ? m_visits[k].button->get_parent() : nullptr;
        SetStringText(m_pMenu, row ? FindUnder("txtgamesettingmode", row) : nullptr, kVisitTexts[k]);
    }
    SetStringText(m_pMenu, m_pages[2] ? FindUnder("txtgamesettingmode", m_pages[2]) : nullptr, 1078);
    m_ctrl.SetTexts(m_pMenu, m_ctrlRow);
    SetStringText(m_pMenu, m_ctrlRow ? FindUnder("txtgamesetting01", m_ctrlRow) : nullptr, 1128);
    SetLinkTexts();
    SetStringText(m_pMenu, FindUnder("bgback.txtopenroom"), 84);
    SetStringText(m_pMenu, FindUnder("txtgamesetting"), 686);
    for (ToggleId id : {TIP, AUTO_MOVE, AUTO_SPEED, LEFT_HAND})
        SetOperateText(m_toggles[id].light);
}

// Apart from the android_RAZaza channel, the entry needs at least two regions to switch between.
// The count comes from the region screen and is 0 until a list exists, so the answer can change
// from one opening to the next.
bool DlgSetting::ServerEntryApplies(bool show) const
{
    if (!show)
        return false;
    if (SettingSaleChannelIs("android_RAZaza"))
        return true;
    DlgServerRegion* regions = SettingLobbyDlg<DlgServerRegion>(LGM::DLG_SERVER_REGION);
    return regions && regions->GetCurServerNum() >= 2;
}

void DlgSetting::ShowServerListBtn(bool show)
{
    const bool applies = ServerEntryApplies(show);
    if (applies) {
        // Text 810 is also the title of the region screen that this link opens.
        const int text = SettingSaleChannelIs("android_isTV") ? 45 : SettingSaleChannelIs("android_RAZaza") ? 1599 : 810;
        SetStringText(m_pMenu, m_serverEntry ? FindUnder("txtoption", m_serverEntry) : nullptr, text);
        SetClipVisible(m_serverEntry, true);
    }
    SetClipVisible(m_group1, !applies && m_page == 0);
    SetClipVisible(m_group2, applies && m_page == 0);
}

void DlgSetting::Show(bool show)
{
    if (!show) {
        ShowServerListBtn(false);
        DlgBase::Show(false);
        return;
    }
    ShowServerListBtn(true);
    // Both rows have a language link, so both follow g_multiLang, which DlgServerSelect::Update
    // turns on.
    SetClipVisible(m_links[0][LANGUAGE], g_multiLang);
    SetClipVisible(m_links[1][LANGUAGE], g_multiLang);
    // The texts are fetched again at each opening, so a language changed on the screen behind the
    // link shows on return.
    _InitText();
    DisplaySetting();
    for (int i = 0; i < 3; ++i)
        SetClipVisible(m_pages[i], m_page == i);
    SetClipVisible(m_group1, m_page == 0);
    DlgBase::Show(true);
}

// Brings every control in line with the current values: volumes from the sound manager, the visit
// choice from the game and the rest from stored settings. Show calls it before the page appears.
void DlgSetting::DisplaySetting()
{
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        // Sound group 1 is the music and group 2 the effects; onDragged has to use the same
        // numbers.
        ShowFrame(m_musicSlider, VolumeFrame(m_musicSlider, sound->GetGroupVolume(1), true));
        ShowFrame(m_effectSlider, VolumeFrame(m_effectSlider, sound->GetGroupVolume(2), true));
    }
    m_ctrl.Select(StoredCtrlType());

    m_tip = ShowInGameTip(m_pMenu, m_toggles[TIP].light);
    ShowAutoMove(m_pMenu, m_toggles[AUTO_MOVE].light);
    m_autoSpeed = ShowAutoSpeed(m_pMenu, m_toggles[AUTO_SPEED].light, m_autoSpeed);
    ReadSetting("open_friend_onoffline_tip", m_friendTip);
    ShowStoredToggle(m_toggles[FRIEND_TIP].light, m_friendTip);
    ReadSetting("open_guildemem_onoffline_tip", m_guildTip);
    ShowStoredToggle(m_toggles[GUILD_TIP].light, m_guildTip);
    m_leftHand = ShowLeftHand(m_toggles[LEFT_HAND].light, m_leftHand);

    // The game's value replaces m_visit here, so a choice that did not pass through
    // OnClickCommonBack is dropped at the next opening.
    if (Game::IsHaveInstance())
        m_visit = Game::getInstance()->m_visitSetting;
    // The lights are changed only if all three exist. All go to frame 0 first, then the chosen one
    // to its last frame; a value outside 0 to 2 leaves them all at 0.
    if (m_visits[0].light && m_visits[1].light && m_visits[2].light) {
        for (int k = 0; k < 3; ++k)
            ShowFrame(m_visits[k].light, 0);
        if (m_visit >= 0 && m_visit < 3)
            ShowFrame(m_visits[m_visit].light, LastFrame(m_visits[m_visit].light));
    }
}

void DlgSetting::SetOperateText(fplayer::character* light)
{
    // The qualifier is needed: a plain SetOperateText would find this member, which takes one
    // argument, and would not compile.
    settings::SetOperateText(m_pMenu, light);
}

void DlgSetting::UpdateOperateAnim()
{
    for (ToggleId id : {TIP, AUTO_MOVE, AUTO_SPEED, FRIEND_TIP, GUILD_TIP})
        HoldFinished(m_toggles[id].light);
    for (const Toggle& t : m_visits)
        HoldFinished(t.light);
}

void DlgSetting::Update(int ms)
{
    UpdateOperateAnim();
    DlgBase::Update(ms);
}

// Converts the cursor's place along the slider's track into a ratio, moves the slider's picture to
// the matching frame and returns the ratio, or 0 without a slider.
float DlgSetting::HandleSliderVolume(fplayer::character* slider, BaseMenu*, RoradeVO::Cursor const& cursor)
{
    if (!slider)
        return 0;
    const float ratio = TrackRatio(cursor.x, RoradeVO::Find("sliderlength", slider), slider);
    ShowFrame(slider, SliderFrame(slider, ratio));
    return ratio;
}

// Gives the link id for a touched clip, or -1. The light is written only on a match, so callers
// start it as null; both rows give the same ids, and ClickLink need not know which row is shown.
int DlgSetting::LinkOf(const fplayer::character* ch, fplayer::character** light) const
{
    if (!ch)
        return -1;
    for (int r = 0; r < 2; ++r)
        for (int l = 0; l < LINK_COUNT; ++l)
            if (m_links[r][l] == ch) {
                if (light)
                    *light = m_linkLights[r][l];
                return l;
            }
    // The first row has one more button that counts as help and has a light of its own.
    if (m_group1Btn == ch) {
        if (light)
            *light = m_group1Light;
        return HELP;
    }
    return -1;
}

int DlgSetting::ToggleOf(const fplayer::character* ch) const
{
    for (int i = 0; i < TOGGLE_COUNT; ++i)
        if (ch && m_toggles[i].button == ch)
            return i;
    return -1;
}

int DlgSetting::VisitOf(const fplayer::character* ch) const
{
    for (int k = 0; k < 3; ++k)
        if (ch && m_visits[k].button == ch)
            return k;
    return -1;
}

// Any touch is taken, whether or not it hits a link, so that it does not pass through the page;
// only a running effect refuses it.
bool DlgSetting::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    fplayer::character* light = nullptr;
    if (LinkOf(ch, &light) >= 0)
        ShowFrame(light, 1);
    return true;
}

bool DlgSetting::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    fplayer::character* light = nullptr;
    if (LinkOf(ch, &light) >= 0)
        ShowFrame(light, 0);
    return true;
}

bool DlgSetting::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    VurSoundManager* sound = VurSoundManager::s_instance.get();
    if (ch && ch == m_effectKnob) {
        // The ratio is scaled to a volume in percent: 0.35 along the track sets 35. The slider
        // moves even when there is no sound manager.
        const float ratio = HandleSliderVolume(m_effectSlider, m_pMenu, cursor);
        if (sound)
            sound->SetGroupVolume(2, ratio * 100, 0);
    } else if (ch && ch == m_musicKnob) {
        const float ratio = HandleSliderVolume(m_musicSlider, m_pMenu, cursor);
        if (sound)
            sound->SetGroupVolume(1, ratio * 100, 0);
    }
    return true;
}

void DlgSetting::OpenOver(DlgBase* next)
{
    SaveVolumes();
    Show(false);
    if (next) {
        // The link back is set before the next dialog is shown. DlgServerRegion::onClicked also
        // relies on it: it compares its last dialog with this page to tell a region switch from a
        // first choice.
        next->SetLastDlg(this);
        next->Show(true);
    }
}

void DlgSetting::ClickLink(int link)
{
    switch (link) {
    case LANGUAGE:
        OpenOver(SettingLobbyDlg<DlgBase>(kLanguageSlot));
        break;
    case ABOUT:
        OpenOver(SettingLobbyDlg<DlgBase>(kAboutSlot));
        break;
    case HELP:
        OpenOver(SettingCommonDlg(CGM::DLG_TEACH));
        break;
    case SERVER:
        if (SettingSaleChannelIs("android_RAZaza"))
            break;
        OpenOver(SettingSaleChannelIs("android_isTV") ? SettingLobbyDlg<DlgBase>(kViewportSlot)
                                               : SettingLobbyDlg<DlgBase>(LGM::DLG_SERVER_REGION));
        break;
    }
}

void DlgSetting::ClickCtrlType(int n)
{
    m_ctrl.Select(n);
    // Type 4 is the one steered by device motion. Motion is turned on once the calibration
    // question is up, and CalibrationDeviceMotion turns it off after a confirmed answer. The type
    // itself is stored below without waiting for that answer.
    if (n == 4 && AskCalibration(new CallbackFuncMember<DlgSetting>(&DlgSetting::CalibrationDeviceMotion, this)))
        CTouchPad::EnableDeviceMotion(true);
    StoreCtrlType(n);
}

void DlgSetting::CalibrationDeviceMotion(void* result)
{
    if (!CalibrationConfirmed(result))
        return;
    // The position is taken while motion input is still on, so the disable call has to come
    // second.
    SetDeviceMotion();
    CTouchPad::EnableDeviceMotion(false);
}

// The settings helpers flip the first four toggles, and m_tip, m_autoSpeed and m_leftHand take
// over what they return. The two online tips are flipped and stored right here.
void DlgSetting::ClickToggle(int id)
{
    Toggle& t = m_toggles[id];
    switch (id) {
    case TIP:
        m_tip = FlipInGameTip(m_pMenu, t.light, m_tip);
        break;
    case AUTO_MOVE:
        FlipAutoMove(m_pMenu, t.light);
        break;
    case AUTO_SPEED:
        m_autoSpeed = FlipAutoSpeed(m_pMenu, t.light, m_autoSpeed);
        break;
    case LEFT_HAND:
        m_leftHand = FlipLeftHand(m_pMenu, t.light, m_leftHand, false);
        break;
    case FRIEND_TIP:
        m_friendTip = !m_friendTip;
        ShowToggle(t.light, m_friendTip, true);
        // The key must stay identical to the one DisplaySetting reads, or the choice would be lost
        // at the next opening; the same holds for the guild key below.
        StoreSetting("open_friend_onoffline_tip", m_friendTip);
        break;
    case GUILD_TIP:
        m_guildTip = !m_guildTip;
        ShowToggle(t.light, m_guildTip, true);
        StoreSetting("open_guildemem_onoffline_tip", m_guildTip);
        break;
    }
}

// The three visit rows act as one choice: a tap on the current one changes nothing, and another
// one first clears all the lights. Only m_visit changes here.
void DlgSetting::ClickVisit(int k)
{
    if (m_visit == k)
        return;
    m_visit = k;
    for (const Toggle& t : m_visits)
        ShowFrame(t.light, 0);
    ShowToggle(m_visits[k].light, true, true);
}

bool DlgSetting::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    // The matchers are tried in turn and the first hit handles the click. A click that hits none
    // of them is still taken.
    if (const int n = m_ctrl.IndexOf(ch); n >= 0)
        ClickCtrlType(n);
    else if (const int link = LinkOf(ch); link >= 0)
        ClickLink(link);
    else if (const int id = ToggleOf(ch); id >= 0)
        ClickToggle(id);
    else if (const int k = VisitOf(ch); k >= 0)
        ClickVisit(k);
    return true;
}

bool DlgSetting::OnClickCommonBack()
{
    if (Game::IsHaveInstance()) {
        Game* game = Game::getInstance();
        // Comparing with the game's value avoids a message when nothing changed. The game keeps
        // the new value even without a session to send it to.
        if (m_visit != game->m_visitSetting) {
            game->m_visitSetting = m_visit;
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendModifyVisitConfig(m_visit);
        }
    }
    return BackToLastDlg();
}

// Saves the volumes before leaving and reports the step back as handled, whatever the base class
// returns.
bool DlgSetting::BackToLastDlg()
{
    SaveVolumes();
    DlgBase::BackToLastDlg();
    return true;
}

void DlgSetting::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0);
}
