// The portal's flowers: the kinds on sale, a player's flower record and sending one (on the
// calling thread). Asynchronous calls always answer, an empty list or record standing for failure.
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/WebServiceQuery.h"

#include "base/http/JsonRead.h"

namespace {

// The requests of this endpoint by name; what each does on completion is its function.
class GetFlowerListTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetFlowerInfoTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

// The one refusal whose reply carries a detail sendFlower passes on, the level_limit inside data;
// every other code leaves extra alone.
constexpr int kFlowerLevelRefused = 20502;

GiverInfo ReadGiver(const Json::Value& entry)
{
    GiverInfo giver;
    giver.uid = jsonread::Text(entry, "uid");
    giver.nickname = jsonread::Text(entry, "nickname");
    giver.timestamp = jsonread::Text(entry, "timestamp");
    giver.count = jsonread::Int(entry, "count");
    return giver;
}

void ReadGivers(const Json::Value& list, std::vector<GiverInfo>& out)
{
    // The givers replace whatever the vector held, so reading into a record that is already filled
    // does not append.
    out.clear();
    for (unsigned i = 0; i < jsonread::Size(list); ++i)
        out.push_back(ReadGiver(jsonread::Element(list, i)));
}

} // namespace

bool ReefgemPlusWebService::getFlowerListAsync(FlowerListCallback cb, void* user)
{
    const std::string query = PortalQuery({{"action", "get_flower_list"}});
    // The completion runs after this call has returned, so it looks the service up again instead
    // of capturing this. If the service is gone by then, the callback is not called.
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value&) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service || !cb)
            return;
        std::vector<FlowerItem> items;
        // The parsed value handed to the completion is ignored; the raw response goes through the
        // same function that checks the envelope itself. Its return value is not needed, because a
        // failure leaves items empty.
        service->processGetFlowerListResponse(code == KQP_SUCCESS, task.GetResponse(), items);
        cb(items, task.User());
    };
    const HttpRequest request(getUrl("api/flower.php", query.c_str(), false));
    // No pending name is given and none is checked above, so several list requests can be in
    // flight together.
    return Send(new GetFlowerListTask(request, done, user), nullptr);
}

bool ReefgemPlusWebService::getFlowerInfoAsync(const char* targetUid, FlowerInfoCallback cb, void* user)
{
    const std::string query =
        PortalQuery({{"action", "get_flower_info"}, {"target_uid", targetUid ? targetUid : ""}});
    // The uid is copied into the closure because the caller's pointer may be dead when the reply
    // comes. A null uid becomes an empty string here and in the query alike.
    auto done = [target = std::string(targetUid ? targetUid : ""), cb](const HttpReplyTask& task,
                                                                            KQP_ERROR_CODE code, const Json::Value&) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service || !cb)
            return;
        FlowerInfo info;
        service->processGetFlowerInfoResponse(code == KQP_SUCCESS, task.GetResponse(), info);
        // The pointer belongs to the closure's own string, so a callback that wants to keep the
        // uid must copy it.
        cb(target.c_str(), info, task.User());
    };
    const HttpRequest request(getUrl("api/flower.php", query.c_str(), false));
    return Send(new GetFlowerInfoTask(request, done, user), nullptr);
}

bool ReefgemPlusWebService::processGetFlowerListResponse(bool ok, const HttpResponse& response,
                                                         std::vector<FlowerItem>& items)
{
    items.clear();
    Json::Value data;
    // The response is looked at only when ok is true. Items was cleared beforehand, so every false
    // return leaves an empty list.
    if (!ok || HttpAsyncTask::ReadEnvelope(true, response, data) != KQP_SUCCESS)
        return false;
    for (unsigned i = 0; i < jsonread::Size(data); ++i) {
        const Json::Value& entry = jsonread::Element(data, i);
        FlowerItem item;
        item.id = jsonread::Text(entry, "id");
        item.count = jsonread::Int(entry, "count");
        item.money_type = jsonread::Int(entry, "money_type");
        item.price = jsonread::Int(entry, "price");
        items.push_back(item);
    }
    return true;
}

// Fields are written only after the envelope has been accepted. On failure info keeps what the
// caller put in it, which for getFlowerInfoAsync is a fresh record.
bool ReefgemPlusWebService::processGetFlowerInfoResponse(bool ok, const HttpResponse& response, FlowerInfo& info)
{
    Json::Value data;
    if (!ok || HttpAsyncTask::ReadEnvelope(true, response, data) != KQP_SUCCESS)
        return false;
    info.count = jsonread::Int(data, "count");
    info.count_in_this_week = jsonread::Int(data, "count_in_this_week");
    info.leaderboard_id = jsonread::Text(data, "leaderboard_id");
    info.rank = jsonread::Int(data, "rank");
    ReadGivers(jsonread::Member(data, "main_givers"), info.main_givers);
    ReadGivers(jsonread::Member(data, "recent_givers"), info.recent_givers);
    return true;
}

// Blocks until the transfer ends. For a reply with result 20502 and a level_limit of 30 in its
// data, *resultCode becomes 20502, extra gets level_limit 30 and the call returns false.
bool ReefgemPlusWebService::sendFlower(const char* targetUid, const char* flowerId, int* resultCode, ParamList* extra)
{
    HttpRequest request(getUrl("api/flower.php", nullptr, true));
    request.SetMethod("POST");
    request.AddHeader("Content-Type", "application/x-www-form-urlencoded");
    request.SetData(PortalQuery(
        {{"action", "send_flower"}, {"target_uid", targetUid ? targetUid : ""}, {"flower_id", flowerId ? flowerId : ""}}));
    HttpResponse response;
    Json::Value root;
    // On these failures resultCode is not written, so a caller that wants to tell a lost transfer
    // from a refusal has to preset it.
    if (!Transfer(request, response) || !response.GetJsonResult(root) || !root.isObject())
        return false;
    // The result is read from the root here, not through ReadEnvelope, since a refusal's code and
    // data are both needed.
    const int code = jsonread::Int(root, "result");
    if (resultCode)
        *resultCode = code;
    if (code == kFlowerLevelRefused && extra)
        extra->set("level_limit", jsonread::Int(jsonread::Member(root, "data"), "level_limit"), true);
    return code == 0;
}
