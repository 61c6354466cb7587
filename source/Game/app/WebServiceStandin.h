#pragma once
// Stands for the web-portal client: only the notice-image download the icon manager asks for,
// over the HTTP client. The portal's own code replaces it.
#include "base/http/HttpClient.h"
#include "base/thread/Singleton.h"

#include <string>

class ReefgemPlusWebService : public Singleton<ReefgemPlusWebService> {
public:
    typedef void (*ImageCallback)(const char* url, const std::string& data, void* context);

    ReefgemPlusWebService();
    ~ReefgemPlusWebService() override;

    // Starts the download; the callback runs on the HTTP thread when it ends, whatever the result
    // (an empty body for a failed transfer). Returns 1 when started, 0 otherwise.
    int getNoticeImageAsync(const std::string& url, ImageCallback callback, void* context);

private:
    HttpClient m_client;
};
