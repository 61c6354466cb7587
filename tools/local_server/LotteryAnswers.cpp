#include "LotteryAnswers.h"

#include "AccountAnswers.h"
#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "RequestFields.h"

#include <cstddef>
#include <ctime>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// A prize of the shop's goods with its flags word (0: an ordinary prize), or no prize at all.
bool WritePrize(const Scenario& s, uint32_t store, LobbyBody& b)
{
    LobbyBody record;
    if (store == 0 || !WriteStoreRecord(s, store, record))
        return false;
    b.Raw(record.bytes().data(), record.bytes().size()).U32(0);
    return true;
}

// Whether the list holds the value.
bool Listed(const std::vector<std::vector<int64_t>>& list, int64_t value)
{
    for (const std::vector<int64_t>& row : list)
        if (!row.empty() && row[0] == value)
            return true;
    return false;
}

// The types ("lottery.types": "money kind:price:prize store", comma-separated), each with its one
// prize; the ultimate levels after them ("lottery.ultimate": "money kind:price:entry item:key
// prize:prize store:retry price", "lottery.reveal" slots uncovered); the locked types
// ("lottery.locked": type numbers) and those a substitute pays ("lottery.fragments":
// "type:item:count"); free draws unlimited.
bool AskLottoInfo(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("ask");
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> types = ScenarioList(s, "lottery.types", ':');
    const std::vector<std::vector<int64_t>> ultimate = ScenarioList(s, "lottery.ultimate", ':');
    const std::vector<std::vector<int64_t>> locked = ScenarioList(s, "lottery.locked", ':');
    const std::vector<std::vector<int64_t>> fragments = ScenarioList(s, "lottery.fragments", ':');
    LobbyBody b;
    b.U32(uint32_t(s.Number("lottery.shells"))).U32(uint32_t(types.size()));
    for (const std::vector<int64_t>& t : types) {
        b.U32(uint32_t(t[0])).U32(t.size() > 1 ? uint32_t(t[1]) : 0);
        LobbyBody prize;
        const bool one = t.size() > 2 && WritePrize(s, uint32_t(t[2]), prize);
        b.U32(one ? 1 : 0).Raw(prize.bytes().data(), prize.bytes().size());
    }
    b.U32(uint32_t(s.Number("lottery.reveal"))).U32(uint32_t(ultimate.size()));
    for (const std::vector<int64_t>& u : ultimate) {
        const auto at = [&u](size_t i) { return i < u.size() ? uint32_t(u[i]) : 0u; };
        b.U32(at(0)).U32(at(1)).U32(at(2)).U32(at(3));
        LobbyBody prize;
        const bool one = WritePrize(s, at(4), prize);
        b.U32(one ? 1 : 0).Raw(prize.bytes().data(), prize.bytes().size()).I32(int32_t(at(5)));
    }
    const size_t all = types.size() + ultimate.size();
    for (size_t j = 0; j < all; ++j)
        b.U32(Listed(locked, int64_t(j)) ? 1 : 0);
    for (size_t j = 0; j < all; ++j) {
        uint32_t item = 0, count = 0;
        for (const std::vector<int64_t>& r : fragments)
            if (r.size() >= 3 && r[0] == int64_t(j)) {
                item = uint32_t(r[1]);
                count = uint32_t(r[2]);
            }
        b.U32(item).U32(count);
    }
    for (size_t j = 0; j < all; ++j)
        b.U32(0xFFFFFFFFu).U32(0).U8(0);
    out.push_back({113, b.bytes()});
    return true;
}

// What a draw of a type or an ultimate level costs (money kind 0 keys, 1 reefgem, 2 gold; a retry
// of a level its retry price in reefgem) and the prize it wins.
struct DrawCost {
    int64_t moneyKind = 0;
    int64_t price = 0;
    uint32_t prize = 0;
};

DrawCost CostOf(const Scenario& s, int64_t type, bool retry)
{
    const std::vector<std::vector<int64_t>> types = ScenarioList(s, "lottery.types", ':');
    const std::vector<std::vector<int64_t>> ultimate = ScenarioList(s, "lottery.ultimate", ':');
    DrawCost cost;
    if (type < 0)
        return cost;
    const auto at = [](const std::vector<int64_t>& row, size_t i) { return i < row.size() ? row[i] : 0; };
    if (size_t(type) < types.size()) {
        const std::vector<int64_t>& t = types[size_t(type)];
        cost = {at(t, 0), at(t, 1), uint32_t(at(t, 2))};
    } else if (size_t(type) - types.size() < ultimate.size()) {
        const std::vector<int64_t>& u = ultimate[size_t(type) - types.size()];
        cost = retry ? DrawCost{1, at(u, 5), uint32_t(at(u, 4))} : DrawCost{at(u, 0), at(u, 1), uint32_t(at(u, 4))};
    }
    return cost;
}

// The free draws ("lottery.free": "type:seconds until free:draws used:free now:luck:luck
// maximum"), as records of the second version, with the luck extras when a maximum is given. A
// free draw the connection used is gone until a day later.
LobbyBody FreeLottoInfo(const Scenario& s, const GameClient& client)
{
    constexpr int64_t kNextFreeDraw = 24 * 3600;
    const std::vector<std::vector<int64_t>> free = ScenarioList(s, "lottery.free", ':');
    const int64_t now = int64_t(std::time(nullptr));
    LobbyBody b;
    b.U32(uint32_t(free.size()));
    for (const std::vector<int64_t>& d : free) {
        const auto at = [&d](size_t i) { return i < d.size() ? d[i] : 0; };
        const bool taken = client.freeDrawsTaken.count(at(0)) != 0;
        const bool ready = at(3) != 0 && !taken;
        b.U32(uint32_t(at(0))).I32(2).I64(now + (taken ? kNextFreeDraw : at(1))).U8(ready ? 1 : 0);
        b.U32(uint32_t(at(2) + (taken ? 1 : 0))).U8(0);
        if (at(5) > 0)
            b.U8(1).U32(uint32_t(at(4))).U32(uint32_t(at(5)));
        else
            b.U8(0);
    }
    return b;
}

// A plain type's draw is free while its free draw is ready.
bool FreeDrawReady(const Scenario& s, const GameClient& client, int64_t type)
{
    if (type < 0 || size_t(type) >= ScenarioList(s, "lottery.types", ':').size() ||
        client.freeDrawsTaken.count(type) != 0)
        return false;
    for (const std::vector<int64_t>& d : ScenarioList(s, "lottery.free", ':'))
        if (d.size() > 3 && d[0] == type && d[3] != 0)
            return true;
    return false;
}

// A draw of a type: that type's prize at the tapped chest and, with "lottery.chest_prizes", the
// other chests' prizes in their order; a failure when the scenario says so. A type listed in
// "lottery.lucky" answers that its luck bar was full. A free draw costs nothing and is followed
// by the free draws as they stand after it.
bool GetLotto(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("a");
    const int64_t chest = f.LastNumber();
    f.I32("type");
    const int64_t type = f.LastNumber();
    f.U8("retry");
    const bool retry = f.LastNumber() != 0;
    f.U8("substitute");
    const bool substitute = f.LastNumber() != 0;
    if (!f.Ok())
        return false;
    const DrawCost cost = CostOf(s, type, retry);
    LobbyBody prize;
    if (s.Number("lottery.draw_result") == 0 || !WriteStoreRecord(s, cost.prize, prize)) {
        out.push_back({115, LobbyBody().U8(0).U32(0).bytes()});
        return true;
    }
    const bool free = !retry && !substitute && FreeDrawReady(s, client, type);
    if (free)
        client.freeDrawsTaken.insert(type);
    // Keys are not kept by the accounts here, nor the substitute items: only gold and reefgems
    // are spent.
    if (!free && !substitute && cost.price > 0 && (cost.moneyKind == 1 || cost.moneyKind == 2))
        ChargeMoney(s, client, client.userId, cost.moneyKind == 2, cost.price, out);
    const uint32_t won = cost.prize;
    std::vector<uint32_t> prizes;
    for (const std::vector<int64_t>& other : ScenarioList(s, "lottery.chest_prizes", ':'))
        prizes.push_back(uint32_t(other[0]));
    const size_t at = chest >= 0 && size_t(chest) <= prizes.size() ? size_t(chest) : 0;
    prizes.insert(prizes.begin() + std::ptrdiff_t(at), won);
    LobbyBody b;
    b.U8(1).U32(uint32_t(prizes.size()));
    for (uint32_t id : prizes) {
        LobbyBody record;
        const bool present = WriteStoreRecord(s, id, record);
        b.U32(present ? 1 : 0).Raw(record.bytes().data(), record.bytes().size());
    }
    b.U32(Listed(ScenarioList(s, "lottery.lucky", ':'), type) ? 1 : 0);
    out.push_back({115, b.bytes()});
    if (free)
        out.push_back({232, FreeLottoInfo(s, client).bytes()});
    return true;
}

// A chest's pick: the pair the client waits for ("lottery.pick": "store:item").
bool PickLottoItem(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> pick = ScenarioList(s, "lottery.pick", ':');
    if (pick.empty() || pick[0].size() < 2)
        return true;
    out.push_back({156, LobbyBody().U32(uint32_t(pick[0][0])).U32(uint32_t(pick[0][1])).bytes()});
    return true;
}

bool GetFreeLottoInfo(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    out.push_back({232, FreeLottoInfo(s, client).bytes()});
    return true;
}

const GameRequestRow kLotteryRequests[] = {
    {112, "ASK_LOTTO_INFO", &AskLottoInfo},
    {114, "GET_LOTTO", &GetLotto},
    {149, "PICK_LOTTO_ITEM", &PickLottoItem},
    {231, "GET_FREE_LOTTO_INFO", &GetFreeLottoInfo},
};

} // namespace

LobbyOutcome AnswerLottery(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kLotteryRequests, s, client, opcode, body);
}

} // namespace localserver
