#pragma once
// The web-portal client as far as the start road uses it: request addresses with the common
// query keys, the device registration and action logs, the remote configuration by name and the
// outside-channel login, all over the HTTP client; and the notice-image download the icon
// manager asks for. The rest (visits, initial data, notifications) still stands in: the visit
// calls are recorded for the tests to answer.
#include "base/http/HttpClient.h"
#include "base/http/ParamList.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"

#include "base/thread/Singleton.h"

#include <string>

namespace Json {
class Value;
}
#include <vector>

class ReefgemPlusWebService : public Singleton<ReefgemPlusWebService> {
public:
    typedef void (*ImageCallback)(const char* url, const std::string& data, void* context);

    ReefgemPlusWebService();
    ~ReefgemPlusWebService() override;

    // Starts the download; the callback runs on the HTTP thread when it ends, whatever the result
    // (an empty body for a failed transfer). Returns 1 when started, 0 otherwise.
    int getNoticeImageAsync(const std::string& url, ImageCallback callback, void* context);
    // The offer-wall and card-payment switches of the remote configuration: off until it is read.
    bool isAdwallEnable() const { return m_adwallEnabled; }
    bool isEnableChinaUnionPay() const { return m_chinaUnionPayEnabled; }
    // The home screen's banner rotation: whether it rotates and how many seconds a notice stays.
    bool isBannerRotationEnabled() const { return m_bannerRotation; }
    int getBannerRotationSeconds() const { return m_bannerRotationSeconds; }
    bool m_bannerRotation = false;
    int m_bannerRotationSeconds = 5;

    // The message boards' visit calls: recorded as "<action> <arguments>"; the tests answer them.
    typedef void (*RecentVisitsCallback)(const char* owner, int newCount, const std::vector<VisitInfo>& list,
                                         const NewYearGreetingInfo& greeting, void* user);
    void getRecentVisitsAsync(const char* targetUid, int countLimit, RecentVisitsCallback, void*)
    {
        m_visitRequests.push_back("get_recent_visits " + std::string(targetUid) + " " + std::to_string(countLimit));
    }
    void getUnreadMessageCountAsync(int countLimit, void (*)(int, void*), void*)
    {
        m_visitRequests.push_back("get_unread_visits_count " + std::to_string(countLimit));
    }
    void visitAquarium(const char* targetUid) { m_visitRequests.push_back("visit " + std::string(targetUid)); }
    bool leaveMessage(const char* targetUid, const char* content, int messageType)
    {
        m_visitRequests.push_back("leave_message " + std::string(targetUid) + " " + content + " " +
                                  std::to_string(messageType));
        return false;
    }
    bool deleteVisitInfo(const char* targetUid, int type, const char* id)
    {
        m_visitRequests.push_back("delete " + std::string(targetUid) + " " + std::to_string(type) + " " + id);
        return false;
    }
    std::vector<std::string> m_visitRequests;

    // The portal's notice and message counts: the request is kept for the tests to answer.
    typedef void (*NewsCountCallback)(int notices, int messages, void* owner);
    void getNewsCountAsync(NewsCountCallback callback, void* owner)
    {
        ++m_newsCountRequests;
        m_newsCountCallback = callback;
        m_newsCountOwner = owner;
    }
    int m_newsCountRequests = 0;
    NewsCountCallback m_newsCountCallback = nullptr;
    void* m_newsCountOwner = nullptr;

    // Asks the portal for its initial data after the lobby login.
    void requestInitialData() { ++m_initialDataRequests; }
    // A platform notification (type recorded).
    void onNotification(unsigned type, const class ObjAttrs&) { m_notifications.push_back(type); }
    int m_initialDataRequests = 0;
    std::vector<unsigned> m_notifications;

    // The portal's address for `path` with the common query keys; `extra` (already a query text)
    // goes between the user id (or the password) and "webhost"; null adds nothing.
    std::string getUrl(const char* path, const char* extra, bool withPassword);
    // Registers a device that has no serial yet; the reply is not read.
    void registerDevice();
    // Logs a player action by name (and its parameter when given); the reply is not read.
    void logAction(const char* action, const char* param = nullptr);
    // The remote configuration by name, on the calling thread: its "data" members as texts into
    // `out` (emptied first); false, `out` unchanged, on any failure.
    bool getConfig(const char* name, ParamList& out, ParamList* extra);
    // The outside-channel or social login, on the calling thread; a reply with "uid" and
    // "password" starts the lobby session with them.
    bool login(const ParamList& params, ParamList* out);
    bool m_adwallEnabled = false;
    bool m_chinaUnionPayEnabled = false;

private:
    // One synchronous request: the reply's "data" when it came back with status 200, as JSON,
    // with "result" 0 (or none).
    bool RequestData(const std::string& url, Json::Value& data);

    HttpClient m_client;
};
