// Feeds arbitrary reply bodies through the web portal client's readers: the envelope and its code,
// configuration values, string tables, news counts, the notice list, the mail replies, the top-up,
// guide, logo and leaderboard replies, the visit lists and the flower replies.
#include "Game/menu/ReefgemPlusWebService.h"
#include "base/http/HttpUtils.h"
#include "base/http/JsonRead.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Wraps the input as a finished HTTP reply, reads its envelope once and passes the resulting
// payload to one reader after another, whatever reply each was meant for. The news count, visit
// and flower readers take the whole response instead of the payload. The service object is a
// shared instance that outlives a single input, while the reply and the result lists are made
// afresh. Each seed is shaped for one or two of the readers and mixes valid fields with values of
// the wrong type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HttpResponse response;
    // Status 200, with the true passed to the readers below, presents every input as a completed
    // request, so only the body varies.
    response.SetStatus(200);
    response.AppendData(std::string(reinterpret_cast<const char*>(data), size));
    ReefgemPlusWebService* web = ReefgemPlusWebService::instance();

    Json::Value payload;
    (void)HttpAsyncTask::ReadEnvelope(true, response, payload);
    // The result of ReadEnvelope is ignored, so the readers from here on also run on the payload
    // left by a refused envelope.
    ParamList values = ReefgemPlusWebService::ReadConfigValues(payload);
    ReefgemPlusWebService::getInitialDataCallback(values, web);
    StringTableManager tables = ReefgemPlusWebService::ReadStringTables(payload);
    tables.SetCurrentLang(MULTILANG(0));
    (void)tables.GetString("VIP_CONDITION", true);
    int notices = 0, messages = 0;
    web->processGetNewsCountResponse(true, response, notices, messages);
    std::vector<NoticeInfo> list;
    bool changed = false;
    web->processGetNoticesResponse(true, payload, list, changed);
    (void)ReefgemPlusWebService::ReadMailInfo(payload);
    bool more = false;
    (void)ReefgemPlusWebService::ReadMails(payload, more);
    unsigned mailId = 0;
    (void)ReefgemPlusWebService::ReadMailAttachments(payload, mailId);
    (void)ReefgemPlusWebService::ReadMailContacts(payload);
    std::vector<RechargeInfo> tiers;
    FirstRechargeInfo first;
    web->processGetRechargeInfoResponse(payload, tiers, first);
    // This call gets no reply, only an output, so it comes after the top-up reply has been given
    // to the same service object.
    RechargeInfo package;
    (void)web->getNextRechargeGiftPackage(package);
    (void)ReefgemPlusWebService::ReadRechargeItems(payload);
    CURRENCY_TYPE currency = 0;
    int price = 0;
    (void)ReefgemPlusWebService::ReadGuildLogos(payload, currency, price);
    (void)ReefgemPlusWebService::ReadLBRewards(payload);
    int newCount = 0;
    std::vector<VisitInfo> visits;
    NewYearGreetingInfo greeting;
    (void)web->processGetRecentVisitsResponse(true, response, newCount, visits, greeting);
    std::vector<FlowerItem> flowers;
    (void)web->processGetFlowerListResponse(true, response, flowers);
    FlowerInfo flowerInfo;
    (void)web->processGetFlowerInfoResponse(true, response, flowerInfo);
    // Elements are read without checking their kind first, so the string "junk" in the notice seed
    // goes the same way as the objects around it.
    for (unsigned i = 0; i < jsonread::Size(payload); ++i)
        (void)jsonread::UInt(jsonread::Element(payload, i), "type");
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(R"({"result":0,"data":{"already_paid":"1","banner_rotation_seconds":7,"adwall_popup_times_one_day":3}})");
    seeds.push_back(R"({"result":0,"data":{"en":{"VIP_CONDITION":"x"},"fr":{"N":5},"zh":[1]}})");
    seeds.push_back(R"({"result":0,"data":{"notice_count":2,"message_count":"5","popup_notice":true}})");
    seeds.push_back(R"({"result":0,"data":[{"id":12,"type":7,"title":"t"},"junk",{"type":"4"}]})");
    // The sender number has 15 digits and does not fit in 32 bits; the title is null and the
    // second mail is a bare number.
    seeds.push_back(R"({"result":0,"data":{"exists_more_mails":1,"mails":[{"id":"3","from_uid":"123456789012345","title":null},7]}})");
    seeds.push_back(R"({"result":0,"data":{"mail_id":"9","attachments":[{"id":1,"gotten":"true"}],"total_count":"4"}})");
    seeds.push_back(R"({"result":0,"data":{"pay_awards":[{"number":1,"status":0,"awards":[{"type":"gem","id":2,"count":"3"},5]},)"
                    R"({"number":0,"awards":{"type":1}},"junk"]}})");
    seeds.push_back(R"({"result":0,"data":{"url_base":"http://x/","currency_type":2,"logo_list":[{"name":"a"},[]],)"
                    R"("lb_end_time":-1,"lb_rewards":[{"lb_ids":[3,1,"3",{}],"rules":[{"rewards":[{"id":1},0]},"x"]}]}})");
    seeds.push_back(R"({"result":0,"data":{"new_count":"2","visit_list":[{"type":-1,"id":5},[]],"new_year_greeting_info":[1]}})");
    seeds.push_back(R"({"result":0,"data":{"main_givers":[{"uid":7,"count":"2"},null],"recent_givers":{},"rank":"x"}})");
    // The price of 1e30 is a valid JSON number that no 64-bit integer can hold.
    seeds.push_back(R"({"result":0,"data":[{"type":"guide","enabled":"true","islink":1},{"id":"rose","price":1e30}]})");
    seeds.push_back(R"({"result":"20601","data":{}})");
    // The last two bodies have no envelope object at the top: one is an array, the other is not
    // JSON at all.
    seeds.push_back("[0,{\"result\":1}]");
    seeds.push_back("OK");
}
