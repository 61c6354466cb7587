// The lottery screen's currency panel: the money the current kind costs, bound to the menu bar's
// money button, and beside it the lottery fragments; the switch shows whether the next draw is
// paid with fragments, which it is whenever the bag holds enough of them.
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace dlglotterycurrency {

// The position is the icon type: SetType shows the icon whose index equals the type it gets, so
// this order must match the store money types, with 3 for the fragments.
constexpr const char* kIconNames[_st_lotto_currency_item::kIcons] = {"bggold", "bgreefgem", "bgkey", "bgdebris"};

} // namespace dlglotterycurrency

// Swaps 0 and 2 and keeps 1, so applying it twice gives the first value back. Values outside 0 to
// 2 pass through unchanged.
void ChangedCurrencyMoneyTypeToStoreType(int& type)
{
    switch (type) {
    case 0: type = 2; break;
    case 1: type = 1; break;
    case 2: type = 0; break;
    default: break;
    }
}

// Maps 0, 1, 2 to 4, 3, 2. This numbering is for the money texts and must not be mixed with the
// store types above.
void ChangedCurrencyMoneyTypeToAPRVType(int& type)
{
    switch (type) {
    case 0: type = 4; break;
    case 1: type = 3; break;
    case 2: type = 2; break;
    default: break;
    }
}

// The parameter is a copy, so the caller's kind stays as it was. Kind 0 gives 2, which as an icon
// type selects bgkey.
int LottoStoreMoneyType(int moneyKind)
{
    ChangedCurrencyMoneyTypeToStoreType(moneyKind);
    return moneyKind;
}

int LottoMoneyTextType(int moneyKind)
{
    ChangedCurrencyMoneyTypeToAPRVType(moneyKind);
    return moneyKind;
}

// The owner must set clip first, because the parts are looked up under it; without a clip they all
// stay null.
void _st_lotto_currency_item::init(BaseMenu* owner)
{
    menu = owner;
    const auto under = [this](const char* name) { return clip ? RoradeVO::Find(name, clip) : nullptr; };
    for (int k = 0; k < kIcons; ++k)
        icons[k] = under(dlglotterycurrency::kIconNames[k]);
    count = under("textdebris");
    add = under("btnadd");
    SetClipFrame(add, 0);
    SetClipFrame(clip, 0);
    SetClipVisible(clip, false);
}

// A type that matches no icon index hides them all.
void _st_lotto_currency_item::SetType(int moneyType)
{
    type = moneyType;
    for (int k = 0; k < kIcons; ++k)
        SetClipVisible(icons[k], k == moneyType);
}

void _st_lotto_currency::init(BaseMenu* owner)
{
    menu = owner;
    switchBtn = clip ? RoradeVO::Find("btnswitch", clip) : nullptr;
    SetClipFrame(switchBtn, 0);
    SetClipVisible(switchBtn, false);
    for (int k = 0; k < kItems; ++k) {
        // Names count from 1 and items from 0, so items[0] is bgnumbergroup01. The clip has to be
        // in place before init looks for parts inside it.
        items[k].clip = clip ? RoradeVO::Find(NumberedName("bgnumbergroup%02d", k + 1).c_str(), clip) : nullptr;
        items[k].init(owner);
    }
    SetClipVisible(clip, false);
}

// Two layouts share the three items: items[2] alone for money only, or items[0] with fragments
// beside items[1] with money.
void _st_lotto_currency::showCurrencyItem(bool single, int type)
{
    if (single) {
        SetClipVisible(items[0].clip, false);
        SetClipVisible(items[1].clip, false);
        items[2].SetType(type);
        SetClipFrame(items[2].clip, 0);
        SetClipVisible(items[2].clip, true);
        return;
    }
    items[0].SetType(3);
    items[1].SetType(type);
    for (int k = 0; k < 2; ++k) {
        SetClipFrame(items[k].clip, 0);
        SetClipVisible(items[k].clip, true);
    }
    SetClipVisible(items[2].clip, false);
}

void DlgLottery::SetLottoCurrency(int moneyType, int iconType, bool hasSubstitute, bool showSwitch, int substituteItem)
{
    // Must pick the same item that showCurrencyItem makes visible for money, or the menu bar would
    // write its amount into a hidden one.
    const _st_lotto_currency_item& money = m_currency.items[hasSubstitute ? 1 : 2];
    if (m_pMenuBar) {
        m_pMenuBar->ResetMoneyInfo();
        m_pMenuBar->InitMoneyBtnOnParentDlg(moneyType, m_pMenu, money.clip, money.count, money.add, money.add,
                                            nullptr);
    }
    // Comes before the refresh below, which updates the switch only if the fragments item is
    // visible.
    m_currency.showCurrencyItem(!hasSubstitute, iconType);
    SetClipVisible(m_currency.switchBtn, showSwitch);
    SetClipVisible(m_currency.clip, true);
    // Stored before the refresh so that the change it reports is 0: opening the panel is no gain
    // or loss.
    m_substituteHeld = substituteItem ? GetItemStackCount(substituteItem) : 0;
    if (hasSubstitute)
        RefreshLottoInsteadItemInfoShow(m_substituteHeld);
}

void DlgLottery::RefreshLottoInsteadItemInfoShow(int held)
{
    if (IsShow()) {
        // Needs the old count, so it runs before the new one is stored: 12 held before and 7 now
        // gives -5. While the screen is hidden the old count stays, and the difference shows up at
        // the next refresh on screen.
        if (GetCurLottoInsteadItem() == int(kFragmentItemId))
            MenuBar::ShowMoneyChange(MONEY_DEBRIS, held - m_substituteHeld, 10);
        m_substituteHeld = held;
    }
    _st_lotto_currency_item& fragments = m_currency.items[0];
    if (fragments.clip && fragments.clip->m_visible)
        ShowSubstituteSwitch(held);
    RefreshCardInfo();
}

// Sets both the frames and m_useSubstitute, the flag the draw pays by. On the chest page or
// without an entry only the frames go back to 0 and the flag is left alone.
void DlgLottery::ShowSubstituteSwitch(int held)
{
    _st_lotto_currency_item& fragments = m_currency.items[0];
    const _st_lotto_currency_info* entry = LottoEntry(m_curKind);
    if (m_onChestPage || !entry) {
        for (fplayer::character* clip : {fragments.clip, m_currency.items[1].clip, m_currency.switchBtn})
            SetClipFrame(clip, 0);
    } else {
        // Above the ultimate chest's first level only money pays, whatever the bag holds.
        const bool paying = entry->fragmentItemId != 0 && held >= entry->fragmentNum &&
                            !(m_ultimateKind && m_ultimateStep > 0);
        // With a price of 10 fragments, holding 10 pays with them and holding 9 falls back to
        // money.
        m_useSubstitute = paying;
        SetClipFrame(fragments.clip, paying ? 1 : 0);
        SetClipFrame(m_currency.items[1].clip, paying ? 0 : 1);
        SetClipFrame(m_currency.switchBtn, paying ? 0 : 1);
    }
    if (m_pMenu && fragments.count)
        m_pMenu->SetSWFText(fragments.count, std::to_string(held).c_str(), eng::video::SColor(0));
}
