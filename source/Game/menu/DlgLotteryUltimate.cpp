// The ultimate chest's reply: the prizes shuffled for the four slots with the next level's key
// prize put last, the won prize found again by its id, and a key prize taken at once.
#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgLottery.h"

#include <cstdlib>
#include <utility>

uint32_t DlgLottery::NextLevelKeyPrize() const
{
    const _st_lotto_currency_info* next = LottoEntry(m_curKind + m_ultimateStep + 1);
    return next ? next->prizeStoreId : 0;
}

void DlgLottery::RandomUltimateLotto(std::vector<Store>& prizes)
{
    const size_t n = prizes.size();
    for (size_t i = 1; i < n; ++i)
        std::swap(prizes[i], prizes[size_t(std::rand()) % (i + 1)]);
    const uint32_t key = NextLevelKeyPrize();
    if (key == 0 || n < 2)
        return;
    for (size_t j = 0; j + 1 < n; ++j)
        if (prizes[j].id == key) {
            std::swap(prizes[j], prizes[n - 1]);
            return;
        }
}

void DlgLottery::SetUltimateLottoShow(std::vector<Store>& prizes)
{
    const uint32_t won = prizes.empty() ? 0 : prizes.front().id;
    RandomUltimateLotto(prizes);
    for (size_t i = 0; i < prizes.size(); ++i)
        if (prizes[i].id == won) {
            m_drawnPrize = int(i);
            break;
        }
    const uint32_t key = NextLevelKeyPrize();
    if (key != 0 && m_drawnPrize >= 0 && size_t(m_drawnPrize) < prizes.size() && prizes[size_t(m_drawnPrize)].id == key)
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendPickLottoItem();
}

void DlgLottery::ShowUltimatePrizes()
{
    m_revealRunning = true;
    SetUltimateLottoShow(m_prizes);
    for (int k = 0; k < kUltimateSlots && size_t(k) < m_prizes.size(); ++k)
        DlgChestShop::SetStoreModel(&m_prizes[size_t(k)], m_ultimatePreviews[k], nullptr, false);
}
