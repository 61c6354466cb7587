// The portal's top-up rewards (tiers and the first top-up share one cached reply), taking them,
// the recharge guide and guild logo catalogue (on the calling thread) and the leaderboard rewards.
#include "Game/menu/ReefgemPlusWebService.h"

#include "base/http/JsonRead.h"

namespace {

// The requests of this endpoint by name; what each does on completion is its function.
class GetRechargeInfoTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetFirstRechargeInfoTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetLBRewardsTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

// Set in the status of m_nextRechargeGiftPackage when no package is on offer. It only has to
// differ from 0, the one status getNextRechargeGiftPackage accepts.
constexpr int32_t kNoGiftPackage = 2;

// Shared by the tiers and the first top-up, whose awards have the same form.
std::vector<RechargeRewardItem> ReadAwards(const Json::Value& list)
{
    std::vector<RechargeRewardItem> awards;
    for (unsigned i = 0; i < jsonread::Size(list); ++i) {
        const Json::Value& e = jsonread::Element(list, i);
        RechargeRewardItem item;
        item.type = jsonread::Text(e, "type");
        item.id = jsonread::Int(e, "id");
        item.count = jsonread::Int(e, "count");
        awards.push_back(item);
    }
    return awards;
}

// The two prices stay text as the server wrote them, while the quantities are read as counts with
// kMaxReplyQuantity as their limit.
RechargeInfo ReadTier(const Json::Value& e)
{
    RechargeInfo tier;
    tier.status = jsonread::Int(e, "status");
    tier.level = jsonread::Int(e, "level");
    tier.name = jsonread::Text(e, "name");
    tier.amount_rmb = jsonread::Text(e, "amount_rmb");
    tier.amount_dollar = jsonread::Text(e, "amount_dollar");
    tier.quantity = ReefgemPlusWebService::ReadCount(e, "quantity", ReefgemPlusWebService::kMaxReplyQuantity);
    tier.user_total_reefgem =
        ReefgemPlusWebService::ReadCount(e, "user_total_reefgem", ReefgemPlusWebService::kMaxReplyQuantity);
    tier.awards = ReadAwards(jsonread::Member(e, "awards"));
    return tier;
}

// Used for both rule lists of a leaderboard reward. The rules keep the order of the reply, each
// with its own list of rewards.
std::vector<RewardRule> ReadRules(const Json::Value& list)
{
    std::vector<RewardRule> rules;
    for (unsigned i = 0; i < jsonread::Size(list); ++i) {
        const Json::Value& e = jsonread::Element(list, i);
        RewardRule rule;
        rule.type = jsonread::Int(e, "type");
        rule.value = jsonread::Int(e, "value");
        const Json::Value& rewards = jsonread::Member(e, "rewards");
        for (unsigned k = 0; k < jsonread::Size(rewards); ++k) {
            const Json::Value& r = jsonread::Element(rewards, k);
            // Filled by position, so the order type, id, quantity has to match the declaration of
            // Reward.
            rule.rewards.push_back(Reward{jsonread::Int(r, "type"), jsonread::Int(r, "id"), jsonread::Int(r, "quantity")});
        }
        rules.push_back(rule);
    }
    return rules;
}

} // namespace

std::vector<LBReward> ReefgemPlusWebService::ReadLBRewards(const Json::Value& data)
{
    std::vector<LBReward> rewards;
    // The end time for the whole reply, used for entries that bring none of their own.
    const uint32_t endTime = jsonread::UInt(data, "lb_end_time");
    const Json::Value& list = jsonread::Member(data, "lb_rewards");
    for (unsigned i = 0; i < jsonread::Size(list); ++i) {
        const Json::Value& e = jsonread::Element(list, i);
        LBReward reward;
        const Json::Value& ids = jsonread::Member(e, "lb_ids");
        // One entry can cover several leaderboards, which share its rules and its end time.
        for (unsigned k = 0; k < jsonread::Size(ids); ++k)
            reward.lb_ids.insert(jsonread::Int(jsonread::Element(ids, k)));
        reward.is_last_week = jsonread::Bool(e, "is_last_week");
        // With 1000 for the whole reply, an entry without the member gets 1000 and one that says
        // 2000 keeps 2000. The test is for presence and not for zero, so an entry's own 0 is kept
        // too.
        reward.lb_end_time = jsonread::Has(e, "lb_end_time") ? jsonread::UInt(e, "lb_end_time") : endTime;
        reward.rules = ReadRules(jsonread::Member(e, "rules"));
        reward.rules2 = ReadRules(jsonread::Member(e, "rules2"));
        rewards.push_back(reward);
    }
    return rewards;
}

// Disabled entries are kept in the list; the caller has to look at enabled.
std::vector<RechargeItem> ReefgemPlusWebService::ReadRechargeItems(const Json::Value& data)
{
    std::vector<RechargeItem> items;
    for (unsigned i = 0; i < jsonread::Size(data); ++i) {
        const Json::Value& e = jsonread::Element(data, i);
        RechargeItem item;
        item.type = jsonread::Text(e, "type");
        item.enabled = jsonread::Bool(e, "enabled");
        item.quantity = jsonread::Int(e, "quantity");
        item.islink = jsonread::Bool(e, "islink");
        item.external = jsonread::Bool(e, "external");
        item.url = jsonread::Text(e, "url");
        item.page = jsonread::Text(e, "page");
        item.params = jsonread::Text(e, "params");
        items.push_back(item);
    }
    return items;
}

std::vector<GuildLogo> ReefgemPlusWebService::ReadGuildLogos(const Json::Value& data, CURRENCY_TYPE& currency,
                                                             int& price)
{
    std::vector<GuildLogo> logos;
    const std::string base = jsonread::Text(data, "url_base");
    currency = jsonread::Int(data, "currency_type");
    price = jsonread::Int(data, "price");
    const Json::Value& list = jsonread::Member(data, "logo_list");
    for (unsigned i = 0; i < jsonread::Size(list); ++i) {
        const Json::Value& e = jsonread::Element(list, i);
        GuildLogo logo{jsonread::Text(e, "name"), jsonread::Text(e, "url")};
        // A logo without an address of its own gets the base and its name joined as they are:
        // "logos/" and "a.png" give "logos/a.png". No separator is added, so the base must bring
        // its own.
        if (logo.url.empty())
            logo.url = base + logo.name;
        logos.push_back(logo);
    }
    return logos;
}

HttpRequest ReefgemPlusWebService::ConfigRequest(const char* name, const ParamList* extra)
{
    // Works on a copy, so the caller's list gains no "name" entry and is not needed once the
    // request is built.
    ParamList params = extra ? *extra : ParamList();
    params.set("name", name, true);
    return HttpRequest(getUrl("api/get_config.php", params.toQueryString(true).c_str(), false));
}

// Splits one reply into the first top-up, the entry numbered 0, and the tiers, all the others. As
// a side effect it remembers the first tier with status 0. Entries numbered 0, 1, 2, 3 with
// statuses 1, 1, 0, 0 give three tiers, and number 2 becomes the next gift package.
void ReefgemPlusWebService::processGetRechargeInfoResponse(const Json::Value& data, std::vector<RechargeInfo>& tiers,
                                                           FirstRechargeInfo& first)
{
    // Without this reset a package from an earlier reply would still be handed out when the new
    // one has no tier with status 0. The other fields keep their old values, which is harmless
    // because the status is checked before they are copied.
    m_nextRechargeGiftPackage.status = kNoGiftPackage;
    const Json::Value& entries = jsonread::Member(data, "pay_awards");
    bool packageFound = false;
    for (unsigned i = 0; i < jsonread::Size(entries); ++i) {
        const Json::Value& e = jsonread::Element(entries, i);
        if (jsonread::Int(e, "number") == 0) {
            first.status = jsonread::Int(e, "status");
            first.amount = jsonread::Text(e, "amount");
            first.amount_dollar = jsonread::Text(e, "amount_dollar");
            first.reefgem_quantity = ReadCount(e, "reefgem_quantity", kMaxReplyQuantity);
            const std::vector<RechargeRewardItem> awards = ReadAwards(jsonread::Member(e, "awards"));
            // Awards are appended and tiers is not cleared either, so callers pass in fresh
            // objects, as both completions do.
            first.awards.insert(first.awards.end(), awards.begin(), awards.end());
            continue;
        }
        tiers.push_back(ReadTier(e));
        // The flag keeps the earliest match in the order of the reply; later tiers with status 0
        // do not replace it.
        if (tiers.back().status == 0 && !packageFound) {
            m_nextRechargeGiftPackage = tiers.back();
            packageFound = true;
        }
    }
}

bool ReefgemPlusWebService::getRechargeInfoAsync(RechargeInfoCallback cb, void* user, ParamList* extra)
{
    // A false here means the callback will not be called for this request; the one already in
    // flight answers only its own caller.
    if (existsPendingRequest("recharge_info"))
        return false;
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE, const Json::Value& data) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service)
            return;
        // Released before the callback is looked at, so a null callback does not leave the name
        // pending, and a callback may start a new request.
        service->removePendingRequest("recharge_info");
        if (!cb)
            return;
        std::vector<RechargeInfo> tiers;
        FirstRechargeInfo first;
        // The first top-up is parsed along with the tiers but dropped here;
        // getFirstRechargeInfoAsync does the reverse. Either call therefore also updates the next
        // gift package.
        service->processGetRechargeInfoResponse(data, tiers, first);
        cb(tiers, task.User());
    };
    auto* task = new GetRechargeInfoTask(ConfigRequest("pay_awards2", extra), done, user);
    task->UseCache("recharge_info", m_minCacheTime, m_maxCacheTime);
    return Send(task, "recharge_info");
}

bool ReefgemPlusWebService::getFirstRechargeInfoAsync(FirstRechargeCallback cb, void* user, ParamList* extra)
{
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service || !cb)
            return;
        std::vector<RechargeInfo> tiers;
        FirstRechargeInfo first;
        service->processGetRechargeInfoResponse(data, tiers, first);
        cb(code == KQP_SUCCESS, first, task.User());
    };
    auto* task = new GetFirstRechargeInfoTask(ConfigRequest("pay_awards2", extra), done, user);
    // The same config name and cache key as in getRechargeInfoAsync, so a reply cached by one can
    // serve the other.
    task->UseCache("recharge_info", m_minCacheTime, m_maxCacheTime);
    // Sent without a pending name, so it may overlap with getRechargeInfoAsync. For the same
    // reason the completion must not remove "recharge_info" from the pending requests: that mark
    // belongs to the other call.
    return Send(task, nullptr);
}

bool ReefgemPlusWebService::getNextRechargeGiftPackage(RechargeInfo& out) const
{
    // Asks nothing of the server: the answer comes from the last parsed recharge reply, and out is
    // left untouched when there is no package.
    if (m_nextRechargeGiftPackage.status != 0)
        return false;
    out = m_nextRechargeGiftPackage;
    return true;
}

bool ReefgemPlusWebService::fetchFirstPayAwards(ConfigCallback cb, void* user)
{
    // Taking the reward is an ordinary config request under a fixed name, with no further
    // parameters.
    return getConfigAsync(cb, user, "fetch_first_pay_awards", nullptr);
}

bool ReefgemPlusWebService::fetchPayAwards(ConfigCallback cb, void* user)
{
    return getConfigAsync(cb, user, "fetch_pay_awards", nullptr);
}

bool ReefgemPlusWebService::getRechargeList(std::vector<RechargeItem>& items)
{
    items.clear();
    Json::Value data;
    // Runs on the calling thread and returns only when the request has ended. The list was cleared
    // first, so a failure leaves it empty.
    if (RequestSync(HttpRequest(getUrl("api/recharge_guide.php", nullptr, false)), data) != KQP_SUCCESS)
        return false;
    items = ReadRechargeItems(data);
    return true;
}

bool ReefgemPlusWebService::getGuildLogoList(std::vector<GuildLogo>& logos, CURRENCY_TYPE& currency, int& price)
{
    logos.clear();
    Json::Value data;
    // On failure logos is empty, but currency and price keep the caller's values, as they are
    // written only while the reply is read.
    if (RequestSync(HttpRequest(getUrl("api/guild_logo.php", nullptr, false)), data) != KQP_SUCCESS)
        return false;
    logos = ReadGuildLogos(data, currency, price);
    return true;
}

bool ReefgemPlusWebService::getLBRewardsAsync(LBRewardsCallback cb, void* user)
{
    if (existsPendingRequest("lb_rewards"))
        return false;
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service)
            return;
        // Has to happen on failure too, or the pending check above would refuse the next call.
        service->removePendingRequest("lb_rewards");
        if (cb)
            cb(code, ReadLBRewards(data), task.User());
    };
    // No cache is set up for this request, so each call that is not refused asks the server again.
    return Send(new GetLBRewardsTask(ConfigRequest("get_lb_rewards", nullptr), done, user), "lb_rewards");
}
