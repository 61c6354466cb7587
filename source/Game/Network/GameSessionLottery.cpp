// The lottery's packets: its types and prizes, a draw, the pick of a chest's prize and the free
// draws; the replies fill the game's lottery state and refresh the lottery screen.
#include "Game/Network/CGameSession.h"
#include "Game/Network/HeldCount.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/game/LocalReminders.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// More types or prizes than any lottery has. Prizes past the cap are read and dropped, so that the
// rest of the reply stays in step; more types than that refuse the reply.
constexpr uint32_t kMaxLottoTypes = 64;
constexpr uint32_t kMaxLottoPrizes = 256;
constexpr uint32_t kMaxFreeLottos = 64;

// The prizes of type `index`: each a store and a flags word whose bit 2 marks it special and
// whose bit 1 goes with it to the game. Sorted once read. False when the reply ends inside a prize,
// which is then left out.
bool ReadLottoPrizes(INetPacket& p, Game* game, int index, bool emptyWhenNone)
{
    // A step without prizes keeps its place: the next step's prizes go to their own list.
    if (game && index >= 0 && game->m_lottoAskInfo.stores.size() < size_t(index)) {
        game->m_lottoAskInfo.stores.resize(size_t(index));
        game->m_lottoAskInfo.storeFlags.resize(size_t(index));
    }
    uint32_t count = 0;
    p >> count;
    const uint32_t n = HeldCount(p, count, UINT32_MAX, 8, "lottery prizes");
    if (n > kMaxLottoPrizes)
        LOG_E("CGameSession: lottery type %d has %u prizes, the first %u kept", index, n, kMaxLottoPrizes);
    for (uint32_t k = 0; k < n; ++k) {
        storeWithSpecial prize;
        prize.store.Load(p);
        uint32_t flags = 0;
        p >> flags;
        if (p.ReadFailed())
            return false;
        prize.special = (flags & 4) != 0;
        if (game && k < kMaxLottoPrizes)
            game->SetLottoStores(index, prize, (flags & 2) != 0);
    }
    if (n == 0 && emptyWhenNone && game)
        game->SetLottoStores(index, storeWithSpecial(), false);
    if (game && index >= 0 && size_t(index) < game->m_lottoAskInfo.stores.size()) {
        std::vector<storeWithSpecial>& prizes = game->m_lottoAskInfo.stores[size_t(index)];
        std::sort(prizes.begin(), prizes.end(), SequenceLottoPrize);
    }
    return true;
}

// The drawn prizes: a count, then per entry a presence word and, when set, a whole store record.
// False when the reply ends inside an entry.
bool ReadDrawnPrizes(INetPacket& p, std::vector<Store>& prizes)
{
    uint32_t count = 0;
    p >> count;
    // Each entry takes at least its presence word: a count beyond them is a cut reply.
    if (p.ReadFailed() || count > p.Remaining() / 4)
        return false;
    LogPastCap(count, kMaxLottoPrizes, "drawn prizes");
    for (uint32_t k = 0; k < count && !p.ReadFailed(); ++k) {
        uint32_t present = 0;
        p >> present;
        if (!present)
            continue;
        // The record's own presence word must be there too: without it the store would read as empty.
        if (p.Remaining() < 4)
            return false;
        Store row;
        row.Load(p);
        if (k < kMaxLottoPrizes)
            prizes.push_back(std::move(row));
    }
    return !p.ReadFailed();
}

// A draw that failed ends its wait and tells the shown screen.
void FailDraw()
{
    sessionui::EndWait(115);
    ui::Account().LotteryDrawFailed();
}

// The per-type values after the prizes, each group only while its bytes are there.
void ReadLottoTypeValues(INetPacket& p, Game* game, int types)
{
    for (int j = 0; j < types; ++j) {
        uint32_t locked = 0;
        if (p.Remaining() >= 4)
            p >> locked;
        if (game)
            game->SetLottoCurrencyLockInfo(j, locked != 0);
    }
    for (int j = 0; j < types; ++j) {
        uint32_t first = 0, second = 0;
        if (p.Remaining() >= 8)
            p >> first >> second;
        if (game)
            game->SetLottoCurrencyFragmentInfo(j, first, int(second));
    }
    if (p.Remaining() <= 4 || types < 1)
        return;
    for (int j = 0; j < types; ++j) {
        uint32_t first = 0, second = 0;
        uint8_t flag = 0;
        p >> first >> second >> flag;
        if (game && size_t(j) < game->m_lottoAskInfo.currencyInfo.size()) {
            _st_lotto_currency_info& record = game->m_lottoAskInfo.currencyInfo[size_t(j)];
            record.freeDrawLimit = int32_t(first);
            record.freeValue = int32_t(second);
            record.freeFlag = flag != 0;
        }
    }
}

// False, logged, for more types than any lottery has.
bool TooManyTypes(uint32_t count, const char* what)
{
    if (count <= kMaxLottoTypes)
        return false;
    LOG_E("CGameSession: lottery information with %u %s, more than %u: refused", count, what, kMaxLottoTypes);
    return true;
}

// Reads the types, the ultimate steps and their values; false when the reply ends inside a prize
// or announces more types than a lottery has.
bool ReadLottoInfo(INetPacket& p, Game* game)
{
    uint32_t shells = 0, normal = 0;
    p >> shells >> normal;
    if (TooManyTypes(normal, "types"))
        return false;
    // A type takes at least its two prices and its prize count.
    const uint32_t n = HeldCount(p, normal, kMaxLottoTypes, 12, "lottery types");
    if (game) {
        game->ResetLottoAskInfo();
        game->SetLottoShellAndTypeNum(int(shells), int(n));
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t first = 0, second = 0;
        p >> first >> second;
        if (game)
            game->SetLottoCurrencyInfo(int(i), int(first), int(second), 0, 0);
        if (!ReadLottoPrizes(p, game, int(i), true))
            return false;
    }
    uint32_t ultimateValue = 0, ultimate = 0;
    p >> ultimateValue >> ultimate;
    if (TooManyTypes(ultimate, "ultimate types"))
        return false;
    const uint32_t u = HeldCount(p, ultimate, kMaxLottoTypes, 24, "ultimate lottery types");
    if (game)
        game->SetUlitimateLottoNum(int(ultimateValue), int(u));
    for (uint32_t i = n; i < n + u; ++i) {
        uint32_t v[4] = {};
        p >> v[0] >> v[1] >> v[2] >> v[3];
        if (game)
            game->SetLottoCurrencyInfo(int(i), int(v[0]), int(v[1]), v[2], v[3]);
        if (!ReadLottoPrizes(p, game, int(i), false))
            return false;
        int32_t retries = 0;
        p >> retries;
        if (game)
            game->SetUltimateLottoRetryInfo(int(i), retries, retries > 0);
    }
    ReadLottoTypeValues(p, game, int(n + u));
    return true;
}

} // namespace

bool CGameSession::SendAskLottoInfo()
{
    return Send(112, uint32_t(1));
}

void CGameSession::SendGetLotto(int a, int lottoType, bool b, bool c)
{
    Send(114, int32_t(a), int32_t(lottoType), uint8_t(b), uint8_t(c));
}

void CGameSession::SendPickLottoItem()
{
    Send(149);
}

void CGameSession::SendGetFreeLottoInfo()
{
    Send(231);
}

void CGameSession::HandleAskLottoInfo(INetPacket& p)
{
    Game* game = Game::getInstance();
    if (!ReadLottoInfo(p, game)) {
        // What was read stays, still marked stale, so the lottery asks again.
        LOG_E("CGameSession: lottery information refused (%u bytes)", p.Size());
        if (game)
            game->SetLottoInfoNeedRefresh(true);
        sessionui::EndWait(113);
        return;
    }
    if (game)
        game->SetLottoInfoNeedRefresh(false);
    ui::Account().LotteryInfoChanged();
    sessionui::EndWait(113);
}

void CGameSession::HandleGetLotto(INetPacket& p)
{
    uint8_t success = 0;
    p >> success;
    if (!success) {
        uint32_t ignored = 0;
        p >> ignored;
        FailDraw();
        return;
    }
    std::vector<Store> prizes;
    if (!ReadDrawnPrizes(p, prizes)) {
        LOG_E("CGameSession: draw reply cut inside its prizes (%u bytes), the draw fails", p.Size());
        FailDraw();
        return;
    }
    uint32_t more = 0;
    if (p.Remaining() >= 4)
        p >> more;
    const bool luckWait = ui::Account().LotteryDrawn(prizes, more == 1);
    // Only a card draw waits on for its luck animation; any other draw is answered here.
    if (more != 1 || !luckWait)
        sessionui::EndWait(115);
}

void CGameSession::HandleAccountLottoPick(INetPacket& p)
{
    if (p.Remaining() < 8)
        return;
    uint32_t first = 0, second = 0;
    p >> first >> second;
    if (Game* game = Game::getInstance())
        game->SetWaitLottoId(first, second);
}

void CGameSession::HandleAccountGetFreeLottoInfo(INetPacket& p)
{
    uint32_t count = 0;
    p >> count;
    // An entry takes at least its id, a version and the extra flag.
    const uint32_t n = HeldCount(p, count, kMaxFreeLottos, 9, "free lotteries");
    Game* game = Game::getInstance();
    std::map<uint32_t, FreeLottoData> read;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t id = 0;
        p >> id;
        FreeLottoData& data = read[id];
        data.LoadLotto(p);
        uint8_t hasExtra = 0;
        uint32_t extra1 = 0, extra2 = 0;
        p >> hasExtra;
        if (hasExtra)
            p >> extra1 >> extra2;
        if (!game)
            continue;
        _st_free_lotto_data& entry = game->m_mapFreeLotto[int(id)];
        entry.nextFreeTime = data.freeTime;
        entry.usedCount = int32_t(data.freeCount);
        entry.freeNow = data.isFree != 0;
        entry.freeFlag2 = data.freeFlag2 != 0;
        entry.hasExtra = hasExtra != 0;
        if (hasExtra) {
            entry.extra1 = extra1;
            entry.extra2 = extra2;
        }
    }
    RefreshLocalNotification();
    ui::Account().FreeLotteriesChanged();
}
