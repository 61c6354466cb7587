// The marriage panel: its clips, its pages and their synchronisation with the marriage manager.
#include "Game/menu/Marry/DlgMarry.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarrySelRing.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

// An entry's position in these tables is also its index in the matching clip array, such as
// m_groups or m_popups, which the code reads through constants like GROUP_SINGLE. Reordering a
// table therefore changes which clip a constant selects.
const char* const DlgMarry::s_marryGroupStr[kGroups] = {"bgmarry01", "bgmarry"};
const char* const DlgMarry::s_marryGroupPopupStr[kPopups] = {"bgmarrywindow04", "bgmarrywindow03"};
const char* const DlgMarry::s_marryGroupSubStr[kSubGroups] = {
    "bgmarry01.bgsearch",           "bgmarry01.bgtime",
    "bgmarry01.bgplayer",           "bgmarry01.bgno",
    "bgmarrywindow03.bgmessage02",  "bgmarrywindow03.bgmessage01",
    "bgmarrywindow04.bgme",         "bgmarrywindow04.bgpartner"};
// These names are relative: FindClips looks up the same icons once beneath each side's sub group
// of the flirt popup.
const char* const DlgMarry::s_flirtLogIconChar[kFlirtIcons] = {"bghistory01.icon", "bghistory02.icon",
                                                               "bghistory03.icon"};
const char* const DlgMarry::s_marryButtonStr[kButtons] = {"bgmarry01.btncancel",
                                                          "bgmarry01.btnchat",
                                                          "bgmarry.btnchat",
                                                          "bgmarry.btn01",
                                                          "bgmarry.btn02",
                                                          "bgmarry.btnhelp01",
                                                          "bgmarrywindow04.btnWindowClose",
                                                          "bgmarrywindow03.bgmessage02.btn01",
                                                          "bgmarrywindow03.bgmessage02.btn02",
                                                          "bgmarrywindow03.bgmessage01.btn01",
                                                          "bgmarrywindow03.bgmessage01.btn02",
                                                          "bgmarrywindow03.btnWindowClose"};
const char* const DlgMarry::s_marryBtnStr[kBtns] = {"bgmarry01.btn02",
                                                    "bgmarry01.btn01",
                                                    "bgplayergroup.btnScroll",
                                                    "bgplayergroup.bgScrollbargroup.btnBar",
                                                    "bgmarrywindow03.bgmessage01.btnchatIcon",
                                                    "bgmarry.bgplayerhead01.btnplayer"};
const char* const DlgMarry::s_marryTextStr[kTexts] = {"bgmarry01.bgobject01.text",
                                                      "bgmarry01.bgobject02.text",
                                                      "bgmarry01.bgplayer.txtplayername01",
                                                      "bgmarry01.bgsearch.text",
                                                      "bgmarry01.bgsearch.text01",
                                                      "bgmarry01.bgtime.text",
                                                      "bgmarry01.bgtime.txttime",
                                                      "bgmarry01.bgnumber.text",
                                                      "bgmarry.txtplayername01",
                                                      "bgmarry.txtplayername02",
                                                      "bgmarry.txttitle",
                                                      "bgmarry.txtnumber02",
                                                      "bgmarry.txtnumber03",
                                                      "bgmarry.txtlv",
                                                      "bgmarry.bgline.text01",
                                                      "bgmarry.bgline.text",
                                                      "bgmarry.txtnumber01",
                                                      "bgmarry.txtskills",
                                                      "bgmarry.bgskillsgroup.txtnow",
                                                      "bgmarry.bgskillsgroup.txtnext",
                                                      "bgmarrywindow04.bgtitle.txttitle",
                                                      "bgmarrywindow04.bgme.textplayer",
                                                      "bgmarrywindow04.bgpartner.textplayer",
                                                      "bgmarrywindow03.txttitle01",
                                                      "bgmarrywindow03.bgmessage02.txtinfo",
                                                      "bgmarrywindow03.bgmessage02.txttime",
                                                      "bgmarrywindow03.bgmessage01.txtinfo",
                                                      "bgmarrywindow03.bgmessage01.text01",
                                                      "bgmarrywindow03.bgmessage01.text02"};
// Looked up beneath every group of s_marryMateSkillGroupStr, which gives each skill row its own
// four clips.
const char* const DlgMarry::s_marryMateSkillItemStr[4] = {"txtlv", "txtnumber", "txtnumber01", "txtarrow"};
const char* const DlgMarry::s_marryMateSkillGroupStr[kSkillRows] = {
    "bgmarry.bgskillsgroup.bgskills01", "bgmarry.bgskillsgroup.bgskills02", "bgmarry.bgskillsgroup.bgskills03",
    "bgmarry.bgskillsgroup.bgskills04"};

DlgMarry::DlgMarry(BaseMenu* menu, const char* clip, DlgBase* parent)
    : DlgBase(menu, clip, parent), m_pEditBox(new CCustomEditSwfBox(false, false, false))
{
    m_pEditBox->SetMaxLen(kMessageWidth);
}

DlgMarry::~DlgMarry() = default;

// Shows a box with one button and no callback, so closing it triggers nothing here. The text is
// dropped if the overlay has no message box.
void DlgMarry::ShowMsg(const std::string& text)
{
    CGM* cgm = CGM::s_instance.get();
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
        box->ShowMsg(text.c_str(), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
}

// Fills the clip arrays from the name tables. The order counts, because the flirt icons are
// searched beneath m_subs and the skill items beneath m_skillGroups.
void DlgMarry::FindClips()
{
    for (int i = 0; i < kGroups; ++i)
        m_groups[i] = FindUnder(s_marryGroupStr[i]);
    m_pPlayerGroup = FindUnder("bgplayergroup");
    for (int i = 0; i < kPopups; ++i)
        m_popups[i] = FindUnder(s_marryGroupPopupStr[i]);
    // SyncUIwithMarriageInfoChanged reads the visibility of the list and of the flirt popup to
    // learn what was open. They must therefore start hidden, or the first sync could take them for
    // opened.
    SetClipVisible(m_pPlayerGroup, false);
    SetClipVisible(m_popups[POPUP_FLIRT], false);
    SetClipVisible(m_popups[POPUP_FORM], false);
    for (int i = 0; i < kSubGroups; ++i)
        m_subs[i] = FindUnder(s_marryGroupSubStr[i]);
    // Side 0 searches beneath SUB_ME and side 1 beneath SUB_PARTNER, so m_flirtIcons[1][2] is the
    // partner's third icon.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kFlirtIcons; ++i)
            m_flirtIcons[side][i] = FindUnder(s_flirtLogIconChar[i], m_subs[side == 0 ? SUB_ME : SUB_PARTNER]);
    for (int i = 0; i < kButtons; ++i)
        InitButtonChr(m_buttons12[i], s_marryButtonStr[i], nullptr, true, ADJUST_NONE);
    for (int i = 0; i < kBtns; ++i)
        m_btns[i] = FindUnder(s_marryBtnStr[i]);
    for (int i = 0; i < kTexts; ++i)
        m_textClips[i] = FindUnder(s_marryTextStr[i]);
    for (int r = 0; r < kSkillRows; ++r) {
        m_skillGroups[r] = FindUnder(s_marryMateSkillGroupStr[r]);
        // A row whose group is missing gets four null items without any lookup.
        for (int i = 0; i < 4; ++i)
            m_skillRows[r].items[i] = m_skillGroups[r] ? FindUnder(s_marryMateSkillItemStr[i], m_skillGroups[r]) : nullptr;
    }
}

bool DlgMarry::Init()
{
    DlgBase::Init();
    m_pSelRing = new DlgMarrySelRing(m_pMenu, "bgringshop", this);
    m_pSelRing->Init();
    // Has to run before the lookups below, which search beneath entries of m_groups and
    // m_buttons12 that it fills.
    FindClips();
    m_pAnim = FindUnder("anim", m_groups[GROUP_SINGLE]);
    StopClipOnFrame(m_pAnim, 0);
    m_pLine = FindUnder("bgline", m_groups[GROUP_MARRIED]);
    SetClipVisible(FindUnder("bgnewmsgbox", m_buttons12[BTN_FLIRT]), false);
    InitItemSlots();
    InitPlayerBeProposedBook();
    InitFlirtItemBook();
    if (fplayer::character* back = FindUnder("bgback"))
        RegisterChNewPos(back, ADJUST_TOP_LEFT);
    Show(false);
    return true;
}

// The sync runs before the panel becomes visible, so it opens with the current marriage state.
// Hiding closes the native editor first.
void DlgMarry::Show(bool show)
{
    if (show)
        SyncUIwithMarriageInfoChanged();
    else
        CloseEditor();
    DlgBase::Show(show);
}

// Steps back from the list of received proposals to the single page. False means that list was not
// open and nothing was changed, so the caller can treat the back action in its own way.
bool DlgMarry::BackToLastDlg()
{
    if (!m_pPlayerGroup || !m_pPlayerGroup->m_visible)
        return false;
    SetClipVisible(m_pPlayerGroup, false);
    SetClipVisible(m_groups[GROUP_SINGLE], true);
    return true;
}

void DlgMarry::ShowForm(bool show)
{
    // No native field stays open over a hidden form.
    if (!show)
        CloseEditor();
    SetClipVisible(m_popups[POPUP_FORM], show);
}

// Rebuilds the panel from the manager's state, on Show(true) and whenever Update finds a change.
// The form and the ring shop are closed each time, while the flirt popup and the proposal list
// stay open if they still apply.
void DlgMarry::SyncUIwithMarriageInfoChanged()
{
    if (auto* friends = dynamic_cast<DlgFriendList*>(m_pParentDlg))
        friends->UpdateBeProposedNumber();
    // Must be read before the popup is hidden below, or an open flirt popup could not be restored
    // for a married user.
    const bool flirtShown = m_popups[POPUP_FLIRT] && m_popups[POPUP_FLIRT]->m_visible;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    // Without clearing the flag, Update would rebuild the panel on every call and keep closing the
    // form.
    if (marriage)
        marriage->m_state &= ~CMarriageMgr::kDataChanged;
    SetClipVisible(m_popups[POPUP_FLIRT], false);
    ShowForm(false);
    if (m_pSelRing)
        m_pSelRing->Show(false);
    // A missing manager reads as state 0, which shows the single page without any proposal.
    const uint32_t state = marriage ? marriage->m_state : 0;
    if (state & CMarriageMgr::kMarried) {
        SetClipVisible(m_groups[GROUP_MARRIED], true);
        SetClipVisible(m_groups[GROUP_SINGLE], false);
        SetClipVisible(m_pPlayerGroup, false);
        if (flirtShown) {
            // The popup was open before the rebuild, so it comes back and is filled again from the
            // current data.
            SetClipVisible(m_popups[POPUP_FLIRT], true);
            FillFlirtItemWithNewData();
        }
    } else {
        SetClipVisible(m_groups[GROUP_MARRIED], false);
        SetClipVisible(m_groups[GROUP_SINGLE], true);
        // An open proposal by the user replaces the search and no sub groups with the time and
        // player ones and the cancel button. The two sets are never visible together.
        const bool proposing = (state & CMarriageMgr::kProposing) != 0;
        SetClipVisible(m_subs[SUB_SEARCH], !proposing);
        SetClipVisible(m_subs[SUB_NO], !proposing);
        SetClipVisible(m_subs[SUB_TIME], proposing);
        SetClipVisible(m_subs[SUB_PLAYER], proposing);
        SetClipVisible(m_buttons12[BTN_CANCEL], proposing);
        bool chat = false;
        // proposing can be true only when a manager supplied the state, so marriage needs no
        // further null test here.
        if (proposing)
            if (const MarriageRequest* own = marriage->GetProposeRequest()) {
                CGameSession* session = CGameSession::s_instance.get();
                const vkrn::User* target = session ? session->m_client.GetUser(_UserId(own->name2), true) : nullptr;
                // The chat button needs an own proposal whose target the client knows and reports
                // online; in any other case it stays hidden.
                chat = target && target->IsOnline();
                m_ringModel.initFishOrAvatarModel(unsigned(own->fields[1]), 1, false, true, 1.0f, 3.0f);
            }
        SetClipVisible(m_buttons12[BTN_SINGLE_CHAT], chat);
        const int proposals = marriage ? marriage->GetBeProposedNumber() : 0;
        // With no proposals left the list is closed. With some left, an open list is refilled and
        // the single group, made visible above, is hidden again. A closed list is not opened from
        // here.
        if (proposals == 0) {
            SetClipVisible(m_pPlayerGroup, false);
        } else if (m_pPlayerGroup && m_pPlayerGroup->m_visible) {
            FillPlayerBeProposedWithNewData();
            SetClipVisible(m_groups[GROUP_SINGLE], false);
        }
        if (m_pAnim) {
            // Going back to frame 0 first means the animation starts from its beginning while
            // proposals wait, and rests on its first frame when there are none.
            m_pAnim->goto_frame(0);
            m_pAnim->set_play_state(proposals > 0 ? fplayer::character::PLAY : fplayer::character::STOP);
        }
    }
    _InitText();
}

void DlgMarry::Update(int ms)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    // The manager only raises kDataChanged and knows nothing of this panel; the change is picked
    // up here by polling.
    if (marriage && (marriage->m_state & CMarriageMgr::kDataChanged))
        SyncUIwithMarriageInfoChanged();
    UpdateDlgText();
    DlgBase::Update(ms);
    // A book without a list clip has nothing to scroll and is skipped. For the others the scroll
    // speed is advanced first, then the items are shown.
    for (Book<DlgMarry>* book : {&m_proposalBook, &m_flirtBook})
        if (book->m_pListClip) {
            book->UpdateSpeed(ms);
            book->ShowResItem();
        }
}

// The target is stored before the ring shop is shown, so it is already in place when the shop
// opens. A null target keeps the previous one, and hiding ignores the argument.
void DlgMarry::ShowMarriageRingShop(bool show, const _UserId* target)
{
    if (!m_pSelRing)
        return;
    if (show && target)
        m_pSelRing->m_target = *target;
    m_pSelRing->Show(show);
}

// Returns the other spouse: for partners A and B, A gets B and B gets A. A user who is neither
// gets the first partner, so the result is meaningful only while the user is married. Without a
// manager or session it is a default id.
_UserId DlgMarry::PartnerId() const
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    if (!marriage || !session)
        return _UserId();
    const _UserId me = session->m_client.GetCurUser().m_userId;
    return marriage->IsFirstPartner(me) ? marriage->m_partners[1] : marriage->m_partners[0];
}

// The caption is a child clip named text beneath the button; for a null button the search is
// skipped and SetText receives null.
void DlgMarry::SetButtonText(fplayer::character* button, const char* text)
{
    SetText(button ? FindUnder("text", button) : nullptr, text);
}
