#include "LotteryAnswers.h"

#include "AccountAnswers.h"
#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "RequestFields.h"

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

// The types ("lottery.types": "price 1:price 2:prize store", comma-separated), each with its one
// prize; no ultimate steps; every type unlocked, without fragments, its free draws unlimited.
bool AskLottoInfo(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("ask");
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> types = ScenarioList(s, "lottery.types", ':');
    LobbyBody b;
    b.U32(uint32_t(s.Number("lottery.shells"))).U32(uint32_t(types.size()));
    for (const std::vector<int64_t>& t : types) {
        b.U32(uint32_t(t[0])).U32(t.size() > 1 ? uint32_t(t[1]) : 0);
        LobbyBody prize;
        const bool one = t.size() > 2 && WritePrize(s, uint32_t(t[2]), prize);
        b.U32(one ? 1 : 0).Raw(prize.bytes().data(), prize.bytes().size());
    }
    b.U32(0).U32(0);
    for (size_t j = 0; j < types.size(); ++j)
        b.U32(0);
    for (size_t j = 0; j < types.size(); ++j)
        b.U32(0).U32(0);
    for (size_t j = 0; j < types.size(); ++j)
        b.U32(0xFFFFFFFFu).U32(0).U8(0);
    out.push_back({113, b.bytes()});
    return true;
}

// A draw of a type: that type's prize, or a failure when the scenario says so.
bool GetLotto(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("a").I32("type");
    const int64_t type = f.LastNumber();
    f.U8("b").U8("c");
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> types = ScenarioList(s, "lottery.types", ':');
    LobbyBody prize;
    const bool won = s.Number("lottery.draw_result") != 0 && type >= 0 && size_t(type) < types.size() &&
                     types[size_t(type)].size() > 2 && WriteStoreRecord(s, uint32_t(types[size_t(type)][2]), prize);
    if (!won) {
        out.push_back({115, LobbyBody().U8(0).U32(0).bytes()});
        return true;
    }
    LobbyBody b;
    b.U8(1).U32(1).U32(1).Raw(prize.bytes().data(), prize.bytes().size()).U32(0);
    out.push_back({115, b.bytes()});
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

// The free draws ("lottery.free": "type:seconds until free:draws used:free now"), as records of
// the second version without extras.
bool GetFreeLottoInfo(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> free = ScenarioList(s, "lottery.free", ':');
    const int64_t now = int64_t(std::time(nullptr));
    LobbyBody b;
    b.U32(uint32_t(free.size()));
    for (const std::vector<int64_t>& d : free) {
        const auto at = [&d](size_t i) { return i < d.size() ? d[i] : 0; };
        b.U32(uint32_t(at(0))).I32(2).I64(now + at(1)).U8(at(3) != 0 ? 1 : 0).U32(uint32_t(at(2))).U8(0).U8(0);
    }
    out.push_back({232, b.bytes()});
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
