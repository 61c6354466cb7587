// The account's limits with their offers and notices, the VIP reminder, the recharge entry
// points by pay channel and the in-match buttons' show and hide animation.
#include "Game/game/AccountChecks.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/app/GameThread.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgVipBox.h"
#include "Game/menu/LastPurchase.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cstdio>

DlgBase* g_pLastDlg = nullptr;

namespace {

constexpr size_t kCapacityTextBytes = 128;
constexpr int kUnionPayChoice = 0x68;

// The pay channels whose recharge is the lobby's own recharge dialog.
bool RechargesInTheLobby(const std::string& channel)
{
    static const char* const kChannels[] = {"Apple",        "apple",          "android_google", "android_amazonen",
                                            "android_tom",  "android_appChina", "android_xiaomi", "android_huawei",
                                            "android_nibiru", "android_RAZaza"};
    return channel.empty() ||
           std::any_of(std::begin(kChannels), std::end(kChannels), [&](const char* c) { return channel == c; });
}

void ShowLobbyRecharge(DlgBase* last)
{
    DlgBase* recharge = sessionui::LobbyDlg<DlgBase>(LGM::DLG_RECHARGE);
    if (!recharge || recharge->IsShow())
        return;
    if (last)
        recharge->SetLastDlg(last);
    recharge->Show(true);
}

void OpenPortalPage(const std::string& page, const char* params = nullptr)
{
    g_strReefGemPage = page;
    if (params)
        g_strReefGemParams = params;
    g_showReefGemPlus = true;
}

} // namespace

bool Game::IsAquariumCapacityEnough(DlgBase* caller)
{
    Aquarium* aquarium = Aquarium::s_instance.get();
    if (aquarium && aquarium->GetFishNum(false) < m_aquariumCapacity)
        return true;
    BuyCapacity(caller);
    return false;
}

void Game::BuyCapacity(DlgBase* caller)
{
    if (m_aquariumCapacity >= g_aquarium_capacity_max_num) {
        sessionui::ShowNotice(MenuText(66));
        return;
    }
    DlgAquarium* aquarium = sessionui::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    if (!aquarium || !sessionui::OverlayMsgBox())
        return;
    const int price =
        m_aquariumCapacity == aquarium_init_capacity ? first_add_capacity_moneyNum : add_capacity_moneyNum;
    std::string text = FillText(MenuText(238), {add_capacity_addCap, price}, kCapacityTextBytes);
    if (CStringManager::m_nLanguage != 8)
        text += ' ';
    text += FillText(MenuText(239),
                     {add_capacity_addCap, GetMoneyTextOrAvatarName(3, price).c_str()}, kCapacityTextBytes);
    g_pCallbackBaseDlg = caller;
    sessionui::ShowOffer(text, new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackExtendCapacity, aquarium));
}

void Game::CheckBagCapacity()
{
    if (static_cast<int64_t>(m_bagItems.size()) >= m_bagCapacity)
        sessionui::ShowNotice(MenuText(673));
}

void Game::CheckVIPValidity(MenuBar* bar)
{
    CGM* cgm = CGM::s_instance.get();
    DlgMsgBox* box = sessionui::OverlayMsgBox();
    DlgBase* vipBox = cgm ? cgm->GetDlg(CGM::DLG_MSG_VIP_BOX) : nullptr;
    if ((box && box->IsShow()) || (vipBox && vipBox->IsShow()))
        return;
    if (!m_bShowVipTip)
        return;
    m_bShowVipTip = false;
    if (!GetCurUser())
        return;
    if (m_bUseVipBox) {
        if (auto* vip = dynamic_cast<DlgMsgVipBox*>(vipBox))
            vip->ShowVipMsg(m_vipTipText.c_str(), m_vipTipText2.c_str(), bar);
        return;
    }
    // A server that sent no tip text gets no empty box over the home screen.
    if (!box || m_vipTipText.empty())
        return;
    CallbackFuncBase* onClose = bar ? new CallbackFuncMember<MenuBar>(&MenuBar::ShowVIP, bar) : nullptr;
    box->ShowMsg(m_vipTipText.c_str(), onClose, 10, 0, 1, false, false, true, false, false, "", "", true, false);
}

void ChangedStoreMoneyTypeToARPVType(int& type)
{
    type = type == 0 ? 2 : type == 2 ? 4 : 3;
}

kqv::string_t<256> GetMarriageRingName(int ringType)
{
    char text[256];
    std::snprintf(text, sizeof(text), "\x12img src='texture/2d/symbol/diamond_%03d.png' width='150'/\x13", ringType);
    return kqv::string_t<256>(text);
}

void ShowDlgRecharge(DlgBase* caller)
{
    if (caller)
        g_pLastDlg = caller;
    if (RechargesInTheLobby(_iap_pay_channel)) {
        if (caller)
            caller->Show(false);
        ShowLobbyRecharge(caller);
    } else if (_iap_pay_channel == "android_tw") {
        ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
        OpenPortalPage(web ? web->getUrl("api/vodere.php", "action=recharge", false) : std::string());
    } else if (_iap_pay_channel == "android_kqv") {
        if (Game* game = Game::getInstance())
            game->rechargeAndroidKqv();
    } else {
        OpenPortalPage("recharge");
    }
}

void Game::GoToRecharge(DlgBase* caller)
{
    ShowDlgRecharge(caller);
}

void Game::rechargeAndroidKqv()
{
    if (!g_enableChinaUnionPay) {
        OpenPortalPage("recharge");
        return;
    }
    DlgMsgBox* box = sessionui::OverlayMsgBox();
    if (!box)
        return;
    DlgMsgBox::tag_MsgItem item;
    item.buttons = 128;
    item.textAlign = 2;
    item.style = 7;
    item.modal = 1;
    item.yesLabel = CStringManager::GetString(1034);
    item.okLabel = CStringManager::GetString(1035);
    item.customLabels = 1;
    item.callback = new CallbackFuncMember<Game>(&Game::chinaUnionPayCallBack, this);
    box->ShowMsg(item, false);
}

void Game::chinaUnionPayCallBack(void* button)
{
    if (!button)
        return;
    int& choice = *static_cast<int*>(button);
    if (choice == 0x400) {
        OpenPortalPage("recharge", "paychann=shenzhoufu");
    } else if (choice == 0x200) {
        OpenPortalPage("recharge", "paychann=alipay");
    } else if (choice == 0x100) {
        if (g_pLastDlg)
            g_pLastDlg->Show(false);
        ShowLobbyRecharge(g_pLastDlg);
    }
    choice = kUnionPayChoice;
}

void ShowOperateFailedTip()
{
    sessionui::ShowNotice(MenuText(995));
}

void Game::CheckLasrPurchaseTip()
{
    if (!g_bDisplayLastPurchaseTip)
        return;
    g_bDisplayLastPurchaseTip = false;
    const std::string format = MenuText(g_lastPurchaseErrCode != 0 ? 116 : 115);
    const std::string currency = MenuText(g_lastPurchaseinfo.ptype == 1 ? 144 : 143);
    sessionui::ShowNotice(FillText(format.c_str(), {g_lastPurchaseinfo.increment, currency}));
}

bool Game::IsCurUserId(const _UserId& id) const
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().m_userId == id;
}

void set_igm_btn_visible(RezoVE*, fplayer::character* button, bool show)
{
    if (!button)
        return;
    const int frames = button->get_frame_count();
    const int half = frames / 2 - 1;
    const bool playing = button->get_play_state() == fplayer::character::PLAY;
    const int current = button->get_current_frame();
    if (show) {
        if (!playing && current == 0)
            RoradeVO::GotoFrame(button, 0, true, -1);
        if (button->get_play_state() != fplayer::character::PLAY)
            return;
        if (button->get_current_frame() > half)
            RoradeVO::GotoFrame(button, frames - 1 - button->get_current_frame(), true, -1);
        if (button->get_current_frame() >= half)
            RoradeVO::GotoFrame(button, button->get_current_frame(), false, -1);
        return;
    }
    if (playing && current < half)
        RoradeVO::GotoFrame(button, frames - 1 - current, true, -1);
    else if (!playing && current != 0)
        RoradeVO::GotoFrame(button, current, true, -1);
    if (RoradeVO::IsAnimOver(button))
        RoradeVO::GotoFrame(button, 0, false, -1);
}
