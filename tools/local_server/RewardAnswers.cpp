#include "RewardAnswers.h"

#include "AccountAnswers.h"
#include "GameServerAnswers.h"
#include "GameRequestTable.h"
#include "RequestFields.h"
#include "GalleryAnswers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// A flag word followed, when the store is known, by its record.
void WriteOptionalStore(const Scenario& s, uint32_t store, LobbyBody& b)
{
    LobbyBody record;
    if (store == 0 || !WriteStoreRecord(s, store, record)) {
        b.U32(0);
        return;
    }
    b.U32(1).Raw(record.bytes().data(), record.bytes().size());
}

// The sign-in calendar of "reward.signin" ("length:today:month:start day:end month:end day"):
// every day before today signed with kind 0 but every third one, today signed once asked for.
// Each kind has a row of five cumulative rewards; a reward is ready once its days are signed.
constexpr uint32_t kSheetRows = 2;
constexpr uint32_t kSheetColumns = 5;
constexpr uint32_t kSheetDays[kSheetRows][kSheetColumns] = {{3, 7, 14, 21, 28}, {2, 5, 10, 15, 20}};
// Base price, price per day back and make-up limit of each kind (-1: none).
constexpr int32_t kSheetCosts[kSheetRows][3] = {{10, 5, 3}, {20, 10, -1}};

struct Calendar {
    int64_t length = 30, today = 12, month = 4, startDay = 1, endMonth = 4, endDay = 30;
};

Calendar ScenarioCalendar(const Scenario& s)
{
    Calendar c;
    const std::vector<std::vector<int64_t>> rows = ScenarioList(s, "reward.signin", ':');
    if (rows.empty() || rows[0].size() != 6)
        return c;
    const std::vector<int64_t>& v = rows[0];
    c.length = std::clamp<int64_t>(v[0], 1, 32);
    c.today = v[1];
    c.month = v[2];
    c.startDay = v[3];
    c.endMonth = v[4];
    c.endDay = v[5];
    return c;
}

bool SignedDay(const Calendar& c, int64_t day, bool signedToday)
{
    return day == c.today ? signedToday : day < c.today && day % 3 != 0;
}

LobbyBody SignInSheet(const Scenario& s, bool signedToday)
{
    const Calendar c = ScenarioCalendar(s);
    LobbyBody b;
    // Each day (version 1) with its value and two flag bytes: kind 0, kind 1.
    b.U32(uint32_t(c.length));
    uint32_t signedDays = 0;
    for (int64_t day = 1; day <= c.length; ++day) {
        const bool signedKind0 = SignedDay(c, day, signedToday);
        signedDays += signedKind0;
        b.I32(int32_t(day)).I32(1).U32(0).U32(2).U8(signedKind0 ? 1 : 0).U8(0);
    }
    const std::vector<std::vector<int64_t>> goods = ScenarioList(s, "reward.login_days", ':');
    b.U8(1).U32(kSheetRows).U32(kSheetColumns);
    for (uint32_t row = 0; row < kSheetRows; ++row)
        for (uint32_t column = 0; column < kSheetColumns; ++column) {
            const bool ready = row == 0 && signedDays >= kSheetDays[row][column];
            b.U8(ready ? 1 : 0).U8(0).U32(kSheetDays[row][column]);
            const size_t pick = column % (goods.empty() ? 1 : goods.size());
            WriteOptionalStore(s, pick < goods.size() && !goods[pick].empty() ? uint32_t(goods[pick][0]) : 0, b);
        }
    b.U32(uint32_t(c.today)).U32(uint32_t(c.month));
    for (const auto& cost : kSheetCosts)
        b.I32(cost[0]).I32(cost[1]).I32(cost[2]);
    // Make-ups used by each kind.
    b.U32(0).U32(0);
    b.U32(uint32_t(c.month)).U32(uint32_t(c.startDay)).U32(uint32_t(c.endMonth)).U32(uint32_t(c.endDay));
    return b;
}

LobbyBody LoginRewardState(const Scenario& s, bool taken)
{
    const std::vector<std::vector<int64_t>> days = ScenarioList(s, "reward.login_days", ':');
    LobbyBody b;
    b.U32(0).U32(uint32_t(s.Number("reward.login_today"))).U32(uint32_t(days.size()));
    for (size_t k = 0; k < days.size(); ++k) {
        const uint32_t store = days[k].empty() ? 0 : uint32_t(days[k][0]);
        // An item day when the day names a store, else gold growing by the day.
        b.U32(store ? 1 : 2).U32(1).U32(uint32_t(100 * (k + 1))).U32(0).U32(0);
        WriteOptionalStore(s, store, b);
    }
    b.U8(taken ? 1 : 0);
    return b;
}

bool TakeLoginReward(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    out.push_back({98, LoginRewardState(s, true).bytes()});
    return true;
}

bool CheckIn(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("kind").I32("day");
    if (!f.Ok())
        return false;
    out.push_back({236, LobbyBody().U8(1).U32(0).bytes()});
    out.push_back({234, SignInSheet(s, true).bytes()});
    return true;
}

// The online time is checked: the online task of "reward.online_task" is completed (2372).
bool CheckOnlineTime(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const int64_t task = s.Number("reward.online_task");
    if (task == 0)
        return true;
    LobbyBody b;
    b.UserId(client.userId).I64(s.Number("game.character_guid")).U32(uint32_t(task));
    WriteRewardBlock(s, 0, b);
    out.push_back({2372, b.bytes()});
    return true;
}

bool TakeCheckInReward(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("a").I32("b");
    if (!f.Ok())
        return false;
    out.push_back({238, LobbyBody().U8(1).U32(0).U32(0).bytes()});
    return true;
}

// A newcomer package's goods row ("store:kind:goods id:count:extra"): one goods entry, and the
// extra value the items show as their bonus in the third value of the first price.
void WriteNewbieGoods(const std::vector<int64_t>& g, LobbyBody& b)
{
    const auto at = [&g](size_t i) { return int32_t(i < g.size() ? g[i] : 0); };
    b.U32(1).I32(1).U32(uint32_t(at(0))).U32(1).I32(at(0));
    b.I32(at(1)).I32(at(2)).I32(at(3));
    b.U32(0).Str("").U32(0).U32(1).U32(100).U32(0);
    b.I32(0).U32(0).U32(uint32_t(at(4)));
}

// -1 lists the packages, each with the scenario's newcomer goods; a package's id collects its
// goods, once, answered with the package's position in the list (the requested value when no
// package has that id).
bool NewbieRewardPackage(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("id");
    const int64_t id = f.LastNumber();
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> packages = ScenarioList(s, "reward.newbie", ':');
    const std::vector<std::vector<int64_t>> goods = ScenarioList(s, "reward.newbie_goods", ':');
    const auto at = [](const std::vector<int64_t>& p, size_t i) { return uint32_t(i < p.size() ? p[i] : 0); };
    int64_t index = id == -1 ? -1 : int64_t(packages.size());
    for (size_t k = 0; id != -1 && k < packages.size(); ++k)
        if (int64_t(at(packages[k], 0)) == id) {
            index = int64_t(k);
            break;
        }
    LobbyBody b;
    b.I32(int32_t(size_t(index) < packages.size() ? index : id));
    if (id == -1) {
        b.U32(uint32_t(packages.size()));
        for (const std::vector<int64_t>& p : packages) {
            b.U32(at(p, 0)).U32(at(p, 1)).U32(at(p, 2)).U32(at(p, 3)).U32(uint32_t(goods.size()));
            for (const std::vector<int64_t>& g : goods)
                WriteNewbieGoods(g, b);
        }
    } else if (index >= 0 && size_t(index) < packages.size() && at(packages[size_t(index)], 3) == 0 &&
               !goods.empty()) {
        b.U8(1).U32(uint32_t(goods.size()));
        for (const std::vector<int64_t>& g : goods)
            b.U8(1).U32(at(g, 0));
    } else {
        b.U8(0).U32(61443);
    }
    out.push_back({219, b.bytes()});
    return true;
}

bool TakeRewardSummerEdition(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.Str("channel");
    if (!f.Ok())
        return false;
    const uint32_t id = uint32_t(s.Number("reward.seasonal"));
    LobbyBody b;
    b.U32(id);
    if (id != 0) {
        // Three reward slots given by their columns: 500 gold in the first, the others empty.
        b.I32(0).I32(1).I32(500).I32(0);
        for (int slot = 1; slot < 3; ++slot)
            b.I32(0).I32(0).I32(0).I32(0);
        b.Str(s.Text("reward.seasonal_text"));
    }
    out.push_back({126, b.bytes()});
    return true;
}

bool GetExchangeList(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> recipes = ScenarioList(s, "exchange.recipes", ':');
    LobbyBody b;
    b.U32(uint32_t(recipes.size()));
    for (const std::vector<int64_t>& r : recipes)
        b.U32(uint32_t(r.empty() ? 0 : r[0])).U32(uint32_t(r.size() > 1 ? r[1] : 0));
    b.U32(0);
    out.push_back({242, b.bytes()});
    return true;
}

const GameRequestRow kRewardRequests[] = {
    {159, "TAKE_LOGIN_REWARD", &TakeLoginReward},
    {235, "CHECK_IN", &CheckIn},
    {237, "TAKE_CHECK_IN_REWARD", &TakeCheckInReward},
    {160, "CHECK_ONLINE_TIME", &CheckOnlineTime},
    {218, "NEWBIE_REWARD_PACKAGE", &NewbieRewardPackage},
    {125, "TAKE_REWARD_SUMMER_EDITION", &TakeRewardSummerEdition},
    {116, "GET_GALLERY", &GetGallery},
    {241, "GET_EXCHANGE_LIST", &GetExchangeList},
};

} // namespace

void RewardsAtLogin(const Scenario& s, std::vector<LobbyReply>& out)
{
    if (s.Number("reward.at_login") == 0)
        return;
    out.push_back({98, LoginRewardState(s, false).bytes()});
    out.push_back({234, SignInSheet(s, false).bytes()});
}

LobbyOutcome AnswerRewards(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kRewardRequests, s, client, opcode, body);
}

} // namespace localserver
