#pragma once
// One reward of the online-time chain and the row of the rewards centre's online page that
// would show it.
#include "Game/menu/ListDataBase.h"
#include "Game/menu/ListSlotBase.h"
#include "Game/menu/ModelInfo.h"

#include <cstdint>
#include <string>

class ContentReward : public ListDataBase {
public:
    // 0 taken (or nothing left), 2 claimable, 4 counting; 1 and 3 only while it is built.
    static constexpr int kTaken = 0;
    static constexpr int kClaimable = 2;
    static constexpr int kCounting = 4;

    std::string m_rewardText;
    std::string m_taskName;
    int m_status = kTaken;
    int m_reserved = 0;
    std::string m_reservedText;
    uint32_t m_taskId = 0;
    ModelInfo m_preview;
    // Seconds of online time the task needs.
    int m_timeNeeded = 0;

    void Reset();
};

class ContentRewardSlot : public ListSlotBase {
public:
    using ListSlotBase::ListSlotBase;
    void Init() override;
    void Fill(const ListDataBase* data) override;
    void Clear() override;

    fplayer::character* m_pGet = nullptr;
    fplayer::character* m_pBtnGet = nullptr;
    fplayer::character* m_pBtnText = nullptr;
    fplayer::character* m_pDay = nullptr;
    fplayer::character* m_pNumber = nullptr;
    fplayer::character* m_pDraw = nullptr;
    fplayer::character* m_pLight = nullptr;
    fplayer::character* m_pSelected = nullptr;
    fplayer::character* m_pSelected01 = nullptr;
    fplayer::character* m_pNoSelected = nullptr;
    uint32_t m_taskId = 0;
    std::string m_text;
};
