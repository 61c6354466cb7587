/*
 * Binds the friend screen to its clip tree and switches it between three views: adding players,
 * marriage and friends. Init() has to run first, since it finds the clips, creates the edit box
 * and binds the grid rows that the other methods use. Show() picks a view and hands it to
 * ShowUI(), which sets visibility and title and asks for recommended players or sets up the friend
 * book. Update() then keeps the books, the typed name, the badge and the counter current. Clip
 * visibility is state as well: the arrows and the back step read m_pAddPlayerPanel rather than
 * m_curView.
 */
#include "Game/menu/DlgFriendList.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "eng/IDevice.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace {

constexpr int kNotInMatch = 330;
// These three masks split CMarriageMgr::m_state: the low 16 bits count proposals, bit 16 hides the
// badge and bit 21 asks Update() to redraw it. For example 0x200003 means three proposals that are
// still to be drawn.
constexpr uint32_t kBadgeChanged = 1u << 21;
constexpr uint32_t kDivorceState = 1u << 16;
constexpr uint32_t kProposalMask = 0xFFFF;
// Used as the limit for SetMaxLen(), so it bounds the length of the typed name and not the size of
// the field.
constexpr int kNameFieldWidth = 32;

// A null parent gives null instead of a search, so a lookup below a clip that was not found also
// ends in null.
fplayer::character* Child(const char* path, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(path, parent) : nullptr;
}

// The pointer leads into the session object and is good only as long as the session is. The
// methods here fetch it again for each use instead of keeping it, and check it for null.
vkrn::vkrn_client* ListClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

// Without a session the player counts as outside a match.
bool PlayerInMatch()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->IsCurUserInGame();
}

bool WaitingRoomShown()
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* waiting = lgm ? lgm->GetDlg(LGM::DLG_WAITING) : nullptr;
    return waiting && waiting->IsShow();
}

void SetVisibleIfDiffers(fplayer::character* clip, bool visible)
{
    if (clip && clip->m_visible != visible)
        clip->m_visible = visible;
}

} // namespace

// In a match the answer is false even if the message box cannot be found; only the notice is lost
// then.
bool IsCanAccessReefgem()
{
    if (!PlayerInMatch())
        return true;
    CGM* cgm = CGM::s_instance.get();
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
        box->ShowMsg(CStringManager::GetString(kNotInMatch), nullptr, 10, 2, 1, false, false, true, false, false, "",
                     "", false, false);
    return false;
}

DlgFriendList::DlgFriendList(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgFriendList::~DlgFriendList() = default;

// Shows a string in the same box and with the same settings as IsCanAccessReefgem(). The cast
// gives null for a missing dialog or one of another type, and nothing is shown.
void DlgFriendList::Notice(int textId)
{
    CGM* cgm = CGM::s_instance.get();
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
        box->ShowMsg(CStringManager::GetString(textId), nullptr, 10, 2, 1, false, false, true, false, false, "", "",
                     false, false);
}

// The order of steps matters. FindClips() fills the members that the position calls, MakeEditBox()
// and BindGrids() read, and the rows must be bound before _InitText() writes their captions.
bool DlgFriendList::Init()
{
    DlgBase::Init();
    // Found ahead of FindClips(), which looks up many clips below this panel and would get null
    // for all of them if it were not set yet.
    m_pAddPlayerPanel = FindUnder("modeaddplayer");
    SetClipVisible(m_pAddPlayerPanel, false);
    m_pMarry = new DlgMarry(m_pMenu, "bgmarrygroup", this);
    m_pMarry->Init();
    FindClips();
    // Both spellings are used in this class: FindClips() takes the caption from bgCamera, while
    // the channel check below hides bgcamera.
    RegisterChNewPos(FindUnder("bgcamera"), ADJUST_TOP_RIGHT);
    RegisterChNewPos(FindUnder("bgCamera"), ADJUST_TOP_RIGHT);
    RegisterChNewPos(FindUnder("bgback"), ADJUST_TOP_LEFT);
    RegisterChNewPos(m_pBtnLeft, ADJUST_LEFT);
    RegisterChNewPos(m_pBtnRight, ADJUST_RIGHT);
    RegisterChNewPos(FindUnder("bgonlinefriend"), ADJUST_TOP_RIGHT);
    MakeEditBox();
    BindGrids();
    if (fplayer::character* bar = FindUnder("bghallbar"); bar && m_pMenu) {
        m_pMenuBar = std::make_unique<MenuBar>(this, bar, m_pMenu, nullptr, 2);
        m_pMenuBar->Init();
    }
    if (m_pMenuBar)
        m_pMenuBar->InitText();
    // SetWeiboBtnType() tests the same channel to hide the four network buttons.
    if (_app_sale_channel == "android_tencent") {
        SetClipVisible(FindUnder("bgcamera"), false);
        SetClipVisible(m_pTxtCamera, false);
    }
    _InitText();
    // This runs the override, so it also empties the edit box and closes the marriage editor. Both
    // exist by now.
    Show(false);
    m_recommendBook.m_pTouchArea = m_pRecommendScroll;
    m_friendBook.m_pTouchArea = m_pFriendScroll;
    return true;
}

void DlgFriendList::FindClips()
{
    m_pTxtMyFriend = FindUnder("txtmyfriend");
    m_pBtnFriend01 = FindUnder("btnFriend01");
    m_pBtnFriend02 = FindUnder("btnFriend02");
    m_pTxtMyFriendTab = Child("txtmyfriend", m_pBtnFriend02);
    SetClipVisible(Child("bgmyfriendgreen", m_pBtnFriend01), false);
    m_pBtnAdd = FindUnder("btnAdd");
    m_pTxtAddCaption = Child("txtmyfriend", m_pBtnAdd);
    m_pTxtBack = FindUnder("bgback.txtopenroom");
    m_pFriendGroup = FindUnder("group");
    m_pMask = FindUnder("mask");
    m_pTxtSearchHint = FindUnder("txtaddfriend");
    m_pProposalBadge = FindUnder("bgheart");
    m_pBtnLeft = FindUnder("btnleft");
    m_pBtnRight = FindUnder("btnright");
    m_pBtnSearch = FindUnder("btnsearch");
    m_pBtnNameField = FindUnder("btnchatIcon");
    m_pTxtNameField = Child("text", m_pBtnNameField);
    m_pBtnDelete = FindUnder("btndelete");
    m_pBtnMail = Child("btnmail", m_pAddPlayerPanel);
    m_pBtnSina = Child("btnsina", m_pAddPlayerPanel);
    m_pBtnTencent = Child("btntengxun", m_pAddPlayerPanel);
    m_pBtnFacebook = Child("btnfacebook", m_pAddPlayerPanel);
    m_pBtnTwitter = Child("btntwitter", m_pAddPlayerPanel);
    m_pBtnCamera = FindUnder("btncamera");
    m_pBgCamera01 = FindUnder("bgcamera01");
    m_pTxtCamera = FindUnder("bgCamera.txtopenroom");
    m_pFriendScroll = FindUnder("marry.btnScroll");
    m_pInviteAreaRoot = Child("bginvitation", m_pAddPlayerPanel);
    // Two members for one clip: hiding or showing either affects both, and the later call wins.
    // ShowUI() relies on this order when it first hides m_pInviteArea and then shows
    // m_pInviteAreaRoot for the recommended tab.
    m_pInviteArea = m_pInviteAreaRoot;
    m_pRecommendScroll = Child("btnScroll", m_pAddPlayerPanel);
    m_pSearchTip = Child("bgtip", m_pAddPlayerPanel);
    m_pBtnTab01 = Child("btntab01", m_pAddPlayerPanel);
    m_pBtnTab02 = Child("btntab02", m_pAddPlayerPanel);
    m_pTxtOnline = FindUnder("bgonlinefriend.text");
    SetClipVisible(m_pProposalBadge, false);
    SetClipVisible(m_pBtnDelete, false);
    for (fplayer::character* clip : {m_pBgCamera01, m_pBtnMail, m_pBtnSearch, m_pFriendGroup, m_pBtnAdd, m_pBtnLeft,
                                     m_pBtnRight, m_pInviteArea, m_pBtnTab01, m_pBtnTab02, m_pBtnSina, m_pBtnTencent,
                                     m_pBtnFacebook, m_pBtnTwitter})
        StopClipOnFrame(clip, 0);
    // These start hidden. ShowUI() and UpdateArrows() bring back the ones that a view needs.
    for (fplayer::character* clip : {Child("bgmyfriendgray", m_pBtnAdd), m_pFriendScroll, m_pFriendGroup,
                                     FindUnder("bgblue"), m_pSearchTip, m_pInviteAreaRoot, m_pBtnLeft, m_pBtnRight})
        SetClipVisible(clip, false);
}

// The native edit box over the name field, made taller when the field is short.
void DlgFriendList::MakeEditBox()
{
    fplayer::character* field = m_pTxtNameField;
    const float s = scaling_Y_swf;
    const float tx = field ? float(GetCharacterWorldPosX(field)) : 0.0f;
    const float ty = field ? float(GetCharacterWorldPosY(field)) : 0.0f;
    // SWF geometry is counted in twips, 20 to a pixel. The size is multiplied by 20 here and
    // divided by 20 again below, so in the end only the scale s changes it.
    const float fw = GetClipMember(field, "_width") * 20.0f;
    const float fh = GetClipMember(field, "_height") * 20.0f;
    // Adding 0.5 before the cast rounds a positive value to the nearest pixel instead of cutting
    // it off.
    const int x = int(tx * s + res_2_screen_offset_X_swf + 0.5f);
    int y = int(ty * s + res_2_screen_offset_Y_swf + 0.5f);
    const int w = int(fw / 20.0f * s + 0.5f);
    int h = int(fh / 20.0f * s + 0.5f);
    // The box grows to twice the field height, but to no more than 50, and moves up by half the
    // gain to stay centred. A height of 18 becomes 36 with y moved up by 9; 40 becomes 50 with y
    // moved up by 5; 60 stays as it is because 50 is not above it.
    const int tall = std::min(2 * h, 50);
    if (h < tall) {
        y -= (tall - h) / 2;
        h = tall;
    }
    // A field with no size still yields a box of one by one pixel.
    m_pEditBox = std::make_unique<CCustomEditBox>(x, y, std::max(w, 1), std::max(h, 1), false, false, false);
    m_pEditBox->SetMaxLen(kNameFieldWidth);
}

void DlgFriendList::BindGrids()
{
    // Emptied first, so that binding again does not append the same rows twice.
    m_friendRows.clear();
    for (int n = 1; n <= kFriendRows; ++n) {
        char path[48];
        std::snprintf(path, sizeof path, "animegroup.Item%02d", n);
        fplayer::character* row = Child(path, m_pFriendGroup);
        // A missing row is skipped and leaves no gap, so an index in the vector need not match the
        // number in the clip name: without Item03, Item04 ends up at index 2.
        if (!row)
            continue;
        _st_Item_List list;
        list.m_pRow = row;
        list.m_itemA.Init(Child("bg01.bgItem", row), m_pMenu);
        list.m_itemB.Init(Child("bg02.bgItem", row), m_pMenu);
        m_friendRows.push_back(list);
    }
    m_recommendRows.clear();
    // Same scheme as above, but the clips hang below the add-player panel and the entries are set
    // up with InitRecommend().
    for (int n = 1; n <= kRecommendRows; ++n) {
        char path[48];
        std::snprintf(path, sizeof path, "bgItemgroup%02d", n);
        fplayer::character* row = Child(path, m_pAddPlayerPanel);
        if (!row)
            continue;
        _st_Item_List list;
        list.m_pRow = row;
        list.m_itemA.InitRecommend(Child("Item01", row), m_pMenu);
        list.m_itemB.InitRecommend(Child("Item02", row), m_pMenu);
        m_recommendRows.push_back(list);
    }
}

void DlgFriendList::Release()
{
    if (s_engDevice)
        if (eng::video::IVideoDriver* driver = s_engDevice->getVideoDriver())
            driver->removeUnused();
    DlgBase::Release();
    // Cleared after the base release, so that the null checks in Update(), Show() and
    // BackToLastDlg() skip the marriage group from here on.
    m_pMarry = nullptr;
}

// Runs in Init() and again on each Show(true), so captions are read anew from the string table
// whenever the screen opens.
void DlgFriendList::_InitText()
{
    m_title = CStringManager::GetString(494);
    DlgBase::_InitText();
    SetText(m_pTxtBack, CStringManager::GetString(84));
    SetText(m_pTxtCamera, CStringManager::GetString(752));
    SetText(FindUnder("txtslash"), "/");
    SetText(m_pTxtMyFriend, CStringManager::GetString(494));
    SetText(m_pTxtMyFriendTab, CStringManager::GetString(495));
    SetText(Child("text", m_pBtnSearch), CStringManager::GetString(549));
    SetText(m_pTxtSearchHint, CStringManager::GetString(550));
    // Each tab carries its caption in two clips. Both get the same string, and ShowTabButton()
    // later colours both.
    for (const char* name : {"text", "text01"}) {
        SetText(Child(name, m_pBtnTab01), CStringManager::GetString(1975));
        SetText(Child(name, m_pBtnTab02), CStringManager::GetString(1974));
    }
    SetText(FindUnder("txtaddfriend01"), CStringManager::GetString(540));
    SetText(FindUnder("txtplayername"), CStringManager::GetString(926));
    const std::pair<fplayer::character*, int> buttons[] = {
        {m_pBtnSina, 559}, {m_pBtnTencent, 560}, {m_pBtnFacebook, 561}, {m_pBtnTwitter, 562}, {m_pBtnMail, 1982}};
    for (const auto& [button, text] : buttons)
        SetText(Child("text", button), CStringManager::GetString(text));
    SetText(m_pTxtAddCaption, CStringManager::GetString(531));
    // Only the visible field is emptied; m_searchName keeps the last name taken.
    SetText(m_pTxtNameField, "");
    SetText(m_pTxtOnline, "");
    for (_st_Item_List& row : m_recommendRows) {
        row.m_itemA.initRecommendText();
        row.m_itemB.initRecommendText();
    }
    UpdateBeProposedNumber();
}

// Opening closes the guild dialogs, takes control from the hero and chooses a view. Hiding
// discards unfinished input. The menu bar, the tuition page and the base call at the end serve
// both cases.
void DlgFriendList::Show(bool show)
{
    if (show) {
        if (CGM* cgm = CGM::s_instance.get())
            for (unsigned slot : {CGM::DLG_GUILD_CREAT, CGM::DLG_GUILD_LIST, CGM::DLG_GUILD_HOMEPAGE})
                if (DlgBase* guild = cgm->GetDlg(slot); guild && guild->IsShow())
                    guild->Show(false);
        if (CGameSession* session = CGameSession::s_instance.get())
            if (Hero* hero = session->GetHero())
                hero->SetControl(false);
        StopClipOnFrame(m_pFriendGroup, 0);
        StopClipOnFrame(m_pBtnSearch, 0);
        m_bSearchArmed = true;
        SetClipVisible(Child("bgmyfriendgray", m_pBtnAdd), PlayerInMatch());
        _InitText();
        // _InitText() has just blanked the counter. No real count equals -1, so the next
        // UpdateFriendNumState() writes the text even if the numbers have not changed.
        m_shownOnline = m_shownTotal = -1;
        // A requested view wins and is used up. Otherwise the view from last time stays, and only
        // a first opening looks at the friend count: two friends or a visible waiting room lead to
        // the friends view, while one friend or none, or no session, leads to adding players.
        if (m_targetView != VIEW_NONE) {
            m_curView = m_targetView;
            m_targetView = VIEW_NONE;
        } else if (m_curView == VIEW_NONE) {
            vkrn::vkrn_client* client = ListClient();
            const uint32_t friends = client ? client->GetFriendCount() : 0;
            m_curView = friends > 1 || WaitingRoomShown() ? VIEW_FRIENDS : VIEW_ADD_PLAYER;
        }
        ShowUI(m_curView);
    } else {
        if (m_pEditBox) {
            // Whatever was being typed is thrown away here. With the ended flag cleared and the
            // box inactive, Update() does not call TakeTypedName(), and m_searchName stays as it
            // was.
            m_pEditBox->ClearEditEnded();
            m_pEditBox->SetActive(false);
            m_pEditBox->SetValue("");
        }
        if (m_pMarry)
            m_pMarry->CloseEditor();
    }
    if (m_pMenuBar)
        m_pMenuBar->Update(0);
    // The tuition page is set to the opposite of this screen, so that the two are not up together.
    CGM* cgm = CGM::s_instance.get();
    if (auto* tuition = cgm ? dynamic_cast<DlgTuition*>(cgm->GetDlg(CGM::DLG_TUITION)) : nullptr)
        tuition->SetTuitionPageVisible(!show);
    DlgBase::Show(show);
}

// Switches the view at once, whether or not the dialog is shown. Each branch both hides what the
// other views use and shows its own clips, so a new clip needs a line in every branch.
void DlgFriendList::ShowUI(int view)
{
    m_curView = view;
    vkrn::vkrn_client* client = ListClient();
    fplayer::character* online = FindUnder("bgonlinefriend");
    fplayer::character* blue = FindUnder("bgblue");
    fplayer::character* rows = Child("animegroup", m_pFriendGroup);
    if (view == VIEW_ADD_PLAYER) {
        SetClipVisible(online, false);
        ShowTabButton();
        SetClipVisible(m_pAddPlayerPanel, true);
        for (fplayer::character* clip : {m_pInviteArea, m_pFriendScroll, m_pFriendGroup, rows})
            SetClipVisible(clip, false);
        SetClipVisible(blue, true);
        // Sent for either tab. A list that comes in while the recommended tab is not selected is
        // dropped by ReceiveRecommendFriends().
        if (client)
            client->RequestRecommendedFriends(kRecommendCount);
        if (m_pMarry)
            m_pMarry->Show(false);
        if (m_bRecommendTab) {
            m_title = CStringManager::GetString(539);
            SetClipVisible(m_pRecommendScroll, true);
            SetClipVisible(m_pInviteAreaRoot, true);
            // The old entries are hidden until a new list arrives, so players from the last
            // request are not shown in the meantime.
            for (_st_Item_List& row : m_recommendRows) {
                SetClipVisible(row.m_itemA.m_pClip, false);
                SetClipVisible(row.m_itemB.m_pClip, false);
            }
            SetWeiboBtnType(false);
            // The recommended view asks once more: two requests in all.
            if (client)
                client->RequestRecommendedFriends(kRecommendCount);
        } else {
            m_title = CStringManager::GetString(530);
            SetClipVisible(m_pRecommendScroll, false);
            SetClipVisible(m_pInviteAreaRoot, false);
            SetWeiboBtnType(true);
        }
    } else if (view == VIEW_MARRIAGE) {
        SetClipVisible(online, false);
        m_title = CStringManager::GetString(1623);
        for (fplayer::character* clip : {m_pAddPlayerPanel, m_pInviteArea, m_pFriendScroll, m_pFriendGroup, rows})
            SetClipVisible(clip, false);
        SetClipVisible(blue, true);
        if (m_pMarry) {
            fplayer::character* players = m_pMarry->PlayerGroup();
            if (players && players->m_visible)
                players->m_visible = false;
            m_pMarry->Show(true);
        }
    } else if (view == VIEW_FRIENDS) {
        SetClipVisible(online, true);
        m_title = CStringManager::GetString(494);
        SetClipVisible(m_pAddPlayerPanel, false);
        for (fplayer::character* clip : {m_pFriendScroll, m_pFriendGroup, rows, blue})
            SetClipVisible(clip, true);
        // A repeated call with VIEW_FRIENDS is not free of effects: it sends the action log and
        // sets up the book again.
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(8);
        InitFriendBook();
        if (m_pMarry)
            m_pMarry->Show(false);
    } else {
        // For a value outside the three views the clips and the title stay as they were, although
        // m_curView already holds that value.
        return;
    }
    SetText(m_pTitleText, m_title.c_str());
}

void DlgFriendList::ShowTabButton()
{
    // Both tabs go to frame 0, and the last line moves the unselected one to frame 1.
    StopClipOnFrame(m_pBtnTab02, 0);
    StopClipOnFrame(m_pBtnTab01, 0);
    fplayer::character* selected = m_bRecommendTab ? m_pBtnTab01 : m_pBtnTab02;
    fplayer::character* other = m_bRecommendTab ? m_pBtnTab02 : m_pBtnTab01;
    for (const char* name : {"text", "text01"}) {
        // SetSWFText() takes text and colour together, so the clip's own text is read and written
        // back to change the colour alone. A null text becomes an empty string.
        if (fplayer::character* t = Child(name, selected); t && m_pMenu)
            m_pMenu->SetSWFText(t, RoradeVO::GetText(t) ? RoradeVO::GetText(t) : "", eng::video::SColor(0));
        if (fplayer::character* t = Child(name, other); t && m_pMenu)
            m_pMenu->SetSWFText(t, RoradeVO::GetText(t) ? RoradeVO::GetText(t) : "", g_unselected_tab_font_color);
    }
    StopClipOnFrame(other, 1);
}

// With show true, mail appears together with one pair of networks: Sina and Tencent, or Facebook
// and Twitter. The region "tw" loses Twitter. With show false all five buttons are hidden.
void DlgFriendList::SetWeiboBtnType(bool show)
{
    SetClipVisible(m_pBtnMail, show);
    const bool sina = show && vkrn::snsUseSinaWeibo();
    const bool west = show && !vkrn::snsUseSinaWeibo();
    SetClipVisible(m_pBtnSina, sina);
    SetClipVisible(m_pBtnTencent, sina);
    SetClipVisible(m_pBtnFacebook, west);
    SetClipVisible(m_pBtnTwitter, _app_release_region == "tw" ? false : west);
    // Comes last because it overrides the choice above. The mail button is not in the list and
    // keeps its state.
    if (_app_sale_channel == "android_tencent")
        for (fplayer::character* button : {m_pBtnSina, m_pBtnTencent, m_pBtnFacebook, m_pBtnTwitter})
            SetClipVisible(button, false);
}

void DlgFriendList::UpdateBeProposedNumber()
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    const uint32_t state = marriage ? marriage->m_state : 0;
    // The flag beats the count: 0x10002 hides the badge although two proposals are counted.
    // Without a manager the state is 0, which hides the badge through the zero count below.
    if (state & kDivorceState) {
        SetClipVisible(m_pProposalBadge, false);
        return;
    }
    const int proposals = int(state & kProposalMask);
    SetText(Child("text", m_pProposalBadge), std::to_string(proposals).c_str());
    SetClipVisible(m_pProposalBadge, proposals != 0);
}

void DlgFriendList::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_pMenuBar)
        m_pMenuBar->Update(ms);
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    // While the marriage group is open the changed bit is left set, so the badge is redrawn on the
    // first update after the group closes. Only that bit is cleared, as the rest of m_state holds
    // the count and the divorce flag.
    if (marriage && !(m_pMarry && m_pMarry->IsShow()) && (marriage->m_state & kBadgeChanged)) {
        UpdateBeProposedNumber();
        marriage->m_state &= ~kBadgeChanged;
    }
    StepBook(m_friendBook, ms);
    StepBook(m_recommendBook, ms);
    // Set again on every update: the second friend button keeps its green background and the first
    // goes without.
    SetVisibleIfDiffers(Child("bgmyfriendgreen", m_pBtnFriend01), false);
    SetVisibleIfDiffers(Child("bgmyfriendgreen", m_pBtnFriend02), true);
    SetText(m_pTxtAddCaption, CStringManager::GetString(531));
    UpdateArrows();
    SetVisibleIfDiffers(Child("bgmyfriendgray", m_pBtnAdd), PlayerInMatch());
    // Has to come before ShowTypedName(). Taking the name switches the box off, so the finished
    // name is not overwritten by typed text in the same update.
    if (m_pEditBox && m_pEditBox->IsActive() && m_pEditBox->IsEditEnded())
        TakeTypedName();
    ShowTypedName();
    if (m_curView == VIEW_FRIENDS)
        UpdateFriendNumState();
}

// A book without a list clip is skipped, which lets Update() call this for both books in any view.
void DlgFriendList::StepBook(Book<DlgFriendList>& book, int ms)
{
    if (!book.m_pListClip)
        return;
    book.UpdateSpeed(ms);
    book.ShowResItem();
}

void DlgFriendList::UpdateArrows()
{
    // The friends view is recognised by what is hidden: neither the add-player panel nor the
    // marriage group is up. If either of them does not exist, both arrows stay hidden. At the left
    // end only the right arrow shows, and a grid at both ends at once shows none.
    const bool friendsUp = m_pAddPlayerPanel && !m_pAddPlayerPanel->m_visible && m_pMarry && !m_pMarry->IsShow();
    SetClipVisible(m_pBtnLeft, friendsUp && !m_friendBook.IsOnMostLeft());
    SetClipVisible(m_pBtnRight, friendsUp && !m_friendBook.IsOnMostRight());
}

// A click elsewhere or the back ends the typing as Return does.
void DlgFriendList::FinishTyping()
{
    // Without typing in progress this does nothing, so callers need no check of their own. The
    // ended flag set below lasts only for this call: TakeTypedName() clears it first, and Update()
    // does not take the name again.
    if (!m_pEditBox || !m_pEditBox->IsActive())
        return;
    m_pEditBox->SetEditEnded();
    TakeTypedName();
}

// While the name is typed the field shows it: no system text view is drawn over the picture.
void DlgFriendList::ShowTypedName()
{
    std::string typed;
    // Only the picture changes here. A half-typed name does not reach m_searchName until
    // TakeTypedName() runs.
    if (m_pEditBox && m_pEditBox->IsActive() && m_pEditBox->TakeTypedText(typed))
        SetText(m_pTxtNameField, typed.c_str());
}

// The typed name is taken: the box closes and the field shows it.
void DlgFriendList::TakeTypedName()
{
    // The edit box must exist; both callers test it beforehand.
    m_pEditBox->ClearEditEnded();
    m_pEditBox->SetActive(false);
    m_searchName = m_pEditBox->GetValue();
    m_pEditBox->SetValue(m_searchName.c_str());
    SetText(m_pTxtNameField, m_searchName.c_str());
    // The hint goes even if the name is empty. BackToLastDlg() puts it back in that case.
    SetText(m_pTxtSearchHint, "");
}

void DlgFriendList::UpdateFriendNumState()
{
    vkrn::vkrn_client* client = ListClient();
    if (!client)
        return;
    const int total = int(client->GetFriendCount());
    const int online = int(client->GetOnlineFriendCount());
    // The text is written only when one of the two counts has changed. With 3 of 12 friends online
    // it reads 3/12.
    if (total == m_shownTotal && online == m_shownOnline)
        return;
    m_shownTotal = total;
    m_shownOnline = online;
    char text[128];
    std::snprintf(text, sizeof text, "%d/%d", online, total);
    SetText(m_pTxtOnline, text);
}

void DlgFriendList::ReceiveRecommendFriends(const std::vector<UserInfo_V2>& list)
{
    if (!m_bRecommendTab)
        return;
    m_recommended.clear();
    for (const UserInfo_V2& record : list) {
        // The caller's list is const, so the default name is filled into a copy. A player without
        // a name then appears under one made from the user id.
        UserInfo_V2 copy(record);
        if (copy.m_name.empty())
            copy.m_name = vkrn::User::GetDefaultUserName(copy.m_userId);
        m_recommended.push_back(copy);
    }
    // Called for an empty list too, after m_recommended has been replaced, so the book never works
    // on the previous players.
    InitRecommendListBook();
    if (!m_recommended.empty())
        SetClipVisible(m_pInviteArea, true);
}

void DlgFriendList::ShowMarriageRingShop(bool show, const _UserId* target)
{
    if (show) {
        // Setting the target makes a hidden dialog open on the marriage view, since Show(true)
        // uses it up and calls ShowUI() itself. The ShowUI() call below is what switches a dialog
        // that is already on screen.
        m_curView = VIEW_MARRIAGE;
        m_targetView = VIEW_MARRIAGE;
        if (!IsShow())
            Show(true);
        ShowUI(m_curView);
    }
    // With show false only the shop is told; the view and the dialog stay as they are.
    if (m_pMarry)
        m_pMarry->ShowMarriageRingShop(show, target);
}

void DlgFriendList::FinishBuyRing(int result)
{
    if (m_pMarry)
        m_pMarry->FinishBuyRing(result);
}

void DlgFriendList::HidePlayerCard()
{
    CGM* cgm = CGM::s_instance.get();
    if (DlgBase* card = cgm ? cgm->GetDlg(CGM::DLG_PLAYER_LINK) : nullptr; card && card->IsShow())
        card->Show(false);
}

// Goes back one layer at a time. The marriage group is asked first and may use up the step. Then
// the add-player view returns to the friends, and any other view closes the screen and reopens the
// dialog it came from. The result is true on every path.
bool DlgFriendList::BackToLastDlg()
{
    if (m_pMarry && m_pMarry->IsShow() && m_pMarry->BackToLastDlg())
        return true;
    // Typing ends before the hint is chosen, because it may change m_searchName, on which the hint
    // depends.
    FinishTyping();
    SetText(m_pTxtSearchHint, m_searchName.empty() ? CStringManager::GetString(550) : "");
    if (m_pEditBox && m_pEditBox->IsActive())
        m_pEditBox->SetActive(false);
    if (m_pAddPlayerPanel && m_pAddPlayerPanel->m_visible) {
        m_curView = VIEW_FRIENDS;
        ShowUI(VIEW_FRIENDS);
    } else {
        Show(false);
        if (DlgBase* back = GetLastDlg()) {
            back->Show(true);
            // Used once: a later back step does not reopen that dialog unless it is set again.
            SetLastDlg(nullptr);
        }
    }
    // Reached from both branches, but not when the marriage group has used up the step.
    HidePlayerCard();
    return true;
}
