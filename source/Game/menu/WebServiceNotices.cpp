// The portal's notice list (one request in flight, the reply cached for ten minutes) with whether
// it changed since the last one, and downloads of notice pictures by their full address.
#include "Game/menu/ReefgemPlusWebService.h"

#include "base/http/JsonRead.h"

namespace {

// The requests of this endpoint by name; what each does on completion is its function.
class GetNoticesTask : public HttpReplyTask {
public:
    using HttpReplyTask::HttpReplyTask;
};

class GetNoticeImageTask : public HttpAsyncTask {
public:
    GetNoticeImageTask(const HttpRequest& request, ReefgemPlusWebService::ImageCallback cb, void* user)
        : HttpAsyncTask(request), m_cb(cb)
    {
        m_user = user;
    }
    // A picture is never a JSON envelope: only the transfer and the status count.
    void Run() override
    {
        if (m_cb)
            m_cb(m_request.GetUrl().c_str(), m_ok && m_response.IsOK() ? m_response.GetData() : std::string(),
                 m_user);
    }

private:
    ReefgemPlusWebService::ImageCallback m_cb;
};

NoticeInfo ReadNotice(const Json::Value& entry)
{
    NoticeInfo notice;
    notice.id = jsonread::Text(entry, "id");
    notice.time = jsonread::Text(entry, "time");
    notice.title = jsonread::Text(entry, "title");
    notice.content = jsonread::Text(entry, "content");
    notice.image = jsonread::Text(entry, "image");
    notice.banner = jsonread::Text(entry, "banner");
    notice.link = jsonread::Text(entry, "link");
    const int type = jsonread::Int(entry, "type");
    notice.type = type >= 0 && type <= 4 ? type : 0;
    return notice;
}

} // namespace

bool ReefgemPlusWebService::getNoticesAsync(NoticesCallback cb, void* user)
{
    if (existsPendingRequest("notices"))
        return false;
    auto done = [cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value& data) {
        ReefgemPlusWebService* service = s_instance.get();
        if (!service)
            return;
        service->removePendingRequest("notices");
        if (!cb)
            return;
        std::vector<NoticeInfo> notices;
        bool changed = false;
        service->processGetNoticesResponse(code == KQP_SUCCESS, data, notices, changed);
        cb(notices, changed, task.User());
    };
    auto* task = new GetNoticesTask(HttpRequest(getUrl("api/news.php", "action=get_notice", false)), done, user);
    task->UseCache("notices", m_minCacheTime, kNoticeCacheSeconds);
    return Send(task, "notices");
}

bool ReefgemPlusWebService::processGetNoticesResponse(bool ok, const Json::Value& data,
                                                      std::vector<NoticeInfo>& notices, bool& changed)
{
    notices.clear();
    if (!ok)
        return false;
    for (unsigned i = 0; i < jsonread::Size(data); ++i)
        notices.push_back(ReadNotice(jsonread::Element(data, i)));
    ScopedLock<Mutex> hold(m_noticeMutex);
    if (notices != m_notices)
        changed = true;
    m_notices = notices;
    return true;
}

bool ReefgemPlusWebService::getNoticeImageAsync(const std::string& url, ImageCallback cb, void* user)
{
    return Queue(new GetNoticeImageTask(HttpRequest(url), cb, user));
}
