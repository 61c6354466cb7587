#pragma once
// The lottery screen: a prize pick-up it waits for can be called off; it shows how many of its
// substitute item the player owns. Game thread only.
#include "Game/menu/DlgBase.h"
#include "Game/data/ShopRows.h"

#include <vector>

struct _st_model_info;

class DlgLottery : public DlgBase {
public:
    using DlgBase::DlgBase;
    // Starts hidden until the lobby asks for it.
    bool Init() override;
    // A reward's row model: left empty until the lottery's previews exist, so none is drawn.
    static void SetModelInfo(_st_model_info&, const Store*) {}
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
    int m_waitResets = 0;
    int m_insteadItem = 0;
    std::vector<int> m_insteadCounts;
    int m_refreshes = 0;
    int m_cardRefreshes = 0;
    std::vector<bool> m_drawResults;
    std::vector<std::vector<Store>> m_rewards;
    std::vector<bool> m_rewardsMore;
};
