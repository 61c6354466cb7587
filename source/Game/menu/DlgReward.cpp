/*
 * Runs the reward centre: a row of tabs, one page for each, and the daily, online, rookie,
 * sign-in, first-purchase and free-reefgem contents behind them. The current tab is held in
 * m_curRewardType, and the rest follows from it: a click merely stores the new tab, and the next
 * Update lets ShowRewardStatus close the old page and open the new one. Init must find the clips
 * before the sub-dialogs and lists that use them are set up. Drawing goes through numbered
 * callbacks whose ranges are assigned in RegisterDisplayCallback and decoded in displayCallback.
 */
#include "Game/menu/DlgReward.h"

#include "Game/app/UIColors.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgSignIn.h"
#include "Game/menu/FreeReefgemList.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"

namespace {

// Indexed by reward type, like the label texts below and the m_pages and m_tabs arrays, so a new
// type needs its entry at the same position in both tables.
constexpr const char* kCentrePageNames[REWARD_TYPE_NUM] = {"bgSign", "bgreward", "bgget", "bgGrowing", "bgsuit", "bgreefgem"};
constexpr int kCentreTabLabels[REWARD_TYPE_NUM] = {1822, 1235, 1236, 1237, 1238, 141};
constexpr int kCentreClaimText = 264;
// The selected label's colour: the bytes 94, 56, 3, 255 in memory order.
constexpr uint32_t kCentreSelectedColour = 0xFF03385E;
// Same byte order as the colour above: 43, 85, 1, 255 in memory.
constexpr uint32_t kCentreSelectedFreeColour = 0xFF01552B;
constexpr int kCentreFreeListRows = 5;
// The lobby's submenu, the centre's usual return screen.
constexpr unsigned kCentreSubmenuSlot = 70;

// The free-reefgem tab has its own pair of background frames, 2 plain and 3 selected, while the
// other tabs use 1 plain and 0 selected.
int CentreUnselectedFrame(int tab)
{
    return tab == REWARD_FREE_REEFGEM ? 2 : 1;
}

int CentreSelectedFrame(int tab)
{
    return tab == REWARD_FREE_REEFGEM ? 3 : 0;
}

} // namespace

// Finds one tab's clips and puts them in the unselected state with empty labels; _InitText writes
// the real ones. A tab missing from the layout ends the setup early, so its other clips are not
// looked up.
void DlgReward::_st_reward_select_btn::init(DlgReward& centre, fplayer::character* group, int index)
{
    tab = group ? centre.FindUnder(NumberedName("bgtab%02d", index + 1).c_str(), group) : nullptr;
    if (!tab)
        return;
    button = centre.FindUnder("btn", tab);
    label = centre.FindUnder("text", tab);
    label01 = centre.FindUnder("text01", tab);
    background = centre.FindUnder("bg", tab);
    StopClipOnFrame(background, CentreUnselectedFrame(index));
    badge = centre.FindUnder("bgnewmsgbox", tab);
    SetClipVisible(badge, false);
    for (fplayer::character* t : {label, label01})
        if (t)
            centre.GetMenu()->SetSWFText(t, "", g_selected_tab_font_color);
}

DlgReward::DlgReward(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
    m_initChildName = "btn";
}

// The login slots' models are let go here, before the slots themselves are destroyed.
DlgReward::~DlgReward()
{
    for (_st_login_reward& slot : m_loginSlots)
        slot.DropModel();
}

bool DlgReward::Init()
{
    DlgBase::Init();
    m_pRookieDrag = FindUnder("bgGrowingreward.btnscroll");
    m_pRookieBar = FindUnder("bgScrollbargroup01.btnBar");
    m_pClose = FindUnder("btnWindowClose");
    StopClipOnFrame(m_pClose, 0);
    SetClipVisible(FindUnder("bglvgift"), false);
    SetClipVisible(FindUnder("bgonlinereward"), false);
    // All pages start hidden; ShowRewardStatus later makes the current one visible.
    for (int tab = 0; tab < REWARD_TYPE_NUM; ++tab) {
        m_pages[tab] = FindUnder(kCentrePageNames[tab]);
        SetClipVisible(m_pages[tab], false);
    }
    fplayer::character* tabGroup = FindUnder("bgtabgroup01");
    for (int tab = 0; tab < REWARD_TYPE_NUM; ++tab)
        m_tabs[tab].init(*this, tabGroup, tab);
    SetClipVisible(FindUnder("bgtabgroup02"), false);
    StopClipOnFrame(FindUnder("bgSure"), 24);
    m_pSure = FindUnder("bgSure.animSure.btnSure01");
    m_pSureAnim = FindUnder("bgSure.animSure");
    m_pSureText = m_pSure ? FindUnder("txtSure", m_pSure) : nullptr;
    // The text may lie under the button or beside it in the animation, so the second place is
    // tried when the first gives nothing.
    if (!m_pSureText)
        m_pSureText = FindUnder("bgSure.animSure.txtSure");
    SetClipVisible(m_pSure, false);
    SetClipVisible(FindUnder("btnSure"), false);
    SetClipVisible(FindUnder("btnCancel"), false);
    SetClipVisible(m_pages[REWARD_SIGNIN], false);
    m_pFreeList = new FreeReefgemList(m_pMenu, "getreefgem", this, kCentreFreeListRows);
    m_pFreeList->Init();
    InitDailyReward();
    InitFirstConsume();
    InitRewardOnline();
    InitContentRewardSlot();
    InitRookieReward();
    // Has to be found before the sign-in dialog is created, because that dialog takes it as an
    // argument; SignInWindowOpen later reads the same clip to block clicks.
    m_pWindow = FindUnder("bgwindow");
    SetClipVisible(m_pWindow, false);
    m_pSignIn = new DlgSignIn(m_pMenu, "bgSign", this, m_pWindow);
    m_pSignIn->Init();
    SetClipVisible(FindUnder("bgNotice"), false);
    Show(false);
    m_onlineBook.m_pTouchArea = m_pages[REWARD_ONLINE] ? FindUnder("btnscroll", m_pages[REWARD_ONLINE]) : nullptr;
    m_rookieBook.m_pTouchArea = m_pRookieDrag;
    m_rookieBook.m_pBarButton = m_pRookieBar;
    return true;
}

// Writes the text again along with the colour, on both label clips. The tab is used as an index
// unchecked, so callers must pass one from 0 to REWARD_TYPE_NUM - 1.
void DlgReward::SetTabLabels(int tab, const eng::video::SColor& colour)
{
    const char* text = MenuText(kCentreTabLabels[tab]);
    for (fplayer::character* t : {m_tabs[tab].label, m_tabs[tab].label01})
        if (t)
            m_pMenu->SetSWFText(t, text, colour);
}

void DlgReward::_InitText()
{
    // Paints the selected tab as unselected too, so its colour has to be put back afterwards; Show
    // does that by calling ShowRewardStatus next.
    for (int tab = 0; tab < REWARD_TYPE_NUM; ++tab)
        SetTabLabels(tab, g_unseleted_flat_tab_font_color);
    // The clip has one frame per language, chosen by the language number.
    if (m_tabs[REWARD_FREE_REEFGEM].tab)
        StopClipOnFrame(FindUnder("bgfree", m_tabs[REWARD_FREE_REEFGEM].tab), CStringManager::m_nLanguage);
    // No tab may be chosen yet, for instance while Init runs, and then the old title stays.
    if (m_curRewardType >= 0 && m_curRewardType < REWARD_TYPE_NUM)
        m_title = MenuText(kCentreTabLabels[m_curRewardType]);
    DlgBase::_InitText();
    for (int slot = 0; slot < kLoginSlots; ++slot) {
        // Slots are stored from 0 but set up from 1: the first one is passed as 1.
        m_loginSlots[slot].InitReward(*this, slot + 1);
        if (m_loginSlots[slot].button)
            SetText(FindUnder("text", m_loginSlots[slot].button), MenuText(kCentreClaimText));
    }
    if (m_pages[REWARD_ROOKIE])
        SetClipVisible(FindUnder("txttitle", m_pages[REWARD_ROOKIE]), false);
    for (ContentRewardSlot& row : m_onlineRows)
        SetText(row.m_pBtnText, MenuText(kCentreClaimText));
}

void DlgReward::Show(bool show)
{
    if (show) {
        if (m_curRewardType == REWARD_SIGNIN && m_pSignIn)
            m_pSignIn->Show(true);
        // Opening without a chosen tab lands on the online rewards.
        if (m_curRewardType == REWARD_NONE)
            m_curRewardType = REWARD_ONLINE;
        CheckRewardStatus();
        // The texts come before the status: _InitText colours all labels as unselected, and
        // ShowRewardStatus then colours the current one.
        _InitText();
        ShowRewardStatus();
        DlgBase::Show(true);
        return;
    }
    // With no tab marked as selected, the next opening goes through ShowRewardStatus in full and
    // fills the page anew, even if the tab is the same.
    for (int tab = 0; tab < REWARD_TYPE_NUM; ++tab)
        DeselectTab(tab);
    if (m_pSignIn)
        m_pSignIn->Show(false);
    if (LGM* lgm = LGM::s_instance.get())
        if (DlgBase* submenu = lgm->GetDlg(kCentreSubmenuSlot); submenu && submenu->IsShow())
            submenu->Show(false);
    DlgBase::Show(false);
}

// Opens the centre on a given tab. The tab must be stored before Show, which reads it to choose
// the page; on hiding it is ignored and the last tab is kept.
void DlgReward::ShowDlgReward(bool show, int tab)
{
    if (show) {
        m_curRewardType = tab;
        for (int t = 0; t < REWARD_TYPE_NUM; ++t)
            SetTabLabels(t, g_unseleted_flat_tab_font_color);
    }
    Show(show);
}

void DlgReward::DeselectTab(int tab)
{
    m_tabs[tab].selected = false;
    StopClipOnFrame(m_tabs[tab].background, CentreUnselectedFrame(tab));
    SetClipVisible(m_pages[tab], false);
}

void DlgReward::Update(int ms)
{
    DlgBase::Update(ms);
    // Running this on each update is what carries out a tab change, so code that wants another
    // page need only set m_curRewardType.
    ShowRewardStatus();
    m_nLoginClickTime += ms;
}

// Brings the tabs and pages in line with m_curRewardType. When the current tab is already marked
// it returns at once, which keeps the call from Update cheap and stops a page from being refilled
// on each frame.
void DlgReward::ShowRewardStatus()
{
    const int cur = m_curRewardType;
    if (cur < 0 || cur >= REWARD_TYPE_NUM || m_tabs[cur].selected)
        return;
    for (int tab = 0; tab < REWARD_TYPE_NUM; ++tab)
        if (m_tabs[tab].selected) {
            DeselectTab(tab);
            // One tab at most is marked at a time, so the search ends at the first.
            break;
        }
    // Marked before the page is checked, so a tab without a page is not tried again on each
    // update.
    m_tabs[cur].selected = true;
    StopClipOnFrame(m_tabs[cur].background, CentreSelectedFrame(cur));
    if (!m_pages[cur])
        return;
    SetClipVisible(m_pages[cur], true);
    switch (cur) {
    // The calendar is drawn as its tab opens, not only at the next tap on the page.
    case REWARD_SIGNIN:
        if (m_pSignIn)
            m_pSignIn->Show(true);
        break;
    case REWARD_DAILY_LOGIN: ShowCurrentDailyLoginReward(); break;
    case REWARD_ONLINE: ShowRewardOnline(); break;
    case REWARD_ROOKIE: ShowRookieReward(); break;
    case REWARD_FIRST_CONSUME: ShowFirstConsume(); break;
    case REWARD_FREE_REEFGEM:
        if (m_pFreeList)
            m_pFreeList->Show(true);
        break;
    default: break;
    }
    ShowBtnReceiveStatus();
}

void DlgReward::ShowBtnReceiveStatus()
{
    if (!m_pSure || !m_pSureAnim || !m_pSureText)
        return;
    const int cur = m_curRewardType;
    // The shared confirm button belongs to the first-purchase page and is hidden on the others.
    SetClipVisible(m_pSure, cur == REWARD_FIRST_CONSUME);
    if (cur == REWARD_FIRST_CONSUME)
        StopClipOnFrame(m_pSureAnim, 0);
    if (cur < 0 || cur >= REWARD_TYPE_NUM)
        return;
    // Gives the open tab its selected colour, after _InitText or onClicked has painted all labels
    // as unselected.
    SetTabLabels(cur, eng::video::SColor(cur == REWARD_FREE_REEFGEM ? kCentreSelectedFreeColour : kCentreSelectedColour));
}

// Counts what can be collected: the login reward, each tier with status 1, and today's sign-in. An
// untaken login reward, two such tiers and a sign-in already done make 3.
bool DlgReward::CheckRewardStatus()
{
    m_nRechargeRewardCount = 0;
    int count = m_bLoginRewardTaken ? 0 : 1;
    for (const RechargeInfo& tier : m_rechargeTiers)
        if (tier.status == 1) {
            ++m_nRechargeRewardCount;
            ++count;
        }
    if (!IsTodayCheckIn())
        ++count;
    // Compared before the new count is stored, otherwise the two would be equal and no change
    // would be seen.
    m_bRewardCountChanged = count != m_nRewardCount;
    m_nRewardCount = count;
    return true;
}

bool DlgReward::IsTodayCheckIn() const
{
    // Without the sign-in dialog the answer is false, and CheckRewardStatus then counts the
    // sign-in as open.
    return m_pSignIn && m_pSignIn->IsTodayCheckIn();
}

bool DlgReward::SignInWindowOpen() const
{
    return m_pWindow && m_pWindow->m_visible;
}

bool DlgReward::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    if (ch == m_pClose) {
        StopClipOnFrame(m_pClose, 1);
        return true;
    }
    if (ch == m_pSure) {
        // A button on frame 2 keeps that frame through press and release, so touching it does not
        // change its look; the press is still taken.
        if (m_pSureAnim && m_pSureAnim->get_current_frame() != 2)
            StopClipOnFrame(m_pSureAnim, 1);
        return true;
    }
    for (_st_login_reward& slot : m_loginSlots)
        if (ch == slot.button) {
            if (slot.button->get_current_frame() != 2)
                StopClipOnFrame(slot.button, 1);
            return true;
        }
    return false;
}

bool DlgReward::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    if (ch == m_pClose) {
        StopClipOnFrame(m_pClose, 0);
        return true;
    }
    if (ch == m_pSure) {
        if (m_pSureAnim && m_pSureAnim->get_current_frame() != 2)
            StopClipOnFrame(m_pSureAnim, 0);
        return true;
    }
    for (_st_login_reward& slot : m_loginSlots)
        if (ch == slot.button) {
            if (slot.button->get_current_frame() != 2)
                StopClipOnFrame(slot.button, 0);
            return true;
        }
    return false;
}

bool DlgReward::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgReward::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // While the sign-in window is open it swallows the click, so tabs and the close button behind
    // it do not react.
    if (SignInWindowOpen())
        return true;
    for (int tab = 0; tab < REWARD_TYPE_NUM; ++tab)
        if (ch && ch == m_tabs[tab].button) {
            if (!m_tabs[tab].selected) {
                // Only the choice changes here; the old page stays until the next Update, where
                // ShowRewardStatus finds the new tab unmarked and switches. A tap on the open tab
                // is taken without effect.
                m_curRewardType = tab;
                for (int t = 0; t < REWARD_TYPE_NUM; ++t)
                    SetTabLabels(t, g_unseleted_flat_tab_font_color);
            }
            return true;
        }
    if (ch && ch == m_pClose) {
        BackToLastDlg();
        return true;
    }
    // Clicks that hit neither a tab nor the close button go to the open page. The types not listed
    // here report the click as not taken.
    switch (m_curRewardType) {
    case REWARD_FIRST_CONSUME: return onClickedFirstConsume(path, ch, controller, cursor);
    case REWARD_DAILY_LOGIN: return onClickedDailyReward(path, ch, controller, cursor);
    case REWARD_SIGNIN:
        if (m_pSignIn)
            m_pSignIn->Show(true);
        return true;
    default: return false;
    }
}

void DlgReward::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int slot = 0; slot < kLoginSlots; ++slot)
        AddDisplayCallback(callback, m_loginSlots[slot].draw, slot);
    // Both preview clips lie in the sign-in window, but their numbers are registered here and
    // displayCallback hands them to the sign-in dialog.
    if (m_pWindow) {
        AddDisplayCallback(callback, FindUnder("bg02.displaycallback", m_pWindow), kSignInPreviewIds[0]);
        AddDisplayCallback(callback, FindUnder("bg02.displaycallback01", m_pWindow), kSignInPreviewIds[1]);
    }
    for (int row = 0; row < kRookieRows; ++row)
        for (int k = 0; k < kRookieRewards; ++k)
            AddDisplayCallback(callback, m_rookieRows[row].draw[k], kRookieFirstId + 4 * row + k);
    if (m_pSignIn)
        m_pSignIn->RegisterDisplayCallback(callback);
}

void DlgReward::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // Login slots use their own index as the number, from 0 up, so the other ranges must start
    // above kLoginSlots - 1.
    if (id >= 0 && id < kLoginSlots) {
        DrawLoginSlot(id, x, y, w, h, colour);
        return;
    }
    if (id == kSignInPreviewIds[0] || id == kSignInPreviewIds[1]) {
        if (m_pSignIn)
            m_pSignIn->DrawPreview(x, y, w, h);
        return;
    }
    // Taken relative to the first rookie number; with four rewards in a row, 6 means row 1, place
    // 2. Numbers outside the block draw nothing.
    const int rookie = id - kRookieFirstId;
    if (rookie < 0 || rookie >= kRookieRows * kRookieRewards)
        return;
    _st_reward_rookie& row = m_rookieRows[rookie / kRookieRewards];
    const int k = rookie % kRookieRewards;
    DrawRookieReward(row.preview[k], row.draw[k], x, y, w, h, colour);
}
