// The portal's top-up, guild logo and leaderboard endpoints through the real HTTP client: the
// tiers and the next gift package, one cached reply for both top-up calls, the recharge guide's
// defaults, logo addresses and the leaderboard rewards' ids and end times.
#include "WebPortalFixture.h"
#include "base/http/JsonRead.h"

#include "Game/game/Game.h"
#include "Game/menu/DlgRechargeGift.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using webportal::WebPortalTest;

// The count tells an answer without tiers from no answer at all, which the failure case relies on.
struct TiersSeen {
    int calls = 0;
    std::vector<RechargeInfo> tiers;
};

void RecordTiers(const std::vector<RechargeInfo>& tiers, void* user)
{
    auto* seen = static_cast<TiersSeen*>(user);
    ++seen->calls;
    seen->tiers = tiers;
}

struct FirstSeen {
    int calls = 0;
    bool ok = false;
    FirstRechargeInfo info;
};

// Keeps the success flag next to the info, since the info alone could be a default one.
void RecordFirst(bool ok, const FirstRechargeInfo& info, void* user)
{
    auto* seen = static_cast<FirstSeen*>(user);
    ++seen->calls;
    seen->ok = ok;
    seen->info = info;
}

// The code starts at -1 so that a recorded 0 must have come from the callback.
struct RewardsSeen {
    int calls = 0;
    int code = -1;
    std::vector<LBReward> rewards;
};

void RecordRewards(KQP_ERROR_CODE code, const std::vector<LBReward>& rewards, void* user)
{
    auto* seen = static_cast<RewardsSeen*>(user);
    ++seen->calls;
    seen->code = code;
    seen->rewards = rewards;
}

// Builds one entry of the pay_awards list. The quantity and the award id are texts and the amount
// is a number, while the tests expect 60, 4 and "6", so the conversions are covered both ways. The
// name goes in unescaped and must not contain quotes or backslashes.
std::string Tier(int number, int status, const char* name)
{
    return R"({"number":)" + std::to_string(number) + R"(,"status":)" + std::to_string(status) + R"(,"name":")" +
           name + R"(","level":2,"amount_rmb":6,"quantity":"60","awards":[{"type":"gem","id":"4","count":2}]})";
}

class WebPortalRechargeTest : public WebPortalTest {
protected:
    // Asks for the tiers and waits, so the local record is still alive when the callback writes to
    // it. It expects the request to be accepted and must not be used while another one for the
    // tiers is in flight.
    TiersSeen Tiers()
    {
        TiersSeen seen;
        EXPECT_TRUE(web->getRechargeInfoAsync(&RecordTiers, &seen, nullptr));
        EXPECT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
        return seen;
    }
    // Takes the entries already joined by commas. Dropping the cache is what makes the new answer
    // count: otherwise the next call would be served the previous reply.
    void AnswerPayAwards(const std::string& entries)
    {
        portal.Answer("api/get_config.php", R"({"result":0,"data":{"pay_awards":[)" + entries + "]}}");
        web->removeCache("recharge_info", true);
    }
};

TEST_F(WebPortalRechargeTest, TheFirstTierOfStatusZeroIsTheNextGiftPackage)
{
    RechargeInfo package;
    // The package is derived from a tiers reply, so before the first one there is nothing to hand
    // out.
    EXPECT_FALSE(web->getNextRechargeGiftPackage(package)) << "a package before any reply";
    // In the first case "b" wins over "c" because it comes first, and "a" is passed over for its
    // status 1. In the second neither 1 nor 3 qualifies. An entry numbered 0, as number or text,
    // is the first top-up and not a tier, so the third case has no tiers and the fourth has one.
    const struct {
        std::string entries;
        size_t tiers;
        const char* package; // its name, or null for none
    } cases[] = {
        {Tier(1, 1, "a") + "," + Tier(2, 0, "b") + "," + Tier(3, 0, "c"), 3, "b"},
        {Tier(1, 1, "a") + "," + Tier(2, 3, "b"), 2, nullptr},
        {R"({"number":"0","status":1,"amount":"6","reefgem_quantity":60})", 0, nullptr},
        {Tier(1, 0, "a") + R"(,{"number":0,"amount":"6","awards":[{"type":"gem","id":1,"count":1}]})", 1, "a"},
    };
    for (const auto& c : cases) {
        AnswerPayAwards(c.entries);
        // The tiers must be in before the package is asked for, because the package call answers
        // at once from the last reply.
        const TiersSeen seen = Tiers();
        EXPECT_EQ(c.tiers, seen.tiers.size()) << c.entries;
        EXPECT_EQ(c.package != nullptr, web->getNextRechargeGiftPackage(package)) << c.entries;
        // The package variable is shared by the rounds and may still hold an earlier one, so its
        // fields are checked only where a package is expected.
        if (c.package) {
            EXPECT_EQ(c.package, package.name);
            ASSERT_EQ(1u, package.awards.size());
            EXPECT_EQ(4, package.awards[0].id);
            EXPECT_EQ(60, package.quantity);
            EXPECT_EQ("6", package.amount_rmb);
        }
    }
    // The first top-up entry after the tiers is still the first top-up's.
    FirstSeen first;
    // Uses the reply of the last case, where the entry numbered 0 follows tier "a".
    EXPECT_TRUE(web->getFirstRechargeInfoAsync(&RecordFirst, &first, nullptr));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return first.calls > 0; }));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ("6", first.info.amount);
    ASSERT_EQ(1u, first.info.awards.size());
    // A failure: no tiers and no package.
    portal.Answer("api/get_config.php", "{}", 500);
    web->removeCache("recharge_info", true);
    EXPECT_TRUE(Tiers().tiers.empty());
    // The last successful reply offered "a"; the failure must withdraw it and not leave the old
    // offer standing.
    EXPECT_FALSE(web->getNextRechargeGiftPackage(package));
}

// The screens subtract the player's total from a tier's quantity: both come in between none and
// a billion, whatever the reply says.
TEST_F(WebPortalRechargeTest, ATiersQuantitiesAreHeldSoThatTheScreensCanSubtractThem)
{
    // The extremes of a 32-bit int: subtracting the lowest value from the highest would overflow.
    // With both held between 0 and 1000000000 the difference stays within a billion either way and
    // fits.
    const std::string body = R"({"pay_awards":[{"number":1,"quantity":2147483647,"user_total_reefgem":-2147483648},)"
                             R"({"number":2,"quantity":"600","user_total_reefgem":"250"},)"
                             R"({"number":0,"reefgem_quantity":-7}]})";
    Json::Value data;
    ASSERT_TRUE(jsonread::ParseObject(body.data(), body.data() + body.size(), data));
    std::vector<RechargeInfo> tiers;
    FirstRechargeInfo first;
    // The parsed data goes straight into the reader, so this test needs neither a request nor a
    // pumped queue.
    web->processGetRechargeInfoResponse(data, tiers, first);
    ASSERT_EQ(2u, tiers.size());
    EXPECT_EQ(1000000000, tiers[0].quantity);
    EXPECT_EQ(0, tiers[0].user_total_reefgem);
    EXPECT_EQ(600, tiers[1].quantity);
    EXPECT_EQ(250, tiers[1].user_total_reefgem);
    // The first top-up's quantity has the same lower bound: -7 becomes 0.
    EXPECT_EQ(0, first.reefgem_quantity);
}

// Another account's data: the rewards centre's tiers and the first top-up offer are asked for
// again and reach the portal's mailbox; without those screens the portal is not asked.
TEST_F(WebPortalRechargeTest, AnAccountReloadAsksForTheTiersAndTheFirstTopUp)
{
    // Both the tier and the first top-up have status 0, so one reply can mark the mailbox's tier
    // and its offer as new.
    AnswerPayAwards(Tier(1, 0, "a") + R"(,{"number":0,"status":0,"amount":"6","reefgem_quantity":60})");
    session->m_sendTap = [](const INetPacket&) {};
    Game game(nullptr, nullptr);
    // The game brings its own queue: the replies are pumped from this one.
    testkit::GameThreadQueue frames;
    WebServiceData* mailbox = WebServiceData::newInstance();
    CGM* cgm = CGM::newInstance();
    // The reload without the two screens has to come first: once they are set, a reload does ask
    // the portal.
    game.ResetDependAccountData();
    EXPECT_TRUE(portal.RequestsTo("api/get_config.php", 1, 300).empty());

    cgm->SetDlg(CGM::DLG_REWARD, new DlgReward(cgm, "reward"));
    cgm->SetDlg(CGM::DLG_RECHARGE_GIFT, new DlgRechargeGift(cgm, "gift"));
    game.ResetDependAccountData();
    // The tiers and the first top-up arrive through separate callbacks, so both marks are awaited
    // before the mailbox is read.
    EXPECT_TRUE(frames.PumpUntil([&] { return mailbox->IsTierNew() && mailbox->IsOfferNew(); }));
    EXPECT_EQ(60, mailbox->GetFirstRecharge().reefgem_quantity);
    EXPECT_FALSE(portal.RequestsTo("api/get_config.php").empty());
    // The singletons go in reverse order of their creation, so that later tests do not meet this
    // one's dialogs and mailbox.
    testkit::DropSingleton<CGM>();
    testkit::DropSingleton<WebServiceData>();
}

TEST_F(WebPortalRechargeTest, BothTopUpCallsShareOneCachedReplyAndTheTiersAreOneInFlight)
{
    portal.http.Route("/plus/api/get_config.php", [](const testkit::HttpRequestSeen&) {
        testkit::HttpReply reply = testkit::HttpReply::Json(R"({"result":0,"data":{"pay_awards":[]}})");
        // Holds the replies back so that the calls below overlap. With an instant answer the later
        // ones might find a cached reply, and the request count would change.
        reply.delayMS = 100;
        return reply;
    });
    FirstSeen a, b;
    EXPECT_TRUE(web->getFirstRechargeInfoAsync(&RecordFirst, &a, nullptr));
    EXPECT_TRUE(web->getFirstRechargeInfoAsync(&RecordFirst, &b, nullptr)) << "the first top-up is never refused";
    TiersSeen tiers, refused;
    EXPECT_TRUE(web->getRechargeInfoAsync(&RecordTiers, &tiers, nullptr));
    // The tiers allow one request at a time, while two first top-up calls may overlap, as the pair
    // above shows.
    EXPECT_FALSE(web->getRechargeInfoAsync(&RecordTiers, &refused, nullptr));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return a.calls && b.calls && tiers.calls; }));
    // Two requests for the first top-up and one for the tiers; the refused call sent nothing.
    EXPECT_EQ(3u, portal.RequestsTo("api/get_config.php").size());
    EXPECT_EQ(0, refused.calls);
    // Now cached: both answer at the next frame without a request.
    Tiers();
    // The tiers just before and this first top-up are both served from the cache, so the count
    // stays at 3.
    FirstSeen cached;
    web->getFirstRechargeInfoAsync(&RecordFirst, &cached, nullptr);
    ASSERT_TRUE(gameThread.PumpUntil([&] { return cached.calls > 0; }));
    EXPECT_EQ(3u, portal.RequestsTo("api/get_config.php").size());
    // The address asks for "pay_awards2" while the list in the reply is called "pay_awards"; the
    // two names are not interchangeable.
    EXPECT_NE(std::string::npos, portal.RequestsTo("api/get_config.php")[0].query.find("&name=pay_awards2&webhost="));
}

TEST_F(WebPortalRechargeTest, TheGuideAndTheLogosOnTheCallingThread)
{
    // The first entry gives just a type and a numeric "enabled", so its other fields must come out
    // as defaults: quantity 0, no link, empty address. The second mixes booleans, a number and a
    // numeric text.
    portal.Answer("api/recharge_guide.php",
                  R"({"result":0,"data":[{"type":"offer","enabled":1},{"type":"link","enabled":true,"quantity":"5",)"
                  R"("islink":true,"external":1,"url":"http://x/","page":"p","params":"a=1"}]})");
    std::vector<RechargeItem> items;
    // Answers before it returns, so no queue is pumped in this test.
    ASSERT_TRUE(web->getRechargeList(items));
    ASSERT_EQ(2u, items.size());
    EXPECT_TRUE(items[0].enabled);
    EXPECT_EQ(0, items[0].quantity);
    EXPECT_FALSE(items[0].islink);
    EXPECT_EQ("", items[0].url);
    EXPECT_EQ(5, items[1].quantity);
    EXPECT_TRUE(items[1].external);
    EXPECT_EQ("a=1", items[1].params);
    portal.Answer("api/recharge_guide.php", R"({"result":4})");
    EXPECT_FALSE(web->getRechargeList(items));
    // A refused reply also empties the caller's list, which still held the two entries from
    // before.
    EXPECT_TRUE(items.empty());

    portal.Answer("api/guild_logo.php", R"({"result":0,"data":{"url_base":"http://logos/","currency_type":"2",)"
                                        R"("price":300,"logo_list":[{"name":"shark","url":""},{"name":"ray","url":"http://r/ray.png"}]}})");
    std::vector<GuildLogo> logos;
    CURRENCY_TYPE currency = -1;
    int price = -1;
    ASSERT_TRUE(web->getGuildLogoList(logos, currency, price));
    ASSERT_EQ(2u, logos.size());
    EXPECT_EQ("http://logos/shark", logos[0].url);
    EXPECT_EQ("http://r/ray.png", logos[1].url);
    EXPECT_EQ(2, currency);
    EXPECT_EQ(300, price);
    // A reply without a logo list is still a success: the list is emptied and the price is taken
    // over.
    portal.Answer("api/guild_logo.php", R"({"result":0,"data":{"currency_type":1,"price":5}})");
    ASSERT_TRUE(web->getGuildLogoList(logos, currency, price));
    EXPECT_TRUE(logos.empty());
    EXPECT_EQ(5, price);
    // An array where an object is expected fails the call, and the price keeps the 5 from the call
    // before.
    portal.Answer("api/guild_logo.php", "[]");
    EXPECT_FALSE(web->getGuildLogoList(logos, currency, price));
    EXPECT_EQ(5, price);
}

TEST_F(WebPortalRechargeTest, LeaderboardRewardsCollapseTheirIdsAndInheritTheEndTime)
{
    // The first reward has no end time of its own and takes the outer 1700000000; the second keeps
    // its own "42", read from text. The ids 3, 1, 3 become the set of 1 and 3, and a text in place
    // of the id list gives an empty set.
    portal.Answer("api/get_config.php",
                  R"({"result":0,"data":{"lb_end_time":1700000000,"lb_rewards":[{"lb_ids":[3,1,3],"is_last_week":true,)"
                  R"("rules":[{"type":1,"value":"10","rewards":[{"type":2,"id":5,"quantity":3}]}]},)"
                  R"({"lb_ids":"none","lb_end_time":"42","rules2":[{"type":4}]}]}})");
    RewardsSeen seen, refused;
    EXPECT_TRUE(web->getLBRewardsAsync(&RecordRewards, &seen));
    EXPECT_FALSE(web->getLBRewardsAsync(&RecordRewards, &refused));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return seen.calls > 0; }));
    EXPECT_EQ(0, seen.code);
    ASSERT_EQ(2u, seen.rewards.size());
    EXPECT_EQ((std::set<int32_t>{1, 3}), seen.rewards[0].lb_ids);
    EXPECT_TRUE(seen.rewards[0].is_last_week);
    EXPECT_EQ(1700000000u, seen.rewards[0].lb_end_time);
    ASSERT_EQ(1u, seen.rewards[0].rules.size());
    EXPECT_EQ(10, seen.rewards[0].rules[0].value);
    ASSERT_EQ(1u, seen.rewards[0].rules[0].rewards.size());
    EXPECT_EQ(3, seen.rewards[0].rules[0].rewards[0].quantity);
    EXPECT_TRUE(seen.rewards[1].lb_ids.empty());
    EXPECT_EQ(42u, seen.rewards[1].lb_end_time);
    EXPECT_EQ(1u, seen.rewards[1].rules2.size());
    // The failed reply still carries a reward, to show that the code is passed on while the data
    // is ignored. That this answer is seen at all also shows the earlier success was not reused
    // from a cache.
    portal.Answer("api/get_config.php", R"({"result":20,"data":{"lb_rewards":[{"lb_ids":[1]}]}})");
    RewardsSeen failed;
    EXPECT_TRUE(web->getLBRewardsAsync(&RecordRewards, &failed));
    ASSERT_TRUE(gameThread.PumpUntil([&] { return failed.calls > 0; }));
    EXPECT_EQ(20, failed.code);
    EXPECT_TRUE(failed.rewards.empty());
    // Checked last, after both waits, so a late callback for the refused request would have been
    // noticed.
    EXPECT_EQ(0, refused.calls);
}

} // namespace
