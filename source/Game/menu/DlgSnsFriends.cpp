/*
 * Lets the player pick friends from a social network and post a text that mentions them, or share
 * a given text and picture without picking anyone. m_state drives it: Show starts a login or a
 * list request, the answers fill m_friends, Update turns a complete list into picking, and OK
 * leads first to composing and then to posting. The networks' answers are carried to the main
 * thread before they touch the dialog. m_friends is one flat list of group headers and friends,
 * and the row slots hold copies of its rows, so changes must reach both.
 */
#include "Game/menu/DlgSnsFriends.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/Application.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgAcountConfig.h"
#include "Game/menu/DlgHeadCapturer.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SnsGlue.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/DeviceIdentity.h"

#include <unordered_set>

namespace {

constexpr int kOkText = 148;
constexpr int kPostText = 496;
constexpr int kTooManyText = 1909;
constexpr int kNoneText = 1910;
constexpr int kDefaultShareText = 1911;
constexpr int kTooLongText = 1912;
constexpr int kTencentText = 560;
constexpr int kSinaText = 559;
// "btn01" is Tencent Weibo, "btn02" Sina Weibo.
constexpr int kSnsTypes[2] = {SNS_NETWORK_TENCENT_WEIBO, SNS_NETWORK_SINA_WEIBO};

using guildui::Under;

// m_flags has two uses: a friend row carries its selected bit there, while a header carries its
// open bit and, under kMemberCountMask, the number shown beside its name.
bool IsHeader(const FriendItemData& row)
{
    return (row.m_flags & FriendItemData::kGroupHeader) != 0;
}

} // namespace

// ---- one row slot ----

SnsFriendItemSlot::SnsFriendItemSlot(BaseMenu* menu, DlgSnsFriends* owner, fplayer::character* clip)
    : ListSlotBase(menu, owner, clip), m_pFriends(owner)
{
}

void SnsFriendItemSlot::Init()
{
    m_pText = Under("text", m_pClip);
    m_pArrow = Under("bgarrow", m_pClip);
    m_pHook = Under("bghook", m_pClip);
    m_pBtn = Under("btn", m_pClip);
    SetClipFrame(m_pArrow, 0);
    // The row clip's frames are 0 for a group header, 1 for a pressed header and 2 for a friend.
    StopClipOnFrame(m_pClip, 2);
    Clear();
}

void SnsFriendItemSlot::Fill(const ListDataBase* data)
{
    // Null and data of another type both end up as an empty, hidden slot.
    const auto* row = dynamic_cast<const FriendItemData*>(data);
    if (!row) {
        Clear();
        return;
    }
    // The slot keeps a copy, so the address of m_row never equals that of a row in m_friends. That
    // is why the owner also matches by id or group key.
    m_row = *row;
    if (IsHeader(m_row)) {
        // A header with the key "Team" and a count of 12 reads "Team [12]".
        const std::string label = m_row.m_groupKey.str() + " [" +
                                  std::to_string(m_row.m_flags & FriendItemData::kMemberCountMask) + "]";
        if (m_pMenu && m_pText)
            m_pMenu->SetSWFText(m_pText, SanitizePlayerText(label.c_str()).c_str(), eng::video::SColor(0));
        StopClipOnFrame(m_pArrow, (m_row.m_flags & FriendItemData::kGroupOpen) ? 1 : 0);
        StopClipOnFrame(m_pClip, 0);
        SetClipVisible(m_pHook, false);
    } else {
        StopClipOnFrame(m_pArrow, 0);
        if (m_pMenu && m_pText)
            m_pMenu->SetSWFText(m_pText, SanitizePlayerText(m_row.m_nick.c_str()).c_str(), eng::video::SColor(0));
        StopClipOnFrame(m_pClip, 2);
        SetClipVisible(m_pHook, (m_row.m_flags & FriendItemData::kSelected) != 0);
    }
    SetClipVisible(m_pClip, true);
}

// m_row keeps its old contents here, so the press and click handlers test that the clip is visible
// before they use it.
void SnsFriendItemSlot::Clear()
{
    if (m_pMenu && m_pText)
        m_pMenu->SetSWFText(m_pText, "", eng::video::SColor(0));
    SetClipVisible(m_pClip, false);
}

// Only headers have a pressed look; a press on a friend row is not taken.
bool SnsFriendItemSlot::onPressed(int controller, const RoradeVO::Cursor& cursor)
{
    if (!guildui::Visible(m_pClip) || !IsHeader(m_row) || !DlgBase::IsCursorOnChr(m_pBtn, controller, cursor))
        return false;
    StopClipOnFrame(m_pClip, 1);
    return true;
}

bool SnsFriendItemSlot::onReleased(int, const RoradeVO::Cursor&)
{
    // The cursor is not tested, so a header that was pressed gets its normal frame back even if
    // the finger has moved off it. Frame 1 is what marks it as pressed.
    if (!m_pClip || !IsHeader(m_row) || m_pClip->get_current_frame() != 1)
        return false;
    StopClipOnFrame(m_pClip, 0);
    return true;
}

bool SnsFriendItemSlot::onClicked(int controller, const RoradeVO::Cursor& cursor)
{
    if (!guildui::Visible(m_pClip) || !m_pFriends || !DlgBase::IsCursorOnChr(m_pBtn, controller, cursor))
        return false;
    if (IsHeader(m_row)) {
        // Folding refills the slots, which can overwrite m_row while the call is still running, so
        // nothing after it should depend on the old row.
        m_pFriends->OpenFoldGroup(m_row);
    } else if (m_pFriends->SelectAFriend(m_row)) {
        // SelectAFriend has changed the owner's row, and the same bit is flipped in the copy so
        // that the hook follows without refilling the list. When the pick is refused, neither
        // changes.
        m_row.m_flags ^= FriendItemData::kSelected;
        SetClipVisible(m_pHook, (m_row.m_flags & FriendItemData::kSelected) != 0);
    }
    return true;
}

// ---- the picker ----

DlgSnsFriends::DlgSnsFriends(BaseMenu* menu, const char* clip, DlgBase* parent)
    : DlgBase(menu, clip, parent), m_pEditBox(new CCustomEditSwfBox(false, false, false))
{
    m_pEditBox->SetMaxLen(kEditLimit);
}

DlgSnsFriends::~DlgSnsFriends()
{
    // The edit box is created in the constructor and belongs to this dialog.
    delete m_pEditBox;
}

bool DlgSnsFriends::Init()
{
    DlgBase::Init();
    m_pListPanel = FindUnder("bgsdkgroup01");
    m_pComposePanel = FindUnder("bgsdkgroup02");
    m_pSharePanel = FindUnder("bgshare");
    InitButtonChr(m_pBtnOk, "btnok", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_pBtnClose, "btnWindowClose", nullptr, true, ADJUST_NONE);
    for (int i = 0; i < 2; ++i) {
        NetworkButton& b = m_networkButtons[i];
        b.button = Under(NumberedName("btn%02d", i + 1).c_str(), m_pSharePanel);
        b.label = Under("text", b.button);
        b.picture = Under("bg", b.button);
        StopClipOnFrame(b.button, 0);
        StopClipOnFrame(b.picture, i == 0 ? 2 : 1);
    }
    m_pFriendGroup = Under("bgfriendgroup", m_pComposePanel);
    for (int j = 0; j < kMentions; ++j) {
        MentionSlot& m = m_mentions[j];
        m.clip = Under(NumberedName("bg%02d", j + 1).c_str(), m_pFriendGroup);
        m.button = Under("btn", m.clip);
        m.text = Under("text", m.clip);
        StopClipOnFrame(m.clip, 0);
    }
    m_pListArea = FindUnder("bgsdkgroup01.btnscroll");
    m_pBarHandle = FindUnder("bgsdkgroup01.bgScrollbargroup.btnBar");
    m_pTextButton = FindUnder("bgsdkgroup02.btn");
    m_pTextField = FindUnder("bgsdkgroup02.txtinput");
    m_pOkLabel = FindUnder("btnok.text");
    m_pPreview = Under("displaycallback", m_pComposePanel);
    fplayer::character* group = Under("group", m_pListPanel);
    m_rowSlots.clear();
    m_rowSlots.reserve(kRowSlots);
    for (int n = 1; n <= kRowSlots; ++n) {
        m_rowSlots.emplace_back(m_pMenu, this, Under(NumberedName("bg%02d", n).c_str(), group));
        m_rowSlots.back().Init();
    }
    InitBook();
    _InitText();
    // The base version is called on purpose: this class's own Show(false) would also change the
    // state and might clear g_bTakeHeadCapture.
    DlgBase::Show(false);
    return true;
}

void DlgSnsFriends::InitBook()
{
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &DlgSnsFriends::FillFriendSlot, &DlgSnsFriends::ClearFriendSlot, true);
    // The dialog routes the list's touches itself, so the rows see them after the list.
    m_book.m_pTouchArea = nullptr;
    m_book.m_pBarButton = nullptr;
    m_book.SetAxis(2);
    fplayer::character* group = Under("group", m_pListPanel);
    StopClipOnFrame(group, 0);
    m_book.m_pListClip = group;
    // The first two row clips also give the distance between rows, which FillFriendWithNewData
    // uses to size the scroll bar.
    m_book.m_pSlotClip0 = Under("bg01", group);
    m_book.m_pSlotClip1 = Under("bg02", group);
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kRowsInView;
    m_book.m_slotRows = kRowSlots;
    m_book.m_slotCount = kRowSlots;
    m_book.m_pScrollBarClip = Under("bgScrollbargroup", m_pListPanel);
    m_book.m_scrollBar.SetMovemode(2);
    m_book.m_itemCount = GetTotalDisplayListNb();
    // The positions are worked out from these clips, so this is skipped when one is absent;
    // FillFriendWithNewData then fills the slots directly.
    if (group && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
    }
}

fplayer::character* DlgSnsFriends::GetMentionButton(int slot) const
{
    return slot >= 0 && slot < kMentions ? m_mentions[slot].button : nullptr;
}

// Call this before Show, which chooses between the share and the friend-picking paths by m_bShare.
// The strings are copied, and null becomes an empty text.
void DlgSnsFriends::SetSnsForShare(bool share, const char* text, const char* picturePath)
{
    m_bShare = share;
    if (!share)
        return;
    m_shareText = text ? text : "";
    m_picturePath = picturePath ? picturePath : "";
}

// The message is only stored here and the next Update shows it. A second error set before then
// replaces the first.
void DlgSnsFriends::SetHasError(const char* text)
{
    m_errorText = text ? text : "";
    m_bErrorPending = true;
}

// Counts by asking GetDisplayItem until it returns null, so the count and the lookup follow the
// same folding rule.
int DlgSnsFriends::GetTotalDisplayListNb() const
{
    int shown = 0;
    while (GetDisplayItem(shown))
        ++shown;
    return shown;
}

// Turns a position in the displayed list into a row of m_friends, passing over the friends of
// folded groups. With a folded header A and two friends, then an open header B and one friend,
// indexes 0, 1 and 2 give A, B and B's friend, and 3 gives null. A row with no header before it,
// or with a key other than the last header's, is shown.
FriendItemData* DlgSnsFriends::GetDisplayItem(int index) const
{
    if (index < 0)
        return nullptr;
    const FriendItemData* header = nullptr;
    int k = 0;
    for (const FriendItemData& row : m_friends) {
        bool shown = true;
        if (IsHeader(row))
            header = &row;
        else if (header && !(header->m_flags & FriendItemData::kGroupOpen) && row.m_groupKey == header->m_groupKey)
            shown = false;
        // k moves on only for shown rows, because the increment is not reached when shown is
        // false.
        if (shown && k++ == index)
            return const_cast<FriendItemData*>(&row);
    }
    return nullptr;
}

// Returns the row after rowIndex whether or not the slot was filled. A row past the end of the
// list clears its slot, so no old friend stays on screen.
int DlgSnsFriends::FillFriendSlot(int slotIndex, int rowIndex, int)
{
    if (slotIndex < 0 || slotIndex >= int(m_rowSlots.size()))
        return rowIndex + 1;
    if (const FriendItemData* row = GetDisplayItem(rowIndex))
        m_rowSlots[size_t(slotIndex)].Fill(row);
    else
        m_rowSlots[size_t(slotIndex)].Clear();
    return rowIndex + 1;
}

void DlgSnsFriends::ClearFriendSlot()
{
    for (SnsFriendItemSlot& slot : m_rowSlots)
        slot.Clear();
}

// Call this after any change to which rows are shown or selected: it recounts the rows, binds the
// slots again and resizes the scroll bar.
void DlgSnsFriends::FillFriendWithNewData()
{
    m_book.m_bNeedsRebind = 1;
    m_book.m_itemCount = GetTotalDisplayListNb();
    if (m_book.m_itemCount > 0) {
        m_book.m_bEnabled = 1;
        SetClipVisible(m_book.m_pListClip, true);
        // The scroll bar appears only when there are more rows than fit in view.
        SetClipVisible(m_book.m_pScrollBarClip, m_book.m_itemCount > kRowsInView);
    }
    // Without the clips the book cannot work out positions, so the slots take the first rows in
    // order and there is no scrolling.
    if (!m_book.m_pListClip || !m_book.m_pSlotClip0 || !m_book.m_pSlotClip1) {
        for (int slot = 0; slot < kRowSlots; ++slot)
            FillFriendSlot(slot, slot, 1);
        return;
    }
    m_book.UpdateMoveScope();
    m_book.Rebind();
    // The distance between the first two slots is the height of one row. If it is 40 and there are
    // 20 rows, the content length given to the scroll bar is 800.
    const float pitch = GetClipMember(m_book.m_pSlotClip1, "_y") - GetClipMember(m_book.m_pSlotClip0, "_y");
    if (m_book.m_pScrollBarClip)
        m_book.m_scrollBar.Init(2, m_pMenu, m_book.m_pScrollBarClip, pitch * kRowsInView,
                                pitch * float(m_book.m_itemCount));
}

// Toggles the friend in m_friends and returns true only if something changed, which tells the slot
// whether to flip its own copy. m_selectedCount must always move together with the selected bits,
// as the mention slots are laid out from it.
bool DlgSnsFriends::SelectAFriend(const FriendItemData& row)
{
    if (IsHeader(row))
        return false;
    for (FriendItemData& mine : m_friends) {
        // A row passed from a slot is a copy, so in practice the id finds its match; the address
        // test serves a caller that passes a row of m_friends itself.
        if (IsHeader(mine) || (&mine != &row && mine.m_id != row.m_id))
            continue;
        // Unselecting is tested before the limit, so a friend can still be removed when kMentions
        // are already chosen.
        if (mine.m_flags & FriendItemData::kSelected) {
            mine.m_flags &= ~FriendItemData::kSelected;
            --m_selectedCount;
            return true;
        }
        if (m_selectedCount < kMentions) {
            mine.m_flags |= FriendItemData::kSelected;
            ++m_selectedCount;
            return true;
        }
        guildui::PlainMsg(MenuText(kTooManyText));
        return false;
    }
    return false;
}

void DlgSnsFriends::OpenFoldGroup(const FriendItemData& row)
{
    if (!IsHeader(row))
        return;
    // The key is copied before the loop because row may be a slot's m_row, which the refill below
    // can overwrite with another row.
    const std::string key = row.m_groupKey.str();
    // The refill only reads m_friends, so it is fine to run it inside this loop.
    for (FriendItemData& mine : m_friends)
        if (IsHeader(mine) && (&mine == &row || mine.m_groupKey == key)) {
            mine.m_flags ^= FriendItemData::kGroupOpen;
            FillFriendWithNewData();
        }
}

void DlgSnsFriends::_InitText()
{
    // Panel visibility is worked out from m_state each time, so call this after a state change
    // that affects the panels, or set m_bTextRefresh to have Update do it. In STATE_CHOOSE_BIND
    // the list panel stays visible together with the network buttons.
    const bool listHidden = m_state == STATE_IDLE || m_state == STATE_COMPOSING || m_state == STATE_CHOOSE_SHARE;
    SetClipVisible(m_pListPanel, !listHidden);
    SetClipVisible(m_pComposePanel, m_state == STATE_COMPOSING);
    const bool choosing = m_state == STATE_CHOOSE_SHARE || m_state == STATE_CHOOSE_BIND;
    SetClipVisible(m_pSharePanel, choosing);
    // While a network is being chosen, its button takes the place of OK.
    SetClipVisible(m_pBtnOk, !choosing);
    SetClipVisible(m_pFriendGroup, !m_bShare);
    // This depends on the order of the state values: those up to STATE_PICKING show the plain OK
    // text and later ones the post text, so a new state has to be placed with care.
    SetText(m_pOkLabel, MenuText(m_state <= STATE_PICKING ? kOkText : kPostText));
    if (m_state == STATE_COMPOSING && m_bShare) {
        SetText(m_pTextField, m_shareText.c_str());
    } else if (m_state == STATE_COMPOSING) {
        // The default text is made only when there is none, so what the player typed survives
        // going back to the list and returning.
        if (m_shareText.empty()) {
            CGameSession* session = CGameSession::s_instance.get();
            m_shareText = FillText(MenuText(kDefaultShareText),
                                   {session ? session->m_client.GetCurUserName() : ""}, 511);
        }
        SetText(m_pTextField, m_shareText.c_str());
        for (int j = 0; j < kMentions; ++j)
            SetClipVisible(m_mentions[j].clip, j < m_selectedCount);
        // Mentions are filled in list order, not in the order of picking: selecting row 5 and then
        // row 2 puts row 2 in slot 0 and row 5 in slot 1. Each slot remembers an index into
        // m_friends, which ClickMention and ComposeMentions use later.
        int slot = 0;
        for (size_t i = 0; i < m_friends.size() && slot < m_selectedCount && slot < kMentions; ++i) {
            const FriendItemData& row = m_friends[i];
            if (IsHeader(row) || !(row.m_flags & FriendItemData::kSelected))
                continue;
            m_mentions[slot].row = int(i);
            SetText(m_mentions[slot].text, SanitizePlayerText(row.m_nick.c_str()).c_str());
            ++slot;
        }
    }
    if (choosing) {
        SetText(Under("text", m_networkButtons[0].button), MenuText(kTencentText));
        SetText(Under("text", m_networkButtons[1].button), MenuText(kSinaText));
    }
}

// Facebook is asked for its friends at once; the other networks log in first, and ApplyLogin then
// asks for the list.
void DlgSnsFriends::StartLogin()
{
    if (m_network == SNS_NETWORK_FACEBOOK)
        GetFriendList(m_network, &SNSGetFriendListCallback, this, 0);
    else
        TryToLoginSns(m_network, &SNSLoginCallback, this);
}

void DlgSnsFriends::Show(bool show)
{
    if (show) {
        if (m_bShare) {
            if (vkrn::snsUseSinaWeibo()) {
                // The player must choose between the two Weibo networks here; otherwise Facebook
                // is used and the panels stay hidden until ApplyLogin moves on to composing.
                m_state = STATE_CHOOSE_SHARE;
            } else {
                m_network = SNS_NETWORK_FACEBOOK;
                m_state = STATE_IDLE;
                TryToLoginSns(m_network, &SNSLoginCallback, this);
            }
        } else if (m_state != STATE_CHOOSE_BIND) {
            // A list that was already loaded is used again without a new request;
            // STATE_LIST_COMPLETE makes the next Update bind it to the rows. STATE_CHOOSE_BIND is
            // left untouched, since it must survive being shown.
            if (m_friends.empty()) {
                m_state = STATE_LOADING;
                StartLogin();
            } else {
                m_state = STATE_LIST_COMPLETE;
            }
        }
        _InitText();
        // Frame 2 of this button marks a post that was sent, so it has to be reset or OK would go
        // on ignoring clicks.
        StopClipOnFrame(m_pBtnOk, 0);
    } else {
        // A photo share the player leaves before posting will not complete.
        if (m_bShare && !PostOnItsWay())
            g_bTakeHeadCapture = false;
        // Closed while typing (the overlay closing everything): the typing ends unread.
        if (m_pEditBox && m_pEditBox->IsActive()) {
            m_pEditBox->ClearEditEnded();
            m_pEditBox->SetActiveAutoRelocate(false);
        }
        // Show(true) keeps the bind state, so it must be left on closing, or the next opening
        // would offer the bind choice again. Composing goes back to picking.
        if (m_state == STATE_CHOOSE_BIND)
            m_state = STATE_FINISHED;
        else if (m_state == STATE_COMPOSING)
            m_state = STATE_PICKING;
    }
    DlgBase::Show(show);
}

bool DlgSnsFriends::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Takes the typed text once the edit has ended, and only while the compose panel is visible.
// Clearing the ended flag first means each edit is read once.
void DlgSnsFriends::UpdateDlgText()
{
    if (!m_pEditBox || !guildui::Visible(m_pComposePanel) || !m_pEditBox->IsEditEnded())
        return;
    m_pEditBox->ClearEditEnded();
    m_pEditBox->SetActiveAutoRelocate(false);
    const char* value = m_pEditBox->GetValue();
    m_shareText = value ? value : "";
    SetText(m_pTextField, m_shareText.c_str());
}

void DlgSnsFriends::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_bErrorPending) {
        m_bErrorPending = false;
        guildui::PlainMsg(m_errorText.c_str());
    }
    UpdateDlgText();
    if (m_state == STATE_FINISHED) {
        // The state is set before closing so that Show(false) finds neither the bind nor the
        // composing state and leaves it idle.
        m_state = STATE_IDLE;
        Show(false);
    } else if (m_state == STATE_LIST_COMPLETE) {
        // The answers only set the state; the rows are bound here, on the update after the list is
        // complete.
        m_state = STATE_PICKING;
        FillFriendWithNewData();
    }
    if (m_bTextRefresh) {
        m_bTextRefresh = false;
        _InitText();
    }
    if (m_book.m_pListClip)
        m_book.Update(ms);
}

// ---- the networks' answers ----

void DlgSnsFriends::PostToPicker(void* dialog, std::function<void(DlgSnsFriends&)> apply)
{
    // Applied on the game thread, and only while the overlay still holds this picker.
    Application::PostCallToMainThread([dialog, apply = std::move(apply)] {
        // The pointer is only compared with the picker the overlay holds now and is never
        // dereferenced, so an answer that outlives its dialog is dropped.
        CGM* cgm = CGM::s_instance.get();
        auto* picker = cgm ? dynamic_cast<DlgSnsFriends*>(cgm->GetDlg(CGM::DLG_SNS_FRIENDS)) : nullptr;
        if (picker && picker == dialog)
            apply(*picker);
    });
}

void DlgSnsFriends::SNSLoginCallback(bool ok, int network, SnsLoginData*, const std::string* errorText, void* dialog)
{
    // The text is copied because the caller's pointer may no longer be valid when the main thread
    // runs the call. hasError keeps the difference between no text and an empty one.
    const bool hasError = errorText != nullptr;
    std::string error = hasError ? *errorText : std::string();
    PostToPicker(dialog, [ok, network, hasError, error](DlgSnsFriends& d) {
        d.ApplyLogin(ok, network, hasError ? &error : nullptr);
    });
}

void DlgSnsFriends::SNSGetFriendListCallback(bool ok, int network, const std::string& text, void* dialog)
{
    PostToPicker(dialog, [ok, network, text](DlgSnsFriends& d) { d.ApplyFriendList(ok, network, text); });
}

void DlgSnsFriends::SNSShareCallback(bool ok, int, const std::string* errorText, void* dialog)
{
    const bool hasError = errorText != nullptr;
    std::string error = hasError ? *errorText : std::string();
    PostToPicker(dialog, [ok, hasError, error](DlgSnsFriends& d) { d.ApplyShare(ok, hasError ? &error : nullptr); });
}

void DlgSnsFriends::ApplyLogin(bool ok, int network, const std::string* errorText)
{
    // A failed login leaves the state as it was, and a message appears only if the network gave
    // one.
    if (!ok) {
        if (errorText)
            SetHasError(errorText->c_str());
        return;
    }
    // A share needs no friend list, so it goes straight to composing, and the flag has the next
    // Update switch the panels.
    if (m_bShare) {
        m_state = STATE_COMPOSING;
        m_bTextRefresh = true;
        return;
    }
    // The rows carry the selected bits, so the count must be reset along with them.
    m_friends.clear();
    m_selectedCount = 0;
    GetFriendList(network, &SNSGetFriendListCallback, this, 0);
}

void DlgSnsFriends::ApplyFriendList(bool ok, int network, const std::string& text)
{
    // An answer for a network other than the one now chosen is dropped, so friends of two networks
    // are never mixed in one list.
    if (network != m_network) {
        LOG_N("sns friends: a list of network %d dropped, network %d is in use", network, m_network);
        return;
    }
    if (!ok) {
        // With rows already loaded, for example when a later page fails, the list is used as it
        // stands; only an empty one reports the error.
        if (m_friends.empty())
            SetHasError(text.c_str());
        else
            m_state = STATE_LIST_COMPLETE;
        return;
    }
    kqv::string_t<32> message;
    // A request that went through can still carry an error in its text, so this is tested apart
    // from ok and handled in the same way.
    if (GetErrorCode(network, text, message) != 0) {
        if (m_friends.empty())
            SetHasError(message.c_str());
        else
            m_state = STATE_LIST_COMPLETE;
        return;
    }
    const size_t before = m_friends.size();
    const int result = TransformToFriendItemData(network, text, m_friends);
    DropRepeatedFriends(before);
    // Counted after the repeats are dropped: 30 rows already held plus a page of 30 with 5 repeats
    // gives 25.
    const int added = int(m_friends.size() - before);
    // A page that adds nothing ends the list, whatever it says of further pages.
    if (network == SNS_NETWORK_TENCENT_WEIBO && added > 0 && result > added &&
        int(m_friends.size()) < kMaxPagedRows) {
        // The number of rows held goes where the first request passes 0, and the state stays
        // unchanged until the last page has arrived.
        GetFriendList(network, &SNSGetFriendListCallback, this, int(m_friends.size()));
        return;
    }
    m_state = STATE_LIST_COMPLETE;
}

// Removes from the rows at and after from those whose id was already seen, either before from or
// earlier in the new part. Rows before from are not moved, so their indexes stay valid.
void DlgSnsFriends::DropRepeatedFriends(size_t from)
{
    // Two requests for the list may both be answered (the picker reopened while one was on its way).
    std::unordered_set<std::string> ids;
    for (size_t i = 0; i < from && i < m_friends.size(); ++i)
        ids.insert(m_friends[i].m_id.str());
    size_t kept = from;
    for (size_t i = from; i < m_friends.size(); ++i) {
        const std::string id = m_friends[i].m_id.str();
        // A row with an empty id is always kept, since it cannot be told apart from others by id.
        if (!id.empty() && !ids.insert(id).second)
            continue;
        // Kept rows move down over the dropped ones. With ids a, b, b, c and from 2, the second b
        // is skipped, c moves to index 2 and the list is cut to three rows.
        if (kept != i)
            m_friends[kept] = m_friends[i];
        ++kept;
    }
    if (kept < m_friends.size()) {
        LOG_N("sns friends: %zu repeated rows dropped", m_friends.size() - kept);
        m_friends.resize(kept);
    }
}

void DlgSnsFriends::ApplyShare(bool ok, const std::string* errorText)
{
    if (ok) {
        // The next Update closes the dialog.
        m_state = STATE_FINISHED;
        return;
    }
    // Only a completed share credits the photo mode's.
    g_bTakeHeadCapture = false;
    if (errorText)
        SetHasError(errorText->c_str());
}

// The OK button's frame serves as the record of a sent post: OnOk sets it to 2 and showing the
// dialog sets it back to 0.
bool DlgSnsFriends::PostOnItsWay() const
{
    return m_pBtnOk && m_pBtnOk->get_current_frame() == 2;
}

// ---- touches ----

bool DlgSnsFriends::InputRefused() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return EffectRunning() || (waits && waits->IsWaiting());
}

// Offers the touch to the rows in order and stops at the first that takes it. A kind other than
// press or release counts as a click.
bool DlgSnsFriends::RouteToRows(int kind, int controller, const RoradeVO::Cursor& cursor)
{
    for (SnsFriendItemSlot& slot : m_rowSlots) {
        const bool taken = kind == TOUCH_PRESS     ? slot.onPressed(controller, cursor)
                           : kind == TOUCH_RELEASE ? slot.onReleased(controller, cursor)
                                                   : slot.onClicked(controller, cursor);
        if (taken)
            return true;
    }
    return false;
}

bool DlgSnsFriends::onPressed(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (IsListArea(ch)) {
        // The book sees the touch first, and the rows get it only if the book takes it as a plain
        // press.
        m_book.OnPressed(cursor);
        if (m_book.m_moveState == BookImpl::MOVE_PRESSED)
            RouteToRows(TOUCH_PRESS, controller, cursor);
        return true;
    }
    // ch is tested for null because a clip that was not found leaves its pointer null, and the two
    // would then compare equal.
    if (ch && ch == m_pBarHandle) {
        m_book.OnPressedBtnBar(cursor);
        return true;
    }
    for (NetworkButton& b : m_networkButtons)
        if (ch && ch == b.button) {
            StopClipOnFrame(b.button, 1);
            return true;
        }
    for (int j = 0; j < kMentions; ++j)
        if (ch && ch == m_mentions[j].button && guildui::Visible(m_mentions[j].clip)) {
            StopClipOnFrame(m_mentions[j].clip, 1);
            return true;
        }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgSnsFriends::onReleased(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (IsListArea(ch)) {
        m_book.OnReleased(cursor);
        // Passed on whatever the book made of the touch, so a header pressed before a scroll still
        // loses its pressed frame.
        RouteToRows(TOUCH_RELEASE, controller, cursor);
        return true;
    }
    if (ch && ch == m_pBarHandle) {
        m_book.OnReleasedBtnBar(cursor);
        return true;
    }
    for (NetworkButton& b : m_networkButtons)
        if (ch && ch == b.button) {
            StopClipOnFrame(b.button, 0);
            return true;
        }
    for (int j = 0; j < kMentions; ++j)
        if (ch && ch == m_mentions[j].button && guildui::Visible(m_mentions[j].clip)) {
            StopClipOnFrame(m_mentions[j].clip, 0);
            return true;
        }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgSnsFriends::onDragged(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (IsListArea(ch)) {
        m_book.OnDragged(cursor);
        return true;
    }
    if (ch && ch == m_pBarHandle && m_book.m_pScrollBarClip) {
        m_book.OnDraggedBtnBar(cursor);
        return true;
    }
    return DlgBase::onDragged(path, ch, controller, cursor);
}

bool DlgSnsFriends::ClickNetworkButton(const fplayer::character* ch)
{
    for (int i = 0; i < 2; ++i) {
        if (!ch || ch != m_networkButtons[i].button)
            continue;
        // Set before the login starts, because ApplyFriendList drops a list whose network is not
        // m_network.
        m_network = kSnsTypes[i];
        // In the bind state the login's answer goes to the account dialog instead, and this picker
        // only closes.
        if (m_state == STATE_CHOOSE_BIND) {
            LGM* lgm = LGM::s_instance.get();
            if (auto* account = lgm ? dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG)) : nullptr)
                TryToLoginSns(m_network, &DlgAcountConfig::SNSLoginCallback, account);
            Show(false);
        } else {
            TryToLoginSns(m_network, &SNSLoginCallback, this);
        }
        return true;
    }
    return false;
}

bool DlgSnsFriends::ClickMention(const fplayer::character* ch)
{
    for (int j = 0; j < kMentions; ++j) {
        MentionSlot& m = m_mentions[j];
        if (!ch || ch != m.button || !guildui::Visible(m.clip))
            continue;
        // The stored index is checked against the list and the selected bit before use, so the
        // count goes down only for a friend who was really selected.
        if (m.row >= 0 && m.row < int(m_friends.size()) &&
            (m_friends[size_t(m.row)].m_flags & FriendItemData::kSelected)) {
            m_friends[size_t(m.row)].m_flags &= ~FriendItemData::kSelected;
            --m_selectedCount;
        }
        // With the last mention gone there is nobody to post to, so the player returns to the
        // list, which is bound again to show the cleared hooks.
        if (m_selectedCount <= 0) {
            m_selectedCount = 0;
            m_state = STATE_PICKING;
            FillFriendWithNewData();
        }
        // Lays the remaining mentions out again from slot 0: removing the first of rows 2, 5 and 9
        // leaves 5 and 9 in slots 0 and 1.
        _InitText();
        return true;
    }
    return false;
}

// Appends m_name, not the nickname shown on screen. The text "Hi" with friends named ann and bob
// becomes "Hi@ann @bob ", with a space after each name.
std::string DlgSnsFriends::ComposeMentions() const
{
    std::string text = m_shareText;
    for (int j = 0; j < m_selectedCount && j < kMentions; ++j) {
        const int row = m_mentions[j].row;
        if (row >= 0 && row < int(m_friends.size()))
            text += "@" + m_friends[size_t(row)].m_name.str() + " ";
    }
    return text;
}

void DlgSnsFriends::OnOk()
{
    if (m_state == STATE_COMPOSING) {
        const std::string text = m_bShare ? m_shareText : ComposeMentions();
        // The mentions count towards the length, and a text of exactly kMaxPostChars is already
        // refused.
        if (countStringUnicode(text.c_str()) >= kMaxPostChars) {
            SetHasError(MenuText(kTooLongText));
            return;
        }
        ShareSns(m_network, m_bShare ? m_picturePath.c_str() : nullptr, text.c_str(), &SNSShareCallback, this);
        // Frame 2 makes onClicked ignore further clicks on OK, so the same post is not sent twice,
        // and tells Show(false) that a photo share is still under way.
        StopClipOnFrame(m_pBtnOk, 2);
        return;
    }
    // OK does nothing in the remaining states, such as while the list is loading.
    if (m_state != STATE_PICKING)
        return;
    if (m_selectedCount == 0) {
        guildui::PlainMsg(MenuText(kNoneText));
        return;
    }
    m_state = STATE_COMPOSING;
    _InitText();
}

bool DlgSnsFriends::onClicked(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    // Any click ends the typing, and the text is taken over before the buttons are looked at, so
    // that OK posts what was just typed.
    if (m_pEditBox && m_pEditBox->IsActive()) {
        m_pEditBox->SetEditEnded();
        UpdateDlgText();
    }
    if (((m_state == STATE_CHOOSE_SHARE && m_bShare) || m_state == STATE_CHOOSE_BIND) && ClickNetworkButton(ch))
        return true;
    if (m_state == STATE_COMPOSING && m_selectedCount > 0 && ClickMention(ch))
        return true;
    if (IsListArea(ch)) {
        m_book.OnClicked(cursor);
        // Rows see the click only when the book judged it to be one, so the end of a scroll does
        // not select a friend or fold a group.
        if (m_book.m_moveState == BookImpl::MOVE_CLICKED)
            RouteToRows(TOUCH_CLICK, controller, cursor);
        return true;
    }
    if (ch && ch == m_pBtnClose) {
        Show(false);
        return true;
    }
    if (ch && ch == m_pBtnOk) {
        if (m_pBtnOk->get_current_frame() != 2)
            OnOk();
        return true;
    }
    if (ch && ch == m_pTextButton && m_pEditBox && !m_pEditBox->IsActive()) {
        m_pEditBox->SetSwfCharacters(m_pTextField, m_pDlgChr);
        SetText(m_pTextField, "");
        // The box starts from the current text, so editing continues where it stood; UpdateDlgText
        // writes the result back to the field.
        m_pEditBox->SetValue(m_shareText.c_str());
        m_pEditBox->SetActiveAutoRelocate(true);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// ---- the picture preview ----

void DlgSnsFriends::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_pPreview, 0);
}

void DlgSnsFriends::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // The preview is drawn only for a share with a picture path; a post with mentions has none.
    if (id == 0 && m_bShare && !m_picturePath.empty())
        DrawImage(m_picturePath.c_str(), x, y, w, h, nullptr);
}
