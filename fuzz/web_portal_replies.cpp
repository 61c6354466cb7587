// Feeds arbitrary reply bodies through the web portal client's readers: the envelope and its code,
// configuration values, string tables, news counts, the notice list and the mail replies.
#include "Game/menu/ReefgemPlusWebService.h"
#include "base/http/HttpUtils.h"
#include "base/http/JsonRead.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HttpResponse response;
    response.SetStatus(200);
    response.AppendData(std::string(reinterpret_cast<const char*>(data), size));
    ReefgemPlusWebService* web = ReefgemPlusWebService::instance();

    Json::Value payload;
    (void)HttpAsyncTask::ReadEnvelope(true, response, payload);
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
    seeds.push_back(R"({"result":0,"data":{"exists_more_mails":1,"mails":[{"id":"3","from_uid":"123456789012345","title":null},7]}})");
    seeds.push_back(R"({"result":0,"data":{"mail_id":"9","attachments":[{"id":1,"gotten":"true"}],"total_count":"4"}})");
    seeds.push_back(R"({"result":"20601","data":{}})");
    seeds.push_back("[0,{\"result\":1}]");
    seeds.push_back("OK");
}
