#include "Game/app/WebServiceStandin.h"

#include "base/thread/Logger.h"

namespace {

// One download: hands the body to the caller's callback and goes with the request.
class ImageDownload : public HttpHandler {
public:
    ImageDownload(std::string url, ReefgemPlusWebService::ImageCallback callback, void* context)
        : m_url(std::move(url)), m_callback(callback), m_context(context)
    {
    }
    void OnRequestComplete(bool ok, const HttpResponse& response, void*) override
    {
        m_callback(m_url.c_str(), ok ? response.GetData() : std::string(), m_context);
        delete this;
    }
    void OnRequestFailed(void*) override
    {
        LOG_E("web service: %s could not be requested", m_url.c_str());
        m_callback(m_url.c_str(), std::string(), m_context);
        delete this;
    }

private:
    std::string m_url;
    ReefgemPlusWebService::ImageCallback m_callback;
    void* m_context;
};

} // namespace

ReefgemPlusWebService::ReefgemPlusWebService()
{
    m_client.Initialize();
}

ReefgemPlusWebService::~ReefgemPlusWebService()
{
    m_client.Finalize();
}

int ReefgemPlusWebService::getNoticeImageAsync(const std::string& url, ImageCallback callback, void* context)
{
    if (!callback)
        return 0;
    return m_client.RequestAsync(url, new ImageDownload(url, callback, context), true, nullptr) ? 1 : 0;
}

bool ReefgemPlusWebService::getConfig(const char* name, ParamList& out, ParamList*)
{
    auto it = m_configs.find(name ? name : "");
    if (it == m_configs.end())
        return false;
    out = it->second;
    return true;
}

bool ReefgemPlusWebService::login(const ParamList& params, ParamList* out)
{
    m_logins.push_back(params);
    if (!m_loginAnswered) {
        LOG_E("ReefgemPlusWebService::request: failed");
        return false;
    }
    if (out)
        *out = m_loginReply;
    return true;
}
