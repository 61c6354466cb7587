// The bag's fish tab: checking fish and breaking them for pearls (227 -> 228, 229 -> 230), and the
// lock that keeps a fish out of breaking (239 -> 240).
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopArticle.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kChestShopBreakFishTab = 3;
constexpr int kChestShopBreakDisabled = 2;
constexpr size_t kChestShopBreakTextBytes = 512;
// The pearl picture inside a text, between the markup brackets.
constexpr const char* kChestShopBreakPearls = "\x12img src='texture/2d/symbol/pearl.png'/\x13x%d";

// Keeps the low 32 bits of the guid, the key of both m_selectedFish and the exchange map:
// 0x500000012 becomes 0x12. A guid of 0 gives 0, which callers take as no fish.
uint32_t ChestShopBreakFishId(uint64_t guid)
{
    return uint32_t(guid & 0xFFFFFFFFu);
}

// Looks up with find, so asking about an unknown fish adds no entry to the map. No game or no
// entry counts as unlocked.
bool ChestShopBreakLocked(uint32_t fishId)
{
    const Game* game = Game::getInstance();
    if (!game)
        return false;
    const auto it = game->m_mapExchangeInfo.find(fishId);
    return it != game->m_mapExchangeInfo.end() && it->second.locked;
}

// Sums of the server's pearl counts, kept inside an int however many fish there are.
int ChestShopBreakClamp(uint64_t sum)
{
    // The minimum is taken in 64 bits before the cast, so a sum of 3000000000 becomes 2147483647
    // and not a negative number.
    return int(std::min<uint64_t>(sum, uint64_t(INT_MAX)));
}

void ChestShopBreakStartWait(int code)
{
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(code, false);
}

} // namespace

// Toggles one fish in m_selectedFish and repaints its cell. The cell counts within the page and
// the index within the bag: with first item 8, cell 3 is bag index 11. False means the click was
// not used here.
bool DlgChestShop::ClickFishCheck(int cell)
{
    if (m_isShopFace || m_curTab != kChestShopBreakFishTab || cell < 0 || cell >= kCells)
        return false;
    _st_article& a = m_cells[size_t(cell / 2)].items[cell % 2];
    const int index = cell + std::max(0, m_book.m_firstItemIdx);
    const uint32_t fishId = ChestShopBreakFishId(BagFishGuid(index));
    // A locked fish's box takes no clicks: the click selects the cell.
    if (!BagEntry(index) || !fishId || ChestShopBreakLocked(fishId))
        return false;
    const auto at = std::find(m_selectedFish.begin(), m_selectedFish.end(), fishId);
    const bool checked = at == m_selectedFish.end();
    if (checked)
        m_selectedFish.push_back(fishId);
    else
        m_selectedFish.erase(at);
    SetClipVisible(a.btnDuigou, checked);
    Put(a.btn01 ? RoradeVO::Find("text", a.btn01) : nullptr, MenuText(checked ? 40 : 1464));
    const bool current = index == m_selectedFishIndex;
    a.ShowLight(checked ? (current ? ORDERCARD_PRESSED : ORDERCARD_SELECTED)
                        : (current ? ORDERCARD_LIGHT : ORDERCARD_SHOP));
    ClickEquipments(cell);
    return true;
}

// A press moves only the box under the cursor to frame 1. A release returns the boxes to frame 0
// without a hit test, so a box the cursor has left does not stay down. Locked boxes are skipped
// because RefreshLockState keeps them on frame 2.
void DlgChestShop::PressFishChecks(const RoradeVO::Cursor& cursor, bool down)
{
    if (m_isShopFace || m_curTab != kChestShopBreakFishTab)
        return;
    const int first = std::max(0, m_book.m_firstItemIdx);
    for (int k = 0; k < kCells; ++k) {
        _st_article& a = m_cells[size_t(k / 2)].items[k % 2];
        if (!a.btn01 || !a.btn01->m_visible || !BagEntry(k + first) ||
            ChestShopBreakLocked(ChestShopBreakFishId(BagFishGuid(k + first))))
            continue;
        if (!down || _st_article::HitTest(a.btn01, cursor))
            StopClipOnFrame(a.btn01, down ? 1 : 0);
    }
}

// First of two steps: the checked ids go out for an offer, and ConfirmBreakFish later sends the
// order itself.
void DlgChestShop::AskBreakFish()
{
    if (m_isShopFace || m_curTab != kChestShopBreakFishTab || m_selectedFish.empty())
        return;
    Aquarium* tank = Aquarium::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    if (!tank || !session)
        return;
    // Stays true only while each tank fish is found among the checked ones, so breaking the whole
    // tank ends in a notice. With 3 fish and 2 checked, the unchecked one makes it false and the
    // request goes out.
    bool every = true;
    for (int k = 0; k < tank->GetFishNum(false) && every; ++k) {
        const uint32_t id = ChestShopBreakFishId(tank->GetFishByIndex(k, false));
        every = std::find(m_selectedFish.begin(), m_selectedFish.end(), id) != m_selectedFish.end();
    }
    if (every) {
        sessionui::ShowNotice(MenuText(2059));
        return;
    }
    ChestShopBreakStartWait(228);
    session->SendGetCharacterResolveResult(m_selectedFish);
}

void DlgChestShop::ShowNormalInfo()
{
    Game* game = Game::getInstance();
    // An offer for nothing checked has nothing to confirm.
    if (!game || m_selectedFish.empty())
        return;
    uint64_t sum = 0;
    for (uint32_t id : m_selectedFish) {
        unsigned pearls = 0, second = 0;
        game->GetPearlByFish(id, pearls, second);
        sum += pearls;
    }
    // Formatted first because it goes whole into text 2019 as its second value; a sum of 40 ends
    // in x40.
    const std::string pearlText = FillText(kChestShopBreakPearls, {ChestShopBreakClamp(sum)}, kChestShopBreakTextBytes);
    Put(Find("bgchuang.txt01"), FillText(MenuText(2019), {int(m_selectedFish.size()), pearlText.c_str()},
                                         kChestShopBreakTextBytes)
                                    .c_str());
    Put(Find("bgchuang.txt02"), MenuText(2020));
    SetClipVisible(Find("bgchuang"), true);
}

// The window's visibility is the guard: it is hidden before the request, so a second click on the
// button sends nothing.
void DlgChestShop::ConfirmBreakFish()
{
    fplayer::character* window = Find("bgchuang");
    if (!window || !window->m_visible)
        return;
    SetClipVisible(window, false);
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (!game || !session || m_selectedFish.empty())
        return;
    // Runs parallel to m_selectedFish: the amount at position i belongs to the fish at position i,
    // so the order must not change.
    std::vector<uint32_t> pearls;
    for (uint32_t id : m_selectedFish) {
        unsigned amount = 0, second = 0;
        game->GetPearlByFish(id, amount, second);
        pearls.push_back(amount);
    }
    ChestShopBreakStartWait(230);
    session->SendGetCharacterDoResolve(m_selectedFish, pearls);
}

// Needs m_selectedFish as it was sent, so AfterBreakFish, which clears it, comes last.
void DlgChestShop::ShowResultInfo()
{
    Game* game = Game::getInstance();
    uint64_t sum = 0;
    int changed = 0;
    if (game)
        for (uint32_t id : m_selectedFish) {
            const _st_exchange_info& entry = game->m_mapExchangeInfo[id];
            sum += entry.result1;
            // With pearlsA 10, 12, 8 and result1 10, 15, 8, changed is 1 and the total 33, so text
            // 2021 gets both numbers. With no difference text 2072 shows the total alone.
            if (entry.result1 != entry.pearlsA)
                ++changed;
        }
    const int total = ChestShopBreakClamp(sum);
    const std::string text = changed ? FillText(MenuText(2021), {changed, total}, kChestShopBreakTextBytes)
                                     : FillText(MenuText(2072), {total}, kChestShopBreakTextBytes);
    sessionui::ShowNotice(text);
    AfterBreakFish();
}

void DlgChestShop::ShowResultFailed()
{
    sessionui::ShowNotice(MenuText(995));
    AfterBreakFish();
}

// Moves the view to a fish still in the tank, then drops the checks and rebuilds the bag list.
// Success and refusal both end here.
void DlgChestShop::AfterBreakFish()
{
    Aquarium* tank = Aquarium::s_instance.get();
    CGameSession* session = CGameSession::s_instance.get();
    uint64_t guid = session ? session->m_characterGuid : 0;
    // The session's current fish may be gone; the first fish then replaces it in the session too.
    // If none is found the guid is 0, and session and view keep what they had.
    if (tank && !tank->HasFish(guid, false)) {
        guid = tank->GetFirstFish();
        if (session && guid)
            session->m_characterGuid = guid;
    }
    if (tank && guid) {
        SetViewFish(guid);
        m_viewFishIndex = tank->GetFishIndexByObjGuid(guid, false);
    }
    // Cleared before the shop face test, so no old checks are left when the player returns to the
    // bag.
    m_selectedFish.clear();
    // The list is the bag's: a reply that finds the shop face leaves its goods alone.
    if (m_isShopFace)
        return;
    // Both refer to the old list and must not outlive it.
    m_selectedFishIndex = -1;
    m_selectedArticle = nullptr;
    ReceiveChestEquips();
    InitListBook();
    if (m_curTab == kChestShopBreakFishTab)
        ClickEquipments(0);
}

// Only sends the request; the pictures change in RefreshLockState, from the state in the exchange
// map. m_selectedFishCell is passed on as a bag index, with no page offset to add.
void DlgChestShop::ClickLockSwitch()
{
    if (m_isShopFace || m_curTab != kChestShopBreakFishTab || m_selectedFishCell < 0)
        return;
    const uint32_t fishId = ChestShopBreakFishId(BagFishGuid(m_selectedFishCell));
    CGameSession* session = CGameSession::s_instance.get();
    fplayer::character* lockSwitch = Find("modelshow.btnsuo");
    if (!fishId || !session || !lockSwitch)
        return;
    // Frame 0 shows a locked fish: any other frame asks for the lock.
    session->SendChangeCharacterState({fishId}, lockSwitch->get_current_frame() != 0);
}

void DlgChestShop::RefreshLockState()
{
    if (m_isShopFace || m_curTab != kChestShopBreakFishTab || m_selectedFishCell < 0 || !m_selectedArticle)
        return;
    const uint32_t fishId = ChestShopBreakFishId(BagFishGuid(m_selectedFishCell));
    if (!fishId)
        return;
    const bool locked = ChestShopBreakLocked(fishId);
    _st_article& a = *m_selectedArticle;
    // Set before the early return below, so the highlight is refreshed even when the lock has not
    // changed.
    a.ShowLight(a.btnDuigou && a.btnDuigou->m_visible ? ORDERCARD_PRESSED : ORDERCARD_LIGHT);
    fplayer::character* lockSwitch = Find("modelshow.btnsuo");
    // Frame 0 stands for locked, so equal sides mean the switch already agrees. A locked fish with
    // the switch on frame 1 compares false with true and goes on.
    if (!lockSwitch || (lockSwitch->get_current_frame() == 0) == locked)
        return;
    StopClipOnFrame(lockSwitch, locked ? 0 : 1);
    Put(a.btn01 ? RoradeVO::Find("text", a.btn01) : nullptr, MenuText(1464));
    fplayer::character* giftText = m_chGiftBtn ? RoradeVO::Find("text", m_chGiftBtn) : nullptr;
    StopClipOnFrame(a.btn01, locked ? 2 : 0);
    SetClipVisible(a.bgSuo, locked);
    if (locked) {
        // A locked fish must leave the checked list, or AskBreakFish would still send it.
        SetClipVisible(a.btnDuigou, false);
        m_selectedFish.erase(std::remove(m_selectedFish.begin(), m_selectedFish.end(), fishId), m_selectedFish.end());
    }
    Put(giftText, MenuText(locked ? 2078 : 2077));
}

void DlgChestShop::RefreshPearlCount(bool animate)
{
    if (m_menuBar)
        m_menuBar->RefreshPearlCount(animate);
}

// Returns true when the click was used. The window's buttons are tested before the tab, so an open
// window can be answered whatever tab is current. The null test comes first because a null ch
// would equal a control that Find does not have.
bool DlgChestShop::BreakControlClicked(const fplayer::character* ch)
{
    if (!ch)
        return false;
    if (ch == Find("bgchuang.btnSure")) {
        ConfirmBreakFish();
        return true;
    }
    if (ch == Find("bgchuang.btnCancel") || ch == Find("bgchuang.btnWindowClose")) {
        SetClipVisible(Find("bgchuang"), false);
        return true;
    }
    if (m_isShopFace || m_curTab != kChestShopBreakFishTab)
        return false;
    fplayer::character* batch = Find("modelshow.btnpiliang");
    if ((ch == batch || ch == m_chBuyBtn) && ch->get_current_frame() != kChestShopBreakDisabled) {
        AskBreakFish();
        return true;
    }
    if (ch == Find("modelshow.btnsuo") || ch == m_chGiftBtn) {
        ClickLockSwitch();
        return true;
    }
    return false;
}

// Two of the buttons move their own frame, while sure and cancel move their animSure child. A
// button on the disabled frame keeps it but still returns true, since it was recognised.
bool DlgChestShop::BreakControlFrame(const fplayer::character* ch, int frame)
{
    if (!ch)
        return false;
    for (const char* name : {"bgchuang.btnWindowClose", "modelshow.btnpiliang"})
        if (fplayer::character* own = Find(name); own == ch) {
            if (own->get_current_frame() != kChestShopBreakDisabled)
                StopClipOnFrame(own, frame);
            return true;
        }
    for (const char* name : {"bgchuang.btnSure", "bgchuang.btnCancel"})
        if (fplayer::character* own = Find(name); own == ch) {
            StopClipOnFrame(RoradeVO::Find("animSure", own), frame);
            return true;
        }
    return false;
}
