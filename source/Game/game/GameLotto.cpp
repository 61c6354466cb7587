// The lottery state the session's lottery packet fills.
#include "Game/game/Game.h"
#include "Game/data/RaceFamilies.h"
#include "base/network/Buffer.h"

// Collects the lottery's state piece by piece and orders its prizes for display. Currency records,
// prize lists, flags and special counts are parallel vectors joined by index, so they are cleared
// together and needRefresh is raised. A currency record has to exist before its lock, retry or
// fragment details are set, because those setters ignore an index without a record. FreeLottoData
// reads its own fields from a stream, apart from this state.
void _st_lotto_ask_info::reset()
{
    needRefresh = true;
    shellNum = typeNum = ultimateCurStep = ultimateStepNum = 0;
    currencyInfo.clear();
    stores.clear();
    storeFlags.clear();
    specialNum.clear();
}

namespace {

// The record at a type or step index, or null past the records (or below 0).
_st_lotto_currency_info* LottoRecord(_st_lotto_ask_info& info, int index)
{
    return index >= 0 && size_t(index) < info.currencyInfo.size() ? &info.currencyInfo[size_t(index)] : nullptr;
}

} // namespace

void Game::ResetLottoAskInfo()
{
    m_lottoAskInfo.reset();
}

void Game::SetLottoShellAndTypeNum(int shells, int types)
{
    m_lottoAskInfo.shellNum = shells;
    m_lottoAskInfo.typeNum = types;
}

void Game::SetUlitimateLottoNum(int reachedStep, int steps)
{
    m_lottoAskInfo.ultimateCurStep = reachedStep;
    m_lottoAskInfo.ultimateStepNum = steps;
}

// An index past the end appends at the next place instead of leaving a gap: with 2 records held,
// index 5 becomes record 2. Records should therefore arrive in ascending order from 0.
void Game::SetLottoCurrencyInfo(int index, int kind, int type, unsigned prizeStoreId, unsigned keyItemId)
{
    if (index < 0)
        return;
    _st_lotto_ask_info& info = m_lottoAskInfo;
    _st_lotto_currency_info* record = LottoRecord(info, index);
    if (!record) {
        info.currencyInfo.emplace_back();
        info.specialNum.push_back(0);
        record = &info.currencyInfo.back();
    } else {
        // Rewriting a held record restarts its special count, so its prizes must be added after
        // this call.
        info.specialNum[size_t(index)] = 0;
    }
    record->currencyKind = kind;
    record->currencyType = type;
    record->prizeStoreId = prizeStoreId;
    record->keyItemId = keyItemId;
}

void Game::SetLottoCurrencyLockInfo(int index, bool locked)
{
    if (_st_lotto_currency_info* record = LottoRecord(m_lottoAskInfo, index))
        record->locked = locked;
}

void Game::SetUltimateLottoRetryInfo(int index, int retries, bool canRetry)
{
    // Without a record at this index the values are dropped, not kept for later.
    if (_st_lotto_currency_info* record = LottoRecord(m_lottoAskInfo, index)) {
        record->retryCount = retries;
        record->canRetry = canRetry;
    }
}

void Game::SetLottoCurrencyFragmentInfo(int index, unsigned itemId, int amount)
{
    if (_st_lotto_currency_info* record = LottoRecord(m_lottoAskInfo, index)) {
        record->fragmentItemId = itemId;
        record->fragmentNum = amount;
    }
}

void Game::SetLottoStores(int index, const storeWithSpecial& prize, bool flag)
{
    if (index < 0)
        return;
    _st_lotto_ask_info& info = m_lottoAskInfo;
    // A new list takes the next place whatever the index; the special count goes to the list written.
    size_t list = size_t(index);
    if (list < info.stores.size()) {
        info.stores[list].push_back(prize);
        // Flags are keyed by store id: a repeated id overwrites its flag, while the prize itself
        // is listed again.
        info.storeFlags[list][int(prize.store.id)] = flag;
    } else {
        list = info.stores.size();
        info.stores.push_back({prize});
        info.storeFlags.push_back({{int(prize.store.id), flag}});
    }
    // Unlisted prizes stay in the list but are left out of the special count.
    if (prize.special && !(prize.store.flags & _st_lotto_ask_info::kUnlistedPrize)) {
        if (info.specialNum.size() <= list)
            info.specialNum.resize(list + 1, 0);
        ++info.specialNum[list];
    }
}

// Sort order for prizes: special ones first, then goods of kind 1 from the highest grade down,
// then the rest by ascending id. Kind decides only when both ids are 0, so ids 0, 4 and 9 keep
// that order. Equal prizes give false both ways, as a sort comparison must.
bool SequenceLottoPrize(const storeWithSpecial& a, const storeWithSpecial& b)
{
    if (a.special != b.special)
        return a.special;
    const int kindA = a.store.goodsKind[0], kindB = b.store.goodsKind[0];
    const int idA = a.store.goodsId[0], idB = b.store.goodsId[0];
    if (kindA == 1)
        return kindB != 1 || RaceGradeHalves(idA) > RaceGradeHalves(idB);
    if (kindB == 1)
        return false;
    if (idA != 0 || idB != 0)
        return idA < idB;
    return kindA < kindB;
}

// Returns the version read, or 0 when fewer than 4 bytes remain. A version of 0 or below ends the
// load with the fields untouched.
int FreeLottoData::LoadLotto(IStreamBuffer& in)
{
    if (in.Remaining() < 4)
        return 0;
    int32_t version = 0;
    in >> version;
    if (version <= 0)
        return version;
    if (in.Remaining() >= 8)
        in >> freeTime;
    in >> isFree >> freeCount;
    // Version 1 data has no such field, so reading it there would consume bytes that belong to
    // whatever follows.
    if (version >= 2)
        in >> freeFlag2;
    return version;
}
