/*
 * Runs a confirm pop-up that lists what the current gallery exchange costs and sends the request
 * when the player agrees. A caller picks the mode with SetType and then calls Show(true), which
 * sets up the buttons and builds the scrolling list in InitBook; slots are filled through SetItem,
 * down to SetGalExchangeItemInfo. The costs and the chosen skill id live in CGalExchangeMgr and
 * are fetched from there when needed. Hiding resets the mode, so SetType has to come before each
 * showing.
 */
#include "Game/menu/gallery/DlgExchangeSure.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/GalleryColumn.h"
#include "base/thread/Logger.h"
#include "base/utils/kqvString.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>

namespace {

constexpr int kSureConfirmText = 20;
constexpr int kSureCancelText = 40;
constexpr int kSureWaitId = 166;

// Init reads this by position: title, message, then three runs for button texts, buttons and
// button animations, starting at 2, 5 and 8. Button 1, for example, takes entries 3, 6 and 9, the
// btnquxiao ones, so the runs must keep the same button order.
const char* const kSureClips[] = {"txt01",      "txt02",     "btnanniu01.txt",      "btnquxiao.txt",
                                  "btnanniu02.txt", "btnanniu01", "btnquxiao",          "btnanniu02",
                                  "btnanniu01.animSure", "btnquxiao.animSure", "btnanniu02.animSure"};

// Null when there is no exchange manager or it has no current cost list, so callers have to test
// the result.
const std::vector<exchange_skill::ItemCost>* SureCosts()
{
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    return exchange ? exchange->GetCurExchangeCost() : nullptr;
}

} // namespace

bool DlgExchangeSure::Init()
{
    DlgBase::Init();
    m_pTitle = FindUnder(kSureClips[0]);
    m_pMessage = FindUnder(kSureClips[1]);
    for (int b = 0; b < BTN_COUNT; ++b) {
        m_pBtnText[b] = FindUnder(kSureClips[2 + b]);
        m_pBtn[b] = FindUnder(kSureClips[5 + b]);
        m_pBtnAnim[b] = FindUnder(kSureClips[8 + b]);
        StopClipOnFrame(m_pBtnAnim[b], 0);
    }
    for (int g = 0; g < kGroups; ++g)
        for (int k = 0; k < kPerGroup; ++k) {
            // Group 0, place 0 becomes "yuyuyuzu01.yuyuyu01"; names count from 1 while m_items is
            // a flat array counted from 0, group after group.
            char name[48];
            std::snprintf(name, sizeof name, "yuyuyuzu%02d.yuyuyu%02d", g + 1, k + 1);
            st_consume& item = m_items[g * kPerGroup + k];
            item.m_pMenu = m_pMenu;
            item.m_pClip = FindUnder(name);
            if (!item.m_pClip)
                continue;
            item.m_pBtn = FindUnder("btn", item.m_pClip);
            item.m_pDC = FindUnder("callbackyu", item.m_pClip);
            item.m_pCount = FindUnder("txt", item.m_pClip);
            item.m_pName = FindUnder("text", item.m_pClip);
            item.m_pMark = FindUnder("tanhao", item.m_pClip);
            SetClipVisible(item.m_pClip, false);
        }
    m_book.SetCommonInfo(m_pMenu, this, &DlgExchangeSure::SetItem, &DlgExchangeSure::ClearItem, false);
    _InitText();
    Show(false);
    return true;
}

void DlgExchangeSure::_InitText()
{
    if (m_mode < 0)
        return;
    SetText(m_pTitle, "");
    SetText(m_pMessage, "");
    SetText(m_pBtnText[BTN_CANCEL], MenuText(kSureCancelText));
    SetText(m_pBtnText[BTN_CONFIRM], MenuText(kSureConfirmText));
    SetText(m_pBtnText[BTN_THIRD], MenuText(kSureConfirmText));
}

// Only stores the mode; nothing is redrawn until Show, and the list argument is ignored.
void DlgExchangeSure::SetType(int mode, std::vector<unsigned int>*)
{
    m_mode = mode;
}

void DlgExchangeSure::Show(bool show)
{
    // Asking to show without a mode counts as a hide, since there would be nothing to list.
    const bool shown = show && m_mode != MODE_NONE;
    DlgBase::Show(shown);
    if (!shown) {
        m_mode = MODE_NONE;
        return;
    }
    SetClipVisible(m_pBtn[BTN_CONFIRM], true);
    SetClipVisible(m_pBtn[BTN_CANCEL], true);
    SetClipVisible(m_pBtn[BTN_THIRD], false);
    // Needs the mode to be set already, because _InitText returns early on a negative one.
    _InitText();
    InitBook();
}

void DlgExchangeSure::InitBook()
{
    fplayer::character* moving = FindUnder("yudazu");
    const std::vector<exchange_skill::ItemCost>* costs = SureCosts();
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &DlgExchangeSure::SetItem, &DlgExchangeSure::ClearItem, true);
    SetGalleryColumn(m_book, moving, kGroups, 2, costs ? int(costs->size()) / kPerGroup : 0);
    m_book.m_scrollBar.m_moveMode = 2;
    if (moving) {
        // The rows are stacked vertically, so the book's item width is given the height of one
        // group: the clip's height divided by kGroups.
        m_book.m_itemWidth = GetClipMember(moving, "_height") / float(kGroups);
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
    }
    // Fills the groups in view, starting at the book's first row. In the synthesis mode with no
    // costs, this pass hides every slot, because each index fails the range check.
    for (int slot = 0; slot < kGroups; ++slot)
        SetItem(slot, m_book.m_firstItemIdx + slot, 1);
    StopClipOnFrame(moving, 0);
    SetClipVisible(moving, true);
}

// Maps a row of the list onto a group of slots: slot 1 with row 4 fills the items from kPerGroup
// on with the costs from 4 * kPerGroup on. Returns the row after the one shown.
int DlgExchangeSure::SetItem(int slot, int row, int)
{
    for (int k = 0; k < kPerGroup; ++k)
        SetItemInfo(kPerGroup * slot + k, kPerGroup * row + k);
    return row + 1;
}

void DlgExchangeSure::ClearItem()
{
    for (st_consume& item : m_items)
        SetClipVisible(item.m_pClip, false);
}

// Any other mode leaves the slot as it was.
void DlgExchangeSure::SetItemInfo(int item, int index)
{
    if (m_mode == MODE_SYNTHESIS)
        SetGalExchangeItemInfo(item, index);
}

void DlgExchangeSure::SetGalExchangeItemInfo(int item, int index)
{
    if (item < 0 || item >= kItems)
        return;
    st_consume& slot = m_items[item];
    const std::vector<exchange_skill::ItemCost>* costs = SureCosts();
    CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
    // Also covers a last row that is only partly filled: its spare slots are hidden. A non-null
    // cost list implies that the manager exists, which is why exchange is used below without its
    // own test.
    if (!costs || index < 0 || index >= int(costs->size()) || !slot.m_pClip) {
        SetClipVisible(slot.m_pClip, false);
        return;
    }
    const exchange_skill::ItemCost& cost = (*costs)[size_t(index)];
    // Slots are reused as the list scrolls, so the previous model is cleared before the new one is
    // built.
    slot.m_model = ModelInfo();
    exchange->CreatSkillModel(cost.id, unsigned(cost.type), slot.m_model);
    char count[48];
    // A cost of 5 reads "(5/5)", as both figures come from cost.num.
    std::snprintf(count, sizeof count, "(%d/%d)", cost.num, cost.num);
    SetText(slot.m_pCount, count);
    kqv::string_t<512> name;
    exchange->GetSkillItemName(cost.id, unsigned(cost.type), name);
    SetText(slot.m_pName, name.c_str());
    SetClipVisible(slot.m_pMark, false);
    SetClipVisible(slot.m_pClip, true);
}

void DlgExchangeSure::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // The id is the slot index handed out in RegisterDisplayCallback, so the two must keep the
    // same numbering.
    if (id < 0 || id >= kItems)
        return;
    st_consume& item = m_items[id];
    DlgChestShop::RenderModel(item.m_model, x, y, w, h, colour, item.m_pDC, 1.0f, 0.6f, nullptr, false, 1.0f, true);
}

void DlgExchangeSure::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int k = 0; k < kItems; ++k)
        AddDisplayCallback(callback, m_items[k].m_pDC, k);
}

void DlgExchangeSure::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_book.m_pListClip) {
        m_book.UpdateSpeed(ms);
        m_book.ShowResItem();
    }
}

// Confirm sends the request only when a skill is chosen; with id 0 it just closes the pop-up.
// Cancel closes it and leaves the chosen skill in the manager. Other buttons do nothing here.
void DlgExchangeSure::onClickedGalExchange(int button)
{
    if (button == BTN_CONFIRM) {
        CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
        CGameSession* session = CGameSession::s_instance.get();
        if (exchange && exchange->m_curSkillId != 0) {
            if (session)
                session->SendUseProductSkill(exchange->m_curSkillId);
            if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
                interrupts->SetOverTimeUIWait(kSureWaitId, false);
            exchange->m_needRefresh = true;
            // Cleared after the send has read it, so a second confirm finds 0 and sends nothing.
            exchange->m_curSkillId = 0;
        }
        Show(false);
    } else if (button == BTN_CANCEL) {
        Show(false);
    }
}

// Gives the button's index, or -1 for none. Testing ch keeps a null character from matching a
// button whose clip was not found.
int DlgExchangeSure::ButtonOf(const fplayer::character* ch) const
{
    for (int b = 0; b < BTN_COUNT; ++b)
        if (ch && ch == m_pBtn[b])
            return b;
    return -1;
}

bool DlgExchangeSure::onPressed(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (const int b = ButtonOf(ch); b >= 0) {
        // Frame 1 is the pressed look; onReleased puts the animation back on frame 0.
        StopClipOnFrame(m_pBtnAnim[b], 1);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        LOG_N("Book<T>::OnPressed");
        if (m_book.m_pListClip)
            m_book.OnPressed(cursor);
        return true;
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgExchangeSure::onReleased(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (const int b = ButtonOf(ch); b >= 0) {
        StopClipOnFrame(m_pBtnAnim[b], 0);
        return true;
    }
    if (ch && ch == m_pScrollBtn) {
        LOG_N("Book<T>::OnReleased");
        m_book.OnReleased(cursor);
        return true;
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgExchangeSure::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pScrollBtn) {
        m_book.OnDragged(cursor);
        return true;
    }
    return false;
}

bool DlgExchangeSure::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_pScrollBtn) {
        LOG_N("Book<T>::OnClicked");
        if (m_book.m_pListClip)
            m_book.OnClicked(cursor);
        return true;
    }
    if (const int b = ButtonOf(ch); b >= 0) {
        // The click is taken even in a mode without an action, so it doesn't reach DlgBase.
        if (m_mode == MODE_SYNTHESIS)
            onClickedGalExchange(b);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
