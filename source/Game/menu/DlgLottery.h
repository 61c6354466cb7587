#pragma once
// The lottery screen: a prize pick-up it waits for can be called off; it shows how many of its
// substitute item the player owns. Game thread only.
#include "Game/data/ShopRows.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/LotteryChest.h"
#include "Game/menu/ModelInfo.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class Model;
namespace eng::video {
class ITexture;
}

struct _st_model_info;
class LottoPrizeList;

class DlgLottery : public DlgBase {
public:
    using DlgBase::DlgBase;
    // Starts hidden until the lobby asks for it; makes the prize list.
    bool Init() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    // The chests, the goods strip, the ultimate chest and its prize slots into their clips.
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    // The ultimate page's chest afresh, falling in with its sound when fallIn; the prize slots
    // empty.
    void InitUltimateLottoPageShow(bool fallIn);
    // The ultimate chest, enlarged by the step.
    void RenderUltimateChest(eng::core::rect<int>& rect);
    // How much the ultimate chest and its prize are enlarged on a step.
    static float UltimateChestFactor(int step);
    LottoPrizeList* GetPrizeList() const { return m_pPrizeList; }
    // Prize pictures are normalised to this size once and shared by their path.
    static constexpr int LOTTO_ICON_SIZE = 128;
    // The prize of a row: its model placed by its kind, or a bubble with its picture; nothing
    // for a null row.
    static void SetModelInfo(_st_model_info& record, const Store* row);
    static Model* GetViewModel(const Store* row, _st_model_info& record);
    // The goods model of a coupon's goods row; a row the session lacks is asked for when
    // `request` is set.
    static Model* CreateCouponModel(int rowId, bool request);
    // The picture a prize bubble shows: a coupon's own, else the row's text, else the goods'
    // display icon; "" when none.
    static std::string PrizePictureName(const Store& row);
    // The texture of a prize picture, loaded once at LOTTO_ICON_SIZE square.
    static boost::intrusive_ptr<eng::video::ITexture> PrizePictureTexture(const std::string& path);
    // The currency the lottery's keys are bought with.
    int GetKeyCurrency() const { return m_keyCurrency; }
    int m_keyCurrency = 0;
    void ResetWaitPickUpLotto() { ++m_waitResets; }
    int GetCurLottoInsteadItem() const { return m_insteadItem; }
    void RefreshLottoInsteadItemInfoShow(int count) { m_insteadCounts.push_back(count); }
    void RefreshDlgLottery() { ++m_refreshes; }
    void RefreshCardInfo() { ++m_cardRefreshes; }
    void SetLottoSuccessOrNot(bool success) { m_drawResults.push_back(success); }
    // The card-prize window (none until the card lottery is built).
    DlgBase* GetCardLottoPrize() const { return m_pCardLottoPrize; }
    DlgBase* m_pCardLottoPrize = nullptr;
    void SetLottoReward(std::vector<Store>& prizes, bool, bool more)
    {
        m_rewards.push_back(prizes);
        m_rewardsMore.push_back(more);
    }
    // The chests of a kind page and the ultimate page's one.
    static constexpr int kChestClips = 6;
    // Rebuilds the chests below the chest count (held to the chest clips) with the chosen entry.
    void InitChests();
    // One time step of the shown page's chests.
    void UpdateLottoChests(int ms);
    LotteryChest m_chests[kChestClips];
    LotteryChest m_ultimateChest;
    int m_chestCount = 0;
    int m_chestEntry = 0;
    bool m_ultimateKind = false;
    // Display ids: chests 0-5, goods slots 6-17, the mask 18, the ultimate chest 101 and its
    // prize slots 102-105.
    static constexpr int kGoodsSlots = 12;
    static constexpr int kGoodsIdFirst = 6;
    static constexpr int kMaskId = 18;
    static constexpr int kUltimateChestId = 101;
    static constexpr int kUltimateSlotIdFirst = 102;
    static constexpr int kUltimateSlots = 4;
    ModelInfo m_goodsPreviews[kGoodsSlots];
    ModelInfo m_ultimatePreviews[kUltimateSlots];
    fplayer::character* m_goodsDraw[kGoodsSlots] = {};
    fplayer::character* m_ultimateSlots[kUltimateSlots] = {};
    int m_ultimateStep = 0;
    int m_revealCount = 0;
    int m_revealTime = 0;
    bool m_revealRunning = false;
    int m_drawnPrize = -1;
    bool m_drawing = false;
    LottoPrizeList* m_pPrizeList = nullptr;

    int m_waitResets = 0;
    int m_insteadItem = 0;
    std::vector<int> m_insteadCounts;
    int m_refreshes = 0;
    int m_cardRefreshes = 0;
    std::vector<bool> m_drawResults;
    std::vector<std::vector<Store>> m_rewards;
    std::vector<bool> m_rewardsMore;
};
