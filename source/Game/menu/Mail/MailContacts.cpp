/*
 * Lets the player choose whom to write to by pairing contacts into rows and binding those rows to
 * a few reused row clips. SelectTab picks the source, either the mail manager's recent list or the
 * client's friends, and FillContactWithNewData recounts it and has FillSlot bind the rows. A
 * portal reply only stores data and raises a flag; the next Update redraws. Touches on the list go
 * through the book first, so that it can tell a tap from a scroll before a row acts on it. Init
 * has to run before the other calls, since it builds the rows and the book.
 */
#include "Game/menu/Mail/MailContacts.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Mail/MailWrite.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/PlayerText.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"

extern const char* g_strUserIconAddr;

namespace {

constexpr int kRecentTabText = 1979;
constexpr int kFriendsTabText = 494;
constexpr int kLoadingText = 18;
constexpr int kNoRecentText = 1995;
constexpr int kNoFriendsText = 1996;

vkrn::vkrn_client* ContactsClient()
{
    // Null while there is no session; the friends tab then counts as empty.
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

CMailMgr& MailMgr()
{
    // Creates the manager when there is none, because a reply needs a place to be stored;
    // ContactCount only looks, and takes a missing manager as zero contacts.
    CMailMgr* mgr = CMailMgr::s_instance.get();
    return mgr ? *mgr : *CMailMgr::newInstance();
}

} // namespace

// ---- one row of two contacts ----

void MailContactItemSlot::Init()
{
    for (int k = 0; k < 2; ++k) {
        // A group missing from the clip leaves null pointers in its entry, so the touch handlers
        // test the group before they use it.
        Entry& e = m_entries[k];
        e.group = m_pClip ? RoradeVO::Find(NumberedName("bgline%02d", k + 1).c_str(), m_pClip) : nullptr;
        auto find = [&e](const char* name) { return e.group ? RoradeVO::Find(name, e.group) : nullptr; };
        e.background = find("bgline");
        e.lineButton = find("btnline");
        e.nameField = find("txtplayername");
        e.headButton = find("btnhead");
        e.portrait = find("displaycallback");
        SetClipFrame(e.background, 0);
    }
    Clear();
}

// Hides the row but leaves the contacts stored in its entries, which is why onClicked tests the
// clip's visibility before it offers one of them.
void MailContactItemSlot::Clear()
{
    for (Entry& e : m_entries)
        SetClipFrame(e.lineButton, 0);
    SetClipVisible(m_pClip, false);
}

// Copies the contacts out of the data, so the row stays usable after the source list is cleared or
// replaced. A null entry hides its half, as in the last row of an odd count.
void MailContactItemSlot::Fill(const contactLineData& data)
{
    for (int k = 0; k < 2; ++k) {
        Entry& e = m_entries[k];
        if (!data.entry[k]) {
            SetClipVisible(e.group, false);
            continue;
        }
        SetClipVisible(e.group, true);
        // The void pointers carry no type: the tab alone says which cast is right, so it must be
        // the tab the entries were gathered under.
        if (data.tab == MailContacts::TAB_RECENT) {
            e.contact = *static_cast<const CMailContact*>(data.entry[k]);
        } else {
            const auto* user = static_cast<const vkrn::User*>(data.entry[k]);
            // Starts from a fresh contact, so nothing of the previous occupant remains in members
            // that a friend does not supply.
            e.contact = CMailContact();
            e.contact.nickname = user->GetName();
            e.contact.userId = user->m_userId;
            e.contact.portraitUrl = user->m_portrait.c_str();
            e.contact.gender = user->m_gender;
        }
        // Only the displayed name is sanitized; the stored nickname stays as received, and that is
        // what PickContact passes on.
        if (e.nameField && m_pMenu)
            m_pMenu->SetSWFText(e.nameField, SanitizePlayerText(e.contact.nickname.c_str()).c_str(),
                                eng::video::SColor(0));
    }
    SetClipVisible(m_pClip, true);
}

bool MailContactItemSlot::onPressed(int controller, const RoradeVO::Cursor& cursor)
{
    for (Entry& e : m_entries)
        if (e.group && e.group->m_visible && DlgBase::IsCursorOnChr(e.background, controller, cursor)) {
            SetClipFrame(e.background, 1);
            break;
        }
    return true;
}

bool MailContactItemSlot::onReleased(int, const RoradeVO::Cursor&)
{
    // Both halves are reset, since the finger may have left the half it pressed.
    for (Entry& e : m_entries)
        SetClipFrame(e.background, 0);
    return true;
}

bool MailContactItemSlot::onClicked(int controller, const RoradeVO::Cursor& cursor)
{
    if (!m_pClip || !m_pClip->m_visible)
        return true;
    for (Entry& e : m_entries) {
        if (e.group && e.group->m_visible && DlgBase::IsCursorOnChr(e.background, controller, cursor)) {
            if (auto* picker = dynamic_cast<MailContacts*>(m_pOwner))
                picker->PickContact(e.contact);
            // One tap yields at most one contact, and picking it can already have closed the
            // picker.
            break;
        }
    }
    return true;
}

// ---- the picker ----

MailContacts::MailContacts(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool MailContacts::Init()
{
    DlgBase::Init();
    m_pHint = FindUnder("txtsearch");
    for (int t = 0; t < 2; ++t)
        m_pTabs[t] = FindUnder(NumberedName("btnplayer%02d", t + 1).c_str());
    SetText(m_pHint, "");
    // The rows are built before InitBook, because the book's first fill ends in FillSlot, which
    // skips row numbers beyond m_rows.
    m_rows.clear();
    m_rows.reserve(kRows);
    for (int n = 1; n <= kRows; ++n) {
        m_rows.emplace_back(m_pMenu, this, FindUnder(NumberedName("bggroup%02d", n).c_str()));
        m_rows.back().Init();
    }
    _InitText();
    InitBook();
    Show(false);
    if (m_pScrollBtn)
        m_scrollAreas[m_pScrollBtn] = &m_book;
    return true;
}

void MailContacts::_InitTabText(int tab)
{
    // Indexed by the TAB_ values, so the order here must follow the enum.
    const int texts[2] = {kRecentTabText, kFriendsTabText};
    for (int t = 0; t < 2; ++t)
        if (fplayer::character* text = m_pTabs[t] ? FindUnder("text", m_pTabs[t]) : nullptr; text && m_pMenu)
            m_pMenu->SetSWFText(text, MenuText(texts[t]),
                                t == tab ? eng::video::SColor(0xffffffffu) : g_unseleted_flat_tab_font_color);
}

// Counts contacts, not rows. Callers halve the result and round up to get the number of rows.
int MailContacts::ContactCount() const
{
    if (m_tab == TAB_FRIENDS) {
        const vkrn::vkrn_client* client = ContactsClient();
        return client ? int(client->GetFriendCount()) : 0;
    }
    const CMailMgr* mgr = CMailMgr::s_instance.get();
    return mgr ? int(mgr->m_recentContacts.size()) : 0;
}

void MailContacts::InitScrollBar()
{
    if (!m_book.m_pScrollBarClip || !m_book.m_pSlotClip0 || !m_book.m_pSlotClip1)
        return;
    // The distance between the first two row clips is the height of one row. A pitch of 40 with 10
    // rows gives the bar a page height of 120 and a total of 400.
    const float pitch = GetClipMember(m_book.m_pSlotClip1, "_y") - GetClipMember(m_book.m_pSlotClip0, "_y");
    m_book.m_scrollBar.Init(2, m_pMenu, m_book.m_pScrollBarClip, pitch * kPageRows, pitch * float(m_book.m_itemCount));
}

// With its clips present the book decides which item goes into which slot, and is asked only if
// its item range is not empty or a rebind is due. Without them the first six rows are filled
// directly, each FillSlot call returning the item for the next slot.
void MailContacts::RefillSlots()
{
    if (m_book.m_pListClip && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        if (m_book.m_firstItemIdx <= m_book.m_lastItemIdx || m_book.m_bNeedsRebind)
            m_book.Rebind();
        return;
    }
    for (int slot = 0, item = 0; slot < kRows; ++slot)
        item = FillSlot(slot, item, 1);
}

void MailContacts::InitBook()
{
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &MailContacts::FillSlot, &MailContacts::ClearSlots, true);
    m_book.m_pTouchArea = nullptr;
    m_book.m_pBarButton = nullptr;
    m_book.SetAxis(2);
    fplayer::character* group = FindUnder("bglinegroup");
    SetClipFrame(group, 0);
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = group ? FindUnder("bggroup01", group) : nullptr;
    m_book.m_pSlotClip1 = group ? FindUnder("bggroup02", group) : nullptr;
    // A row clip already holds two contacts, so one book item is one whole row: 7 contacts make (7
    // + 1) / 2 = 4 items.
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kPageRows;
    m_book.m_slotRows = 5;
    m_book.m_slotCount = kRows;
    m_book.m_pScrollBarClip = FindUnder("bgScrollbargroup");
    m_book.m_scrollBar.SetMovemode(2);
    m_book.m_itemCount = (ContactCount() + 1) / 2;
    if (m_book.m_itemCount)
        m_book.m_bEnabled = 1;
    // These steps run only when the slot clips were found; otherwise RefillSlots takes its direct
    // path.
    if (group && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
    }
    RefillSlots();
    InitScrollBar();
    SetClipFrame(group, 0);
}

// Also called by Show for the tab already chosen, in which case the list is not sent back to its
// start. The portal is asked only while g_needRefreshContacts is set; friends are read from the
// client at each fill.
void MailContacts::SelectTab(int tab)
{
    const bool otherList = tab != m_tab;
    m_tab = tab;
    if (tab == TAB_RECENT && g_needRefreshContacts) {
        // Emptied before the request, so the fill below finds no contacts and can show the loading
        // hint until the reply arrives.
        MailMgr().m_recentContacts.clear();
        g_needRefreshContacts = false;
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
            m_loading = web->getMailRecentContactsAsync(&MailContacts::GetMailRecentContactsCallback, kRecentLimit,
                                                        this);
            // A request the portal client refused is asked again at the next selection.
            if (!m_loading)
                g_needRefreshContacts = true;
        }
    }
    // Both tabs share the list: the other tab's scrolled first row would lie past this one's end.
    if (otherList) {
        m_book.m_itemCount = (ContactCount() + 1) / 2;
        m_book.SetFirstItemIdx(-1);
    }
    FillContactWithNewData();
    for (int t = 0; t < 2; ++t)
        SetClipFrame(m_pTabs[t], t == tab ? 1 : 0);
    _InitTabText(tab);
}

// Stores the reply in the manager even when no picker was passed. Of 25 contacts the first 20 are
// kept; with fewer, the min keeps the end iterator inside the vector.
void MailContacts::GetMailRecentContactsCallback(bool ok, const std::vector<CMailContact>& contacts, void* picker)
{
    auto* self = static_cast<MailContacts*>(picker);
    if (ok) {
        std::vector<CMailContact>& kept = MailMgr().m_recentContacts;
        kept.assign(contacts.begin(),
                    contacts.begin() + std::min<size_t>(contacts.size(), size_t(kRecentLimit)));
    } else {
        // Not asked again at once (a failing portal would be asked without end): the next
        // selection of the tab asks again.
        g_needRefreshContacts = true;
    }
    if (self) {
        self->m_loading = false;
        self->m_refillPending = true;
    }
}

void MailContacts::FillContactWithNewData()
{
    m_book.m_bNeedsRebind = 1;
    const int n = ContactCount();
    m_book.m_itemCount = (n + 1) / 2;
    if (n >= 1) {
        m_book.m_bEnabled = 1;
        SetClipVisible(m_book.m_pListClip, true);
        // Six contacts make 3 rows and need no bar; a seventh makes a fourth row and the bar
        // appears.
        SetClipVisible(m_book.m_pScrollBarClip, m_book.m_itemCount > kPageRows);
    }
    int hint = 0;
    // The loading hint belongs to the recent tab alone, as the friends need no portal request.
    if (n == 0)
        hint = m_tab == TAB_FRIENDS ? kNoFriendsText : (m_loading ? kLoadingText : kNoRecentText);
    SetText(m_pHint, hint ? MenuText(hint) : "");
    if (m_book.m_pListClip)
        m_book.UpdateMoveScope();
    RefillSlots();
    InitScrollBar();
}

// Returns the following item number even when nothing could be filled, so the caller's counting
// goes on. An item outside the list clears its row, which removes leftovers once the list has
// become shorter.
int MailContacts::FillSlot(int row, int item, int)
{
    if (row < 0 || row >= int(m_rows.size()))
        return item + 1;
    const int n = ContactCount();
    const int rows = (n + 1) / 2;
    if (item < 0 || item >= rows) {
        m_rows[size_t(row)].Clear();
        return item + 1;
    }
    MailContactItemSlot::contactLineData data;
    data.tab = m_tab;
    for (int k = 0; k < 2; ++k) {
        // With 5 contacts, item 2 covers indexes 4 and 5: the first is filled, the second is past
        // the end and stays null, so Fill hides that half.
        const int index = 2 * item + k;
        if (index >= n)
            continue;
        if (m_tab == TAB_FRIENDS) {
            const vkrn::vkrn_client* client = ContactsClient();
            data.entry[k] = client ? client->GetFriendByIndex(uint32_t(index)) : nullptr;
        } else {
            // An index below n proves that the manager exists, since ContactCount gives zero
            // without one.
            data.entry[k] = &CMailMgr::s_instance->m_recentContacts[size_t(index)];
        }
    }
    m_rows[size_t(row)].Fill(data);
    return item + 1;
}

void MailContacts::ClearSlots()
{
    for (MailContactItemSlot& row : m_rows)
        row.Clear();
}

void MailContacts::Show(bool show)
{
    if (show) {
        _InitText();
        // Selecting the tab again sends a request that has become due and picks up changes among
        // the friends.
        SelectTab(m_tab);
    }
    SetClipVisible(m_pDlgChr, show);
}

void MailContacts::Update(int ms)
{
    if (m_refillPending) {
        // Refilled before the book's own update, so the book works with the new item count in the
        // same tick.
        FillContactWithNewData();
        m_refillPending = false;
    }
    if (m_book.m_pListClip)
        m_book.Update(ms);
}

void MailContacts::PickContact(const CMailContact& contact)
{
    // The reply id keeps its default of 0, so this starts a new mail. The struct lives only for
    // this call, so the composer has to copy what it keeps.
    MailWriteInfo info;
    info.receiverId = contact.userId;
    info.receiverName = contact.nickname.c_str();
    info.receiverPortrait = contact.portraitUrl.c_str();
    if (auto* group = dynamic_cast<MailWriteGroup*>(m_pParentDlg))
        group->EnterSubState(MailWriteGroup::SUB_COMPOSER, &info);
}

void MailContacts::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The id packs row and half as 2 * row + half, and displayCallback unpacks it again: 7 means
    // row 3, second half.
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (int k = 0; k < 2; ++k)
            AddDisplayCallback(callback, m_rows[r].m_entries[k].portrait, int(2 * r) + k);
}

void MailContacts::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id < 0 || id >= 2 * int(m_rows.size()))
        return;
    // Drawn from the entry's own copy, because the source list may have changed since the row was
    // filled.
    const CMailContact& contact = m_rows[size_t(id / 2)].m_entries[id % 2].contact;
    ShowIcon(contact.portraitUrl.c_str(), true, g_strUserIconAddr, x, y, w, h, FindUnder("mask"), false, nullptr);
}

// ---- touches ----

bool MailContacts::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pScrollBtn) {
        m_book.OnPressed(cursor);
        // Rows light up only if the book took the touch as a press, so its state is read after
        // OnPressed.
        if (m_book.m_moveState == BookImpl::MOVE_PRESSED)
            for (MailContactItemSlot& row : m_rows)
                row.onPressed(controller, cursor);
    }
    return true;
}

bool MailContacts::onReleased(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pScrollBtn) {
        m_book.OnReleased(cursor);
        for (MailContactItemSlot& row : m_rows)
            row.onReleased(controller, cursor);
    }
    return true;
}

bool MailContacts::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pScrollBtn)
        m_book.OnDragged(cursor);
    return true;
}

bool MailContacts::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    for (int t = 0; t < 2; ++t)
        if (ch == m_pTabs[t]) {
            SelectTab(t);
            return true;
        }
    if (ch != m_pScrollBtn)
        return false;
    m_book.OnClicked(cursor);
    // Only a touch that the book rates as a click reaches the rows; other touches, such as a
    // scroll ending over a contact, pick nobody.
    if (m_book.m_moveState != BookImpl::MOVE_CLICKED)
        return false;
    for (MailContactItemSlot& row : m_rows) {
        row.onClicked(controller, cursor);
        if (!IsShow())
            break; // a contact was picked: the composer shows
    }
    return true;
}
