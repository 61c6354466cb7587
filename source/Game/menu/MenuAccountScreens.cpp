// The account, bag, aquarium and shop screens as the session's notifications reach them.
#include "Game/data/RewardRecords.h"
#include "Game/data/ShopRows.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgAfterSelectFish.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMyInformation.h"
#include "Game/menu/DlgNewbieReward.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgSignIn.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/gallery/CBreedMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgFishExchange.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/IAccountScreens.h"
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/UserId.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// Named within, so that a unity batch's other files keep their own helpers' names.
namespace {
namespace accountscreens {

// The sign-in callbacks take arrays sized by the interface's constant and hand them to the page,
// so the two sizes must stay equal; a change to just one stops the build here.
static_assert(ui::kSignInSheet == DlgSignIn::kSheetSize, "the session reads the calendar's sheet");

// The lobby's slot of the fish exchange screen.
constexpr unsigned kFishExchangeSlot = 67;

// Finds the shop even while it is closed. Use this for state that must be right when the shop
// opens again, and ShownShop for work that matters only on screen.
DlgChestShop* Shop()
{
    return screens::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
}

// Null while the shop is closed as well as when it does not exist, so one null test covers both.
DlgChestShop* ShownShop()
{
    return screens::ShownLobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
}

DlgLottery* ShownLottery()
{
    return screens::ShownLobbyDlg<DlgLottery>(LGM::DLG_LOTTERY);
}

// The screen may be hidden; callers that need it visible test IsShow themselves or use the shown
// lookup.
DlgCharacterStrengthen* Strengthen()
{
    return screens::LobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN);
}

DlgFishExchange* ShownFishExchange()
{
    return screens::ShownLobbyDlg<DlgFishExchange>(kFishExchangeSlot);
}

// The sign-in page belongs to the rewards centre, so it is reached in two steps and is null when
// either of them is missing.
DlgSignIn* SignInPage()
{
    DlgReward* centre = screens::OverlayDlg<DlgReward>(CGM::DLG_REWARD);
    return centre ? centre->GetSignInDlg() : nullptr;
}

DlgNewbieReward* NewbieReward()
{
    return screens::OverlayDlg<DlgNewbieReward>(CGM::DLG_NEWBIE_REWARD);
}

// A wait for the server's answer under that key, which ends in the login time-out.
void StartServerWait(int key)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (!waits)
        return;
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    // Without the interrupt manager the wait still starts, but nothing is called when its time
    // runs out.
    CallbackFuncBase* onOverTime =
        interrupts ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts) : nullptr;
    waits->StartWait(key, uint64_t(g_iOverTime), "", nullptr, nullptr, onOverTime, nullptr, true);
}

// Passes the session's notifications on to the screens. It has no fields: screens are looked up
// afresh for each call, because they may come and go between two notifications, and a notification
// whose screen is missing is dropped. Whether a method uses the plain or the shown lookup decides
// if a closed screen still receives the change.
class MenuAccount final : public IAccountScreens {
public:
    // ---- sounds, settings, tasks ----
    void PlayUiSound(int index) override { SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), nullptr, 0); }

    bool ReadLocalSetting(const char* key, char* out, size_t size) override
    {
        return LGM::GetLocalConfig(key, out, size);
    }

    void SaveLocalSetting(const char* key, const char* value) override
    {
        // The value has to be set before the save, which takes no key and writes out the
        // configuration as it then stands.
        LGM::SetLocalConfig(key, value);
        LGM::_SaveLocalConfig();
    }

    bool NewcomerTaskDone(int quest) override { return IsNewComerTaskCompleted(quest); }

    // ---- the account ----
    void ShowMoneyChange(int kind, int delta, int delayMs) override { MenuBar::ShowMoneyChange(kind, delta, delayMs); }

    void TrophyChanged(bool up, int honour) override
    {
        // Reaches the overlay whether or not it is already open, since the trophy message is what
        // it is asked to show.
        if (auto* goods = screens::OverlayDlg<DlgObtainGoods>(CGM::DLG_OBTAIN_GOODS))
            goods->ShowObtainTrophy(up, honour);
    }

    void FriendsChanged() override
    {
        // The overlay and the lobby each refresh their own list, and either may be absent without
        // holding back the other.
        if (CGM* cgm = CGM::s_instance.get())
            cgm->RefreshFriendList();
        if (LGM* lgm = LGM::s_instance.get())
            lgm->RefreshFriendList();
    }

    void NotificationArrived(uint32_t type, const ObjAttrs& attrs) override
    {
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
            web->onNotification(type, attrs);
    }

    // The game record is copied, so the caller's object need not outlive the call.
    void CurrentGameChanged(const GameInfo& game) override { DataFromServer::instance()->m_curGame = game; }

    void OwnLevelKnown(int level, const _UserId& user) override
    {
        if (UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get()) {
            unlocks->InitFuncTipConfig(level);
            unlocks->SetUpdateFuntionShow(true, user);
        }
    }

    void MemberRecordChanged() override
    {
        // The waiting room is refreshed even while hidden, unlike in SpecialItemSelected, which
        // reaches it only when shown.
        if (DlgWaiting* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING))
            waiting->RefreshWaitingRoom();
    }

    void SpecialItemSelected() override
    {
        if (DlgWaiting* waiting = screens::ShownLobbyDlg<DlgWaiting>(LGM::DLG_WAITING))
            waiting->RefreshWaitingRoom();
    }

    bool VisitedAquariumOwner(_UserId& owner) override
    {
        auto* visit = screens::LobbyDlg<DlgOtherAquarium>(LGM::DLG_OTHER_AQUARIUM);
        // On false the owner argument is left untouched, so callers must look at the result first.
        // True means that the screen exists, not that it is open.
        if (!visit)
            return false;
        owner = visit->GetOwnerGuid();
        return true;
    }

    // ---- items and the shop ----
    bool ShopShown() override { return ShownShop() != nullptr; }

    void AccountItemsReplaced() override
    {
        // A closed shop is cleared too, as its tabs would otherwise still hold the replaced items.
        if (DlgChestShop* shop = Shop())
            shop->ClearTabItems();
    }

    void BoughtPieceArrived(Item* item, bool last) override
    {
        // The piece is put on only while the shop is open and has not switched automatic equipping
        // off; otherwise it simply stays bought.
        if (DlgChestShop* shop = ShownShop(); shop && !shop->m_noAutoEquip)
            shop->EquipAvatarAfterBuy(item, true, last);
    }

    void LotterySubstituteChanged() override
    {
        DlgLottery* lottery = ShownLottery();
        // Without a shown lottery the id becomes 0, so the test below also guarantees that the
        // pointer is valid.
        const int instead = lottery ? lottery->GetCurLottoInsteadItem() : 0;
        // The bag's first stack of the substitute, as the lottery reads it when it draws.
        if (instead > 0)
            lottery->RefreshLottoInsteadItemInfoShow(GetItemStackCount(instead));
    }

    void OwnItemsChanged() override
    {
        // The three screens are independent, and each refreshes just the part that depends on the
        // items: the material count, the pearl count or the honour line. Closed ones are passed
        // over.
        if (auto* strengthen = screens::ShownLobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN))
            strengthen->RefreshItemCount(true);
        if (DlgChestShop* shop = ShownShop())
            shop->RefreshPearlCount(true);
        if (auto* profile = screens::ShownLobbyDlg<DlgMyInformation>(LGM::DLG_MY_INFORMATION))
            profile->SetHonorInfo();
    }

    void ShopPurchaseFinished(int result) override
    {
        if (DlgChestShop* shop = ShownShop())
            shop->FinishBuyArticle(result);
    }

    void RingPurchaseFinished(int result) override
    {
        auto* friends = screens::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        // A ring bought for the marriage panel ends its purchase also when the list was closed meanwhile.
        const DlgMarry* marry = friends ? friends->GetMarry() : nullptr;
        // With the list closed, a result still gets through while IsBuyingRing holds; with the
        // list closed and no such purchase under way it is dropped.
        if (friends && (friends->IsShow() || (marry && marry->IsBuyingRing())))
            friends->FinishBuyRing(result);
    }

    void EquipFailed() override
    {
        // The failure is recorded on a closed shop as well, so it is not lost when the player
        // leaves before the answer.
        if (DlgChestShop* shop = Shop())
            shop->SetItemEquipFailed(true);
    }

    void AquariumCapacityChanged() override
    {
        // The shown aquarium draws itself again at its next update.
        if (DlgAquarium* aquarium = screens::ShownHome())
            aquarium->m_refresh = true;
    }

    void ItemDeleted() override
    {
        if (DlgChestShop* shop = ShownShop())
            shop->RefreshCurPage();
    }

    void GuildActivityChanged() override
    {
        if (auto* home = screens::OverlayDlg<DlgGuildHomepage>(CGM::DLG_GUILD_HOMEPAGE))
            home->SetUpdateGuildHomepage(true);
    }

    void ProductSkillUsed(bool ok, int value) override
    {
        if (auto* info = screens::LobbyDlg<DlgAttributeInfo>(LGM::DLG_ATTRIBUTE_INFO))
            info->ShowCompletedGalEx(ok, value);
    }

    // The base type is enough here, since only the screen's presence is asked for and nothing of
    // its own is used.
    bool RechargeShown() override { return screens::ShownLobbyDlg<DlgBase>(LGM::DLG_RECHARGE) != nullptr; }

    void ReportBuyError(const char* text) override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->ReportError(text);
    }

    void MerchandisesArrived(std::vector<Item>& goods, int value) override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->UpdateGoods(goods, value);
    }

    void StoreArrived(int id, const Store& store) override
    {
        // The single row also reaches a closed shop, whereas the goods list in ShopGoodsArrived is
        // for an open one and is dropped otherwise.
        if (DlgChestShop* shop = Shop())
            shop->SetStoreInCouponDialog(id, store);
    }

    void ShopGoodsArrived(int tab, const std::vector<Store>& goods, int total) override
    {
        if (DlgChestShop* shop = ShownShop())
            shop->ReceiverGoodsList(tab, goods, total);
    }

    // Purchases and challenge times wait under different keys, which keeps the two waits apart
    // when both run.
    void ShowPurchaseWait() override { StartServerWait(89); }

    void ShowChallengeTimesWait() override { StartServerWait(244); }

    // ---- the lottery ----
    void LotteryPickReset() override
    {
        // The wait for picking up prizes is reset on a hidden lottery too, so that it does not
        // reopen still waiting.
        if (auto* lottery = screens::LobbyDlg<DlgLottery>(LGM::DLG_LOTTERY))
            lottery->ResetWaitPickUpLotto();
    }

    void LotteryInfoChanged() override
    {
        // Without the lobby the menu bar's key tip is left alone as well, not just the lottery.
        if (!LGM::s_instance)
            return;
        if (DlgLottery* lottery = ShownLottery())
            lottery->RefreshDlgLottery();
        // The tip flag is global and is raised even when the lottery itself is closed.
        g_show_menubar_key_tip = true;
    }

    void LotteryDrawFailed() override
    {
        if (DlgLottery* lottery = ShownLottery())
            lottery->SetLottoSuccessOrNot(false);
    }

    bool LotteryDrawn(std::vector<Store>& prizes, bool luck) override
    {
        DlgLottery* lottery = ShownLottery();
        // With the lottery closed the prizes are left untouched and the answer is false, the same
        // as for a shown lottery that does not wait for luck.
        if (!lottery)
            return false;
        // The prizes are handed over before the success flag, so the lottery never holds a success
        // without its reward.
        lottery->SetLottoReward(prizes, true, luck);
        lottery->SetLottoSuccessOrNot(true);
        return lottery->WaitsForLuck();
    }

    void FreeLotteriesChanged() override
    {
        if (DlgLottery* lottery = ShownLottery())
            lottery->RefreshCardInfo();
    }

    // ---- the fish's enhancement, locks and resolves ----
    void ShowCharacterStateWait() override
    {
        // This wait goes through the interrupt manager and not StartServerWait, so without that
        // manager no wait begins at all.
        if (InterruptMgr* im = InterruptMgr::s_instance.get())
            im->SetOverTimeUIWait(239, false);
    }

    bool StrengthenShown() override
    {
        DlgCharacterStrengthen* screen = Strengthen();
        return screen && screen->IsShow();
    }

    int StrengthenAttrIndex() override
    {
        DlgCharacterStrengthen* screen = Strengthen();
        // The answer is 0 when the screen does not exist; a hidden screen still gives its own
        // current index.
        return screen ? screen->GetCurAttrIndex() : 0;
    }

    void StrengthenLevelArrived(uint32_t kind, uint32_t value, uint32_t quality) override
    {
        // Levels are passed to a hidden screen too, as are the window and page changes below, so
        // it is up to date when it opens again.
        if (DlgCharacterStrengthen* screen = Strengthen())
            screen->SetCurLevelInfo(kind, value, quality);
    }

    void StrengthenWindowChanged(bool notice, bool ok) override
    {
        if (DlgCharacterStrengthen* screen = Strengthen())
            screen->RefreshStrengthenWindow(notice, ok);
    }

    void StrengthenPageChanged() override
    {
        if (DlgCharacterStrengthen* screen = Strengthen())
            screen->RefreshThisPage();
    }

    void FishAttributesChanged() override
    {
        // Only an open panel is redrawn; a closed one is not told of the change.
        if (auto* panel = screens::ShownLobbyDlg<DlgAfterSelectFish>(LGM::DLG_AFTER_SELECT_FISH))
            panel->RefreshFishAttribute();
    }

    void EnhanceSaved(uint32_t fish, uint32_t slot) override
    {
        DlgCharacterStrengthen* screen = Strengthen();
        if (!screen)
            return;
        // Only this redraw depends on the screen being visible; the write into the slot further
        // down must happen either way.
        if (screen->IsShow())
            screen->RefreshCharacterAttribute();
        // The window writes the kept result into its slot only now; a player who left the screen
        // before the answer came finds it there when the screen opens again.
        screen->RefreshStrengthenWindowAttri(fish, slot);
    }

    void EnhanceLimitBroken() override
    {
        if (auto* screen = screens::ShownLobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN))
            screen->RefreshAttributeBook();
    }

    void FishLocksChanged() override
    {
        if (DlgChestShop* shop = ShownShop())
            shop->RefreshLockState();
    }

    void FishPearlAdded() override
    {
        if (DlgFishExchange* exchange = ShownFishExchange())
            exchange->ShowNormalInfo();
    }

    void ResolveResultsArrived() override
    {
        // Only the shop takes the arrived results, while the outcome in ResolveDone goes to the
        // shop and the exchange alike.
        if (DlgChestShop* shop = ShownShop())
            shop->ShowNormalInfo();
    }

    void ResolveDone(bool ok) override
    {
        // Both screens are looked up because either may be open when the answer comes; each one
        // found shows the same outcome, and neither depends on the other.
        DlgFishExchange* exchange = ShownFishExchange();
        DlgChestShop* shop = ShownShop();
        if (ok) {
            if (exchange)
                exchange->ShowResultInfo();
            if (shop)
                shop->ShowResultInfo();
        } else {
            if (exchange)
                exchange->ShowResultFailed();
            if (shop)
                shop->ShowResultFailed();
        }
    }

    // ---- the rewards centre and the gallery ----
    void LoginRewardArrived(const std::vector<LoginRewardDay>& days, int today, const std::vector<Store>& goods,
                            bool extra) override
    {
        // The centre need not be open: the days and goods are handed to it whenever it exists.
        if (auto* centre = screens::OverlayDlg<DlgReward>(CGM::DLG_REWARD))
            centre->SetCurrentDailyLoginReward(days, today, goods, extra);
    }

    void CheckInFailed() override
    {
        if (DlgSignIn* page = SignInPage())
            page->ShowFailed();
    }

    void CheckInRewardTaken(bool ok) override
    {
        DlgSignIn* page = SignInPage();
        if (!page)
            return;
        // Success shows the page again, which is not needed after a failure, where the page shows
        // its failure notice instead.
        if (ok)
            page->Show(true);
        else
            page->ShowFailed();
    }

    void SignInRewardRead(int row, int column, unsigned count, const Store& reward) override
    {
        // The rewards, sheet, costs, counts and calendar arrive in separate calls, and each is
        // saved on the page by itself; a missing page loses that part.
        if (DlgSignIn* page = SignInPage())
            page->SaveRewardList(row, column, count, reward);
    }

    void SignInSheetRead(const bool (&canTake)[ui::kSignInSheet][ui::kSignInSheet],
                         const bool (&taken)[ui::kSignInSheet][ui::kSignInSheet]) override
    {
        // The parameters are references to arrays, not pointers, so a sheet of another size does
        // not compile.
        if (DlgSignIn* page = SignInPage())
            page->SaveRewardInfo(canTake, taken);
    }

    void SignInCostsRead(const int (&base)[ui::kSignInSheet], const int (&step)[ui::kSignInSheet],
                         const int (&limit)[ui::kSignInSheet]) override
    {
        if (DlgSignIn* page = SignInPage())
            page->SaveCostInfo(base, step, limit);
    }

    void SignInCountsRead(const int (&used)[ui::kSignInSheet]) override
    {
        if (DlgSignIn* page = SignInPage())
            page->SaveSigned(used);
    }

    void SignInInfoRead(const std::map<int, CheckInData>& days, int today, int curMonth, int startMonth, int startDay,
                        int endMonth, int endDay) override
    {
        if (DlgSignIn* page = SignInPage())
            page->SaveSignIninfo(days, today, curMonth, startMonth, startDay, endMonth, endDay);
    }

    void NewbiePackagesArrived() override
    {
        DlgAquarium* home = screens::ShownHome();
        DlgNewbieReward* dlg = NewbieReward();
        // The check runs only while the player's own aquarium is on screen; elsewhere the arrival
        // is ignored.
        if (home && dlg)
            dlg->CheckReward();
    }

    void NewbieRewardAdded(unsigned storeId, int index) override
    {
        // Rewards are added wherever the player is, unlike the check above, which needs the
        // aquarium.
        if (DlgNewbieReward* dlg = NewbieReward())
            dlg->AddReward(storeId, index);
    }

    void CloseNewbieReward() override
    {
        if (DlgNewbieReward* dlg = NewbieReward())
            dlg->Show(false);
    }

    void GalleryRefused() override
    {
        if (auto* screen = screens::LobbyDlg<DlgGallery>(LGM::DLG_GALLERY))
            screen->RefreshCollection();
    }

    void GalleryArrived() override
    {
        auto* screen = screens::LobbyDlg<DlgGallery>(LGM::DLG_GALLERY);
        if (!screen)
            return;
        // The table is set before category 0 is chosen, so the category is built from the new
        // entries. A hidden gallery gets both as well.
        screen->SetVecGalTable();
        screen->SetGalleryCategoryShow(0);
        // Showing an already open gallery again makes it present the new table; a closed one must
        // not be opened by the arrival.
        if (screen->IsShow())
            screen->Show(true);
    }

    // ---- breeding and the exchange recipes ----
    void BreedTreeCleared() override
    {
        if (CBreedMgr* breed = CBreedMgr::s_instance.get())
            breed->Clear();
    }

    void BreedTreeArrived(ui::BreedStates&& states, ui::BreedAccelerators&& accelerators) override
    {
        CBreedMgr* breed = CBreedMgr::s_instance.get();
        if (!breed)
            return;
        // The new tree is built aside in local containers, and the manager's own data is replaced
        // only once both are complete.
        std::map<uint32_t, st_breed_info> infos;
        for (const auto& [id, values] : states) {
            // Indexing creates the entry, and the id is stored in the record as well as in the
            // key, so the two must be kept equal.
            st_breed_info& info = infos[id];
            info.id = id;
            // std::copy checks no bounds, so info.values must have room for at least as many
            // numbers as one state brings.
            std::copy(values.begin(), values.end(), info.values);
        }
        // Sized like the source, so position i keeps its meaning: accelerator 2 ends up in
        // accs[2].
        std::vector<st_breed_acc> accs(accelerators.size());
        for (size_t i = 0; i < accs.size(); ++i)
            accs[i].pairs = std::move(accelerators[i]);
        // Assigning replaces the old tree as a whole, without merging: if 5 and 7 were known and
        // only 7 arrives, 5 is gone.
        breed->m_breedInfo = std::move(infos);
        breed->m_accs = std::move(accs);
    }

    void ExchangeListArrived(const std::vector<std::pair<uint32_t, uint32_t>>& entries) override
    {
        if (CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get())
            exchange->SetExchangeList(entries);
    }
};

} // namespace accountscreens
} // namespace

IAccountScreens* MenuAccountScreens()
{
    // Created at the first call and kept until the program ends, so every caller gets the same
    // pointer and must not delete it.
    static accountscreens::MenuAccount screens;
    return &screens;
}
