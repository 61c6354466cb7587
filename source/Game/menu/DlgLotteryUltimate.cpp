// The ultimate chest's reply: the prizes shuffled for the four slots with the next level's key
// prize put last, the won prize found again by its id, and a key prize taken at once; the
// waiting prize a draw left untaken, shown again without a new payment.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgLottery.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// The levels lie one after another in the currency list: with kind 2 and step 1 the next level is
// entry 4. On the last level there is no entry and the result is 0, which callers read as no key
// prize.
uint32_t DlgLottery::NextLevelKeyPrize() const
{
    const _st_lotto_currency_info* next = LottoEntry(m_curKind + m_ultimateStep + 1);
    return next ? next->prizeStoreId : 0;
}

void DlgLottery::RandomUltimateLotto(std::vector<Store>& prizes)
{
    const size_t n = prizes.size();
    // A Fisher-Yates shuffle growing from the front: prize i changes places with a random one from
    // 0 to i. Starting at 1 leaves lists of none or one alone.
    for (size_t i = 1; i < n; ++i)
        std::swap(prizes[i], prizes[size_t(std::rand()) % (i + 1)]);
    const uint32_t key = NextLevelKeyPrize();
    if (key == 0 || n < 2)
        return;
    // The last place is not searched, since a key prize already there needs no move. With key 9
    // the ids 7, 9, 4, 5 become 7, 5, 4, 9.
    for (size_t j = 0; j + 1 < n; ++j)
        if (prizes[j].id == key) {
            std::swap(prizes[j], prizes[n - 1]);
            return;
        }
}

void DlgLottery::SetUltimateLottoShow(std::vector<Store>& prizes)
{
    // The won prize is the first in the list, so its id must be noted before the shuffle moves it.
    // If two prizes share that id, the first after the shuffle is taken as drawn.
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

// The previews are filled after the shuffle so that slot k and m_prizes[k] show the same prize;
// surplus slots are left alone when there are fewer prizes.
void DlgLottery::ShowUltimatePrizes()
{
    m_revealRunning = true;
    SetUltimateLottoShow(m_prizes);
    for (int k = 0; k < kUltimateSlots && size_t(k) < m_prizes.size(); ++k)
        DlgChestShop::SetStoreModel(&m_prizes[size_t(k)], m_ultimatePreviews[k], nullptr, false);
}

void DlgLottery::RefreshWaitPickUpLotto()
{
    Game* game = Game::getInstance();
    if (!game || game->m_waitLotto[0] == 0)
        return;
    const std::vector<_st_lotto_currency_info>& entries = game->m_lottoAskInfo.currencyInfo;
    // The chest's levels start after the first typeNum entries, and the step counts from there:
    // with typeNum 3, a match at entry 5 means step 2.
    const int first = std::max(0, game->m_lottoAskInfo.typeNum);
    for (size_t k = size_t(first); k < entries.size(); ++k)
        if (entries[k].keyItemId == game->m_waitLotto[1]) {
            m_ultimateStep = int(k) - first;
            break;
        }
    m_resultShown = false;
    InitUltimateLottoPageShow(false);
    setAnimFrame(GetCommonBtn(2), 2);
    m_drawing = true;
    m_ultimateChest.SetChestStatus(LotteryChest::SHAKING);
    CGameSession* session = CGameSession::s_instance.get();
    if (Store* row = session ? session->GetStoreInMap(int(game->m_waitLotto[0])) : nullptr) {
        ShowWaitLotto(row);
        return;
    }
    // The row is not known yet, so it is requested and m_storePending makes UpdateStorePending
    // finish the job once it arrives.
    if (session)
        session->SendGetSpecificStore(game->m_waitLotto[0]);
    m_storePending = true;
}

// Shows the waiting prize as a reward list of one, so the reveal count is 1 and the name goes on
// the first slot.
void DlgLottery::ShowWaitLotto(Store* row)
{
    if (!row)
        return;
    std::vector<Store> prizes{*row};
    SetLottoReward(prizes, false, false);
    m_revealRunning = false;
    m_ultimateChest.SetChestStatus(LotteryChest::OPEN_SELECT);
    m_ultimateChest.Skip();
    if (m_drawnPrize >= 0 && size_t(m_drawnPrize) < m_prizes.size())
        SetModelInfo(m_ultimateChest.m_prize, &m_prizes[size_t(m_drawnPrize)]);
    m_revealCount = 1;
    if (fplayer::character* slot = m_ultimateSlots[0]) {
        SetText(FindUnder("bgname.text", slot), m_rewardName.c_str());
        SetClipVisible(FindUnder("bgname", slot), true);
        SetClipVisible(FindUnder("bgsign", slot), false);
    }
}

// Ends a wait whose row has not come: the prize is picked up unseen, the waiting ids are cleared
// and the page starts again at the highest permitted step.
void DlgLottery::ResetWaitPickUpLotto()
{
    if (!m_storePending || !IsShow())
        return;
    m_storePending = false;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendPickLottoItem();
    if (Game* game = Game::getInstance())
        game->SetWaitLottoId(0, 0);
    SetClipVisible(FindUnder("bgnewbox"), true);
    m_ultimateStep = DlgChestShop::GetUltimateLottoMaxPermitStep();
    InitUltimateLottoPageShow(true);
    RefreshWaitPickUpLotto();
    if (m_ultimateStep > 0)
        m_useSubstitute = false;
}

void DlgLottery::UpdateStorePending()
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    if (!m_storePending || !game || !session)
        return;
    if (Store* row = session->GetStoreInMap(int(game->m_waitLotto[0]))) {
        // Cleared before showing, so the waiting prize is presented once and later calls return
        // early.
        m_storePending = false;
        ShowWaitLotto(row);
    }
}
