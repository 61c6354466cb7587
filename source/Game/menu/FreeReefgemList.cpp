/*
 * Shows the reward entries received from the web service in a scrolling list of reused rows, and
 * carries out the entry that is tapped. Show(true) reloads the texts, lets InitRechargeList filter
 * the received entries into m_shown, and then has InitBook bind the list, which fills its rows
 * through SetItem. A press highlights a row, a release clears the highlight, and a click turns the
 * row's slot into an entry index for onClickedItem. m_shown points into m_received, so the two
 * must be rebuilt together.
 */
#include "Game/menu/FreeReefgemList.h"

#include "Common/web/IWebView.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgReefgemGuide.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// The type of the fallback entry made by InitRechargeList; received entries of this type are left
// out of the list.
constexpr const char* kFreeGemPurchase = "purchase";
constexpr const char* kFreeGemShare = "share";
// Loaded rows of the list: one more than a page for 3 to 7 lines in view, else all ten.
constexpr int kFreeGemLoadedRows = 9;
constexpr int kFreeGemScrollMode = 2;
// The size limit given to the filler for a description with a quantity.
constexpr size_t kFreeGemTextBytes = 1024;

// The button label and the description of each named entry type.
struct FreeGemType {
    // The type is matched exactly against the received entry's type. A label of 0 gives an empty
    // button text, which in turn hides the button, as for "loginReward".
    const char* type;
    int label;
    int description;
};
constexpr FreeGemType kFreeGemTypes[] = {
    {"purchase", 693, 687}, {"invite", 694, 688}, {"review", 695, 689}, {"share", 696, 690}, {"loginReward", 0, 691},
};

// The action logged for a link entry's type, 0 for none.
uint32_t FreeGemActionLog(const std::string& type)
{
    static const std::map<std::string, uint32_t> logs = {
        {"invite", 101}, {"review", 102}, {"share", 103}, {"loginReward", 104}};
    const auto it = logs.find(type);
    return it == logs.end() ? 0 : it->second;
}

bool FreeGemGoogleChannel()
{
    return _app_sale_channel == "android_google";
}

} // namespace

// Looks up the clips of one row and puts it in its resting state, hidden and without highlight.
// The number counts from 1 and the frames from 0, so row 3 shows frame 2. A null clip leaves the
// row without its parts.
void FreeReefgemList::_st_item::init(BaseMenu* owner, fplayer::character* clip, int number)
{
    menu = owner;
    row = clip;
    if (!row)
        return;
    numberText = RoradeVO::Find("txtnumber", row);
    numberPicture = RoradeVO::Find("bgnumber", row);
    content = RoradeVO::Find("txtcontent", row);
    button = RoradeVO::Find("btnexecution", row);
    choose = RoradeVO::Find("btn_choose", row);
    if (button) {
        label = RoradeVO::Find("text", button);
        blaze = RoradeVO::Find("blaze", button);
    }
    SetClipFrame(choose, 0);
    SetClipVisible(blaze, false);
    SetClipFrame(numberPicture, 0);
    // The row stays hidden until SetItemInfo gives it an entry.
    SetClipVisible(row, false);
    SetClipFrame(numberPicture, number - 1);
}

FreeReefgemList::FreeReefgemList(BaseMenu* menu, const char* clipName, DlgBase* parent, int linesInView)
    : DlgBase(menu, clipName, parent), m_linesInView(linesInView)
{
}

bool FreeReefgemList::Init()
{
    DlgBase::Init();
    m_group = FindUnder("bggroup");
    m_mask = FindUnder("mask");
    m_barButton = FindUnder("bgScrollbargroup.btnBar");
    for (int i = 1; i <= kRows; ++i) {
        // The clip names count from 1 and the row array from 0.
        m_items[i - 1].init(m_pMenu, FindUnder(NumberedName("bgreefgem%02d", i).c_str()), i);
        SetText(m_items[i - 1].label, "");
    }
    _InitText();
    Show(false);
    m_book.m_pTouchArea = m_pScrollBtn;
    m_book.m_pBarButton = m_barButton;
    AddBook(&m_book);
    return true;
}

void FreeReefgemList::_InitText()
{
    _InitBtnNameText();
    _InitMapItemStr();
}

void FreeReefgemList::_InitBtnNameText()
{
    // Rebuilt rather than kept, so that each showing takes the strings as they are at that moment.
    m_btnNames.clear();
    for (const FreeGemType& t : kFreeGemTypes)
        m_btnNames[t.type] = t.label ? CStringManager::GetString(t.label) : "";
}

void FreeReefgemList::_InitMapItemStr()
{
    m_itemStrIds.clear();
    for (const FreeGemType& t : kFreeGemTypes)
        m_itemStrIds[t.type] = t.description;
}

void FreeReefgemList::Show(bool show)
{
    if (show) {
        // The order matters: InitBook takes its count from m_shown and fills the rows, which needs
        // both the entries and the label maps to be ready.
        _InitText();
        InitRechargeList();
        InitBook();
    }
    DlgBase::Show(show);
}

bool FreeReefgemList::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Fills m_shown with the entries to display. Disabled entries are dropped, and so are ad walls
// without an index, since a tap on one needs the index. A successful but empty answer leaves the
// list empty; the single purchase entry appears only when the service is missing or the request
// fails.
void FreeReefgemList::InitRechargeList()
{
    // Cleared before m_received, because its pointers refer to the entries there.
    m_shown.clear();
    m_received.clear();
    ReefgemPlusWebService* web = ReefgemPlusWebService::instance();
    if (web && web->getRechargeList(m_received)) {
        for (const RechargeItem& item : m_received) {
            if (item.type == kFreeGemPurchase || !item.enabled)
                continue;
            if (DlgReefgemGuide::IsAdWallType(item.type.c_str()) &&
                DlgReefgemGuide::GetAdWallIndex(item.type.c_str()) < 0)
                continue;
            // The pointer stays valid because m_received is not changed again until the next
            // reload.
            m_shown.push_back(&item);
        }
        return;
    }
    // Without the portal's list the way to the recharge screen stays.
    LOG_W("free reefgem list: the portal's recharge guide failed; showing the recharge entry");
    // Drops whatever the failed request may have left behind, so the purchase entry stands alone.
    m_received.clear();
    RechargeItem purchase;
    purchase.type = kFreeGemPurchase;
    purchase.enabled = true;
    m_received.push_back(purchase);
    // Points at the stored copy; the local purchase ends with this function.
    m_shown.push_back(&m_received.back());
}

// Resets the list and binds it to the current m_shown. It runs at each showing, since the number
// of entries may have changed. The clips are assigned again after ResetBook, and the counts and
// slot clips are set before the measuring and Rebind calls that work with them.
void FreeReefgemList::InitBook()
{
    m_book.ResetBook();
    m_book.m_pTouchArea = m_pScrollBtn;
    m_book.m_pBarButton = m_barButton;
    m_book.SetCommonInfo(m_pMenu, this, &FreeReefgemList::SetItem, &FreeReefgemList::ClearItem, true);
    const int count = static_cast<int>(m_shown.size());
    m_book.SetItemCount(count);
    m_book.SetAxis(2);
    m_book.m_pListClip = m_group;
    m_book.m_perRow = 1;
    m_book.m_visibleRows = m_linesInView;
    m_book.m_slotRows = m_linesInView >= 3 && m_linesInView <= 7 ? kFreeGemLoadedRows : kRows;
    m_book.m_slotCount = kRows;
    m_book.m_pSlotClip0 = m_items[0].row;
    m_book.m_pSlotClip1 = m_items[1].row;
    fplayer::character* barGroup = FindUnder("bgScrollbargroup");
    m_book.m_pScrollBarClip = barGroup;
    // Two rows are needed, not one, because the distance between rows is taken from the first two.
    if (m_group && m_items[0].row && m_items[1].row) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
        m_book.Rebind();
        m_group->goto_frame(0);
        if (barGroup) {
            // Rows at y 0 and 80 give a pitch of 80; with 5 lines in view and 12 entries the bar
            // gets a view of 400 and a content length of 960.
            const float pitch = GetClipMember(m_items[1].row, "_y") - GetClipMember(m_items[0].row, "_y");
            m_book.m_scrollBar.Init(kFreeGemScrollMode, m_pMenu, barGroup, pitch * float(m_linesInView),
                                    pitch * float(count));
        }
    } else {
        // Without the list's clips the rows show the first entries unscrolled.
        for (int slot = 0; slot < kRows; ++slot)
            SetItemInfo(slot, slot);
    }
    SetClipVisible(m_group, count > 0);
    // The bar appears only when something is out of view: 5 entries on 5 lines show none.
    SetClipVisible(barGroup, count > m_linesInView);
}

// The list's callback for filling one slot; it returns the index after the one just shown.
int FreeReefgemList::SetItem(int slot, int index, int)
{
    SetItemInfo(slot, index);
    return index + 1;
}

// Ad walls are checked before the map, as their label depends on the sales channel. A type found
// in neither place gives an empty label, and SetItemInfo then hides the button.
kqv::string_t<32> FreeReefgemList::LabelOf(const RechargeItem& item) const
{
    if (DlgReefgemGuide::IsAdWallType(item.type.c_str()))
        return CStringManager::GetString(FreeGemGoogleChannel() ? 1549 : 757);
    const auto it = m_btnNames.find(item.type);
    return it == m_btnNames.end() ? kqv::string_t<32>() : it->second;
}

std::string FreeReefgemList::DescriptionOf(const RechargeItem& item) const
{
    int id = 0;
    if (DlgReefgemGuide::IsAdWallType(item.type.c_str())) {
        // Only the wall with index 0 has texts by region and channel; all others share one.
        // Outside the "cn" region that first wall shows its plain name and returns at once,
        // without a quantity.
        if (DlgReefgemGuide::GetAdWallIndex(item.type.c_str()) != 0)
            id = 825;
        else if (_app_release_region != "cn")
            return kFirstWallName;
        else
            id = FreeGemGoogleChannel() ? 1548 : 756;
    } else if (const auto it = m_itemStrIds.find(item.type); it != m_itemStrIds.end()) {
        id = it->second;
    }
    const char* text = MenuText(id);
    // The portal's quantity goes through the bounded filler: the text is never a format.
    return item.quantity > 0 ? FillText(text, {item.quantity}, kFreeGemTextBytes) : std::string(text);
}

// Writes entry index into row slot. Rows are reused while scrolling, so every visible part is set
// again each time, or the previous entry's would remain. An index outside the list hides the row,
// and a slot outside the rows is ignored.
void FreeReefgemList::SetItemInfo(int slot, int index)
{
    if (slot < 0 || slot >= kRows)
        return;
    _st_item& row = m_items[slot];
    if (index < 0 || index >= static_cast<int>(m_shown.size())) {
        SetClipVisible(row.row, false);
        return;
    }
    const RechargeItem& item = *m_shown[index];
    SetClipVisible(row.row, true);
    SetClipFrame(row.button, 0);
    SetClipFrame(row.numberPicture, index);
    // Shown counting from 1, so entry 0 reads "1".
    SetText(row.numberText, std::to_string(index + 1).c_str());
    const kqv::string_t<32> label = LabelOf(item);
    SetText(row.label, label.c_str());
    // An ad wall keeps its button even when its label is empty.
    SetClipVisible(row.button, !label.empty() || DlgReefgemGuide::IsAdWallType(item.type.c_str()));
    SetText(row.content, DescriptionOf(item).c_str());
}

void FreeReefgemList::Update(int ms)
{
    // The base steps the list, which refills its rows as it scrolls.
    DlgBase::Update(ms);
}

bool FreeReefgemList::InputClosed() const
{
    return EffectRunning();
}

// Tests the rows' buttons and not their whole width, and gives the slot or -1. Hidden rows are not
// filtered out here, so callers check the row's visibility themselves.
int FreeReefgemList::RowUnder(int controller, const RoradeVO::Cursor& cursor) const
{
    for (int slot = 0; slot < kRows; ++slot)
        if (m_items[slot].button && IsCursorOnChr(m_items[slot].button, controller, cursor))
            return slot;
    return -1;
}

// Clears every row rather than the pressed one, since the finger may have moved to another row
// before the release.
void FreeReefgemList::ClearHighlights()
{
    for (_st_item& row : m_items) {
        SetClipFrame(row.choose, 0);
        SetClipVisible(row.blaze, false);
    }
}

bool FreeReefgemList::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch || ch != m_pScrollBtn)
        return false;
    // The base has passed the press to the list.
    if (m_book.m_moveState == BookImpl::MOVE_PRESSED) {
        const int slot = RowUnder(controller, cursor);
        // A hidden row can still lie under the cursor, and it must not light up.
        if (slot >= 0 && m_items[slot].row && m_items[slot].row->m_visible) {
            SetClipFrame(m_items[slot].choose, 1);
            SetClipVisible(m_items[slot].blaze, true);
        }
    }
    return true;
}

bool FreeReefgemList::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    return ch && (ch == m_pScrollBtn || ch == m_barButton);
}

// Releasing the bar is accepted without clearing highlights, as only a press on the scroll area
// sets them.
bool FreeReefgemList::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_barButton)
        return true;
    if (ch != m_pScrollBtn)
        return false;
    ClearHighlights();
    return true;
}

// Acts on a tap only when the list judged it a click. Without the list clip there is no scrolling
// to tell apart, so each click counts. Clicks on the scroll area return true even when no row is
// hit, which marks them as handled.
bool FreeReefgemList::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch || ch != m_pScrollBtn)
        return false;
    // A drag or a fling that ends on a row does not act on it.
    if (m_book.m_pListClip && m_book.m_moveState != BookImpl::MOVE_CLICKED)
        return true;
    const int slot = RowUnder(controller, cursor);
    if (slot < 0)
        return true;
    PlayClickNormalSound(m_items[slot].button);
    if (m_items[slot].row && m_items[slot].row->m_visible)
        onClickedItem(slot);
    return true;
}

void FreeReefgemList::onClickedItem(int slot)
{
    // Slots count from the first loaded entry: with that at 4, slot 2 is entry 6. In the
    // unscrolled fallback the slot is the index itself.
    const int index = (m_book.m_pListClip ? m_book.m_firstItemIdx : 0) + slot;
    if (index < 0 || index >= static_cast<int>(m_shown.size()))
        return;
    const RechargeItem& item = *m_shown[index];
    if (item.type == kFreeGemPurchase) {
        // Hiding does not reload the list, so the entry referred to above stays valid.
        Show(false);
        if (Game::IsHaveInstance())
            Game::getInstance()->GoToRecharge(nullptr);
        return;
    }
    if (DlgReefgemGuide::IsAdWallType(item.type.c_str())) {
        // The index is set before the flag, so code that sees the flag finds the right wall.
        g_iAdWallIndex = DlgReefgemGuide::GetAdWallIndex(item.type.c_str());
        g_bShowAdWall = true;
        return;
    }
    // An entry that is not a link does nothing when tapped, and nothing is logged for it.
    if (!item.islink)
        return;
    if (item.external) {
        // Loaded once into a local, so the pointer that is tested is the one that is used.
        if (IWebView* view = g_pWebView.load())
            view->OpenExternalUrl(WebViewDelegate::GetReefGemPlusUrl(item.page, item.params.c_str(), true));
    } else if (item.type == kFreeGemShare) {
        // The game's own share of the daily text stands for the page.
        if (Game::IsHaveInstance())
            Game::getInstance()->ClientSnsShareMsg();
    } else {
        // The page and its parameters are copied to the globals before the flag asks for the
        // screen.
        g_strReefGemPage = item.page;
        g_strReefGemParams = item.params;
        g_showReefGemPlus = true;
    }
    // Reached by link entries alone, as purchases and ad walls have returned above. A type without
    // an action number gives 0 and sends nothing.
    if (const uint32_t log = FreeGemActionLog(item.type))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(log);
}
