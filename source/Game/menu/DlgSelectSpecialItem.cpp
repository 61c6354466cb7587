/*
 * Lets the player pick one special item from a sideways scrolled list and equips it when the
 * window is closed. Items are first gathered in g_mapSpecialItemProtoId; Show turns that map into
 * m_entries, and the book binds entries to a fixed set of slots. Two indexes into m_entries carry
 * the choice: m_highlighted follows each pick, while m_confirmed decides which entry is drawn as
 * chosen. Confirm, reached through the close button, writes the highlighted item to the room user,
 * sends it to the session and saves it in the local config.
 */
#include "Game/menu/DlgSelectSpecialItem.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/StringRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int kTextTitleEmpty = 1398;
constexpr int kTextTitle = 1044;
constexpr int kTextChoose = 252;
constexpr int kTextChosen = 2016;
constexpr int kTextNotInMode = 2058;
constexpr int kTextNoItem = 1240;
constexpr int kTextNoItemInfo = 1241;
constexpr int kTextUnusable = 1461;
// The choose button's frames.
constexpr int kFrameChoose = 0;
// PressFrame uses the same frame number for a button held down.
constexpr int kFrameChosen = 1;
constexpr int kFrameUnusable = 2;
// The item row's description text id.
constexpr int kItemDescriptionColumn = 70 - 57;
constexpr const char* kAutoEquipKey = "auto_equip_special_item";

// The text stays empty when the lookup fills nothing in.
std::string ItemString(uint32_t id)
{
    std::string text;
    CDbStringMgr<String_Item>::GetUtf8String(int(id), text, DatabaseMgr::m_curLang.load(), false);
    return text;
}

// Gives null when the table is not available, so callers must test the row before reading it.
const ItemPrototype* PickerItemRow(int id)
{
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    return table ? table->GetEntry(id) : nullptr;
}

eng::video::IVideoDriver* PickerDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

// Asks for the instance first, so callers get null when there is no game.
Game* PickerGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

} // namespace

DlgSelectSpecialItem::DlgSelectSpecialItem(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

void DlgSelectSpecialItem::ClearSpecialItem()
{
    g_mapSpecialItemProtoId.clear();
}

// Counts add up per id: saving id 7 with 2 and then with 3 leaves one entry of 5. Call
// ClearSpecialItem before gathering a new set, or the old counts are included.
void DlgSelectSpecialItem::SaveSpecialItem(int protoId, int count)
{
    g_mapSpecialItemProtoId[protoId] += count;
}

bool DlgSelectSpecialItem::Init()
{
    DlgBase::Init();
    m_pClose = FindUnder("btnWindowClose");
    m_pPagePrev = FindUnder("btnpage01");
    m_pPageNext = FindUnder("btnpage02");
    m_pList = FindUnder("bgchoosepropgroup");
    m_pTouch = FindUnder("btnscroll");
    m_pGoldAdd = FindUnder("bggold.bgadd01");
    m_pGoldButton = FindUnder("bggold.btngold");
    m_pGold = FindUnder("bggold.textgold");
    m_pGemAdd = FindUnder("bgreefgem.bgadd02");
    m_pGemButton = FindUnder("bgreefgem.btnreefgem");
    m_pGem = FindUnder("bgreefgem.textreefgem");
    m_pScrollGroup = FindUnder("bgScrollbargroup");
    m_pScrollBar = FindUnder("bgScrollbar", m_pScrollGroup);
    m_pMask = FindUnder("mask");
    for (fplayer::character* clip : {m_pClose, m_pPagePrev, m_pPageNext, m_pGoldAdd, m_pGemAdd})
        SetClipFrame(clip, 0);
    SetClipVisible(m_pGoldAdd, true);
    SetClipVisible(m_pGemAdd, true);
    // Starts every slot from its defaults. The sizing matters to later calls, since
    // InitSpecialItemListBook reads slots 0 and 1 without a check.
    m_slots.assign(kSlots, _st_item_res());
    for (int i = 0; i < kSlots; ++i) {
        _st_item_res& slot = m_slots[size_t(i)];
        // Each root is searched under the list clip and its parts under that root, because the
        // part names repeat from slot to slot.
        slot.root = FindUnder(NumberedName("bgchooseprop%02d", i + 1).c_str(), m_pList);
        slot.modeButton = FindUnder("btnmode", slot.root);
        slot.chooseButton = FindUnder("btnbuy", slot.root);
        slot.chooseLabel = FindUnder("txtSure", slot.chooseButton);
        slot.light = FindUnder("bglight", slot.root);
        slot.icon = FindUnder("displaycallback", slot.root);
        slot.name = FindUnder("txtname", slot.root);
        slot.count = FindUnder("txtgamemodename", slot.root);
        slot.noItem = FindUnder("bgprohibit", slot.root);
        SetClipFrame(slot.chooseButton, kFrameChoose);
        SetClipVisible(slot.light, false);
        SetText(slot.name, "");
        SetText(slot.count, "");
    }
    _InitText();
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgSelectSpecialItem::_InitText()
{
    SetText(FindUnder("txttitle"), MenuText(g_mapSpecialItemProtoId.empty() ? kTextTitleEmpty : kTextTitle));
    // This is the clip Highlight writes the description to, so it is blank until something is
    // picked.
    SetText(FindUnder("text01"), "");
    SetText(FindUnder("txtnumber"), "0");
}

void DlgSelectSpecialItem::Show(bool show)
{
    if (show) {
        Game* game = PickerGame();
        // Runs before the user's selected item is read below, so that a selection made by it is
        // already seen.
        if (game)
            game->AutoEquipSpecialItem();
        // InitVecData only appends ids that are not yet present, so entries left from the last
        // showing would keep their old counts and usability.
        m_entries.clear();
        _InitText();
        for (_st_item_res& slot : m_slots)
            if (slot.root && slot.root->m_visible)
                for (fplayer::character* clip : {slot.modeButton, slot.chooseButton, slot.chooseLabel})
                    SetClipVisible(clip, true);
        const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
        // Only while nothing is confirmed yet is the position taken from the user's selected item.
        // The walk goes from the back, the same order InitVecData uses: with keys 0, 5 and 9 in
        // rising order and 5 selected, the position is 1. An item that is not enabled leaves
        // m_confirmed at -1.
        if (m_confirmed == -1 && user && user->m_selectedSpecialItem != 0) {
            int position = 0;
            for (auto it = g_mapSpecialItemProtoId.rbegin(); it != g_mapSpecialItemProtoId.rend(); ++it, ++position)
                if (it->first == user->m_selectedSpecialItem) {
                    if (game->IsSpecialItemEnable(it->first))
                        m_confirmed = position;
                    break;
                }
        }
        // Closing without a new pick thus confirms the same entry again, or nothing when it is -1.
        m_highlighted = m_confirmed;
        InitVecData();
        InitSpecialItemListBook(0);
    }
    DlgBase::Show(show);
}

void DlgSelectSpecialItem::InitVecData()
{
    Game* game = PickerGame();
    CTableCache<ItemDisplayInfo>* display = DatabaseMgr::GetTable<ItemDisplayInfo>(true, false, false);
    // Walks from the back, so the order of m_entries is the reverse of the map's. Show counts
    // positions the same way, and both must change together.
    for (auto it = g_mapSpecialItemProtoId.rbegin(); it != g_mapSpecialItemProtoId.rend(); ++it) {
        _st_item_data entry;
        // An id without a display row leaves the entry at its defaults.
        if (const ItemDisplayInfo* row = display ? display->GetEntry(it->first) : nullptr) {
            entry.id = it->first;
            entry.icon = row->icon;
            entry.count = it->second;
            entry.usable = game && game->IsSpecialItemEnable(it->first);
        }
        // Drops an entry whose id is already listed, which also keeps several default entries from
        // piling up.
        const bool present = std::any_of(m_entries.begin(), m_entries.end(),
                                         [&entry](const _st_item_data& e) { return e.id == entry.id; });
        if (!present)
            m_entries.push_back(entry);
    }
}

void DlgSelectSpecialItem::InitSpecialItemListBook(int first)
{
    // The count comes from the map and not from m_entries, which can be shorter because
    // InitVecData drops duplicates. SetPerItemInfo therefore checks an index against both.
    const int count = int(g_mapSpecialItemProtoId.size());
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &DlgSelectSpecialItem::SetSpecialItemList,
                         &DlgSelectSpecialItem::ClearSpecialItemList, false);
    AddBook(&m_book);
    m_book.SetItemCount(count);
    m_book.SetAxis(1);
    m_book.m_pListClip = m_pList;
    m_book.m_pSlotClip0 = m_slots[0].root;
    m_book.m_pSlotClip1 = m_slots[1].root;
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kLinesPerPage;
    m_book.m_slotCount = m_book.m_slotRows = kSlots;
    m_book.m_pScrollBarClip = m_pScrollGroup;
    ClearSpecialItemList();
    if (m_pList && m_slots[0].root && m_slots[1].root) {
        // One item takes one pitch, so with a pitch of 120 and 10 items the content length is
        // 1200. The list clip and the first two slots are needed for this measurement.
        const float pitch = GetClipMember(m_slots[1].root, "_x") - GetClipMember(m_slots[0].root, "_x");
        m_book.m_scrollBar.Init(1, m_pMenu, m_pScrollGroup, pitch * kLinesPerPage, pitch * float(count));
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.SetFirstItemIdx(first, true);
        m_book.UpdateMoveScope();
        m_book.Rebind();
        SetClipVisible(m_pList, true);
    } else {
        // Without the clips to measure, the slots are bound directly to consecutive entries
        // starting at first.
        for (int slot = 0; slot < kSlots; ++slot)
            SetSpecialItemList(slot, first + slot, 1);
    }
    SetClipVisible(m_pScrollGroup, count > kLinesPerPage);
}

// Binds one slot to one entry and returns the next index, even for a slot out of range, so the
// caller's numbering goes on. A slot whose index lies outside the book's item count is hidden.
int DlgSelectSpecialItem::SetSpecialItemList(int slot, int index, int)
{
    if (slot < 0 || slot >= kSlots)
        return index + 1;
    const bool shown = index >= 0 && index < m_book.m_itemCount;
    if (shown)
        SetPerItemInfo(index, slot);
    SetClipVisible(m_slots[size_t(slot)].root, shown);
    return index + 1;
}

void DlgSelectSpecialItem::ClearSpecialItemList()
{
    for (_st_item_res& slot : m_slots)
        SetClipVisible(slot.root, false);
}

void DlgSelectSpecialItem::SetPerItemInfo(int index, int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    _st_item_res& res = m_slots[size_t(slot)];
    // Slots are reused while scrolling, so the buttons and the selectable flag of the previous
    // entry are cleared before any early return.
    for (fplayer::character* clip : {res.chooseButton, res.chooseLabel, res.modeButton})
        SetClipVisible(clip, false);
    res.selectable = false;
    if (index < 0 || index >= m_book.m_itemCount || index >= int(m_entries.size()))
        return;
    for (fplayer::character* clip : {res.chooseButton, res.chooseLabel, res.modeButton})
        SetClipVisible(clip, true);
    const _st_item_data& entry = m_entries[size_t(index)];
    SetClipVisible(res.noItem, entry.id == 0);
    // Id 0 stands for taking no item: it has no count and can be selected regardless of usable and
    // count.
    if (entry.id == 0) {
        SetText(res.count, "");
        SetText(res.name, MenuText(kTextNoItem));
        res.selectable = true;
        return;
    }
    // Both conditions are needed. PressFrame and the click and sound handlers test this flag, so a
    // slot without it does not react to them.
    res.selectable = entry.usable && entry.count > 0;
    char count[32];
    std::snprintf(count, sizeof count, "x %d", entry.count);
    SetText(res.count, count);
    const ItemPrototype* row = PickerItemRow(entry.id);
    SetText(res.name, row ? ItemString(row->nameId).c_str() : "");
    if (!entry.usable) {
        SetClipFrame(res.chooseButton, kFrameUnusable);
        SetText(res.chooseLabel, MenuText(kTextNotInMode));
    } else {
        // The chosen look follows m_confirmed and not m_highlighted, so a slot bound again by
        // scrolling shows the confirmed entry.
        const bool chosen = index == m_confirmed;
        SetClipFrame(res.chooseButton, chosen ? kFrameChosen : kFrameChoose);
        SetText(res.chooseLabel, MenuText(chosen ? kTextChosen : kTextChoose));
    }
}

void DlgSelectSpecialItem::Update(int ms)
{
    DlgBase::Update(ms); // steps the list too
    // The page buttons need more entries than one page holds, and each disappears when the list
    // reaches its end.
    const bool pages = int(m_entries.size()) > kLinesPerPage;
    SetClipVisible(m_pPagePrev, pages && !m_book.IsOnMostLeft());
    SetClipVisible(m_pPageNext, pages && !m_book.IsOnMostRight());
    if (CGameSession* session = CGameSession::s_instance.get()) {
        const vkrn::CurrentUser& me = session->m_client.GetCurUser();
        char figure[24];
        // The gold figure comes from m_currency2 and the gem figure from m_currency1, so the
        // numbers run opposite to the order here. Reading them at every update keeps the figures
        // current.
        std::snprintf(figure, sizeof figure, "%d", int32_t(me.m_currency2));
        SetText(m_pGold, figure);
        std::snprintf(figure, sizeof figure, "%d", int32_t(me.m_currency1));
        SetText(m_pGem, figure);
    }
}

// With m_firstItemIdx at 3, slot 2 shows entry 5. The result is not checked against m_entries, so
// callers test the range themselves.
int DlgSelectSpecialItem::EntryOfSlot(int slot) const
{
    return m_book.m_firstItemIdx + slot;
}

// Tests the cursor's position and not the clip reported by the event, so a touch on the bar counts
// even when another clip is reported.
bool DlgSelectSpecialItem::OnScrollBar(int controller, const RoradeVO::Cursor& cursor) const
{
    return m_pScrollBar && IsCursorOnChr(m_pScrollBar, controller, cursor);
}

// The frame goes to the clip that shows the press: for gold and gem that is the add sign beside
// the button. A choose button changes only while its slot is selectable, which keeps the frame of
// an unusable item.
void DlgSelectSpecialItem::PressFrame(const fplayer::character* ch, int frame)
{
    if (ch == m_pPagePrev || ch == m_pPageNext || ch == m_pClose)
        SetClipFrame(const_cast<fplayer::character*>(ch), frame);
    else if (ch == m_pGoldButton)
        SetClipFrame(m_pGoldAdd, frame);
    else if (ch == m_pGemButton)
        SetClipFrame(m_pGemAdd, frame);
    else
        for (_st_item_res& slot : m_slots)
            if (ch == slot.chooseButton && slot.selectable)
                SetClipFrame(slot.chooseButton, frame);
}

bool DlgSelectSpecialItem::onPressed(char*, const fplayer::character* ch, int controller,
                                     const RoradeVO::Cursor& cursor)
{
    if (OnScrollBar(controller, cursor)) {
        m_book.OnPressedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pTouch) {
        m_book.OnPressed(cursor);
        return true;
    }
    PressFrame(ch, 1);
    return true;
}

bool DlgSelectSpecialItem::onReleased(char*, const fplayer::character* ch, int controller,
                                      const RoradeVO::Cursor& cursor)
{
    if (OnScrollBar(controller, cursor)) {
        m_book.OnReleasedBtnBar(cursor);
        return true;
    }
    if (ch && ch == m_pTouch) {
        m_book.OnReleased(cursor);
        return true;
    }
    PressFrame(ch, 0);
    return true;
}

bool DlgSelectSpecialItem::onDragged(char*, const fplayer::character* ch, int controller,
                                     const RoradeVO::Cursor& cursor)
{
    // The list is tested before the bar here, unlike in onPressed, so a drag reported for the list
    // keeps scrolling it while the cursor passes over the bar.
    if (ch && ch == m_pTouch)
        m_book.OnDragged(cursor);
    else if (m_pScrollGroup && OnScrollBar(controller, cursor))
        m_book.OnDraggedBtnBar(cursor);
    return true;
}

bool DlgSelectSpecialItem::onClicked(char*, const fplayer::character* ch, int controller,
                                     const RoradeVO::Cursor& cursor)
{
    if (!ch || OnScrollBar(controller, cursor))
        return true;
    if (ch == m_pPagePrev || ch == m_pPageNext) {
        // Only starts the paging; the list moves in later updates. Speed 1 goes to the previous
        // page and -1 to the next, and the distance paged so far starts again from 0.
        if (m_book.m_itemCount >= 1) {
            m_book.m_moveState = BookImpl::MOVE_PAGING;
            m_book.m_speed = ch == m_pPagePrev ? 1.0f : -1.0f;
            m_book.m_pagedDistance = 0;
        }
    } else if (ch == m_pClose) {
        // Closing is what applies the choice; picking an item only marks it.
        Confirm();
    } else if (ch == m_pTouch) {
        // The book must handle the click first, because a state other than MOVE_CLICKED means the
        // touch was no pick.
        m_book.OnClicked(cursor);
        if (m_book.m_moveState != BookImpl::MOVE_CLICKED)
            return true;
        for (int s = 0; s < kSlots; ++s) {
            const _st_item_res& slot = m_slots[size_t(s)];
            if (slot.root && slot.root->m_visible && slot.selectable &&
                ((slot.modeButton && IsCursorOnChr(slot.modeButton, controller, cursor)) ||
                 (slot.chooseButton && IsCursorOnChr(slot.chooseButton, controller, cursor)))) {
                // A pick through the touch area only highlights, so m_confirmed stays until
                // Confirm. The choose button reported as its own clip, in the last branch, sets it
                // at once.
                Highlight(s, false);
                break;
            }
        }
    } else if (ch == m_pGoldButton) {
        LGM* lgm = LGM::s_instance.get();
        // Without the shop dialog this one stays open. Leaving for the shop or the recharge dialog
        // bypasses Confirm, so a merely highlighted entry is neither sent nor saved, and the next
        // showing sets it back to m_confirmed.
        if (auto* shop = lgm ? dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)) : nullptr) {
            shop->SetLastDlg(this);
            Show(false);
            shop->DisplayShop(4);
            shop->SetLocateInfo(true, 0, 4, true, 0);
        }
    } else if (ch == m_pGemButton) {
        Show(false);
        LGM* lgm = LGM::s_instance.get();
        if (DlgBase* recharge = lgm ? lgm->GetDlg(LGM::DLG_RECHARGE) : nullptr) {
            recharge->SetLastDlg(this);
            recharge->Show(true);
        }
    } else {
        for (int s = 0; s < kSlots; ++s)
            if (ch == m_slots[size_t(s)].chooseButton && m_slots[size_t(s)].selectable) {
                Highlight(s, true);
                break;
            }
    }
    return true;
}

// Redraws the buttons so that only the given slot looks chosen, then shows that entry's
// description. Nothing is sent from here.
void DlgSelectSpecialItem::Highlight(int slot, bool confirm)
{
    const int index = EntryOfSlot(slot);
    m_highlighted = index;
    if (confirm)
        m_confirmed = index;
    for (int s = 0; s < kSlots; ++s) {
        _st_item_res& res = m_slots[size_t(s)];
        // Slots that cannot be selected keep their own frame and label instead of being reset to
        // the choose look.
        if (s != slot && !res.selectable)
            continue;
        SetClipVisible(res.chooseButton, true);
        SetClipVisible(res.chooseLabel, true);
        SetClipFrame(res.chooseButton, s == slot ? kFrameChosen : kFrameChoose);
        SetText(res.chooseLabel, MenuText(s == slot ? kTextChosen : kTextChoose));
    }
    if (index < 0 || index >= int(m_entries.size()))
        return;
    const _st_item_data& entry = m_entries[size_t(index)];
    std::string description = MenuText(kTextNoItemInfo);
    if (entry.id != 0) {
        const ItemPrototype* row = PickerItemRow(entry.id);
        // Reads element 70 - 57 = 13 of the array as a text id; an item without a row gets an
        // empty description.
        description = row ? ItemString(row->c57_78[kItemDescriptionColumn]) : std::string();
    }
    SetText(FindUnder("text01"), description.c_str());
}

// Hides the dialog in every case. With nothing highlighted, with an unusable entry or without a
// current user, the earlier selection stays as it is.
void DlgSelectSpecialItem::Confirm()
{
    if (m_highlighted >= 0 && m_highlighted < int(m_entries.size())) {
        const _st_item_data& entry = m_entries[size_t(m_highlighted)];
        Game* game = PickerGame();
        GameRoomUser* user = game ? game->GetCurUser() : nullptr;
        if (!entry.usable) {
            if (DlgMsgBox* box = sessionui::OverlayMsgBox())
                box->ShowMsg(MenuText(kTextUnusable), nullptr, 10, 2, 1, false, false, true, false, false, "", "",
                             false, false);
        } else if (user) {
            m_confirmed = m_highlighted;
            // The user's fields are written before the waiting room is refreshed, so the refresh
            // can already show the new item.
            user->m_selectedSpecialItem = entry.id;
            user->m_selectedSpecialItemCount = entry.count;
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendSelectAccountItems(user->m_userId, unsigned(entry.id));
            LGM* lgm = LGM::s_instance.get();
            if (auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(29)) : nullptr)
                waiting->RefreshWaitingRoom();
            // The longest int, -2147483648, takes 11 characters and the end mark, so 16 bytes are
            // enough.
            char value[16];
            std::snprintf(value, sizeof value, "%d", entry.id);
            // The user id is put in front of the key so that each user on this device keeps a
            // separate choice: an id of u1 gives u1auto_equip_special_item.
            LGM::SetLocalConfig((std::string(user->m_userId.c_str()) + kAutoEquipKey).c_str(), value);
            LGM::_SaveLocalConfig();
        }
    }
    Show(false);
}

void DlgSelectSpecialItem::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // The touch area receives clicks on the list, so the sound is played for the mode button under
    // the cursor instead. A pick that hits no such button of a selectable slot stays silent.
    if (ch && ch == m_pTouch && cursor && m_book.m_moveState == BookImpl::MOVE_CLICKED) {
        for (const _st_item_res& slot : m_slots)
            if (slot.selectable && slot.modeButton && IsCursorOnChr(slot.modeButton, controller, *cursor)) {
                DlgBase::PlayClickSfx(slot.modeButton, controller, cursor);
                return;
            }
        return;
    }
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

void DlgSelectSpecialItem::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Each icon gets its slot number as its id, which displayCallback turns back into an entry.
    // Before Init there are no slots and nothing is registered.
    for (int i = 0; i < int(m_slots.size()); ++i) {
        if (!m_slots[size_t(i)].icon)
            continue;
        auto* params = new DisplayCallbackParams(i, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_slots[size_t(i)].icon, callback, params);
    }
}

void DlgSelectSpecialItem::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // The entry is worked out at each drawing, so the icons follow the scroll position without
    // being registered again.
    const int index = EntryOfSlot(id);
    if (index < 0 || index >= int(m_entries.size()))
        return;
    const _st_item_data& entry = m_entries[size_t(index)];
    // The size is turned into a far corner: x 10 and w 64 give a right edge of 74. An item that is
    // unusable or has a count below 1 is drawn grey.
    DrawItemIcon(entry.icon, eng::core::rect<int>(x, y, x + w, y + h), !entry.usable || entry.count < 1, m_pMask,
                 colour);
}

void DlgSelectSpecialItem::DrawItemIcon(const std::string& name, const eng::core::rect<int>& rect, bool grey,
                                        fplayer::character* clipTo, eng::video::SColor* colour)
{
    const std::string icon = "ui/icons/item/" + name;
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* record = icons ? icons->AddIcon(icon.c_str(), grey) : nullptr;
    eng::video::IVideoDriver* driver = PickerDriver();
    // Nothing is drawn while the icon has no texture or there is no driver.
    if (!record || !record->texture || !driver)
        return;
    // With no clip character the driver gets a null clip rectangle, not the empty one made here.
    const eng::core::rect<int> clip = clipTo ? ClipScreenRect(clipTo) : eng::core::rect<int>();
    // Opaque white is the default colour, and all four corners share one value, so the icon is
    // tinted evenly.
    const eng::video::SColor c = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    const eng::video::SColor colours[4] = {c, c, c, c};
    eng::video::C2DDriver::draw2DImage(driver, record->texture, rect, record->srcRect, clipTo ? &clip : nullptr,
                                       colours, false);
}
