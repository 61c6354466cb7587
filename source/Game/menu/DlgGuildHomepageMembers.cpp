// The guild home page's members (two to a row, ordered online first, then by title and level)
// and the pending applications, which members with the right accept or reject.
#include "Game/menu/DlgGuildHomepage.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <string>

namespace {


// Passed to the member book as its number of slot rows, while kMemberPage is the number of rows in
// view. At two members to a row, a page of 4 shows 8 members, so the scroll bar appears from the
// ninth member on.
constexpr int kMemberWindow = 7;
constexpr int kMemberPage = 4;
constexpr int kMsgWindow = 9;
constexpr int kMsgPage = 5;
constexpr int kMsgIds = 16;

// A level below 1 gets a fixed text and no number, so level 0 reads as that text while level 12
// reads as the level label followed by 12.
std::string GuildLevelText(int level)
{
    if (level < 1)
        return MenuText(1083);
    return FillText("%s %d", {MenuText(912), level}, 64);
}

// Gives null when the menu manager does not exist or the dialog under that id has another type, so
// callers test the result before they refresh its counts.
DlgAquarium* GuildPageAquarium()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
}

} // namespace

// ---- panels ----

void DlgGuildHomepage::_st_member_item::init(BaseMenu* m, fplayer::character* clip)
{
    // Menu and root are stored before the null test, so an item whose clip was not found records
    // that as a null root and leaves its other clip pointers as they were.
    menu = m;
    root = clip;
    if (!clip)
        return;
    btn = guildui::Under("btn", clip);
    portrait = guildui::Under("displaycallback", clip);
    man = guildui::Under("bggender.bgman", clip);
    woman = guildui::Under("bggender.bgwomen", clip);
    // Both gender marks start hidden, and ShowMemberInfo later shows one of them at most.
    SetClipVisible(man, false);
    SetClipVisible(woman, false);
    name = guildui::Under("txtname", clip);
    level = guildui::Under("txt", clip);
    position = guildui::Under("txtposition", clip);
    boss = guildui::Under("bgboss", clip);
    vice = guildui::Under("bgvice", clip);
    official = guildui::Under("bgofficial", clip);
    SetClipVisible(boss, false);
    SetClipVisible(vice, false);
    SetClipVisible(official, true);
    online = guildui::Under("bgonline", clip);
    // Frame 1 is the offline look, as ShowMemberInfo uses it, so an item that has no member yet
    // does not pass for someone online.
    StopClipOnFrame(online, 1);
    btn01 = guildui::Under("btn01", clip);
    btn01Anim = guildui::Under("btn01.anim", clip);
    StopClipOnFrame(btn01Anim, 0);
    btn01Text = guildui::Under("btn01.txt", clip);
}

// Keeps the name, level and position blank until ShowMemberInfo writes them for a bound member.
void DlgGuildHomepage::_st_member_item::initText()
{
    guildui::Put(menu, name, "");
    guildui::Put(menu, level, "");
    guildui::Put(menu, position, "");
    guildui::Put(menu, btn01Text, "");
}

void DlgGuildHomepage::_st_guild_member::init(BaseMenu* m, fplayer::character* r)
{
    menu = m;
    root = r;
    group = guildui::Under("anim", r);
    mask = guildui::Under("mask", r);
    touchArea = guildui::Under("btn", r);
    barBtn = guildui::Under("bgScrollbargroup.btnBar", r);
    // Clip names count from 01 while the array counts from 0, so rows[0] is bggroup01. The row
    // clip has to be found before its two items, because they are looked up beneath it.
    for (int i = 0; i < kMemberRows; ++i) {
        rows[i].row = guildui::Under(NumberedName("bggroup%02d", i + 1).c_str(), group);
        rows[i].items[0].init(m, guildui::Under("bgmemberinfo01", rows[i].row));
        rows[i].items[1].init(m, guildui::Under("bgmemberinfo02", rows[i].row));
    }
}

void DlgGuildHomepage::_st_guild_member::initText()
{
    for (_st_member_row& row : rows)
        for (_st_member_item& item : row.items)
            item.initText();
}

void DlgGuildHomepage::_st_guild_msg_item::init(BaseMenu* m, fplayer::character* clip)
{
    menu = m;
    root = clip;
    if (!clip)
        return;
    btn = guildui::Under("btn", clip);
    portrait = guildui::Under("displaycallback", clip);
    man = guildui::Under("bggender.bgman", clip);
    woman = guildui::Under("bggender.bgwomen", clip);
    SetClipVisible(man, false);
    SetClipVisible(woman, false);
    name = guildui::Under("txtname", clip);
    level = guildui::Under("txtlv", clip);
    state = guildui::Under("txtstate", clip);
    btn01 = guildui::Under("btn01", clip);
    btn01Anim = guildui::Under("btn01.anim", clip);
    StopClipOnFrame(btn01Anim, 0);
    btn01Text = guildui::Under("btn01.txt", clip);
    btn02 = guildui::Under("btn02", clip);
    btn02Anim = guildui::Under("btn02.anim", clip);
    StopClipOnFrame(btn02Anim, 0);
    btn02Text = guildui::Under("btn02.txt", clip);
}

void DlgGuildHomepage::_st_guild_msg_item::initText()
{
    guildui::Put(menu, name, "");
    guildui::Put(menu, level, "");
    guildui::Put(menu, state, "");
    // The button texts do not depend on the record, so they are set here and ShowMsgInfo leaves
    // them alone. OnMsgClicked treats btn01 as accept and btn02 as reject.
    guildui::Put(menu, btn01Text, MenuText(36));
    guildui::Put(menu, btn02Text, MenuText(39));
}

void DlgGuildHomepage::_st_guild_msg::init(BaseMenu* m, fplayer::character* r)
{
    menu = m;
    root = r;
    group = guildui::Under("bgapplicationgroup", r);
    mask = guildui::Under("mask", r);
    touchArea = guildui::Under("btn", r);
    // The application clips are looked up under the group clip, or directly under the panel root
    // when the panel has no such group.
    for (int i = 0; i < kMsgItems; ++i)
        items[i].init(m, guildui::Under(NumberedName("bgapplication%02d", i + 1).c_str(), group ? group : r));
}

// ---- lists ----

void DlgGuildHomepage::SetUpBook(Book<DlgGuildHomepage>& book, fplayer::character* group, fplayer::character* slot0,
                                 fplayer::character* slot1, fplayer::character* bar, int perRow, int slots, int window,
                                 int page, int count, Book<DlgGuildHomepage>::BindSlotFunc fill,
                                 Book<DlgGuildHomepage>::ClearSlotsFunc clear)
{
    // The touch area and bar button already on the book are read before ResetBook and put back
    // after it, so setting up the same book again does not lose them.
    fplayer::character* touch = book.m_pTouchArea;
    fplayer::character* barBtn = book.m_pBarButton;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, fill, clear, false);
    book.m_pTouchArea = touch;
    book.m_pBarButton = barBtn;
    book.SetAxis(2);
    book.m_pListClip = group;
    book.m_pSlotClip0 = slot0;
    book.m_pSlotClip1 = slot1;
    book.m_perRow = perRow;
    // Here page means rows in view and window means rows of slots. The item count is in members or
    // applications, not in rows.
    book.m_visibleRows = page;
    book.m_slotRows = window;
    book.m_slotCount = slots;
    book.m_itemCount = count;
    book.m_pScrollBarClip = bar;
    // The row height can only be measured between two neighbouring slots. When a clip is missing,
    // the book keeps its settings but is neither laid out nor bound.
    if (group && slot0 && slot1) {
        const float pitch = GetClipMember(slot1, "_y") - GetClipMember(slot0, "_y");
        // Rounds up, so a half-filled last row still counts: 9 members at two to a row give (9 + 2
        // - 1) / 2 = 5 rows. With a pitch of 100 and a page of 4, the bar is told that 400 of 500
        // are in view.
        const float rows = float((count + perRow - 1) / perRow);
        book.m_scrollBar.Init(2, m_pMenu, bar, pitch * float(page), pitch * rows);
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        // Binding comes last, once the counts, the callbacks and the measured layout are in place.
        book.Rebind();
    }
    SetClipFrame(group, 0);
}

// ---- members ----

bool DlgGuildHomepage::SequenceGuildMember(const vkrn::User& a, const vkrn::User& b)
{
    // Presence outweighs the rest, so an online member of title 2 precedes an offline one of title
    // 0. Lower title numbers come first, but higher levels come first. Two members equal in all
    // three compare false both ways, which std::sort requires.
    if (a.IsOnline() != b.IsOnline())
        return a.IsOnline();
    if (a.GetTitle() != b.GetTitle())
        return a.GetTitle() < b.GetTitle();
    return a.GetGuildMemberAttr(0) > b.GetGuildMemberAttr(0);
}

// Copies each member the client can find and skips the ids it cannot. Without a client the result
// is empty. The copies do not follow later changes in the client until the vector is built again.
void DlgGuildHomepage::InitGuildMemberVec(std::vector<vkrn::User>& out, const std::set<_UserId>& ids)
{
    out.clear();
    if (vkrn::vkrn_client* client = guildui::Client())
        for (const _UserId& id : ids)
            if (const vkrn::User* member = client->GetCurGuildMember(id))
                out.push_back(*member);
    std::sort(out.begin(), out.end(), &DlgGuildHomepage::SequenceGuildMember);
}

// The map's own order is dropped, since the sort alone decides what is shown. Members that tie on
// every key may land in any order, as std::sort is not stable.
void DlgGuildHomepage::InitGuildMemberVec(std::vector<vkrn::User>& out, const std::map<_UserId, vkrn::User>& users)
{
    out.clear();
    for (const auto& entry : users)
        out.push_back(entry.second);
    std::sort(out.begin(), out.end(), &DlgGuildHomepage::SequenceGuildMember);
}

int DlgGuildHomepage::GetTitle(const _UserId& id)
{
    return guildui::TitleOf(id);
}

// Returns 0, meaning no rights, unless there is a client, a current guild and a member of it with
// this id. The rights come from the guild's settings for the member's title, not from the member.
uint32_t DlgGuildHomepage::GetGuildMemberAuthority(const _UserId& id)
{
    vkrn::vkrn_client* client = guildui::Client();
    const GUILD* guild = guildui::CurGuild();
    if (!client || !guild || !client->GetCurGuildMember(id))
        return 0;
    return guildui::TitleRights(*guild, guildui::TitleOf(id));
}

void DlgGuildHomepage::InitGuildMemberBook()
{
    _st_guild_member& panel = m_memberPanel;
    // The slot clips given here are whole rows, so the pitch SetUpBook measures is the height of a
    // row holding two members.
    SetUpBook(m_memberBook, panel.group, panel.rows[0].row, panel.rows[1].row, guildui::Under("bgScrollbargroup", panel.root),
              2, kMemberRows, kMemberWindow, kMemberPage, int(m_members.size()), &DlgGuildHomepage::SetGuildMemberItem,
              &DlgGuildHomepage::ClearMemberItemList);
    AddBook(&m_memberBook);
    SetClipVisible(guildui::Under("bgScrollbargroup", panel.root), int(m_members.size()) > 2 * kMemberPage);
}

void DlgGuildHomepage::RefreshGuildMemberList()
{
    if (!m_bState)
        return;
    // Without a client the previous m_members stays and is drawn again.
    if (vkrn::vkrn_client* client = guildui::Client())
        InitGuildMemberVec(m_members, client->GuildMembers());
    const int count = int(m_members.size());
    // The count has to be current before the book repositions and rebinds, because the list may
    // have grown or shrunk since the last refresh.
    m_memberBook.m_itemCount = count;
    if (count > 0) {
        m_memberBook.m_bEnabled = 1;
        SetClipVisible(m_memberPanel.group, true);
        SetClipVisible(guildui::Under("bgScrollbargroup", m_memberPanel.root), count > 2 * kMemberPage);
    }
    // Passing the current first index keeps the reader's scroll position across the refresh
    // instead of jumping to the top.
    m_memberBook.SetFirstItemIdx(m_memberBook.m_firstItemIdx, false);
    m_memberBook.UpdateMoveScope();
    m_memberBook.Rebind();
}

// Fills one row from two consecutive members and returns the index at which the next row starts.
// With 5 members, the row starting at 4 shows the left item only, hides the right one and returns
// 5. A row past the end is hidden and still advances by 2.
int DlgGuildHomepage::SetGuildMemberItem(int slot, int first, int)
{
    if (slot < 0 || slot >= kMemberRows)
        return first + 2;
    _st_member_row& row = m_memberPanel.rows[slot];
    const int count = int(m_members.size());
    if (first < 0 || first >= count) {
        SetClipVisible(row.row, false);
        SetClipVisible(row.items[0].root, false);
        SetClipVisible(row.items[1].root, false);
        return first + 2;
    }
    SetClipVisible(row.row, true);
    SetClipVisible(row.items[0].root, true);
    ShowMemberInfo(slot, first);
    if (first + 1 < count) {
        SetClipVisible(row.items[1].root, true);
        ShowMemberInfo(slot, first + 1);
        return first + 2;
    }
    SetClipVisible(row.items[1].root, false);
    return first + 1;
}

void DlgGuildHomepage::ClearMemberItemList()
{
    for (_st_member_row& row : m_memberPanel.rows)
        SetClipVisible(row.row, false);
}

void DlgGuildHomepage::ShowMemberInfo(int row, int index)
{
    if (row < 0 || row >= kMemberRows || index < 0 || index >= int(m_members.size()))
        return;
    // The column comes from the parity of the index: member 5 goes to the right-hand item, member
    // 4 to the left. This matches SetGuildMemberItem only while each row starts at an even index.
    _st_member_item& item = m_memberPanel.rows[row].items[index % 2];
    const vkrn::User& user = m_members[size_t(index)];
    SetClipVisible(item.man, user.m_gender == 1);
    SetClipVisible(item.woman, user.m_gender == 2);
    guildui::Put(m_pMenu, item.name, StripMarkupBytes(user.GetName()).c_str());
    guildui::Put(m_pMenu, item.level, GuildLevelText(user.GetGuildMemberAttr(0)).c_str());
    const int title = int(user.GetTitle());
    // Titles 0 to 2 are shown in brackets and have a badge of their own; a higher title number
    // gets an empty text. The temporary string lives until the Put call has finished, so the
    // pointer into it stays valid.
    guildui::Put(m_pMenu, item.position, title <= 2 ? (std::string("[") + GetGuildTitleStr(title) + "]").c_str() : "");
    SetClipVisible(item.boss, title == 0);
    SetClipVisible(item.vice, title == 1);
    SetClipVisible(item.official, title == 2);
    StopClipOnFrame(item.online, user.IsOnline() ? 0 : 1);
}

// Turns a screen position and size into movie coordinates, stored as left, top, right and bottom.
// With a scale of 2 and an offset of 10, x = 200 and w = 100 give 200 / 2 - 10 = 90 and 90 + 50 =
// 140. Fractions are cut off.
void DlgGuildHomepage::StoreRect(int (&rect)[4], int x, int y, int w, int h)
{
    rect[0] = int(float(x) / scaling_X_swf - res_2_fullscreenres_offset_X_swf);
    rect[1] = int(float(y) / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf);
    rect[2] = int(float(rect[0]) + float(w) / scaling_X_swf);
    rect[3] = int(float(rect[1]) + float(h) / scaling_Y_swf);
}

void DlgGuildHomepage::OnMemberClicked(int controller, const RoradeVO::Cursor& cursor)
{
    for (int row = 0; row < kMemberRows; ++row)
        for (int k = 0; k < 2; ++k) {
            _st_member_item& item = m_memberPanel.rows[row].items[k];
            if (!guildui::Visible(item.root) || !IsCursorOnChr(item.root, controller, cursor))
                continue;
            // m_firstItemIdx counts members, not rows. With the first index at 4, the right-hand
            // item of row 1 is member 2 + 4 + 1 = 7.
            const int index = 2 * row + m_memberBook.m_firstItemIdx + k;
            if (index < 0 || index >= int(m_members.size()))
                return;
            const vkrn::User& member = m_members[size_t(index)];
            CGM* cgm = CGM::s_instance.get();
            if (!cgm)
                return;
            DlgBase* waiting = LGM::s_instance ? LGM::s_instance->GetDlg(LGM::DLG_WAITING) : nullptr;
            // Management options are offered only while m_bState is set and the waiting dialog is
            // not up.
            const bool manage = m_bState && !(waiting && waiting->IsShow());
            eng::core::rect<int> rect(item.rect[0], item.rect[1], item.rect[2], item.rect[3]);
            cgm->AddFriend(rect, member.m_userId, member.GetName(), this, false, manage);
            return;
        }
}

// ---- applications ----

void DlgGuildHomepage::SendGetGuildMsgInfo(bool force)
{
    // Cleared first, so a request marked as pending is handled once, whichever branch follows.
    m_msgRefreshPending = false;
    vkrn::vkrn_client* client = guildui::Client();
    const bool approver = (guildui::CurRights() & guildui::kRightApprove) != 0;
    if (client && guildui::InGuild() && (approver || force)) {
        // With the panel in view the whole list is fetched behind a wait. Otherwise just the count
        // is asked for, with no wait, and m_countedOnly records which kind of answer is due.
        if (IsShow() && guildui::Visible(m_msgPanel.root)) {
            m_countedOnly = false;
            client->GetGuildApplications();
            guildui::StartGuildWait(-1);
        } else {
            m_countedOnly = true;
            client->GetGuildApplicationCount();
        }
        return;
    }
    // A user who may not approve, or who has no guild, keeps no applications, and the aquarium's
    // guild count drops to 0.
    m_msgs.clear();
    if (DlgAquarium* aquarium = GuildPageAquarium()) {
        aquarium->RefreshGuildNewsCount(0);
        aquarium->RefreshOutSideNewsCount();
    }
}

void DlgGuildHomepage::RefreshGetGuildMsgList()
{
    const _UserId me = guildui::CurUserId();
    // A change of user marks a request as pending. Repeated calls for the same user send nothing
    // unless the flag has been set again.
    if (!(me == m_lastRefreshUser)) {
        m_lastRefreshUser = me;
        m_msgRefreshPending = true;
    }
    if (m_msgRefreshPending)
        SendGetGuildMsgInfo(false);
}

void DlgGuildHomepage::RefreshGuildMsgNum(int count)
{
    // A negative count means "use the list", as RefreshGuildMsgList does with -1; a count of 0 or
    // more is taken as given, which suits an answer that carries no records.
    if (count < 0)
        count = int(m_msgs.size());
    m_msgCount = count;
    if (Approver() || (guildui::CurRights() & guildui::kRightApprove))
        StopClipOnFrame(m_tabBtns[1], count > 0 ? 0 : 2);
    if (DlgAquarium* aquarium = GuildPageAquarium()) {
        aquarium->RefreshGuildNewsCount(count);
        aquarium->RefreshOutSideNewsCount();
    }
}

void DlgGuildHomepage::PushBackVecGuildMsg(const std::vector<GUILD_APPLICATION_INFO>& list)
{
    // Replaces the list rather than adding to it. Messages are sanitized here once, so ShowMsgInfo
    // can show them as stored.
    m_msgs = list;
    for (GUILD_APPLICATION_INFO& record : m_msgs)
        record.message = SanitizePlayerText(record.message);
    m_msgCount = int(m_msgs.size());
}

// Removes every record of this applicant, so duplicates go too, and does nothing if there is none.
// The book still holds the old item count until RefreshGuildMsgList runs.
void DlgGuildHomepage::EraseCurMsgFromVecGuildMsg(const _UserId& applicant)
{
    m_msgs.erase(std::remove_if(m_msgs.begin(), m_msgs.end(),
                                [&](const GUILD_APPLICATION_INFO& r) { return r.applicant == applicant; }),
                 m_msgs.end());
    m_msgCount = int(m_msgs.size());
}

void DlgGuildHomepage::RefreshGuildMsgList()
{
    RefreshGuildMsgNum(-1);
    const int count = int(m_msgs.size());
    m_msgBook.m_itemCount = count;
    if (count > 0) {
        m_msgBook.m_bEnabled = 1;
        SetClipVisible(m_msgPanel.group, true);
    }
    m_msgBook.SetFirstItemIdx(m_msgBook.m_firstItemIdx, false);
    m_msgBook.UpdateMoveScope();
    m_msgBook.Rebind();
}

void DlgGuildHomepage::InitGuildMsgBook()
{
    _st_guild_msg& panel = m_msgPanel;
    // There is no scroll bar clip for applications, and one application fills a row, so item and
    // row counts are the same.
    SetUpBook(m_msgBook, panel.group, panel.items[0].root, panel.items[1].root, nullptr, 1, kMsgItems, kMsgWindow,
              kMsgPage, int(m_msgs.size()), &DlgGuildHomepage::SetGuildMsgItem, &DlgGuildHomepage::ClearMsgItemList);
    AddBook(&m_msgBook);
    SetClipVisible(panel.group, true);
}

// Returns the next index even for a slot or index out of range, so the book keeps advancing one
// application at a time.
int DlgGuildHomepage::SetGuildMsgItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kMsgItems)
        return index + 1;
    const bool shown = index >= 0 && index < int(m_msgs.size());
    SetClipVisible(m_msgPanel.items[slot].root, shown);
    if (shown)
        ShowMsgInfo(slot, index);
    return index + 1;
}

void DlgGuildHomepage::ClearMsgItemList()
{
    for (_st_guild_msg_item& item : m_msgPanel.items)
        SetClipVisible(item.root, false);
}

void DlgGuildHomepage::ShowMsgInfo(int slot, int index)
{
    if (slot < 0 || slot >= kMsgItems || index < 0 || index >= int(m_msgs.size()))
        return;
    _st_guild_msg_item& item = m_msgPanel.items[slot];
    const GUILD_APPLICATION_INFO& record = m_msgs[size_t(index)];
    SetClipVisible(item.man, record.basic.m_gender == 1);
    SetClipVisible(item.woman, record.basic.m_gender == 2);
    guildui::Put(m_pMenu, item.name, StripMarkupBytes(record.basic.m_name.c_str()).c_str());
    guildui::Put(m_pMenu, item.level, GuildLevelText(record.apply_value).c_str());
    guildui::Put(m_pMenu, item.state, record.message.c_str());
}

void DlgGuildHomepage::OnMsgClicked(int controller, const RoradeVO::Cursor& cursor)
{
    for (int k = 0; k < kMsgItems; ++k) {
        _st_guild_msg_item& item = m_msgPanel.items[k];
        if (!guildui::Visible(item.root))
            continue;
        // Slots show consecutive records from the first index: slot 2 with a first index of 3 is
        // record 5.
        const int index = k + m_msgBook.m_firstItemIdx;
        const bool valid = index >= 0 && index < int(m_msgs.size());
        // The two buttons are tested before the item's own area, so a touch on either one decides
        // the application and does not open the applicant's card. The same flag then serves as the
        // decision sent.
        const bool accept = IsCursorOnChr(item.btn01, controller, cursor);
        if (accept || IsCursorOnChr(item.btn02, controller, cursor)) {
            if (valid) {
                if (vkrn::vkrn_client* client = guildui::Client())
                    client->ApproveGuildApplication(m_msgs[size_t(index)].applicant, accept);
                // The record stays in m_msgs at this point; the wait covers the time until the
                // decision is answered.
                guildui::StartGuildWait(-1);
            }
            return;
        }
        if (IsCursorOnChr(item.btn, controller, cursor)) {
            CGM* cgm = CGM::s_instance.get();
            if (valid && cgm) {
                const GUILD_APPLICATION_INFO& record = m_msgs[size_t(index)];
                eng::core::rect<int> rect(item.rect[0], item.rect[1], item.rect[2], item.rect[3]);
                cgm->AddFriend(rect, record.applicant, record.basic.m_name.c_str(), this, true, false);
            }
            return;
        }
    }
}
