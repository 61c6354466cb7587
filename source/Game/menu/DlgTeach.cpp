// The controls teaching screen: its page tables, paging by arrows and swipes, the control-type
// preview, automatic movement, and the one-button form of the solo teaching match.
#include "Game/menu/DlgTeach.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/UIColors.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgInGameMenu.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SettingControls.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/TouchStick.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionSoloTeach.h"
#include "eng/IDevice.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/edit_text_def.h"

#include <cstdlib>
#include <string>

namespace {

// Tab index to control type.
constexpr int s_teachCtrlTypeMap[DlgTeach::kCtrlTypes] = {0, 1, 2, 3, 4, 5};
// Not read by control type directly: g_animTextIdx gives the entry for a type and page, and both
// text tables take that same entry, so they must keep equal length. Type 0, page 0 gives entry 6:
// detail 1592 with description 95.
constexpr int g_teachDetail[11] = {774, 90, 92, 1207, 1208, 103, 1592, 1593, 1594, 1596, 1598};
constexpr int g_teachDes[11] = {95, 95, 95, 99, 99, 104, 95, 99, 104, 95, 104};
const char* const g_anim[DlgTeach::kAnims] = {"anim01", "anim02", "anim03", "anim04", "anim05", "anim06",
                                              "anim07", "anim08", "anim09", "anim10", "anim11", "anim12"};
// Per control type and page: the entry of the two text tables, and of the animations.
constexpr int g_animTextIdx[DlgTeach::kCtrlTypes][DlgTeach::kPages] = {
    {6, 7, 8}, {2, 4, 5}, {0, 3, 5}, {1, 3, 5}, {9, 7, 10}, {6, 7, 8}};
// Values index g_anim, whose names count from 1: entry 11 is "anim12". Types 0 and 5 share their
// texts but open with different animations, 11 and 8, so this table cannot be folded into the text
// one.
constexpr int g_animIdx[DlgTeach::kCtrlTypes][DlgTeach::kPages] = {
    {11, 2, 9}, {0, 2, 3}, {1, 2, 3}, {7, 2, 3}, {10, 2, 3}, {8, 2, 9}};

constexpr int kLastPage = DlgTeach::kPages - 1;
constexpr unsigned kLobbySettingsSlot = 23;
constexpr int kSoloTeachMode = 9;

// Both ends are held, so a tutorial or setting value outside a table still picks a real entry:
// with a count of 3, -1 becomes 0 and 3 becomes 2.
int ClampIndex(int value, int count) { return value < 0 ? 0 : value >= count ? count - 1 : value; }

void SetAlignment(fplayer::character* field, int align)
{
    // The is(32) test guards the cast: the alignment exists only on edit text characters, and a
    // field of another kind is left as it is.
    if (field && field->is(32))
        static_cast<fplayer::edit_text_character*>(field)->m_alignment = align;
}

float FontSizeOf(fplayer::character* field)
{
    // The 0 for a missing or non-text field makes the short-text test in _SetText fail, so such a
    // field falls to the left-aligned branch.
    return field && field->is(32) ? static_cast<fplayer::edit_text_character*>(field)->m_font_size : 0;
}

DlgHUD* MatchHud()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
}

int GameMode()
{
    // Without a game the mode reads 0, which differs from kSoloTeachMode, so callers need no test
    // of their own.
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

// The animation page the solo teaching tutorial asks for.
int SoloTeachAnimIndex()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    auto* solo = tuition ? dynamic_cast<TuitionSoloTeach*>(tuition->GetTuition(TuitionSoloTeach::kId)) : nullptr;
    // Page 0 stands in when the tutorial manager or the solo tutorial is absent. The value is not
    // checked here; DetailTextOf and AnimOf clamp it.
    return solo ? solo->GetTeachAnimShowId() : 0;
}

} // namespace

int DlgTeach::DetailTextOf(int type, int page)
{
    // Two lookups: type and page are clamped, then lead to a text entry, which leads to the id.
    // Type 2, page 1 gives entry 3 and so text 1207.
    return g_teachDetail[g_animTextIdx[ClampIndex(type, kCtrlTypes)][ClampIndex(page, kPages)]];
}

int DlgTeach::DescTextOf(int type, int page)
{
    return g_teachDes[g_animTextIdx[ClampIndex(type, kCtrlTypes)][ClampIndex(page, kPages)]];
}

int DlgTeach::AnimOf(int type, int page)
{
    return g_animIdx[ClampIndex(type, kCtrlTypes)][ClampIndex(page, kPages)];
}

DlgTeach::DlgTeach(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

DlgTeach::~DlgTeach() { FreeTexture(); }

bool DlgTeach::Init()
{
    DlgBase::Init();
    m_pTitle = FindUnder("bgtop");
    m_pTitleText = FindUnder("bgtop.text");
    m_pArrows[0] = FindUnder("btntab01");
    m_pArrows[1] = FindUnder("btntab02");
    m_pDetail = FindUnder("txtteachinfo01");
    m_pDesc = FindUnder("txtteachinfo03");
    for (int i = 0; i < kPages; ++i)
        m_pPageMarks[i] = FindUnder(NumberedName("bgtab%02d", i + 1).c_str());
    m_pDrag = FindUnder("btnDrag");
    m_pBtnSetting = FindUnder("btnotherset");
    m_pBtnLeave = FindUnder("btnoption01");
    for (int i = 0; i < kCtrlTypes; ++i) {
        m_pTabs[i] = FindUnder(NumberedName("bgoperatetab%02d", i + 1).c_str());
        // The button is searched inside its own tab because all tabs use the same child name.
        // Clicks are matched against these buttons, while the selected frame is set on the tab
        // itself.
        m_pTabBtns[i] = m_pTabs[i] ? FindUnder("btnoperatetab", m_pTabs[i]) : nullptr;
    }
    m_pAutoMove = FindUnder("btnonoff");
    m_pBtnSure = FindUnder("btnSure");
    for (int i = 0; i < kAnims; ++i)
        m_pAnims[i] = FindUnder(g_anim[i]);
    for (fplayer::character* button : {m_pArrows[0], m_pArrows[1], m_pBtnSetting, m_pBtnLeave, m_pAutoMove, m_pBtnSure})
        StopClipOnFrame(button, 0);
    SetText(m_pBtnSetting ? FindUnder("text", m_pBtnSetting) : nullptr, MenuText(686));
    SetText(m_pBtnLeave ? FindUnder("text", m_pBtnLeave) : nullptr, MenuText(134));
    if (m_pAutoMove) {
        SetText(FindUnder("text", m_pAutoMove), MenuText(685));
        SetText(FindUnder("txtstopon", m_pAutoMove), MenuText(86));
        SetText(FindUnder("txtstopoff", m_pAutoMove), MenuText(87));
    }
    m_ctrlType = s_teachCtrlTypeMap[0];
    SetTabTexts();
    if (m_pAnims[2])
        SetClipVisible(FindUnder("hand03", m_pAnims[2]), false);
    // All animations start hidden; _InitText below then reaches _SetText, which shows the one for
    // the current type and page. Hiding them after that call would leave the page without an
    // animation.
    for (fplayer::character* anim : m_pAnims)
        SetClipVisible(anim, false);
    for (fplayer::character* hidden : {m_pBtnSure, m_pBtnSetting, m_pAutoMove, m_pBtnLeave})
        SetClipVisible(hidden, false);
    m_page = 0;
    _InitText();
    Show(false);
    return true;
}

void DlgTeach::SetTabTexts()
{
    if (!m_pMenu)
        return;
    for (int i = 0; i < kCtrlTypes; ++i) {
        fplayer::character* text = m_pTabs[i] ? FindUnder("text", m_pTabs[i]) : nullptr;
        // The tab names are the consecutive texts 78 to 83. The colour comes from m_selectedTab,
        // so that field has to be updated before this method is called.
        if (text)
            m_pMenu->SetSWFText(text, MenuText(78 + i),
                                i == m_selectedTab ? g_seleted_new_flat_font_color : g_unseleted_flat_tab_font_color);
    }
}

void DlgTeach::_InitText()
{
    SetText(m_pTitleText, MenuText(2014));
    SetTabTexts();
    _SetText(m_page);
    SetText(m_pBtnSure ? FindUnder("text", m_pBtnSure) : nullptr, MenuText(20));
}

void DlgTeach::ShowOnlyAnim(int anim)
{
    // An index outside 0 to 11 matches nothing and hides them all.
    for (int i = 0; i < kAnims; ++i)
        SetClipVisible(m_pAnims[i], i == anim);
}

void DlgTeach::_SetText(int page)
{
    // Everything on the page follows from m_ctrlType and the page, so callers set m_ctrlType
    // first. The page is a parameter and m_page is not changed here.
    SetText(m_pDetail, MenuText(DetailTextOf(m_ctrlType, page)));
    const char* description = MenuText(DescTextOf(m_ctrlType, page));
    SetText(m_pDesc, description);
    if (m_pDesc) {
        // Shorter than one and a half lines: centred.
        const float height = GetClipMember(m_pDesc, "textHeight");
        // The factor 20 brings the text height to the unit of the font size. With a font size of
        // 400 the limit is 600: a height of 25 gives 500 and is centred, a height of 35 gives 700
        // and stays left-aligned.
        const bool shortText = height * 20 < 1.5f * FontSizeOf(m_pDesc);
        SetAlignment(m_pDesc, shortText ? fplayer::edit_text_character_def::ALIGN_CENTER : fplayer::edit_text_character_def::ALIGN_LEFT);
        // The layout follows the alignment only when the text is set again.
        SetText(m_pDesc, "");
        SetText(m_pDesc, description);
    }
    ShowOnlyAnim(AnimOf(m_ctrlType, page));
    for (fplayer::character* mark : m_pPageMarks)
        SetClipFrame(mark, 0);
    // The texts and the animation clamp a bad page, but the marks are indexed directly, so this
    // range test is needed. A page outside 0 to 2 lights no mark.
    if (page >= 0 && page < kPages)
        SetClipFrame(m_pPageMarks[page], 1);
}

void DlgTeach::Show(bool show)
{
    // Cleared on showing and on hiding alike, so the mark counts for the current showing alone and
    // the last page has to be reached again next time.
    g_mapTaskFinish[kNewcomerTask] = false;
    if (show) {
        m_page = 0;
        m_swiping = false;
        _InitText();
        // Comes after the page and text reset because it loads the stored control type and then
        // writes the tab colours and page texts again for it.
        DisplaySetting();
        IGM* igm = IGM::s_instance.get();
        if (auto* stick = igm ? dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK)) : nullptr)
            stick->ShowTouchStick(false, true);
    }
    // A hide of a screen not shown leaves the hero's control alone (the game-over screen hides it).
    Hero* hero = ObjectMgr::FindHero();
    // IsShow must be read before DlgBase::Show below, while it still tells the old state. Showing
    // takes control from the hero; hiding a visible screen gives it back.
    if (hero && (show || IsShow()))
        hero->SetControl(!show);
    DlgBase::Show(show);
}

void DlgTeach::DisplaySetting()
{
    SetBtnSureVisible(false);
    char value[16] = "";
    // Only a stored value that reads as 1 switches automatic movement on. Without a lobby manager
    // or a stored entry the current flag stays.
    if (LGM::s_instance && LGM::GetLocalConfig("ingame_auto_move", value))
        _g_auto_move = std::atoi(value) == 1;
    SetClipFrame(m_pAutoMove, _g_auto_move ? 1 : 0);
    // The settings keep the type per user; an older plain entry still counts.
    int type = 0;
    // The second key is read only when the per-user one fails, so the per-user value wins when
    // both exist.
    if (settings::ReadSetting(settings::CtrlTypeKey().c_str(), type) || settings::ReadSetting("move_ctrl_type", type)) {
        for (int tab = 0; tab < kCtrlTypes; ++tab) {
            // A stored type found in no tab, such as 7, leaves the control type, the selection and
            // the tab frames as they were.
            if (s_teachCtrlTypeMap[tab] != type)
                continue;
            m_ctrlType = type;
            m_selectedTab = tab;
            for (int i = 0; i < kCtrlTypes; ++i)
                SetClipFrame(m_pTabs[i], i == tab ? 1 : 0);
            break;
        }
    }
    // Both calls depend on the loop above: the colours on m_selectedTab, the page texts on
    // m_ctrlType.
    SetTabTexts();
    _SetText(m_page);
    SetClipVisible(m_pBtnLeave, false);
}

void DlgTeach::TurnPage(bool next)
{
    if (next) {
        // Going on from the last page leaves the screen, so the method returns before any page
        // text is written. Going back from page 0 merely draws page 0 again.
        if (m_page >= kLastPage) {
            BackToLastDlg();
            return;
        }
        ++m_page;
    } else if (m_page > 0) {
        --m_page;
    }
    // Stepping back cannot land on the last page, so the task is marked only on arriving there
    // from the page before.
    if (m_page == kLastPage)
        g_mapTaskFinish[kNewcomerTask] = true;
    _SetText(m_page);
}

int DlgTeach::TabOf(const fplayer::character* ch) const
{
    for (int i = 0; i < kCtrlTypes; ++i)
        if (ch && ch == m_pTabBtns[i])
            return i;
    return -1;
}

void DlgTeach::SelectTab(int tab)
{
    // The selection is set before the tab texts, which take their colours from it. Choosing a tab
    // is a preview: the type is not written to the settings, and the next DisplaySetting loads the
    // stored one again.
    m_selectedTab = tab;
    for (int i = 0; i < kCtrlTypes; ++i)
        SetClipFrame(m_pTabs[i], i == tab ? 1 : 0);
    SetTabTexts();
    m_ctrlType = s_teachCtrlTypeMap[tab];
    m_page = 0;
    _SetText(0);
}

bool DlgTeach::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    DlgBase::onClicked(path, ch, controller, cursor);
    if (!ch)
        return true;
    if (ch == m_pArrows[0]) {
        TurnPage(false);
    } else if (ch == m_pArrows[1]) {
        TurnPage(true);
    } else if (ch == m_pBtnSetting) {
        IGM* igm = IGM::s_instance.get();
        LGM* lgm = LGM::s_instance.get();
        // While an overlay manager exists its in-game menu is the one tried; the lobby settings
        // are considered only without it. A failed cast gives null, and the click then does
        // nothing.
        DlgBase* settings = igm   ? dynamic_cast<DlgInGameMenu*>(igm->GetDlg(IGM::DLG_IN_GAME_MENU))
                            : lgm ? static_cast<DlgBase*>(dynamic_cast<DlgSetting*>(lgm->GetDlg(kLobbySettingsSlot)))
                                  : nullptr;
        // This screen hides first and passes itself on as the last dialog, so the settings know
        // where they were opened from. Settings already open are left alone.
        if (settings && !settings->IsShow()) {
            Show(false);
            settings->SetLastDlg(this);
            settings->Show(true);
        }
    } else if (ch == m_pBtnLeave) {
        Show(false);
        if (Game::IsHaveInstance())
            Game::getInstance()->ShowBackToMMDlg(this, false);
    } else if (ch == m_pAutoMove) {
        // The flag flips before the frame, the HUD refresh and the stored value, so all three
        // follow the new state. The key is the one DisplaySetting reads.
        _g_auto_move = !_g_auto_move;
        SetClipFrame(m_pAutoMove, _g_auto_move ? 1 : 0);
        if (DlgHUD* hud = MatchHud())
            hud->RefreshSpeedStopMode();
        settings::StoreSetting("ingame_auto_move", _g_auto_move ? 1 : 0);
    } else if (ch == m_pBtnSure) {
        Show(false);
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->Next();
    }
    if (const int tab = TabOf(ch); tab >= 0)
        SelectTab(tab);
    return true;
}

bool DlgTeach::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // A swipe must begin on the drag area: this press arms it and records where the distance is
    // measured from.
    if (ch && ch == m_pDrag) {
        m_swiping = true;
        m_swipeStart = cursor;
    }
    // The automatic movement switch is left out on purpose of its frames: they show on and off, so
    // a press frame would display a wrong state.
    for (fplayer::character* button : {m_pArrows[0], m_pArrows[1], m_pBtnSetting, m_pBtnLeave, m_pBtnSure})
        if (ch && ch == button)
            SetClipFrame(button, 1);
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgTeach::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    for (fplayer::character* button : {m_pArrows[0], m_pArrows[1], m_pBtnSetting, m_pBtnLeave, m_pBtnSure})
        if (ch && ch == button)
            SetClipFrame(button, 0);
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgTeach::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    const float moved = cursor.x - m_swipeStart.x;
    // A move under 2% of the screen width is not a swipe yet. The distance is cut to whole units
    // first: at a width of 1280 the limit is 25.6, so 25.9 counts as 25 and waits, while 26 turns
    // the page.
    if (float(std::abs(int(moved))) < float(SCREEN_WIDTH) * 0.02f)
        return false;
    if (!m_swiping || !ch || ch != m_pDrag)
        return true;
    if (moved < 0) {
        // Unlike the arrow, a left swipe on the last page does not close the screen. The swipe
        // stays armed here, so dragging back to the right within the same press can still turn
        // back.
        if (m_page >= kLastPage)
            return false;
        ++m_page;
        if (m_page == kLastPage)
            g_mapTaskFinish[kNewcomerTask] = true;
    } else if (m_page > 0) {
        --m_page;
    }
    _SetText(m_page);
    // One press turns one page at most.
    m_swiping = false;
    m_swipeStart = cursor;
    return true;
}

bool DlgTeach::InTeachingMatch() const
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // Either the solo teaching mode or a current tutorial of type 4 counts, but only with a match
    // HUD whose m_tutorialTip is unset.
    const bool teaching = GameMode() == kSoloTeachMode || (tuition && tuition->IsCurTuitionType(4));
    DlgHUD* hud = MatchHud();
    return teaching && hud && !hud->m_tutorialTip;
}

void DlgTeach::UpdatePageArrow()
{
    // Update calls this each time, so without this branch the arrows hidden by the reduced form
    // would come back on the next update.
    if (InTeachingMatch()) {
        SetClipVisible(m_pArrows[0], false);
        SetClipVisible(m_pArrows[1], false);
        return;
    }
    // Page 0 offers the next arrow alone, page 1 both, page 2 the back arrow alone.
    SetClipVisible(m_pArrows[0], m_page >= 1);
    SetClipVisible(m_pArrows[1], m_page <= 1);
}

void DlgTeach::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_pAnims[2])
        SetClipVisible(FindUnder("hand03", m_pAnims[2]), false);
    UpdatePageArrow();
    // Looked up with find so that asking does not add an entry to the map. The check is repeated
    // on each update for as long as the mark stands.
    if (auto done = g_mapTaskFinish.find(kNewcomerTask); done != g_mapTaskFinish.end() && done->second)
        CheckCurrentNewComerTaskCompelted();
}

void DlgTeach::SetBtnSureVisible(bool v)
{
    SetClipVisible(m_pBtnSure, v);
    const bool w = !v;
    for (fplayer::character* clip : {m_pTitle, m_pTitleText, m_commonBtns[2], m_pArrows[0], m_pArrows[1], m_pDesc,
                                     m_pDrag, m_pBtnSetting, m_pBtnLeave, m_pAutoMove})
        SetClipVisible(clip, w);
    if (m_pDlgChr) {
        SetClipVisible(FindUnder("bgtabgroup"), w);
        SetClipVisible(FindUnder("bgback"), w);
    }
    for (fplayer::character* clip : m_pTabBtns)
        SetClipVisible(clip, w);
    for (fplayer::character* clip : m_pPageMarks)
        SetClipVisible(clip, w);
    // Hidden in both forms: this undoes the loop above, which shows these three when v is false.
    // The detail text and the animations are not touched here, so they stay in the reduced form.
    for (fplayer::character* clip : {m_pBtnSetting, m_pAutoMove, m_pBtnLeave})
        SetClipVisible(clip, false);
}

void DlgTeach::SetSoloModeTeachBtnVisible()
{
    if (!IGM::s_instance || !MatchHud() || GameMode() != kSoloTeachMode || MatchHud()->m_tutorialTip)
        return;
    // Has to come after Show(true), whose DisplaySetting turns the OK button off and brings the
    // full screen back. The page comes from the tutorial, and m_page keeps its value.
    SetBtnSureVisible(true);
    const int page = SoloTeachAnimIndex();
    SetText(m_pDetail, MenuText(DetailTextOf(m_ctrlType, page)));
    ShowOnlyAnim(AnimOf(m_ctrlType, page));
}

void DlgTeach::RegisterDisplayCallback(SwfDisplayCallback callback) { RegisterBgMask(callback, 0, nullptr, nullptr); }

void DlgTeach::displayCallback(int, int, int, int, int id, eng::video::SColor*)
{
    if (id == 0)
        ShowBgMask();
}

void DlgTeach::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // The tabs, the switch, the leave button and OK are filtered out here and do not reach the
    // base class's click sound.
    if (ch && (ch == m_pArrows[0] || ch == m_pArrows[1] || ch == m_commonBtns[2] || ch == m_pBtnSetting))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

void DlgTeach::FreeTexture()
{
    // The screen loads no textures of its own; what nothing holds any more goes.
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (driver)
        driver->removeUnused();
}
