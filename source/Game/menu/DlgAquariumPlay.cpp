// The home screen's road into a match (the mode choice) and the purchase prompts other screens
// borrow as the confirm callbacks of the overlay's message box.
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgNewGameMode.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"

namespace {

// Message box results: 10 and 2 confirm, 4 is the alternative button.
constexpr int kAquaConfirm = 10;
constexpr int kAquaConfirmToo = 2;
constexpr int kAquaAlternative = 4;

// A null result reads as -1, which matches none of the codes above, so the callbacks treat it as a
// declined question.
int AquaResult(void* result) { return result ? *static_cast<int*>(result) : -1; }

bool AquaInMatch()
{
    Game* game = Game::getInstance();
    return game && game->IsInGame();
}

// Gives null both when the lobby manager is gone and when the slot is empty, so callers need just
// one test.
DlgBase* AquaPlayLgmDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetDlg(slot) : nullptr;
}

} // namespace

// Hides the calling screen, opens the mode page on the given tab and makes the caller its back
// link. Returns before any global is written when there is no lobby manager or the page is already
// up, so a repeated call cannot disturb a choice in progress.
void DlgAquarium::EnterGameModePage(DlgBase* caller, bool log, bool tutorial, int tab)
{
    LGM* lgm = LGM::s_instance.get();
    auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr;
    if (!lgm || (modes && modes->IsShow()))
        return;
    g_bChooseGameMode = true;
    g_bChooseFish = true;
    g_bPlayWithFriend = false;
    g_isCreateMap = false;
    // With another caller, the home screen is hidden along with it. Without one, the home screen
    // stands in as the back link and is hidden further down.
    if (caller) {
        caller->Show(false);
        if (caller != this)
            Show(false);
    } else {
        caller = this;
    }
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->AutoSelectFish();
    if (modes) {
        modes->SetLastDlg(caller);
        // The argument holds just while ShowThisPage runs; afterwards the flag is set from
        // IsTuitionMode. Keep the three steps in this order.
        modes->m_tutorial = tutorial;
        modes->ShowThisPage(tab);
        modes->m_tutorial = IsTuitionMode();
    }
    // Covers the case without a caller, where nothing has been hidden yet, and a caller that came
    // back into view during the steps above.
    if (caller->IsShow())
        caller->Show(false);
    if (log)
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(kLogModeChoice);
}

// The first use claims the shared base for the home screen; later uses return whatever screen it
// holds by then. The result is never null, so the callbacks use it unchecked.
DlgBase* DlgAquarium::BaseDialog()
{
    if (!g_pCallbackBaseDlg)
        g_pCallbackBaseDlg = this;
    return g_pCallbackBaseDlg;
}

void DlgAquarium::GoToRecharge(DlgBase* from)
{
    DlgBase* recharge = AquaPlayLgmDlg(LGM::DLG_RECHARGE);
    if (!recharge)
        return;
    // Without a screen to come from, the recharge page opens with the back link it already had.
    if (from) {
        from->Show(false);
        recharge->SetLastDlg(from);
    }
    recharge->Show(true);
}

// Answers 10 and 2 lead to the recharge page and 4 to the guide; with any other answer only the
// level card closes. In a match no page opens at all.
void DlgAquarium::CallbackToRecharge(void* result)
{
    // Done before the answer is looked at, so the level card closes even when the player declines.
    if (DlgBase* card = AquaPlayLgmDlg(DlgAquarium::kLevelCardSlot); card && card->IsShow())
        card->Show(false);
    DlgBase* base = BaseDialog();
    const int code = AquaResult(result);
    if (AquaInMatch())
        return;
    if (code == kAquaConfirm || code == kAquaConfirmToo) {
        GoToRecharge(base);
    } else if (code == kAquaAlternative) {
        DlgBase* guide = AquaPlayLgmDlg(DlgAquarium::kGuideSlot);
        if (!guide)
            return;
        base->Show(false);
        guide->SetLastDlg(base);
        guide->Show(true);
    }
}

namespace {

// Opens the shop at one store item, with the base screen as its back link.
void AquaOpenGoldShop(DlgBase* base, int storeId)
{
    auto* shop = dynamic_cast<DlgChestShop*>(AquaPlayLgmDlg(LGM::DLG_SHOP));
    if (!shop)
        return;
    // A prompt raised from the shop itself must not make the shop its own back link, so it is just
    // hidden and displayed again.
    if (shop == base) {
        shop->Show(false);
    } else {
        // A shop already on screen keeps its back link, so the way back to the screen that opened
        // it is not lost.
        if (!shop->IsShow())
            shop->SetLastDlg(base);
        base->Show(false);
    }
    shop->DisplayShop(4);
    shop->SetLocateInfo(true, 0, 4, true, storeId);
}

} // namespace

// Only 10 confirms here; unlike CallbackToRecharge, the code 2 does nothing. The base is claimed
// before the answer is tested, so a declined prompt sets it too.
void DlgAquarium::CallbackToBuyCoins(void* result)
{
    DlgBase* base = BaseDialog();
    if (AquaResult(result) == kAquaConfirm && LGM::s_instance && !AquaInMatch())
        AquaOpenGoldShop(base, g_gold_store_id);
}

void DlgAquarium::CallbackToBuyKeys(void* result)
{
    DlgBase* base = BaseDialog();
    if (AquaResult(result) == kAquaConfirm && LGM::s_instance && !AquaInMatch())
        AquaOpenGoldShop(base, g_key_store_id);
}

// Carries its own mode, for prompts about a mode other than the one the game currently reports.
// CallbackBuyModePassport takes the game's current mode instead.
void BuyPassportOf::Execute(void* result)
{
    if (m_home)
        m_home->BuyModePassport(m_mode, result);
}

void DlgAquarium::CallbackBuyModePassport(void* result)
{
    if (Game* game = Game::getInstance())
        BuyModePassport(game->GetGameModeID(), result);
}

void DlgAquarium::BuyModePassport(int mode, void* result)
{
    DlgBase* base = BaseDialog();
    Game* game = Game::getInstance();
    if (AquaResult(result) != kAquaConfirm || !LGM::s_instance || !game)
        return;
    const _st_passport_info& passport = game->m_mapPassport[mode];
    auto* recharge = new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackToRecharge, this);
    // The currency is turned round for the money check: 0 is passed as 1 and 1 as 0. The check
    // also gets the base screen and the recharge callback, and a false result ends the purchase
    // before anything is sent.
    if (!IsMoneyEnough(1 - passport.currency, passport.price, true, base, recharge))
        return;
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    session->SendBuyGameModePassport(uint32_t(mode));
    // The wait only follows a request that went out: a wait without one would end in the
    // login time-out.
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(kPassportWait, true);
}

void DlgAquarium::CallbackExtendCapacity(void* result)
{
    Game* game = Game::getInstance();
    if (AquaResult(result) != kAquaConfirm || !LGM::s_instance || !game)
        return;
    // The first extension has its own price, recognised by the capacity still being at its initial
    // value.
    const int price = game->m_aquariumCapacity == aquarium_init_capacity ? first_add_capacity_moneyNum
                                                                          : add_capacity_moneyNum;
    CGameSession* session = CGameSession::s_instance.get();
    // A balance equal to the price is enough. When it falls short, no request is sent; the message
    // box asks instead, and its answer goes to CallbackToRecharge.
    if (MoneyBalance(1) < price) {
        CGM* cgm = CGM::s_instance.get();
        auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
        if (!box)
            return;
        DlgMsgBox::tag_MsgItem item;
        item.text = MenuText(233);
        item.yesLabel = MenuText(1239);
        item.okLabel = MenuText(1319);
        item.customLabels = 1;
        item.buttons = 30;
        item.style = 1;
        item.modal = 1;
        item.callback = new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackToRecharge, this);
        box->ShowMsg(item, false);
        return;
    }
    // Tested only now, because the prompt about a short balance needs no session.
    if (!session || !game->GetCurUser())
        return;
    // Sends the same price that was checked against the balance above, so the two must stay one
    // variable.
    session->SendAddAccountAquariumCap(session->m_client.GetCurUser().m_userId, 1, price, add_capacity_addCap);
    // As with the passport: a wait without its request would end in the login time-out.
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(kCapacityWait, true);
}
