#include "Game/menu/DlgLottery.h"

#include "fplayer/src/fplayer/character.h"

#include <algorithm>

bool DlgLottery::Init()
{
    DlgBase::Init();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgLottery::InitChests()
{
    const int count = std::clamp(m_chestCount, 0, kChestClips);
    for (int k = 0; k < count; ++k) {
        m_chests[k].Reset();
        m_chests[k].InitChestModel(m_chestEntry, LotteryChest::IDLE, true);
    }
}

void DlgLottery::UpdateLottoChests(int ms)
{
    if (m_ultimateKind) {
        m_ultimateChest.Update(ms);
        return;
    }
    for (LotteryChest& chest : m_chests)
        chest.Update(ms);
}
