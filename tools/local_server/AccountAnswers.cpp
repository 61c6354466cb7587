#include "AccountAnswers.h"

#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "IapAnswers.h"
#include "PlayerRecord.h"
#include "RequestFields.h"
#include "Scenario.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The capacity rules every record carries: start capacity, first and later price, capacity added.
constexpr int32_t kCapacityRules[] = {4, 10, 5, 2};
// A purchase the service took, and one it could not price (a price option the goods lacks).
constexpr int64_t kBuyOk = 0x6000;
constexpr int64_t kBuyUnpriced = 0x6002;
// A goods has at most five price options.
constexpr size_t kMaxPriceOptions = 5;
// The game server's push of a user's currencies (no result field: it answers no request).
constexpr uint16_t kUserInfoUpdate = 0x310C;

// A row of "store.goods": six numbers, then optionally the goods kind, the record's flags and
// further items that make it a suit (at most the record's ten goods).
constexpr size_t kStoreGoodsMaxFields = 8 + 9;

bool IsStoreGoods(const std::vector<int64_t>& g)
{
    return g.size() >= 6 && g.size() <= kStoreGoodsMaxFields;
}

// A goods' row of "store.prices": its id, its discount percent, then each price option's money and
// price; empty when the goods has none (one option of the goods' row, no discount).
std::vector<int64_t> FindStorePrices(const Scenario& s, uint32_t id)
{
    for (const std::vector<int64_t>& p : ScenarioList(s, "store.prices", ':'))
        if (p.size() >= 4 && p.size() % 2 == 0 && (p.size() - 2) / 2 <= kMaxPriceOptions && uint32_t(p[0]) == id)
            return p;
    return {};
}

// The shop's rounding of a percent of a price: truncated after adding 0.4, at least 1.
int64_t PercentOfPrice(int64_t price, int64_t percent)
{
    return std::max<int64_t>(1, int64_t(float(price) * float(percent) / 100.0f + 0.4f));
}

// What a purchase of the goods costs: the option's money and price, the goods' discount on it and a
// coupon's percent (of "store.coupons", "item:percent") on that; false for an option the goods lacks.
bool PurchaseCost(const Scenario& s, const std::vector<int64_t>& goods, int64_t option, uint32_t coupon,
                  int64_t& money, int64_t& price)
{
    const std::vector<int64_t> prices = FindStorePrices(s, uint32_t(goods[1]));
    const int64_t options = prices.empty() ? 1 : int64_t(prices.size() - 2) / 2;
    if (option < 0 || option >= options)
        return false;
    money = prices.empty() ? goods[5] : prices[size_t(2 + 2 * option)];
    price = prices.empty() ? goods[4] : PercentOfPrice(prices[size_t(3 + 2 * option)], prices[1]);
    if (coupon != 0)
        for (const std::vector<int64_t>& c : ScenarioList(s, "store.coupons", ':'))
            if (c.size() == 2 && uint32_t(c[0]) == coupon) {
                price = PercentOfPrice(price, c[1]);
                break;
            }
    return true;
}

// The tutorials the account has done ("account.done_tutorials").
std::vector<int64_t> DoneTutorials(const Scenario& s)
{
    std::vector<int64_t> done;
    for (const std::vector<int64_t>& entry : ScenarioList(s, "account.done_tutorials", ':'))
        if (!entry.empty())
            done.push_back(entry[0]);
    return done;
}

LobbyReply AccountRecord(const std::string& userId, int32_t level, int32_t seat, int32_t team, int32_t keys,
                         int32_t vip, int32_t capacity, int32_t capacityMax, int32_t visit = 0,
                         int32_t bagCapacity = 400, const std::vector<int64_t>& doneTutorials = {})
{
    LobbyBody b;
    b.UserId(userId).I32(level).I32(0).I32(seat).I32(team);
    b.I32(capacity).I32(capacityMax).I32(0);
    b.I32(keys).I32(0).I32(vip).I32(bagCapacity).I32(0);
    b.I32(0).I32(0).I32(visit).U32(0).U32(0).I32(0); // special items, visit setting, lotto pair, online time
    // Saved values: list 0 holds the tutorials done; no pairs, the closing value.
    if (doneTutorials.empty()) {
        b.I32(0);
    } else {
        b.I32(1).I32(0).I32(int32_t(doneTutorials.size()));
        for (int64_t tutorial : doneTutorials)
            b.I32(int32_t(tutorial));
    }
    b.I32(0).I32(0);
    for (int32_t rule : kCapacityRules)
        b.I32(rule);
    b.I32(0).I32(0); // challenge times, trailing entries
    return {102, b.bytes()};
}

// The VIP state: its level, the discount in tenths and the expiry some days from now.
LobbyReply VipRecord(const Scenario& s)
{
    LobbyBody b;
    b.I32(int32_t(s.Number("account.vip"))).I32(0).I32(0).I32(0).I32(0);
    b.I32(int32_t(s.Number("account.vip_discount")));
    b.I64(int64_t(std::time(nullptr)) + 86400 * s.Number("account.vip_days"));
    for (int i = 0; i < 6; ++i) // five unused values and a further one
        b.I32(0);
    b.Str(s.Text("account.vip_text"));
    return {118, b.bytes()};
}

// One owned item (record version 2): its count and prototype id, no text.
// An item record; `endTime` (seconds since the epoch, 0 none) is when a timed bonus ends.
void WriteItem(LobbyBody& b, const std::string& owner, int64_t proto, int64_t count, int64_t endTime)
{
    b.I32(2).UserId(owner).I32(int32_t(count)).I32(int32_t(proto));
    for (int v = 3; v <= 9; ++v)
        b.I32(0);
    b.Str("").I32(0).I32(0);
    b.I64(0).I64(endTime);
}

// The items of a scenario list ("item:count[:seconds left]", comma-separated), replacing the
// member's list.
LobbyReply ItemList(const Scenario& s, const char* key, const std::string& owner)
{
    const std::vector<std::vector<int64_t>> items = ScenarioList(s, key, ':');
    const int64_t now = int64_t(std::time(nullptr));
    LobbyBody b;
    b.UserId(owner).I32(int32_t(items.size())).U8(1);
    for (const std::vector<int64_t>& item : items)
        WriteItem(b, owner, item[0], item.size() > 1 ? item[1] : 1, item.size() > 2 ? now + item[2] : 0);
    return {87, b.bytes()};
}

// Ids of a scenario list as a row list: each id with its reward block.
void RowList(LobbyBody& b, const Scenario& s, const char* key)
{
    const std::vector<std::vector<int64_t>> ids = ScenarioList(s, key, ':');
    b.U32(uint32_t(ids.size()));
    for (const std::vector<int64_t>& id : ids) {
        b.U32(uint32_t(id[0]));
        WriteRewardBlock(s, 0, b);
    }
}

// The progress of the tasks of one group from "account.tasks" ("group/id/done/taken or
// progress[/conditions]", comma-separated): a done task says whether its reward was taken,
// another its progress on each of its conditions (one unless given; a chained newcomer task has
// two, its own and the one before it, which the client needs to link the chain). What the user
// completed or claimed in this run (`claims`, when kept) counts beside the scenario's state.
void ProgressList(LobbyBody& b, const Scenario& s, int64_t group, const TaskClaims* claims, const std::string& userId)
{
    std::vector<std::vector<int64_t>> tasks;
    for (const std::vector<int64_t>& t : ScenarioList(s, "account.tasks", '/'))
        if ((t.size() == 4 || t.size() == 5) && t[0] == group)
            tasks.push_back(t);
    b.U32(uint32_t(tasks.size()));
    for (const std::vector<int64_t>& t : tasks) {
        const uint32_t id = uint32_t(t[1]);
        const bool done = t[2] != 0 || (claims && claims->Completed(userId, id));
        b.U32(id).U8(done ? 1 : 0);
        if (done) {
            const bool taken = (t[2] != 0 && t[3] != 0) || (claims && claims->Claimed(userId, id));
            b.U8(taken ? 1 : 0);
            continue;
        }
        const uint32_t conditions = t.size() == 5 ? uint32_t(std::clamp<int64_t>(t[4], 1, 4)) : 1;
        b.U32(conditions).U32(uint32_t(t[3]));
        for (uint32_t k = 1; k < conditions; ++k)
            b.U32(0);
    }
}

bool GetAccountItems(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    out.push_back(ItemList(s, "account.items", f.LastText()));
    return true;
}

// 1: the whole task state; 0 and a second byte: the update after a fish list (0), or the daily
// task done (1).
bool GetDailyQuest(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("full");
    const bool full = f.Ok() && f.LastNumber() != 0;
    if (f.Ok() && !full)
        f.U8("complete");
    if (!f.Ok())
        return false;
    out.push_back(AccountTaskState(s, client, full));
    return true;
}

// The achievements that lock keys (modes), from "account.mode_locks" ("key:achievement:done").
bool GetModeAchievementLocks(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> locks = ScenarioList(s, "account.mode_locks", ':');
    LobbyBody b;
    b.U32(uint32_t(locks.size()));
    for (const std::vector<int64_t>& lock : locks) {
        const bool done = lock.size() > 2 && lock[2] != 0;
        b.U32(uint32_t(lock[0])).U32(lock.size() > 1 ? uint32_t(lock[1]) : 0);
        if (lock.size() > 1 && lock[1] != 0)
            WriteAchievementState(done, false, b);
    }
    out.push_back({247, b.bytes()});
    return true;
}

bool GetAccountProfile(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("flag");
    if (!f.Ok())
        return false;
    // Three profile values (matches, wins, best score) and no pairs.
    out.push_back({120, LobbyBody()
                            .I32(1)
                            .I32(int32_t(s.Number("account.matches")))
                            .I32(int32_t(s.Number("account.wins")))
                            .I32(0)
                            .I32(0)
                            .bytes()});
    return true;
}

// A page of the shop's tab: the goods of that tab from the first index to the last.
bool GetStoreGoods(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("tab");
    const int64_t tab = f.LastNumber();
    f.I32("first");
    const int64_t first = f.LastNumber();
    f.I32("last");
    const int64_t last = f.LastNumber();
    f.I32("filter");
    if (!f.Ok())
        return false;
    std::vector<uint32_t> ids;
    for (const std::vector<int64_t>& g : ScenarioList(s, "store.goods", ':'))
        if (IsStoreGoods(g) && g[0] == tab)
            ids.push_back(uint32_t(g[1]));
    LobbyBody page;
    int32_t count = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < int64_t(ids.size()); ++i, ++count)
        WriteStoreRecord(s, ids[size_t(i)], page);
    LobbyBody b;
    b.I32(0).I32(int32_t(tab)).I32(int32_t(ids.size())).I32(count).Raw(page.bytes().data(), page.bytes().size());
    out.push_back({85, b.bytes()});
    return true;
}

// The shop's goods row of that store id; empty when there is none.
std::vector<int64_t> FindStoreGoods(const Scenario& s, uint32_t id)
{
    for (const std::vector<int64_t>& g : ScenarioList(s, "store.goods", ':'))
        if (IsStoreGoods(g) && uint32_t(g[1]) == id)
            return g;
    return {};
}

} // namespace

void ChargeMoney(const Scenario& s, GameClient& client, const std::string& userId, bool gold, int64_t price,
                 std::vector<LobbyReply>& out)
{
    (gold ? client.goldSpent : client.reefgemsSpent) += price;
    const int64_t reefgems = ReefgemTotal(s, client.ledger, client.userId) - client.reefgemsSpent;
    const int64_t golds = GoldTotal(s, client.ledger, client.userId) - client.goldSpent;
    out.push_back({kUserInfoUpdate, LobbyBody()
                                        .UserId(userId)
                                        .U32(uint32_t(std::max<int64_t>(reefgems, 0)))
                                        .U32(uint32_t(std::max<int64_t>(golds, 0)))
                                        .U32(0)
                                        .Str("")
                                        .bytes()});
}

namespace {

// A purchase: the scenario's result for it. A purchase taken of a known goods charges the price of
// the option bought, with the goods' discount and the coupon's percent (gold when its money is 0,
// reefgems otherwise), which the currency update reports, and gives its item as a new one (count 0)
// before the result. An option the goods lacks is refused.
bool BuyAccountItem(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("buyer");
    const std::string buyer = f.LastText();
    f.U32("store");
    const uint32_t store = uint32_t(f.LastNumber());
    f.I32("option");
    const int64_t option = f.LastNumber();
    f.U32("discount").U32("extra");
    const uint32_t coupon = uint32_t(f.LastNumber());
    if (!f.Ok())
        return false;
    int64_t result = s.Number("account.buy_result");
    const std::vector<int64_t> goods = FindStoreGoods(s, store);
    int64_t money = 0, price = 0;
    if (result == kBuyOk && !goods.empty() && !PurchaseCost(s, goods, option, coupon, money, price))
        result = kBuyUnpriced;
    if (result == kBuyOk && !goods.empty()) {
        ChargeMoney(s, client, buyer, money == 0, price, out);
        LobbyBody items;
        items.UserId(buyer).I32(1).U8(0);
        WriteItem(items, buyer, goods[2], 0, 0);
        out.push_back({87, items.bytes()});
    }
    out.push_back({89, LobbyBody().I32(int32_t(result)).bytes()});
    return true;
}

// The account's contests: the scenario's count, each with its round values and two texts in the
// language slot asked for, starting an hour from now and ending a day later.
// A saved value of the account (a tutorial done goes to list 0): the account's change comes back.
bool SaveLoadSave(const Scenario&, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("kind");
    const int64_t kind = f.LastNumber();
    f.I32("value");
    if (!f.Ok())
        return false;
    out.push_back({190, LobbyBody().UserId(client.userId).I32(int32_t(kind)).I32(int32_t(f.LastNumber())).I32(0).bytes()});
    return true;
}

// "id:kind:mode:group:start:end" entries, the times in seconds from now (a running contest starts
// at 0); each contest pays 200 gold and 30 medals to the winner and 10 medals to the loser.
bool ContestList(const Scenario& s, int32_t slot, std::vector<LobbyReply>& out)
{
    static const char* const kNames[] = {"Guild Derby", "Reef Sprint", "Night Hunt", "Trio Cup"};
    std::vector<std::vector<int64_t>> contests;
    for (const std::vector<int64_t>& e : ScenarioList(s, "account.contest_list", ':'))
        if (e.size() == 6)
            contests.push_back(e);
    LobbyBody b;
    b.I32(int32_t(contests.size()));
    for (size_t i = 0; i < contests.size(); ++i) {
        const std::vector<int64_t>& e = contests[i];
        // Match id, a value, sort key, mode, group and tie key.
        b.I32(int32_t(e[0])).I32(0).I32(int32_t(100 - i)).I32(int32_t(e[2])).I32(int32_t(e[3])).I32(int32_t(i));
        for (int v = 0; v < 29; ++v)
            b.I32(v == 9 ? 200 : v == 12 ? 30 : v == 22 ? 10 : 0);
        const std::string name = kNames[std::min(i, std::size(kNames) - 1)];
        b.I32(int32_t(e[1])).I32(slot).Str(name).Str(name + " series").I32(1);
    }
    for (const std::vector<int64_t>& e : contests)
        b.U32(uint32_t(e[4]));
    for (const std::vector<int64_t>& e : contests)
        b.U32(uint32_t(e[5]));
    out.push_back({162, b.bytes()});
    return true;
}

bool GetMatchInfo(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("language");
    if (!f.Ok())
        return false;
    const int32_t slot = int32_t(f.LastNumber());
    if (!s.Text("account.contest_list").empty())
        return ContestList(s, slot, out);
    const int32_t count = int32_t(s.Number("account.contests"));
    const std::vector<std::vector<int64_t>> kinds = ScenarioList(s, "account.contest_kind", ':');
    LobbyBody b;
    b.I32(count);
    for (int32_t i = 0; i < count; ++i) {
        for (int v = 1; v <= 6; ++v)
            b.I32(100 * (i + 1) + v);
        for (int v = 1; v <= 29; ++v)
            b.I32(v);
        // The contest's own kind; the list's last one serves the contests past its end.
        const int32_t kind = kinds.empty() ? 0 : int32_t(kinds[std::min(size_t(i), kinds.size() - 1)][0]);
        b.I32(kind).I32(slot).Str("contest " + std::to_string(i + 1)).Str("rules").I32(8);
    }
    for (int32_t i = 0; i < count; ++i)
        b.U32(3600);
    for (int32_t i = 0; i < count; ++i)
        b.U32(3600 + 86400);
    out.push_back({162, b.bytes()});
    return true;
}

const GameRequestRow kAccountRequests[] = {
    {84, "GET_STORE_GOODS", &GetStoreGoods},
    {86, "GET_ACCOUNT_ITEMS", &GetAccountItems},
    {88, "BUY_ACCOUNT_ITEM", &BuyAccountItem},
    {104, "GET_DAILY_QUEST", &GetDailyQuest},
    {119, "GET_ACCOUNT_PROFILE", &GetAccountProfile},
    {161, "GET_MATCH_INFO", &GetMatchInfo},
    {163, "SAVE_LOAD_SAVE", &SaveLoadSave},
    {246, "GET_MODE_ACH_LOCK_LIST", &GetModeAchievementLocks},
};

} // namespace

bool WriteStoreRecord(const Scenario& s, uint32_t id, LobbyBody& b)
{
    for (const std::vector<int64_t>& g : ScenarioList(s, "store.goods", ':')) {
        if (!IsStoreGoods(g) || uint32_t(g[1]) != id)
            continue;
        const int32_t kind = g.size() >= 7 ? int32_t(g[6]) : 0;
        const uint32_t flags = g.size() >= 8 ? uint32_t(g[7]) : 0;
        const size_t extra = g.size() > 8 ? g.size() - 8 : 0;
        b.I32(1).U32(id).U32(uint32_t(1 + extra)).I32(int32_t(id));
        b.I32(kind).I32(int32_t(g[2])).I32(int32_t(g[3]));
        // A suit's further items, one of each, of the first item's kind.
        for (size_t k = 8; k < g.size(); ++k)
            b.I32(kind).I32(int32_t(g[k])).I32(1);
        const std::vector<int64_t> prices = FindStorePrices(s, id);
        if (prices.empty()) {
            b.U32(0).Str("").U32(flags).U32(1).U32(100).U32(0);
            b.I32(int32_t(g[5])).U32(uint32_t(g[4])).U32(0);
            return true;
        }
        b.U32(0).Str("").U32(flags).U32(uint32_t(prices.size() - 2) / 2).U32(uint32_t(prices[1])).U32(0);
        for (size_t k = 2; k + 1 < prices.size(); k += 2)
            b.I32(int32_t(prices[k])).U32(uint32_t(prices[k + 1])).U32(0);
        return true;
    }
    return false;
}

void WriteRewardBlock(const Scenario& s, uint32_t goods, LobbyBody& b)
{
    LobbyBody store;
    const bool known = goods != 0 && WriteStoreRecord(s, goods, store);
    if (known)
        b.U32(goods).Raw(store.bytes().data(), store.bytes().size());
    // A slot without goods: its kind, id and amount, all 0.
    for (int slot = known ? 1 : 0; slot < 3; ++slot)
        b.U32(0).U32(0).U32(0).U32(0);
}

void WriteAchievementState(bool done, bool taken, LobbyBody& b)
{
    b.U8(1).U8(done ? 1 : 0);
    if (done)
        b.U8(taken ? 1 : 0);
}

void AccountAfterFishList(const Scenario& s, const std::string& userId, std::vector<LobbyReply>& out,
                          const PurchaseLedger* ledger)
{
    if (s.Number("account.record") == 0)
        return;
    out.push_back(AccountRecord(userId, SavedPlayerLevel(s, ledger, userId).level, int32_t(s.Number("account.seat")),
                                int32_t(s.Number("account.team")),
                                int32_t(s.Number("account.keys")),
                                int32_t(s.Number("account.vip")), int32_t(s.Number("account.capacity")),
                                int32_t(s.Number("account.capacity_max")), int32_t(s.Number("account.visit")),
                                int32_t(s.Number("account.bag_capacity")), DoneTutorials(s)));
    if (s.Number("account.vip") >= 0)
        out.push_back(VipRecord(s));
}

void OtherMemberAccount(const Scenario& s, const std::string& userId, std::vector<LobbyReply>& out)
{
    out.push_back(AccountRecord(userId, int32_t(s.Number("account.other_level")),
                                int32_t(s.Number("account.other_seat")), int32_t(s.Number("account.other_team")), int32_t(s.Number("account.other_keys")),
                                -1, int32_t(s.Number("account.other_capacity")),
                                int32_t(s.Number("account.capacity_max"))));
    out.push_back(ItemList(s, "account.other_items", userId));
}

void ExtraMemberAccount(const Scenario& s, const std::string& userId, int32_t seat, int32_t team,
                        std::vector<LobbyReply>& out)
{
    out.push_back(AccountRecord(userId, int32_t(s.Number("account.other_level")), seat, team,
                                int32_t(s.Number("account.other_keys")), -1, int32_t(s.Number("account.other_capacity")),
                                int32_t(s.Number("account.capacity_max"))));
}

LobbyReply AccountTaskState(const Scenario& s, const GameClient& client, bool full)
{
    LobbyBody b;
    b.U8(full ? 1 : 0).U32(uint32_t(s.Number("account.daily_done"))).U8(0);
    if (!full) {
        for (int64_t group : {4, 3, 101})
            ProgressList(b, s, group, client.claims, client.userId);
        return {105, b.bytes()};
    }
    RowList(b, s, "account.daily_tasks");
    ProgressList(b, s, 4, client.claims, client.userId);
    ProgressList(b, s, 3, client.claims, client.userId);
    b.U32(0).U32(0); // no rewards of groups 3 and 4 beyond the table's
    RowList(b, s, "account.challenges");
    ProgressList(b, s, 101, client.claims, client.userId);
    b.U32(0);
    return {105, b.bytes()};
}

LobbyOutcome AnswerAccount(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kAccountRequests, s, client, opcode, body);
}

} // namespace localserver
