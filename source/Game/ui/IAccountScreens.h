#pragma once
// What the session tells the account, bag, aquarium and shop screens.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Item;
class ObjAttrs;
struct _UserId;
struct CheckInData;
struct GameInfo;
struct LoginRewardDay;
struct Store;

namespace ui {
// The sign-in sheet's rows and columns as the calendar holds them.
constexpr int kSignInSheet = 16;
// One fish's breeding state (four values) by its key.
using BreedStates = std::map<uint32_t, std::array<int32_t, 4>>;
// The accelerator lists, each its (u32, u32) pairs.
using BreedAccelerators = std::vector<std::vector<std::pair<uint32_t, uint32_t>>>;
} // namespace ui

class IAccountScreens {
public:
    virtual ~IAccountScreens() = default;

    // ---- sounds, settings, tasks ----
    virtual void PlayUiSound(int /*index*/) {}
    // The per-device setting in out (at most size - 1 bytes); false when it is missing.
    virtual bool ReadLocalSetting(const char* /*key*/, char* /*out*/, size_t /*size*/) { return false; }
    // Sets the per-device setting and saves the settings.
    virtual void SaveLocalSetting(const char* /*key*/, const char* /*value*/) {}
    virtual bool NewcomerTaskDone(int /*quest*/) { return false; }

    // ---- the account ----
    // A floating change of that money (0 gold, 1 reefgem, 2 keys, 3 debris, 4 pearls) over the menu bar.
    virtual void ShowMoneyChange(int /*kind*/, int /*delta*/, int /*delayMs*/) {}
    virtual void TrophyChanged(bool /*up*/, int /*honour*/) {}
    virtual void FriendsChanged() {}
    virtual void NotificationArrived(uint32_t /*type*/, const ObjAttrs& /*attrs*/) {}
    // The game mode entered (an empty record when it is left).
    virtual void CurrentGameChanged(const GameInfo& /*game*/) {}
    virtual void OwnLevelKnown(int /*level*/, const _UserId& /*user*/) {}
    // A room member's account record came.
    virtual void MemberRecordChanged() {}
    virtual void SpecialItemSelected() {}
    // The owner of the aquarium being visited; false when no visit screen exists.
    virtual bool VisitedAquariumOwner(_UserId& /*owner*/) { return false; }

    // ---- items and the shop ----
    virtual bool ShopShown() { return false; }
    virtual void AccountItemsReplaced() {}
    // A wearable piece just bought came with the items; `last` for the list's last entry.
    virtual void BoughtPieceArrived(Item* /*item*/, bool /*last*/) {}
    // The bag's count of the lottery's substitute item may have changed.
    virtual void LotterySubstituteChanged() {}
    virtual void OwnItemsChanged() {}
    virtual void ShopPurchaseFinished(int /*result*/) {}
    virtual void RingPurchaseFinished(int /*result*/) {}
    virtual void EquipFailed() {}
    virtual void AquariumCapacityChanged() {}
    virtual void ItemDeleted() {}
    virtual void GuildActivityChanged() {}
    virtual void ProductSkillUsed(bool /*ok*/, int /*value*/) {}
    virtual bool RechargeShown() { return false; }
    virtual void ReportBuyError(const char* /*text*/) {}
    virtual void MerchandisesArrived(std::vector<Item>& /*goods*/, int /*value*/) {}
    virtual void StoreArrived(int /*id*/, const Store& /*store*/) {}
    virtual void ShopGoodsArrived(int /*tab*/, const std::vector<Store>& /*goods*/, int /*total*/) {}
    virtual void ShowPurchaseWait() {}
    // The wait for the challenge times bought.
    virtual void ShowChallengeTimesWait() {}

    // ---- the lottery ----
    virtual void LotteryPickReset() {}
    virtual void LotteryInfoChanged() {}
    virtual void LotteryDrawFailed() {}
    // The prizes of a draw; true when the shown lottery keeps the draw's wait for its luck
    // animation.
    virtual bool LotteryDrawn(std::vector<Store>& /*prizes*/, bool /*luck*/) { return false; }
    virtual void FreeLotteriesChanged() {}

    // ---- the fish's enhancement, locks and resolves ----
    virtual void ShowCharacterStateWait() {}
    virtual bool StrengthenShown() { return false; }
    // The enhancement screen's chosen attribute (0 without the screen).
    virtual int StrengthenAttrIndex() { return 0; }
    virtual void StrengthenLevelArrived(uint32_t /*kind*/, uint32_t /*value*/, uint32_t /*quality*/) {}
    virtual void StrengthenWindowChanged(bool /*notice*/, bool /*ok*/) {}
    virtual void StrengthenPageChanged() {}
    virtual void FishAttributesChanged() {}
    virtual void EnhanceSaved(uint32_t /*fish*/, uint32_t /*slot*/) {}
    virtual void EnhanceLimitBroken() {}
    virtual void FishLocksChanged() {}
    virtual void FishPearlAdded() {}
    virtual void ResolveResultsArrived() {}
    virtual void ResolveDone(bool /*ok*/) {}

    // ---- the rewards centre and the gallery ----
    virtual void LoginRewardArrived(const std::vector<LoginRewardDay>& /*days*/, int /*today*/,
                                    const std::vector<Store>& /*goods*/, bool /*extra*/)
    {
    }
    virtual void CheckInFailed() {}
    virtual void CheckInRewardTaken(bool /*ok*/) {}
    virtual void SignInRewardRead(int /*row*/, int /*column*/, unsigned /*count*/, const Store& /*reward*/) {}
    virtual void SignInSheetRead(const bool (&/*canTake*/)[ui::kSignInSheet][ui::kSignInSheet],
                                 const bool (&/*taken*/)[ui::kSignInSheet][ui::kSignInSheet])
    {
    }
    virtual void SignInCostsRead(const int (&/*base*/)[ui::kSignInSheet], const int (&/*step*/)[ui::kSignInSheet],
                                 const int (&/*limit*/)[ui::kSignInSheet])
    {
    }
    virtual void SignInCountsRead(const int (&/*used*/)[ui::kSignInSheet]) {}
    virtual void SignInInfoRead(const std::map<int, CheckInData>& /*days*/, int /*today*/, int /*curMonth*/,
                                int /*startMonth*/, int /*startDay*/, int /*endMonth*/, int /*endDay*/)
    {
    }
    virtual void NewbiePackagesArrived() {}
    virtual void NewbieRewardAdded(unsigned /*storeId*/, int /*index*/) {}
    virtual void CloseNewbieReward() {}
    // A gallery list was refused: the screen lets go of what the reading freed.
    virtual void GalleryRefused() {}
    virtual void GalleryArrived() {}

    // ---- breeding and the exchange recipes ----
    virtual void BreedTreeCleared() {}
    virtual void BreedTreeArrived(ui::BreedStates&& /*states*/, ui::BreedAccelerators&& /*accelerators*/) {}
    virtual void ExchangeListArrived(const std::vector<std::pair<uint32_t, uint32_t>>& /*entries*/) {}
};
