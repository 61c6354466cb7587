/*
 * Presents the reefgem products on a shelf of slots, with a panel for the picked one. Show asks
 * the store for the list when none is held; the static callback stores the answer and raises
 * m_bNeedRefresh, and Update later redraws the shelf and selects the slot again. The list is
 * static, so it outlives a closing of the screen and is reused on the next opening. While
 * m_bBuying is set, no refresh is raised, which leaves the shelf as it is during a purchase.
 */
#include "Game/menu/DlgRecharge.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/config/Config.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdint>
#include <cstdio>

std::vector<CSTORE_ITEM> DlgRecharge::m_vecReefgem;
std::string DlgRecharge::s_lastMessage;
// Whether the build counts coins among its currencies (configuration "other"/"gp").
bool g_bMoneyTypeHasCoins = false;

namespace recharge {

// Like ShowClip and Child, accepts a null clip and does nothing. Lookups can thus be chained in
// MakeSlot and Init without a test at each step when the movie lacks a clip.
void PutText(BaseMenu* menu, fplayer::character* clip, const std::string& text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

void ShowClip(fplayer::character* clip, bool visible)
{
    if (clip)
        clip->m_visible = visible;
}

fplayer::character* Child(fplayer::character* parent, const char* name)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// Frames of a product slot: an ordinary one 0 / 3, a monthly card 2 / 1 (unselected / selected).
int SlotFrame(int kind, bool selected)
{
    if (kind == 1)
        return selected ? 1 : 2;
    return selected ? 3 : 0;
}

} // namespace recharge

using namespace recharge;

void RechargeOver::Execute(void* arg)
{
    if (m_screen)
        m_screen->CallbackOnOver(arg, m_kind);
}

DlgRecharge::DlgRecharge(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

// Defined here and not in the header, where MenuBar is only declared: the unique_ptr needs the
// complete type to delete it.
DlgRecharge::~DlgRecharge() = default;

// The mask clears the low four bits, leaving room for BuyWaitId at + 2, and the top two, so the
// int stays positive. A low address part of 0x12345678 gives 0x12345670 for the list and
// 0x12345672 for the purchase.
int DlgRecharge::ListWaitId() const
{
    // The screen stands for itself, as an id the other waits do not use.
    return int(reinterpret_cast<uintptr_t>(this) & 0x3FFFFFF0u);
}

// Numbers start at 1, as in the clip names, while m_items is indexed from 0: number 1 finds
// "moduleprepaidbutton01" and lands at index 0. The clip and state fields are the same clip, so a
// state change sets the frame of the whole slot.
DlgRecharge::_st_rechargeItem DlgRecharge::MakeSlot(int number)
{
    _st_rechargeItem slot;
    slot.clip = slot.state = FindChildCharacter(NumberedName("moduleprepaidbutton%02d", number).c_str());
    slot.picture = Child(slot.clip, "displaycallback");
    slot.light = Child(slot.clip, "light");
    slot.price = Child(slot.clip, "txtmoney");
    slot.card = Child(slot.clip, "bgcard");
    slot.amount = Child(slot.clip, "text01");
    slot.bonus = Child(slot.clip, "text02");
    slot.bonusBack = Child(slot.clip, "bgditu");
    ShowClip(slot.bonusBack, false);
    ShowClip(slot.light, false);
    ShowClip(slot.card, false);
    PutText(m_pMenu, slot.price, "");
    PutText(m_pMenu, slot.amount, "");
    PutText(m_pMenu, slot.bonus, "");
    setAnimFrame(slot.clip, 0);
    // Nine is kSlots + 1, the free slot made in Init. The literal is tied to kSlots and has to
    // move with it.
    setAnimFrame(Child(slot.clip, "bgtiaoe"), number == 9 ? 1 : 0);
    return slot;
}

bool DlgRecharge::Init()
{
    DlgBase::Init();
    // Empties the shared list, so the first Show requests the products instead of drawing earlier
    // ones.
    m_vecReefgem.clear();
    for (const char* name : {"txttabnow", "txttabtotal", "txttabslash"}) {
        // Compared as a string, because comparing two char pointers would compare addresses and
        // not the text.
        const char* text = name == std::string("txttabslash") ? "/" : "1";
        PutText(m_pMenu, FindChildCharacter(name), text);
    }
    m_tabs[0] = FindChildCharacter("btnpage01resp");
    m_tabs[1] = FindChildCharacter("btnpage02resp");
    for (fplayer::character* tab : m_tabs)
        setAnimFrame(Child(tab, "btnpage01"), 0);
    m_btnBack = FindChildCharacter("btnprepaidback");
    m_btnRecharge = FindChildCharacter("btnrecharge");
    setAnimFrame(m_btnBack, 0);
    setAnimFrame(m_btnRecharge, 0);
    m_items.clear();
    for (int n = 1; n <= kSlots; ++n)
        m_items.push_back(MakeSlot(n));
    m_freeSlot = MakeSlot(kSlots + 1);
    RegisterChNewPos(m_btnRecharge, ADJUST_TOP_RIGHT);
    RegisterChNewPos(m_btnBack, ADJUST_TOP_LEFT);
    RegisterChNewPos(FindChildCharacter("bgback"), ADJUST_TOP_LEFT);
    if (fplayer::character* bar = FindChildCharacter("bghallbar"); bar && m_pMenu) {
        m_menuBar = std::make_unique<MenuBar>(this, bar, m_pMenu, nullptr, 2);
        m_menuBar->Init();
        m_menuBar->InitText();
    }
    ShowClip(FindChildCharacter("bgshopgroup.btnscroll"), false);
    m_txtNumber = FindChildCharacter("txtnumber");
    m_single = FindChildCharacter("bgreefgemshow01");
    m_double = FindChildCharacter("bgreefgemshow02");
    m_doubleCard = Child(m_double, "bgcard");
    for (fplayer::character* text : {Child(m_single, "text"), Child(m_double, "text"), Child(m_double, "text01")})
        PutText(m_pMenu, text, "");
    ShowClip(m_doubleCard, false);
    m_btnIntroduce = FindChildCharacter("btnintroduce");
    m_btnSure = FindChildCharacter("btnSure");
    ShowClip(FindChildCharacter("bgadd"), false);
    BindTierPanel();
    // Only the slot is lit here. The panel needs a product, and the list is still empty, so its
    // text is written after the first delivery.
    m_selected = 0;
    SetSlotSelected(0, true);
    _InitText();
    InitTittleBook();
    InitSmallItemBook();
    Show(false);
    return true;
}

void DlgRecharge::_InitText()
{
    m_title = MenuText(145);
    DlgBase::_InitText();
    PutText(m_pMenu, FindChildCharacter("bgback.txtopenroom"), MenuText(84));
    PutText(m_pMenu, FindChildCharacter("txtprepaid"), MenuText(141));
    for (const char* name : {"txtchangeinfo01", "txtlv", "txtplayername", "bgreward.txtexplain"})
        PutText(m_pMenu, FindChildCharacter(name), "");
    PutText(m_pMenu, Child(m_btnRecharge, "text"), MenuText(1239));
    PutText(m_pMenu, FindChildCharacter("txtbuy"), MenuText(1319));
    PutText(m_pMenu, Child(m_btnIntroduce, "text"), MenuText(1408));
    // ShowSelectedItem puts the price in front of this same label. Since this method runs again on
    // each reopening, the plain label is written only while there is no product whose price it
    // could wipe out.
    if (m_vecReefgem.empty())
        PutText(m_pMenu, Child(m_btnSure, "text"), MenuText(693));
    PutText(m_pMenu, m_freeSlot.price, MenuText(923));
    const int language = CStringManager::m_nLanguage;
    const int cardFrame = language == 8 || language == 9 ? 0 : 1;
    for (const _st_rechargeItem& slot : m_items)
        setAnimFrame(slot.card, cardFrame);
    setAnimFrame(m_doubleCard, cardFrame);
}

void DlgRecharge::Show(bool show)
{
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    // Taken before the base Show at the end, so a repeated Show(true) on a visible screen neither
    // requests the list nor forces a redraw.
    const bool wasHidden = m_pDlgChr && !m_pDlgChr->m_visible;
    // A return target that is already set is kept; otherwise the aquarium is used. BackToLastDlg
    // clears the target, so the choice is made anew on the next opening.
    if (!m_pLastDlg)
        if (LGM* lgm = LGM::s_instance.get())
            m_pLastDlg = lgm->GetDlg(LGM::DLG_AQUARIUM);
    Game* game = Game::getInstance();
    // The user id is handed to the store before RequestArticleList below can ask it for products.
    if (CStoreFacade* store = game ? game->GetStore() : nullptr)
        if (CGameSession* session = CGameSession::s_instance.get())
            store->SetUid(session->m_client.GetCurUser().m_userId.c_str());
    for (fplayer::character* tab : m_tabs)
        ShowClip(tab, false);
    if (wasHidden) {
        g_bMoneyTypeHasCoins = Config::instance()->GetInteger("other", "gp", 0) == 1;
        _InitText();
        if (m_vecReefgem.empty()) {
            // The panel follows the last picked product, or the single form when none has been
            // shown yet.
            ShowClip(m_single, !m_bHasBonus);
            ShowClip(m_double, m_bHasBonus);
            RequestArticleList(TABLE_REEFGEM);
        } else if (!m_bBuying) {
            m_bNeedRefresh = true;
        }
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(7);
    ShowGiftGroup();
    RequestTiers(false);
    SetTittleTxt();
    DlgBase::Show(true);
}

void DlgRecharge::Release()
{
    m_bNeedRefresh = false;
    m_bBuying = false;
}

bool DlgRecharge::BackToLastDlg()
{
    Show(false);
    if (m_pLastDlg) {
        m_pLastDlg->Show(true);
        m_pLastDlg = nullptr;
    }
    return true;
}

void DlgRecharge::RequestArticleList(_TABLE_TYPE kind)
{
    LGM* lgm = LGM::s_instance.get();
    if (!lgm)
        return;
    CGM* cgm = CGM::s_instance.get();
    DlgBase* cover = cgm ? cgm->GetDlg(CGM::DLG_STORE_COVER) : nullptr;
    // The wait starts before the store is asked. Were the order reversed, an answer delivered
    // within the call would cancel nothing and the wait would then start with no answer left to
    // end it. The limit of 120000 ms is two minutes.
    UIWaitMgr::instance()->StartWait(ListWaitId(), kWaitMS, "", cover ? cover->GetDlgCharacter() : nullptr, nullptr,
                                     new RechargeOver(this, 0), nullptr,
                                     true);
    Game* game = Game::getInstance();
    CStoreFacade* store = game ? game->GetStore() : nullptr;
    if (!store)
        return;
    if (kind == TABLE_REEFGEM)
        store->getReefgemMap(&CallBackInReefgemMap);
    else if (kind == TABLE_GOLD)
        store->getGoldMap(&CallBackInAppGoldMap);
}

// The store callbacks are static and carry no screen pointer, so they look the screen up on
// arrival. The result is null without a manager or when the dialog there is of another type.
DlgRecharge* DlgRecharge::Screen()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgRecharge*>(lgm->GetDlg(LGM::DLG_RECHARGE)) : nullptr;
}

void DlgRecharge::CallBackInReefgemMap(const std::vector<CSTORE_ITEM>& items)
{
    if (!LGM::s_instance.get())
        return;
    DlgRecharge* screen = Screen();
    if (screen)
        UIWaitMgr::instance()->CancelWait(screen->ListWaitId());
    // Stored even when there is no screen, so a later opening finds the products. Drawing is left
    // to Update, which the flag below triggers.
    m_vecReefgem = items;
    if (screen && !screen->m_bBuying)
        screen->m_bNeedRefresh = true;
}

void DlgRecharge::SetNeedRefresh(bool refresh)
{
    // During a purchase the flag can be neither raised nor lowered from here.
    if (!m_bBuying)
        m_bNeedRefresh = refresh;
}

void DlgRecharge::Update(int ms)
{
    if (m_menuBar)
        m_menuBar->Update(ms);
    ChangeButtonLanguage(m_btnBack);
    // Any running wait holds back the base update, the redraw and the tier panel. A pending
    // refresh is not lost: its flag stays up until the first update after the wait.
    if (UIWaitMgr::instance()->IsWaiting())
        return;
    DlgBase::Update(ms);
    if (m_bNeedRefresh) {
        m_bNeedRefresh = false;
        ShowTabContent(TABLE_REEFGEM);
        const int selected = m_selected;
        // SetSelectedItem returns early when the index is unchanged, yet the redraw has just unlit
        // the slot and the product may differ. With slot 2 selected, -1 lets the call through:
        // unselecting -1 is ignored, then slot 2 is lit and its panel rewritten.
        m_selected = -1;
        SetSelectedItem(selected);
    }
    UpdateTierPanel();
}

void DlgRecharge::ShowTabContent(_TABLE_TYPE kind)
{
    // Every slot is hidden first and DisplayGoods shows those it fills, so a shorter list leaves
    // no old slots visible.
    for (_st_rechargeItem& slot : m_items) {
        ShowClip(slot.light, false);
        setAnimFrame(slot.state, SlotFrame(slot.kind, false));
        ShowClip(slot.clip, false);
    }
    if (kind != TABLE_REEFGEM)
        return;
    // Only the first eight products fit: a list of 11 shows 8, a list of 5 shows 5. The explicit
    // size_t is needed because kSlots is an int and std::min wants one type.
    std::vector<CSTORE_ITEM> shown(m_vecReefgem.begin(),
                                   m_vecReefgem.begin() + std::min<size_t>(kSlots, m_vecReefgem.size()));
    DisplayGoods(shown);
}

void DlgRecharge::DisplayGoods(std::vector<CSTORE_ITEM>& goods)
{
    for (size_t i = 0; i < goods.size() && i < m_items.size(); ++i) {
        const CSTORE_ITEM& product = goods[i];
        _st_rechargeItem& slot = m_items[i];
        ShowClip(slot.clip, true);
        PutText(m_pMenu, slot.price, product.price);
        slot.kind = int(product.flag);
        // The quantity includes the bonus, so it is taken off here and shown apart: 330 with a
        // bonus of 30 reads as 300 and 30.
        PutText(m_pMenu, slot.amount, GetMoneyTextOrAvatarName(3, product.quantity - product.quantity2).c_str());
        if (product.quantity2 > 0) {
            ShowClip(slot.bonusBack, true);
            PutText(m_pMenu, slot.bonus,
                    FillText(MenuText(2190), {GetMoneyTextOrAvatarName(3, product.quantity2).c_str()}));
        } else {
            PutText(m_pMenu, slot.bonus, "");
        }
        ShowClip(slot.card, product.flag == 1);
        // ShowTabContent chose the frame from the kind the slot had before, so a card gets its own
        // unselected frame, 2, once its kind is known.
        if (product.flag == 1) {
            ShowClip(slot.light, false);
            setAnimFrame(slot.state, SlotFrame(1, false));
        }
    }
}

void DlgRecharge::SetSlotSelected(int index, bool selected)
{
    // Indices out of range are ignored, which lets SetSelectedItem pass -1 for "nothing selected".
    if (index < 0 || index >= int(m_items.size()))
        return;
    _st_rechargeItem& slot = m_items[size_t(index)];
    ShowClip(slot.light, selected);
    setAnimFrame(slot.state, SlotFrame(slot.kind, selected));
}

void DlgRecharge::SetSelectedItem(int index)
{
    if (index == m_selected)
        return;
    SetSlotSelected(m_selected, false);
    m_selected = index;
    SetSlotSelected(m_selected, true);
    ShowSelectedItem(index);
}

void DlgRecharge::ShowSelectedItem(int index)
{
    // A slot without a product behind it leaves the panel as it was.
    if (index < 0 || index >= int(m_vecReefgem.size()))
        return;
    const CSTORE_ITEM& p = m_vecReefgem[size_t(index)];
    const bool card = p.flag == 1;
    // Decides between the single and the double panel, and is kept in a member because Show reads
    // it too.
    m_bHasBonus = p.quantity2 >= 1;
    ShowClip(m_single, !m_bHasBonus);
    ShowClip(m_double, m_bHasBonus);
    const int base = p.quantity - p.quantity2;
    if (m_bHasBonus) {
        std::string line = FillText(MenuText(1432), {base, p.quantity2, p.quantity});
        if (card)
            line += FillText(MenuText(1904), {p.quantity3 <= 0 ? 10 : p.quantity3, 30});
        PutText(m_pMenu, m_txtNumber, line);
        PutText(m_pMenu, Child(m_double, "text"), "\xc3\x97" + std::to_string(base));
        // The bytes c3 97 are the UTF-8 multiplication sign. A card adds thirty times quantity3 to
        // its bonus: 300 with a quantity3 of 10 gives 300 + 30 * 10 = 600.
        PutText(m_pMenu, Child(m_double, "text01"),
                "\xc3\x97" + std::to_string(p.quantity2 + (card ? 30 * p.quantity3 : 0)));
    } else {
        PutText(m_pMenu, m_txtNumber, FillText(MenuText(1431), {p.quantity}));
        PutText(m_pMenu, Child(m_single, "text"), "\xc3\x97" + std::to_string(p.quantity));
    }
    ShowClip(m_doubleCard, card);
    PutText(m_pMenu, Child(m_btnSure, "text"), p.price + MenuText(693));
}

// Works on the shared list alone, without a screen, and gives an empty name when no products are
// held. The list has to be in ascending order of base amount, since the search stops at the first
// larger one.
void DlgRecharge::GetReefgemPicName(int amount, kqv::string_t<32>& out)
{
    const std::vector<CSTORE_ITEM>& list = m_vecReefgem;
    out = "";
    const size_t n = list.size();
    if (n == 0)
        return;
    auto base = [&](size_t k) { return list[k].quantity - list[k].quantity2; };
    size_t pick = 0;
    if (n == 1 || amount <= base(0)) {
        pick = 0;
    } else if (base(n - 1) <= amount) {
        pick = n - 1;
    } else {
        // The ends are handled above, so the amount lies strictly between the first and the last
        // base. The loop therefore stops at n - 1 at the latest, and b - 1 is a valid index.
        size_t b = 1;
        while (b < n && base(b) <= amount)
            ++b;
        // Compares twice the amount with the sum of both neighbours, which avoids rounding a
        // midpoint; the wider type avoids overflow. Between 60 and 300 the sum is 360: 170 gives
        // 340 and picks 60, while 180 gives 360, a tie, and picks 300.
        pick = 2LL * amount < (long long)base(b - 1) + base(b) ? b - 1 : b;
    }
    out = list[pick].image;
}
