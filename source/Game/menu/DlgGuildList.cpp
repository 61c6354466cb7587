/*
 * Runs the dialog in which a player pages through guilds, searches them by text and applies to
 * join one. Two books of row slots, one for the plain list and one for search results, scroll over
 * maps keyed by row index, and m_searchMode tells which of the two is in use. Show with its reset
 * flag requests the first page, PushBackGuild files replies into a map and refreshes the book in
 * use, and Update watches the scroll position so that SendGetGuildItem can request more. Clicks go
 * to the application popup while it is open, otherwise to the search panel. Init has to run first,
 * since it finds the clips and creates the two edit boxes.
 */
#include "Game/menu/DlgGuildList.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/BaseMenu.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>

namespace {


constexpr int kListTitle = 920;
constexpr int kListSubtitle = 964;
constexpr int kMembersText = 2008;
constexpr int kRefillLines = 9;
// First display callback id of the guild icons. Each slot uses two ids, so the icons run from 110
// to 110 + 2 * kSlots - 1, and kSlots may not exceed 10 without running into the trophy ids at
// 130.
constexpr int kIconIds = 110;
constexpr int kTrophyIds = 130;
// Shown for a guild without a logo, and also handed to ShowIcon beside the guild's own logo.
const char* const kDefaultGuildIcon = "ui/icons/portrait/guild.png";

// Takes 64 bits so that the widened rank difference from setText passes through without being cut.
std::string GuildIntText(int64_t n)
{
    return std::to_string(n);
}

} // namespace

// ---- one row slot ----

void DlgGuildList::_st_guild_search_item::init(BaseMenu* m, fplayer::character* clip)
{
    // With either pointer null the slot is left untouched.
    if (!m || !clip)
        return;
    menu = m;
    slot = clip;
    icon = guildui::Under("displaycallback", clip);
    rank = guildui::Under("txtrank", clip);
    rankChange = guildui::Under("bgrankchange", clip);
    rankChangeText = guildui::Under("bgrankchange.txtrank01", clip);
    upDown = guildui::Under("bgrankchange.bgupdown", clip);
    StopClipOnFrame(upDown, 0);
    name = guildui::Under("txtname", clip);
    number = guildui::Under("txtnumber", clip);
    active = guildui::Under("txtactive", clip);
    // Button and animation are the same clip here, so the clip tested for touches is also the one
    // whose frame shows the press.
    joinBtn = joinAnim = guildui::Under("btnjoin", clip);
    StopClipOnFrame(joinAnim, 0);
    trophy = guildui::Under("callback", clip);
}

void DlgGuildList::_st_guild_search_item::setText(int previousRank, int currentRank, int activity,
                                                  const char* guildName, const char* members)
{
    // The change is previous minus current, so a smaller rank number counts as a rise. From 5 to 3
    // gives 2 and arrow frame 0; from 3 to 5 gives -2, shown as 2 with frame 1. A previous rank
    // below 1 means there is nothing to compare with, and the change mark is hidden.
    guildui::Put(menu, rank, GuildIntText(currentRank).c_str());
    // Ranks come from the server: their difference is taken wide, so no rank pair overflows it.
    const int64_t change = previousRank == currentRank || previousRank < 1 ? 0 : int64_t(previousRank) - currentRank;
    guildui::Put(menu, rankChangeText, GuildIntText(change < 0 ? -change : change).c_str());
    SetClipVisible(rankChange, change != 0);
    if (change != 0)
        StopClipOnFrame(upDown, change > 0 ? 0 : 1);
    guildui::Put(menu, active, GuildIntText(activity).c_str());
    guildui::Put(menu, name, guildName);
    guildui::Put(menu, number, members);
}

// ---- the search panel ----

void DlgGuildList::_st_guild_search::reset()
{
    // The edit box is owned by this panel and must go before the other pointers are cleared.
    release();
    menu = nullptr;
    panel = label = inputBtn = textDisplay = searchBtn = searchBtnText = hint = deleteBtn = nullptr;
    touchArea = mask = prompt = searchBar = listBar = listGroup = searchGroup = titleRow = nullptr;
    searchText.clear();
    searchEnabled = false;
    for (_st_guild_search_item* slots : {searchSlots, listSlots})
        for (int i = 0; i < kSlots; ++i) {
            // A null slot is what onPressed and OpenTappedGuild test before they use a row's
            // button, so clearing it takes the row out of play.
            slots[i].slot = nullptr;
            slots[i].trophyModel.reset();
        }
}

void DlgGuildList::_st_guild_search::release()
{
    // Nulling the pointer makes a second call harmless, as when the dialog's destructor runs after
    // a reset.
    delete editBox;
    editBox = nullptr;
}

void DlgGuildList::_st_guild_search::init(BaseMenu* m, fplayer::character* panelClip)
{
    menu = m;
    panel = panelClip;
    if (panel) {
        label = guildui::Under("txtsearch", panel);
        inputBtn = guildui::Under("btnchatIcon", panel);
        textDisplay = guildui::Under("txtsearchfamily", panel);
        searchBtn = guildui::Under("btnsearch", panel);
        StopClipOnFrame(searchBtn, 0);
        searchBtnText = guildui::Under("btnsearch.text", panel);
        hint = guildui::Under("bgtip", panel);
        SetClipVisible(hint, false);
        deleteBtn = guildui::Under("btndelete", panel);
        StopClipOnFrame(deleteBtn, 0);
        SetClipVisible(deleteBtn, false);
        touchArea = guildui::Under("btnscroll", panel);
        mask = guildui::Under("bg.mask", panel);
        prompt = guildui::Under("txtprompt", panel);
        SetClipVisible(prompt, false);
        searchBar = guildui::Under("bgScrollbargroup.btnBar", panel);
        listBar = guildui::Under("bgScrollbargroup01.btnBar", panel);
        listGroup = guildui::Under("bg.group01", panel);
        searchGroup = guildui::Under("bg.group", panel);
        SetClipVisible(listGroup, false);
        SetClipVisible(searchGroup, false);
        titleRow = guildui::Under("bggroup", panel);
        // This order must match the text ids in initText, since both arrays fill titleTexts by
        // position.
        const char* titles[5] = {"txthome", "txtroomID", "txtlv", "txtplayernumber", "txtactivedegree"};
        for (int i = 0; i < 5; ++i)
            titleTexts[i] = guildui::Under(titles[i], titleRow);
        for (int i = 0; i < kSlots; ++i) {
            // The two sets of slots differ only in their parent: search results sit under group,
            // the plain list under group01.
            searchSlots[i].init(m, guildui::Under(NumberedName("group.animgroup.bgGuildinformation%02d", i + 1).c_str(), panel));
            listSlots[i].init(m, guildui::Under(NumberedName("group01.animgroup.bgGuildinformation%02d", i + 1).c_str(), panel));
        }
        SetClipVisible(panel, false);
    }
    // Init may run again, so an edit box from an earlier run is taken out of use and deleted
    // before a new one replaces it.
    if (editBox && editBox->IsActive())
        editBox->SetActive(false);
    delete editBox;
    // The size given here is nominal; PlaceEditBox then fits the box to the text clip.
    editBox = new CCustomEditBox(1, 1, 1, 1, false, false, true);
    guildui::PlaceEditBox(editBox, textDisplay);
    editBox->SetMaxLen(32);
    searchText.clear();
    searchEnabled = false;
}

void DlgGuildList::_st_guild_search::initText()
{
    guildui::Put(menu, label, MenuText(1582));
    guildui::Put(menu, textDisplay, MenuText(1583));
    guildui::Put(menu, searchBtnText, MenuText(1584));
    guildui::Put(menu, prompt, MenuText(1585));
    const int titles[5] = {1079, 911, 912, 914, 913};
    for (int i = 0; i < 5; ++i)
        guildui::Put(menu, titleTexts[i], MenuText(titles[i]));
    for (int i = 0; i < kSlots; ++i) {
        // Zero ranks hide the rank change mark, while rank and activity read 0 and the name and
        // member texts stay empty.
        searchSlots[i].setText(0, 0, 0, "", "");
        listSlots[i].setText(0, 0, 0, "", "");
    }
    guildui::Put(menu, guildui::Under("text", hint), MenuText(1583));
}

// Puts the panel back to the plain list with an empty search. The argument decides whether the
// edit box starts taking input: true after a tap on the input field, false when the dialog opens
// or the search is deleted. It touches this panel alone; the dialog switches m_searchMode itself.
void DlgGuildList::_st_guild_search::initState(bool activate)
{
    SetClipVisible(prompt, false);
    SetClipVisible(titleRow, false);
    SetClipVisible(listGroup, true);
    SetClipVisible(guildui::Under("bgScrollbargroup01", panel), true);
    SetClipVisible(searchGroup, false);
    SetClipVisible(guildui::Under("bgScrollbargroup", panel), false);
    // Allows one search again, after onClicked has cleared the flag for the last one.
    searchEnabled = true;
    StopClipOnFrame(searchBtn, 0);
    SetClipVisible(deleteBtn, false);
    searchText.clear();
    guildui::Put(menu, textDisplay, "");
    if (editBox) {
        editBox->SetValue("");
        editBox->SetActive(activate);
    }
}

void DlgGuildList::_st_guild_search::commit()
{
    if (!editBox)
        return;
    // Forces an edit still in progress to end, so text typed but not confirmed is taken as well.
    // An inactive box with no finished edit falls through to the return below and leaves
    // searchText as it was.
    if (editBox->IsActive())
        editBox->SetEditEnded();
    if (!editBox->IsEditEnded())
        return;
    editBox->ClearEditEnded();
    editBox->SetActive(false);
    // The cleaned text is written back to the box and the display, so what is seen, what is edited
    // next and what is searched for all agree.
    searchText = guildui::DropMarkupControls(editBox->GetValue());
    editBox->SetValue(searchText.c_str());
    guildui::Put(menu, textDisplay, searchText.c_str());
}

void DlgGuildList::_st_guild_search::update()
{
    if (!editBox || !editBox->IsActive())
        return;
    // The delete button follows the text while the player types, appearing with the first
    // character and going when the box is empty.
    SetClipVisible(deleteBtn, editBox->GetValue()[0] != '\0');
    // An edit the player confirms is taken here on the next update, without waiting for a click.
    if (editBox->IsEditEnded()) {
        editBox->ClearEditEnded();
        editBox->SetActive(false);
        searchText = guildui::DropMarkupControls(editBox->GetValue());
        editBox->SetValue(searchText.c_str());
        guildui::Put(menu, textDisplay, searchText.c_str());
    }
}

void DlgGuildList::_st_guild_search::onClicked(const fplayer::character* ch)
{
    // The hint about an empty search goes away with the next click, wherever it lands.
    if (hint && hint->m_visible)
        SetClipVisible(hint, false);
    // Must come before the search branch, which reads searchText: a tap on the search button while
    // typing would otherwise use the previous text.
    if (ch != inputBtn)
        commit();
    // The second test keeps a null click target from matching an input clip that was not found.
    if (ch == inputBtn && inputBtn) {
        // A tap on the field starts a fresh search and empties the old text. While the box is
        // already active the tap changes nothing, so typing is not lost.
        if (!editBox || !editBox->IsActive())
            initState(true);
        return;
    }
    if (ch == searchBtn && searchBtn && searchEnabled) {
        // An empty search sends nothing and leaves searchEnabled set, which the dialog's onClicked
        // reads as a reason to stay with the plain list.
        if (searchText.empty()) {
            SetClipVisible(hint, true);
            return;
        }
        // Blocks a second request from the same button until initState runs. Frame 2 is the look
        // that the dialog's touch code treats as disabled.
        searchEnabled = false;
        StopClipOnFrame(searchBtn, 2);
        SetClipVisible(deleteBtn, true);
        if (vkrn::vkrn_client* client = guildui::Client())
            client->GetGuildList(0, kFirstPage, searchText.c_str());
    }
}

// ---- the application popup ----

void DlgGuildList::_st_dlg_guild_apply::reset()
{
    // The edit box has to be deleted before the assignment, which overwrites the only pointer to
    // it.
    release();
    *this = _st_dlg_guild_apply();
}

void DlgGuildList::_st_dlg_guild_apply::release()
{
    delete editBox;
    editBox = nullptr;
}

void DlgGuildList::_st_dlg_guild_apply::init(BaseMenu* m)
{
    menu = m;
    // The owner sets panel before calling init; without it just the edit box is created.
    if (panel) {
        closeBtn = guildui::Under("btnWindowClose", panel);
        StopClipOnFrame(closeBtn, 0);
        text = guildui::Under("bginputgroup.text", panel);
        text01 = guildui::Under("bginputgroup.text01", panel);
        okBtn = guildui::Under("bginputgroup.btnok", panel);
        okText = guildui::Under("bginputgroup.btnok.txt", panel);
        okAnim = guildui::Under("bginputgroup.btnok.anim", panel);
        StopClipOnFrame(okAnim, 0);
        inputBtn = guildui::Under("inputgroup.btninput", panel);
        // One clip serves as both the place of the edit box and the display of the message.
        inputText = messageClip = guildui::Under("inputgroup.text", panel);
    }
    delete editBox;
    editBox = new CCustomEditBox(1, 1, 1, 1, false, false, true);
    editBox->SetMaxLen(32);
    message.clear();
    guildui::PlaceEditBox(editBox, inputText);
    SetClipVisible(panel, false);
}

void DlgGuildList::_st_dlg_guild_apply::initText()
{
    guildui::Put(menu, text, MenuText(929));
    guildui::Put(menu, text01, MenuText(930));
    guildui::Put(menu, okText, MenuText(931));
    // Starts with a ready-made message, which is sent as it stands if the player does not edit it.
    message = MenuText(968);
    guildui::Put(menu, messageClip, message.c_str());
}

void DlgGuildList::_st_dlg_guild_apply::show(bool visible, unsigned int id)
{
    if (visible) {
        // The text is set afresh on each opening, so a message typed for one guild is not carried
        // over to the next. Hiding keeps the guild id.
        initText();
        guildId = id;
    }
    SetClipVisible(panel, visible);
}

// Takes a finished edit only. Unlike the search panel's commit it does not end one in progress, so
// onClicked marks the edit as ended before calling it.
void DlgGuildList::_st_dlg_guild_apply::commit()
{
    if (!editBox || !editBox->IsEditEnded())
        return;
    editBox->ClearEditEnded();
    editBox->SetActive(false);
    message = guildui::DropMarkupControls(editBox->GetValue());
    editBox->SetValue(message.c_str());
    guildui::Put(menu, messageClip, message.c_str());
}

void DlgGuildList::_st_dlg_guild_apply::update(int)
{
    if (editBox && editBox->IsActive())
        commit();
}

void DlgGuildList::_st_dlg_guild_apply::onPressed(const fplayer::character* ch)
{
    if (ch && ch == closeBtn)
        SetClipFrame(closeBtn, 1);
    if (ch && ch == okBtn)
        SetClipFrame(okAnim, 1);
}

void DlgGuildList::_st_dlg_guild_apply::onReleased(const fplayer::character* ch)
{
    if (ch && ch == closeBtn)
        SetClipFrame(closeBtn, 0);
    if (ch && ch == okBtn)
        SetClipFrame(okAnim, 0);
}

void DlgGuildList::_st_dlg_guild_apply::onClicked(const fplayer::character* ch)
{
    if (!ch)
        return;
    // A click anywhere but the input field finishes the edit first, so the OK branch below sends
    // the text just typed.
    if (ch != inputBtn && editBox) {
        if (editBox->IsActive())
            editBox->SetEditEnded();
        commit();
    }
    if (ch == closeBtn) {
        SetClipVisible(panel, false);
        return;
    }
    CGM* cgm = CGM::s_instance.get();
    // A null list means this dialog could not be found; the application is then sent without the
    // check for an earlier one and without being recorded.
    auto* list = cgm ? dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST)) : nullptr;
    if (ch == okBtn) {
        // Holds the id of the text that explains a refusal, with 0 for none. Being in a guild is
        // tested first, so that text wins when both reasons hold.
        int refusal = 0;
        if (guildui::InGuild())
            refusal = 965;
        else if (list && list->HasApplied(guildId))
            refusal = 967;
        // The popup closes whether the application is refused or sent.
        SetClipVisible(panel, false);
        if (refusal) {
            guildui::PlainMsg(MenuText(refusal));
            return;
        }
        Game* game = Game::getInstance();
        const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
        // Without a current user, level 1 is sent.
        const int level = me ? int(me->m_level) : 1;
        if (vkrn::vkrn_client* client = guildui::Client())
            client->ApplyJoinGuild(guildId, level, guildui::DropMarkupControls(message).c_str());
        // Recorded as soon as it is sent, not when answered, so a second tap is refused at once.
        // EraseVecAlreadySendApply takes the entry back out.
        if (list)
            list->AddApplied(guildId);
        return;
    }
    // Empties the display under the edit box and loads the current message into it, so editing
    // continues from the text already there.
    if (ch == inputBtn && editBox && !editBox->IsActive()) {
        guildui::Put(menu, inputText, "");
        editBox->SetValue(message.c_str());
        editBox->SetActive(true);
    }
}

// ---- the dialog ----

DlgGuildList::DlgGuildList(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_initChildName = "bgGuildgroup.btn";
    m_bResetOnShow = true;
}

// Both edit boxes are deleted here through the panels that own them.
DlgGuildList::~DlgGuildList()
{
    m_search.release();
    m_apply.release();
}

bool DlgGuildList::Init()
{
    DlgBase::Init();
    m_title01 = FindUnder("txttitle01");
    m_dlgSearchBtn = FindUnder("btnsearch");
    StopClipOnFrame(m_dlgSearchBtn, 0);
    SetClipVisible(m_dlgSearchBtn, false);
    if (m_dlgSearchBtn)
        RegisterChNewPos(m_dlgSearchBtn, ADJUST_TOP_RIGHT);
    // The popup's panel has to be set before its init, which looks up its clips beneath it.
    m_apply.panel = FindUnder("bginputgroup");
    m_apply.init(m_pMenu);
    m_intro = FindUnder("bgguildinfo");
    SetClipVisible(m_intro, false);
    SetClipVisible(FindUnder("bgguidlist"), false);
    m_search.init(m_pMenu, FindUnder("bgguildsearch"));
    // The panel's init hides it, so it is shown again here.
    SetClipVisible(m_search.panel, true);
    m_search.initState(false);
    // The books come after m_search.init, since they take their slot clips from it. They start
    // with no rows until a reply arrives.
    InitGuildSearchBook(0);
    InitGuildListBook(0);
    ScaleSwfAndSetPos(FindUnder("bginputgroup.background"), true, true);
    ScaleSwfAndSetPos(FindUnder("bginputgroup.btn"), true, true);
    _InitText();
    // Besides hiding the dialog, this clears m_bResetOnShow, so ShowGuildList and
    // ShowInitGuildList set it again before they open the dialog.
    Show(false);
    return true;
}

void DlgGuildList::_InitText()
{
    m_title = MenuText(kListTitle);
    DlgBase::_InitText();
    SetText(FindUnder("txttitle"), "");
    SetText(m_title01, MenuText(kListSubtitle));
    m_apply.initText();
    // Show calls this method again on each reset, so this also blanks the row slots from the last
    // visit.
    m_search.initText();
}

bool DlgGuildList::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgGuildList::ShowGuildList(DlgBase* caller)
{
    CGM* cgm = CGM::s_instance.get();
    auto* list = cgm ? dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST)) : nullptr;
    // Returning early when the dialog is already up keeps the remembered caller from being
    // replaced.
    if (!list || list->IsShow())
        return;
    // The caller is hidden and remembered, so that BackToLastDlg can bring it back.
    if (caller)
        caller->Show(false);
    list->SetLastDlg(caller);
    list->m_bResetOnShow = true;
    list->Show(true);
}

// Opens the dialog with a reset but leaves the remembered previous dialog as it is.
void DlgGuildList::ShowInitGuildList()
{
    m_bResetOnShow = true;
    Show(true);
}

void DlgGuildList::Show(bool show)
{
    if (!show) {
        // A later plain Show(true) then brings the dialog back with its rows and scroll position;
        // the openers ask for a reset explicitly.
        m_bResetOnShow = false;
        for (CCustomEditBox* box : {m_apply.editBox, m_search.editBox})
            if (box && box->IsActive()) {
                // The ended mark is cleared before the box is switched off, so an edit cut short
                // by hiding is dropped and not committed later.
                box->ClearEditEnded();
                box->SetActive(false);
            }
    } else if (m_bResetOnShow) {
        // Left before the list is rebuilt, so the reply to the request below is filed and shown as
        // the plain list.
        m_searchMode = false;
        SetClipVisible(m_search.panel, true);
        m_search.initState(false);
        SetClipVisible(m_title01, false);
        _InitText();
        SetClipVisible(m_apply.panel, false);
        // Applications are remembered for one visit; after a reset the player may apply to the
        // same guild again.
        m_applied.clear();
        InitGuildListBook(0);
        m_guildRows.clear();
        if (vkrn::vkrn_client* client = guildui::Client())
            client->GetGuildList(0, kFirstPage, "");
        // Marks the first page as already asked for, so SendGetGuildItem does not request beyond
        // it until that many rows have arrived.
        m_requested = kFirstPage;
    }
    DlgBase::Show(show);
}

bool DlgGuildList::HasApplied(unsigned int guildId) const
{
    return std::find(m_applied.begin(), m_applied.end(), guildId) != m_applied.end();
}

void DlgGuildList::AddApplied(unsigned int guildId)
{
    // Keeps each id in the list once, which is why EraseVecAlreadySendApply can stop at the first
    // match.
    if (!HasApplied(guildId))
        m_applied.push_back(guildId);
}

void DlgGuildList::EraseVecAlreadySendApply(unsigned int guildId)
{
    auto it = std::find(m_applied.begin(), m_applied.end(), guildId);
    if (it != m_applied.end())
        m_applied.erase(it);
}

// ---- the two lists ----

void DlgGuildList::SetUpBook(Book<DlgGuildList>& book, fplayer::character* group, _st_guild_search_item* slots,
                             fplayer::character* bar, Book<DlgGuildList>::BindSlotFunc fill,
                             Book<DlgGuildList>::ClearSlotsFunc clear, int count)
{
    book.ResetBook();
    // Both lists share one touch area: the dialog hands the touches to the list shown.
    book.SetCommonInfo(m_pMenu, this, fill, clear, false);
    book.SetAxis(2);
    book.m_pListClip = group;
    book.m_pSlotClip0 = slots[0].slot;
    book.m_pSlotClip1 = slots[1].slot;
    // One guild fills a row, so the item count is also the row count and needs no rounding in the
    // scroll length below.
    book.m_perRow = 1;
    book.m_visibleRows = kPageLines;
    book.m_slotRows = kRefillLines;
    book.m_slotCount = kSlots;
    book.m_itemCount = count;
    book.m_pScrollBarClip = bar;
    book.m_pBarButton = bar ? guildui::Under("btnBar", bar) : nullptr;
    // The row pitch is measured between the first two slots. Without them the book is configured
    // but not laid out or bound.
    if (group && book.m_pSlotClip0 && book.m_pSlotClip1) {
        const float pitch = GetClipMember(book.m_pSlotClip1, "_y") - GetClipMember(book.m_pSlotClip0, "_y");
        book.m_scrollBar.Init(2, m_pMenu, bar, pitch * kPageLines, pitch * float(count));
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        book.Rebind();
    }
    SetClipFrame(group, 0);
    SetClipVisible(group, true);
    // The bar is of use only when the guilds do not fit on one page.
    SetClipVisible(bar, count > kPageLines);
}

void DlgGuildList::InitGuildListBook(int count)
{
    SetUpBook(m_guildBook, m_search.listGroup, m_search.listSlots, guildui::Under("bgScrollbargroup01", m_search.panel),
              &DlgGuildList::SetGuildListItem, &DlgGuildList::ClearListItem, count);
    // Records the starting position, so Update does not take the setup itself for a scroll and
    // request a page.
    m_guildShownFirst = m_guildBook.m_firstItemIdx;
}

void DlgGuildList::InitGuildSearchBook(int count)
{
    SetUpBook(m_searchBook, m_search.searchGroup, m_search.searchSlots, guildui::Under("bgScrollbargroup", m_search.panel),
              &DlgGuildList::SetGuildSearchItem, &DlgGuildList::ClearSearchItem, count);
    m_searchShownFirst = m_searchBook.m_firstItemIdx;
}

void DlgGuildList::RefreshBook(Book<DlgGuildList>& book, fplayer::character* bar, int first, int count)
{
    // Unlike SetUpBook, this keeps the callbacks and clips and changes just the count and
    // position. The count goes in first, because repositioning and rebinding work from it.
    book.m_itemCount = count;
    if (count > 0) {
        SetClipVisible(book.m_pListClip, true);
        SetClipVisible(bar, count > kPageLines);
    }
    book.m_bNeedsRebind = 1;
    // A negative first row brings the list back to its top.
    book.SetFirstItemIdx(first, false);
    book.UpdateMoveScope();
    book.Rebind();
    if (book.m_pSlotClip0 && book.m_pSlotClip1) {
        const float pitch = GetClipMember(book.m_pSlotClip1, "_y") - GetClipMember(book.m_pSlotClip0, "_y");
        // The total may have changed with the reply, so the bar gets its content length again and
        // is then moved to the current position.
        book.m_scrollBar.Init(2, m_pMenu, bar, pitch * kPageLines, pitch * float(count));
        book.UpdateScrollBarPos();
    }
}

void DlgGuildList::RefreshGuildListBook(int first, int count)
{
    RefreshBook(m_guildBook, guildui::Under("bgScrollbargroup01", m_search.panel), first, count);
    // Follows the refreshed position for the same reason as in InitGuildListBook.
    m_guildShownFirst = m_guildBook.m_firstItemIdx;
}

void DlgGuildList::RefreshGuildSearchBook(int first, int count)
{
    RefreshBook(m_searchBook, guildui::Under("bgScrollbargroup", m_search.panel), first, count);
    m_searchShownFirst = m_searchBook.m_firstItemIdx;
}

int DlgGuildList::FillSlot(_st_guild_search_item& slot, const std::map<int, GUILD_BRIEF_INFO>& rows, int index,
                           int count)
{
    // count is the total reported by the server, not the number of rows loaded. Indexes beyond it
    // hide the slot.
    if (index < 0 || index >= count) {
        SetClipVisible(slot.slot, false);
        return index + 1;
    }
    SetClipVisible(slot.slot, true);
    auto row = rows.find(index);
    // This row exists on the server but its page has not arrived. It stays visible and blank, so
    // the list keeps its full length while scrolling.
    if (row == rows.end()) {
        slot.setText(0, 0, 0, "", "");
        slot.trophyModel.reset();
        return index + 1;
    }
    const GUILD_BRIEF_INFO& r = row->second;
    const std::string members = FillText(MenuText(kMembersText), {r.member_count, r.member_limit}, 64);
    slot.setText(r.last_rank, r.rank, r.rank_activity, StripMarkupBytes(r.name).c_str(), members.c_str());
    // The old model is dropped before the lookup, so a reused slot does not keep the trophy of the
    // guild it showed before.
    slot.trophyModel.reset();
    if (CRankMgr* ranks = CRankMgr::s_instance.get()) {
        int unused = 0;
        ranks->GetGuildTrophyIcon(r, slot.trophyModel, unused, false);
    }
    return index + 1;
}

// Like the search version, returns the next index even when the slot is out of range, so the book
// goes on.
int DlgGuildList::SetGuildListItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kSlots)
        return index + 1;
    return FillSlot(m_search.listSlots[slot], m_guildRows, index, m_guildBook.m_itemCount);
}

int DlgGuildList::SetGuildSearchItem(int slot, int index, int)
{
    if (slot < 0 || slot >= kSlots)
        return index + 1;
    // Outside search mode these slots read the plain rows; the list slots above read m_guildRows
    // in either mode.
    return FillSlot(m_search.searchSlots[slot], m_searchMode ? m_searchRows : m_guildRows, index,
                    m_searchBook.m_itemCount);
}

void DlgGuildList::ClearListItem()
{
    for (_st_guild_search_item& slot : m_search.listSlots)
        SetClipVisible(slot.slot, false);
}

void DlgGuildList::ClearSearchItem()
{
    for (_st_guild_search_item& slot : m_search.searchSlots)
        SetClipVisible(slot.slot, false);
}

void DlgGuildList::PushBackGuildList(unsigned int start, unsigned int total, const std::vector<GUILD_BRIEF_INFO>& rows,
                                     const kqv::string_t<32>& filter)
{
    PushBackGuild(start, total, rows, filter);
}

void DlgGuildList::PushBackGuild(unsigned int start, unsigned int total, const std::vector<GUILD_BRIEF_INFO>& rows,
                                 const kqv::string_t<32>& filter)
{
    // A reply indexes rows by its start: a start or total past any sane list is no page.
    constexpr unsigned int kMaxRows = 1u << 20;
    // With start and row count both below 1048576, start + i stays under 2097152 and fits the int
    // keys used below.
    if (start >= kMaxRows || total >= kMaxRows || rows.size() >= kMaxRows) {
        LOG_E("guild list: page start %u total %u rows %zu out of range", start, total, rows.size());
        return;
    }
    // A search page is recognised by its filter, which must equal the text now searched for, and
    // not just by the mode.
    const bool forSearch = m_searchMode && m_search.searchText == filter.c_str();
    std::map<int, GUILD_BRIEF_INFO>& target = forSearch ? m_searchRows : m_guildRows;
    if (total >= 1) {
        // A reply starting at 0 begins the list anew, and later pages add to it. Ten rows with
        // start 20 fill keys 20 to 29, and a page received twice overwrites its rows instead of
        // doubling them.
        if (start == 0)
            target.clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Works on a copy, as the reply is const and the label has to be sanitized before it
            // is stored.
            GUILD_BRIEF_INFO row = rows[i];
            row.label = SanitizePlayerText(row.label);
            target[int(start + i)] = row;
        }
    }
    // The prompt stands in for the column titles when a search finds nothing. An empty plain list
    // keeps its titles.
    SetClipVisible(m_search.prompt, total == 0 && forSearch);
    SetClipVisible(m_search.titleRow, total != 0 || !forSearch);
    if (m_searchMode)
        RefreshGuildSearchBook(start == 0 ? -1 : m_searchBook.m_firstItemIdx, int(total));
    else
        RefreshGuildListBook(start == 0 ? -1 : m_guildBook.m_firstItemIdx, int(total));
}

void DlgGuildList::SendGetGuildItem()
{
    Book<DlgGuildList>& book = ActiveBook();
    const int loaded = int(ActiveRows().size());
    const int total = book.m_itemCount;
    const int first = book.m_firstItemIdx;
    fplayer::character* bar = guildui::Under(m_searchMode ? "bgScrollbargroup" : "bgScrollbargroup01", m_search.panel);
    // With no rows at all the book is switched off and hidden, and the request mark goes back to
    // 0.
    if (loaded == 0) {
        book.m_bEnabled = 0;
        SetClipVisible(book.m_pListClip, false);
        SetClipVisible(bar, false);
        ActiveRequested() = 0;
        return;
    }
    // Everything is loaded, so there is nothing to request.
    if (loaded == total) {
        book.m_bEnabled = 1;
        SetClipVisible(book.m_pListClip, true);
        SetClipVisible(bar, total > kPageLines);
        return;
    }
    int& requested = ActiveRequested();
    // Asks for more when the loaded rows end less than a page beyond the first one shown and the
    // last page asked for has arrived. If kPage were 10, with 20 rows loaded and 20 requested, a
    // first row of 11 passes 20 < 21 and requests from row 20.
    if (loaded < first + kPage && loaded < total && loaded >= requested) {
        if (vkrn::vkrn_client* client = guildui::Client())
            client->GetGuildList(unsigned(loaded), kPage, m_searchMode ? m_search.searchText.c_str() : "");
        // ActiveRequested gives a reference, so this raises the stored mark. Until that many rows
        // are loaded, further scrolling sends no second request for the same page.
        requested += kPage;
    }
}

void DlgGuildList::Update(int ms)
{
    DlgBase::Update(ms);
    for (Book<DlgGuildList>* book : {&m_guildBook, &m_searchBook})
        if (book->m_pListClip)
            book->Update(ms);
    // A reference to the mark of the list in use, so the assignment below updates that list's own
    // position.
    int& shownFirst = m_searchMode ? m_searchShownFirst : m_guildShownFirst;
    // Paging is driven by movement: a request is considered when the first visible row has
    // changed, not on each update.
    if (ActiveBook().m_firstItemIdx != shownFirst) {
        shownFirst = ActiveBook().m_firstItemIdx;
        SendGetGuildItem();
    }
    m_apply.update(ms);
    m_search.update();
}

// ---- touches ----

bool DlgGuildList::InputRefused()
{
    // Presses, releases and clicks are refused while a server wait or a screen effect is running.
    // onDragged does not ask.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

DlgGuildList::_st_guild_search_item* DlgGuildList::SlotsShown()
{
    // Goes by what is visible, not by the mode, and gives null when both groups are hidden, as
    // SendGetGuildItem leaves them for an empty list.
    if (m_search.searchGroup && m_search.searchGroup->m_visible)
        return m_search.searchSlots;
    if (m_search.listGroup && m_search.listGroup->m_visible)
        return m_search.listSlots;
    return nullptr;
}

bool DlgGuildList::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_apply.visible())
        m_apply.onPressed(ch);
    if (m_search.panel && m_search.panel->m_visible) {
        if (ch && ch == m_search.searchBtn && m_search.searchEnabled)
            SetClipFrame(m_search.searchBtn, 1);
        // Frame 2 marks a disabled button, which must not take on the pressed look.
        if (ch && ch == m_search.deleteBtn && guildui::Frame(m_search.deleteBtn) != 2)
            SetClipFrame(m_search.deleteBtn, 1);
    }
    if (ch && ch == m_search.listBar)
        m_guildBook.OnPressedBtnBar(cursor);
    if (ch && ch == m_search.searchBar)
        m_searchBook.OnPressedBtnBar(cursor);
    if (ch && ch == m_search.touchArea) {
        ActiveBook().OnPressed(cursor);
        if (_st_guild_search_item* slots = SlotsShown())
            for (int i = 0; i < kSlots; ++i)
                if (slots[i].slot && slots[i].slot->m_visible &&
                    IsCursorOnChr(slots[i].joinBtn, controller, cursor)) {
                    SetClipFrame(slots[i].joinAnim, 1);
                    break;
                }
    }
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgGuildList::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_apply.visible())
        m_apply.onReleased(ch);
    // Only the pressed look is undone, so a button that a search has put on frame 2 stays
    // disabled.
    if (ch && ch == m_search.searchBtn && guildui::Frame(m_search.searchBtn) == 1)
        SetClipFrame(m_search.searchBtn, 0);
    if (ch && ch == m_search.deleteBtn && guildui::Frame(m_search.deleteBtn) != 2)
        SetClipFrame(m_search.deleteBtn, 0);
    if (ch && ch == m_search.listBar)
        m_guildBook.OnReleasedBtnBar(cursor);
    if (ch && ch == m_search.searchBar)
        m_searchBook.OnReleasedBtnBar(cursor);
    if (ch && ch == m_search.touchArea) {
        ActiveBook().OnReleased(cursor);
        // All buttons of both lists are reset, because the finger may be lifted away from the row
        // it pressed.
        for (int i = 0; i < kSlots; ++i) {
            SetClipFrame(m_search.listSlots[i].joinAnim, 0);
            SetClipFrame(m_search.searchSlots[i].joinAnim, 0);
        }
    }
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgGuildList::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // The list in use alone follows a drag on the shared area, whereas each scroll bar drives its
    // own book.
    if (ch && ch == m_search.touchArea)
        ActiveBook().OnDragged(cursor);
    if (ch && ch == m_search.listBar)
        m_guildBook.OnDraggedBtnBar(cursor);
    if (ch && ch == m_search.searchBar)
        m_searchBook.OnDraggedBtnBar(cursor);
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

void DlgGuildList::ShowGuildRows()
{
    m_searchMode = false;
    SetClipVisible(m_search.listGroup, true);
    SetClipVisible(m_search.searchGroup, false);
    SetClipVisible(guildui::Under("bgScrollbargroup", m_search.panel), false);
    SetClipVisible(guildui::Under("bgScrollbargroup01", m_search.panel), true);
    // Nothing is requested: the plain rows were kept during the search, so the list returns at its
    // old position and count.
    RefreshGuildListBook(m_guildBook.m_firstItemIdx, m_guildBook.m_itemCount);
}

void DlgGuildList::ShowSearchRows()
{
    m_searchMode = true;
    // Matches the first page that the search panel's onClicked has just requested.
    m_searchRequested = kFirstPage;
    SetClipVisible(m_search.listGroup, false);
    SetClipVisible(m_search.searchGroup, true);
    SetClipVisible(guildui::Under("bgScrollbargroup", m_search.panel), true);
    SetClipVisible(guildui::Under("bgScrollbargroup01", m_search.panel), false);
    // A count of 0 makes FillSlot hide the slots, so results of an earlier search are not seen
    // while the new reply is on its way.
    InitGuildSearchBook(0);
}

bool DlgGuildList::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_apply.visible()) {
        m_apply.onClicked(ch);
    } else if (m_search.panel && m_search.panel->m_visible) {
        // Both states are read before m_search.onClicked, which puts the search button on frame 2
        // when it sends a request; read afterwards, the click that started the search would look
        // disabled.
        const bool searchReady = ch && ch == m_search.searchBtn && guildui::Frame(m_search.searchBtn) != 2;
        const bool deleteReady = ch && ch == m_search.deleteBtn && guildui::Frame(m_search.deleteBtn) != 2;
        m_search.onClicked(ch);
        if (searchReady || (ch && ch == m_search.inputBtn)) {
            // A cleared flag means a search was sent. It is still set after an empty search or a
            // tap that reopened the input field, and then the plain list is shown.
            if (!m_search.searchEnabled)
                ShowSearchRows();
            else
                ShowGuildRows();
        } else if (deleteReady) {
            // Deleting a search clears the panel first and then brings back the plain rows.
            m_search.initState(false);
            ShowGuildRows();
        }
    }
    if (ch && ch == m_search.touchArea)
        OpenTappedGuild(controller, cursor);
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

void DlgGuildList::OpenTappedGuild(int controller, const RoradeVO::Cursor& cursor)
{
    Book<DlgGuildList>& book = ActiveBook();
    // The book judges the touch first, and its move state then tells a real click from the end of
    // a scroll, which must not open a guild.
    book.OnClicked(cursor);
    if (book.m_moveState != BookImpl::MOVE_CLICKED)
        return;
    _st_guild_search_item* slots = SlotsShown();
    if (!slots)
        return;
    const std::map<int, GUILD_BRIEF_INFO>& rows = ActiveRows();
    for (int i = 0; i < kSlots; ++i) {
        if (!slots[i].slot || !slots[i].slot->m_visible || !IsCursorOnChr(slots[i].joinBtn, controller, cursor))
            continue;
        // Slots show consecutive rows from the first index: slot 2 with a first index of 7 is row
        // 9. A row whose page has not arrived is not in the map and is passed over.
        const int index = i + book.m_firstItemIdx;
        auto row = rows.find(index);
        if (index < 0 || row == rows.end())
            continue;
        if (vkrn::vkrn_client* client = guildui::Client())
            client->GetGuildDetail(row->second.id);
        guildui::StartGuildWait(kDetailWait);
        // Played by hand, because PlayClickSfx stays silent for the touch area so that scrolling
        // makes no click sound.
        PlayClickNormalSound(nullptr);
        return;
    }
}

void DlgGuildList::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && ch == m_search.touchArea)
        return;
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgGuildList::BackToLastDlg()
{
    Show(false);
    DlgBase* last = m_pLastDlg;
    if (!last)
        return true;
    LGM* lgm = LGM::s_instance.get();
    CGM* cgm = CGM::s_instance.get();
    // The home page makes sense only for a guild member. After leaving the guild the player goes
    // to the aquarium instead; otherwise the home page returns with the aquarium as its own way
    // back.
    if (lgm && cgm && last == cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE)) {
        DlgBase* aquarium = lgm->GetDlg(LGM::DLG_AQUARIUM);
        if (guildui::InGuild())
            last->SetLastDlg(aquarium);
        else
            last = aquarium;
    } else if (auto* create = dynamic_cast<DlgGuildCreat*>(last)) {
        create->SetShow(true);
    }
    // The aquarium lookup above may have given null, so the target is tested again.
    if (last)
        last->Show(true);
    // Forgotten once used, so a later opening without a caller does not lead back to this dialog.
    m_pLastDlg = nullptr;
    return true;
}

// ---- drawing ----

void DlgGuildList::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0, nullptr, nullptr);
    for (int k = 0; k < kSlots; ++k) {
        // Ids interleave the two lists: slot 3 gets icon id 116 for search and 117 for the plain
        // list. displayCallback halves the offset, so both come back as slot 3.
        AddDisplayCallback(callback, m_search.searchSlots[k].icon, kIconIds + 2 * k);
        AddDisplayCallback(callback, m_search.listSlots[k].icon, kIconIds + 2 * k + 1);
    }
    for (int k = 0; k < kSlots; ++k) {
        AddDisplayCallback(callback, m_search.searchSlots[k].trophy, kTrophyIds + 2 * k);
        AddDisplayCallback(callback, m_search.listSlots[k].trophy, kTrophyIds + 2 * k + 1);
    }
}

void DlgGuildList::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id >= kIconIds && id < kIconIds + 2 * kSlots) {
        const int k = (id - kIconIds) / 2;
        const std::map<int, GUILD_BRIEF_INFO>& rows = ActiveRows();
        // Icons are looked up from the rows at drawing time, so the slot's content follows the
        // first visible index. A row not yet loaded draws no icon.
        auto row = rows.find(ActiveBook().m_firstItemIdx + k);
        if (row == rows.end())
            return;
        const std::string& logo = row->second.logo;
        ShowIcon(logo.empty() ? kDefaultGuildIcon : logo.c_str(), true, kDefaultGuildIcon, x, y, w, h, m_search.mask,
                 false, nullptr);
    } else if (id >= kTrophyIds && id < kTrophyIds + 2 * kSlots) {
        const int k = (id - kTrophyIds) / 2;
        // Trophies, unlike icons, are drawn from the model that FillSlot stored in the slot, so
        // they change when the slot is bound again.
        _st_guild_search_item& slot = m_searchMode ? m_search.searchSlots[k] : m_search.listSlots[k];
        RenderTrophyModel(slot.trophyModel, eng::core::rect<int>(x, y, x + w, y + h), 0.45f, 0.8f,
                          g_trophy_week_model_camPos, nullptr);
    }
}
