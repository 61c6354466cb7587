// The account's limits with their offers and notices, the VIP reminder, the recharge entry
// points by pay channel and the in-match buttons' show and hide animation.
#include "Game/game/AccountChecks.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/GameThread.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/storekit/StoreTypes.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cstdio>

// Set by ShowDlgRecharge when it is given a caller and read again in chinaUnionPayCallBack, which
// receives only the button and cannot know the dialog otherwise.
DlgBase* g_pLastDlg = nullptr;

namespace {

constexpr size_t kCapacityTextBytes = 128;
// Written back into the button once its choice is handled; it equals none of the choices tested
// there.
constexpr int kUnionPayChoice = 0x68;

// The pay channels whose recharge is the lobby's own recharge dialog.
bool RechargesInTheLobby(const std::string& channel)
{
    // The comparison is exact and case-sensitive, which is why both spellings of the first name
    // are listed. An empty channel counts as one of these too.
    static const char* const kChannels[] = {"Apple",        "apple",          "android_google", "android_amazonen",
                                            "android_tom",  "android_appChina", "android_xiaomi", "android_huawei",
                                            "android_nibiru", "android_RAZaza"};
    return channel.empty() ||
           std::any_of(std::begin(kChannels), std::end(kChannels), [&](const char* c) { return channel == c; });
}

void ShowAccountNotice(const std::string& text)
{
    ui::Common().ShowMessage(10, text, 1);
}

void OpenPortalPage(const std::string& page, const char* params = nullptr)
{
    g_strReefGemPage = page;
    if (params)
        g_strReefGemParams = params;
    // Raised last, when the page and any parameters that go with it are in place.
    g_showReefGemPlus = true;
}

} // namespace

bool Game::IsAquariumCapacityEnough(DlgBase* caller)
{
    Aquarium* aquarium = Aquarium::s_instance.get();
    // The comparison is strict because room for one more fish is needed: with a capacity of 10, 9
    // fish pass and 10 lead to the offer. Without a tank the offer is made as well.
    if (aquarium && aquarium->GetFishNum(false) < m_aquariumCapacity)
        return true;
    BuyCapacity(caller);
    return false;
}

void Game::BuyCapacity(DlgBase* caller)
{
    // At the upper limit there is nothing left to sell, so only a notice appears.
    if (m_aquariumCapacity >= g_aquarium_capacity_max_num) {
        ShowAccountNotice(MenuText(66));
        return;
    }
    if (!ui::Game().CanOfferCapacity())
        return;
    // The first extension has its own price, which holds only while the capacity is still the
    // initial one.
    const int price =
        m_aquariumCapacity == aquarium_init_capacity ? first_add_capacity_moneyNum : add_capacity_moneyNum;
    std::string text = FillText(MenuText(238), {add_capacity_addCap, price}, kCapacityTextBytes);
    if (CStringManager::m_nLanguage != 8)
        text += ' ';
    text += FillText(MenuText(239),
                     {add_capacity_addCap, GetMoneyTextOrAvatarName(3, price).c_str()}, kCapacityTextBytes);
    // The offer receives only the text, so the dialog that asked is stored here before the offer
    // opens.
    g_pCallbackBaseDlg = caller;
    ui::Game().OfferCapacity(text);
}

void Game::CheckBagCapacity()
{
    // The bag is reported as soon as it is exactly full: 50 items in 50 places already bring the
    // notice.
    if (static_cast<int64_t>(m_bagItems.size()) >= m_bagCapacity)
        ShowAccountNotice(MenuText(673));
}

void Game::CheckVIPValidity(MenuBar* bar)
{
    if (ui::Game().VipTipBlocked())
        return;
    if (!m_bShowVipTip)
        return;
    // The reminder is used up before the user is looked for, so without a user it is given up and
    // not put off. A blocked tip, by contrast, returned earlier and stays pending.
    m_bShowVipTip = false;
    if (!GetCurUser())
        return;
    ui::Game().ShowVipTip(m_bUseVipBox, m_vipTipText, m_vipTipText2, bar);
}

void ChangedStoreMoneyTypeToARPVType(int& type)
{
    // The value is changed in place, so converting it twice gives a wrong code: 0 becomes 2 and
    // then 4.
    type = type == 0 ? 2 : type == 2 ? 4 : 3;
}

kqv::string_t<256> GetMarriageRingName(int ringType)
{
    char text[256];
    // The number is padded to three digits, so ring type 7 names diamond_007.png.
    std::snprintf(text, sizeof(text), "\x12img src='texture/2d/symbol/diamond_%03d.png' width='150'/\x13", ringType);
    return kqv::string_t<256>(text);
}

void ShowDlgRecharge(DlgBase* caller)
{
    // A null caller leaves the dialog remembered earlier in place.
    if (caller)
        g_pLastDlg = caller;
    if (RechargesInTheLobby(_iap_pay_channel)) {
        ui::Game().OpenLobbyRecharge(caller, true);
    } else if (_iap_pay_channel == "android_tw") {
        OpenPortalPage(ui::Game().PortalUrl("api/vodere.php", "action=recharge"));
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
    if (!ui::Game().ChinaUnionPayEnabled()) {
        OpenPortalPage("recharge");
        return;
    }
    ui::Game().AskPayChoice(new CallbackFuncMember<Game>(&Game::chinaUnionPayCallBack, this));
}

void Game::chinaUnionPayCallBack(void* button)
{
    if (!button)
        return;
    // A reference, so that the reset at the end reaches the button's own value and not a copy.
    int& choice = *static_cast<int*>(button);
    if (choice == 0x400) {
        OpenPortalPage("recharge", "paychann=shenzhoufu");
    } else if (choice == 0x200) {
        OpenPortalPage("recharge", "paychann=alipay");
    } else if (choice == 0x100) {
        ui::Game().OpenLobbyRecharge(g_pLastDlg, true);
    }
    choice = kUnionPayChoice;
}

void ShowOperateFailedTip()
{
    ShowAccountNotice(MenuText(995));
}

void Game::CheckLasrPurchaseTip()
{
    int errorCode = 0;
    PURCHASE_INFO info;
    if (!ui::Game().TakeLastPurchaseTip(errorCode, info))
        return;
    // The error code picks the sentence and ptype picks the currency word; the amount fills the
    // first place in the sentence and the currency the second.
    const std::string format = MenuText(errorCode != 0 ? 116 : 115);
    const std::string currency = MenuText(info.ptype == 1 ? 144 : 143);
    ShowAccountNotice(FillText(format.c_str(), {info.increment, currency}));
}

bool Game::IsCurUserId(const _UserId& id) const
{
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session no id is the current user's.
    return session && session->m_client.GetCurUser().m_userId == id;
}

void set_igm_btn_visible(RezoVE*, fplayer::character* button, bool show)
{
    if (!button)
        return;
    const int frames = button->get_frame_count();
    // The last frame of the appearing half. With 40 frames this is 19: frames 0 to 19 appear, 20
    // to 39 vanish, and frame n looks like frame 39 - n.
    const int half = frames / 2 - 1;
    const bool playing = button->get_play_state() == fplayer::character::PLAY;
    const int current = button->get_current_frame();
    if (show) {
        if (!playing && current == 0)
            RoradeVO::GotoFrame(button, 0, true, -1);
        if (button->get_play_state() != fplayer::character::PLAY)
            return;
        // A button caught while vanishing turns round at the mirrored frame, so it does not jump:
        // of 40 frames, 30 becomes 9 and plays up from there.
        if (button->get_current_frame() > half)
            RoradeVO::GotoFrame(button, frames - 1 - button->get_current_frame(), true, -1);
        // At the middle the clip is halted, and the button stays fully shown until it is hidden.
        if (button->get_current_frame() >= half)
            RoradeVO::GotoFrame(button, button->get_current_frame(), false, -1);
        return;
    }
    // A button still appearing is mirrored into the vanishing half, frame 5 of 40 becoming 34. One
    // resting in the middle simply plays on from where it stands.
    if (playing && current < half)
        RoradeVO::GotoFrame(button, frames - 1 - current, true, -1);
    else if (!playing && current != 0)
        RoradeVO::GotoFrame(button, current, true, -1);
    // Frame 0, halted, is the hidden state: the next show starts from it, and further hide calls
    // leave it alone.
    if (RoradeVO::IsAnimOver(button))
        RoradeVO::GotoFrame(button, 0, false, -1);
}
