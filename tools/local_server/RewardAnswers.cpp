#include "RewardAnswers.h"

#include "AccountAnswers.h"
#include "GameRequestTable.h"
#include "RequestFields.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The sign-in sheet: one period, a row of seven days, the first `signed` of them signed.
constexpr uint32_t kSheetColumns = 7;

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

LobbyBody SignInSheet(const Scenario& s, uint32_t signedDays)
{
    LobbyBody b;
    // One period (key 1, version 1) with its value and two flag bytes.
    b.U32(1).I32(1).I32(1).U32(signedDays).U32(2).U8(0).U8(0);
    b.U8(1).U32(1).U32(kSheetColumns);
    const std::vector<std::vector<int64_t>> days = ScenarioList(s, "reward.login_days", ':');
    for (uint32_t j = 0; j < kSheetColumns; ++j) {
        b.U8(j < signedDays ? 1 : 0).U8(0).U32(j + 1);
        WriteOptionalStore(s, j < days.size() && !days[j].empty() ? uint32_t(days[j][0]) : 0, b);
    }
    b.U32(kSheetColumns).U32(signedDays);
    b.U32(10).U32(20).U32(30);
    b.U32(signedDays);
    b.U32(0).U32(0).U32(0).U32(0);
    return b;
}

bool TakeLoginReward(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> days = ScenarioList(s, "reward.login_days", ':');
    LobbyBody b;
    b.U32(0).U32(uint32_t(s.Number("reward.login_today"))).U32(uint32_t(days.size()));
    for (size_t k = 0; k < days.size(); ++k) {
        b.U32(uint32_t(k + 1)).U32(0).U32(0).U32(0).U32(0);
        WriteOptionalStore(s, days[k].empty() ? 0 : uint32_t(days[k][0]), b);
    }
    b.U8(0);
    out.push_back({98, b.bytes()});
    return true;
}

bool CheckIn(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("a").I32("b");
    if (!f.Ok())
        return false;
    out.push_back({236, LobbyBody().U8(1).U32(0).bytes()});
    out.push_back({234, SignInSheet(s, 1).bytes()});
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

// The collection: one gallery of two fish races (kind 1) and a stand-alone item of another
// kind, the first race collected, the sources of that race.
constexpr uint32_t kServedGallery = 9001;
constexpr uint32_t kServedGalleryItems[] = {9101, 9102};
constexpr int32_t kServedGalleryRaces[] = {3, 4};
constexpr uint32_t kServedLooseItem = 9201;
constexpr uint64_t kServedCollectedAt = 1765000000;
// The condition kind of a gallery's items, whose records follow.
constexpr int32_t kGalleryItemCondition = 13;

// Three reward slots without goods.
void WriteEmptyRewards(LobbyBody& b)
{
    for (int slot = 0; slot < 3; ++slot)
        b.I32(0).I32(0).I32(0).I32(0);
}

// A whole record's head: present, id, five columns and the condition count.
void WriteRecordHead(LobbyBody& b, uint32_t id, uint32_t conditions)
{
    b.U8(1).U32(id);
    for (int column = 1; column <= 5; ++column)
        b.I32(-1);
    b.U32(conditions);
}

// The four columns after the conditions.
void WriteRecordTail(LobbyBody& b) { b.I32(0).I32(10).I32(0).I32(0); }

// An item: one condition of its kind on its parameter, nothing nested.
void WriteGalleryItem(LobbyBody& b, uint32_t id, int32_t kind, int32_t parameter)
{
    WriteRecordHead(b, id, 1);
    b.I32(kind).I32(parameter).I32(1).I32(0);
    WriteRecordTail(b);
    b.U32(0);
    WriteEmptyRewards(b);
}

void WriteServedGallery(LobbyBody& b)
{
    WriteRecordHead(b, kServedGallery, 2);
    for (uint32_t item : kServedGalleryItems)
        b.I32(kGalleryItemCondition).I32(int32_t(item)).I32(1).I32(0);
    WriteRecordTail(b);
    for (size_t k = 0; k < 2; ++k) {
        b.U32(1);
        WriteGalleryItem(b, kServedGalleryItems[k], 1, kServedGalleryRaces[k]);
    }
    WriteEmptyRewards(b);
}

// The whole list (full) or the progress alone.
bool GetGallery(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("full");
    const bool full = f.LastNumber() != 0;
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U8(full ? 1 : 0);
    if (full) {
        b.U32(1);
        WriteServedGallery(b);
        b.U32(1);
        WriteGalleryItem(b, kServedLooseItem, 2, 5);
    }
    b.U32(1).U32(kServedGalleryItems[0]).I64(int64_t(kServedCollectedAt));
    if (full)
        b.U32(1).U32(kServedGalleryItems[0]).U32(1).U32(0).U32(1).U32(0);
    out.push_back({117, b.bytes()});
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
    {218, "NEWBIE_REWARD_PACKAGE", &NewbieRewardPackage},
    {125, "TAKE_REWARD_SUMMER_EDITION", &TakeRewardSummerEdition},
    {116, "GET_GALLERY", &GetGallery},
    {241, "GET_EXCHANGE_LIST", &GetExchangeList},
};

} // namespace

LobbyOutcome AnswerRewards(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kRewardRequests, s, client, opcode, body);
}

} // namespace localserver
