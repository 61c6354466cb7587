#pragma once
// Stands for the web-portal client: the notice-image download the icon manager asks for, over
// the HTTP client, and the remote configuration's switches. The portal's own code replaces it.
#include "base/http/HttpClient.h"
#include "base/http/ParamList.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"

#include <map>
#include "base/thread/Singleton.h"

#include <string>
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
    // Registers a device that has no serial yet with the portal.
    void registerDevice() { ++m_registerDeviceRequests; }
    // Logs a player action by name.
    void logAction(const char* name) { m_loggedActions.push_back(name ? name : ""); }
    // A platform notification (type recorded).
    void onNotification(unsigned type, const class ObjAttrs&) { m_notifications.push_back(type); }

    int m_initialDataRequests = 0;
    // The remote configuration by name (sync): false while the portal has not given it.
    bool getConfig(const char* name, ParamList& out, ParamList* extra);
    // The outside-channel login (sync): false while the portal has given no answer.
    bool login(const ParamList& params, ParamList* out);

    int m_registerDeviceRequests = 0;
    // The configurations and the login answer the portal gives (tests fill them).
    std::map<std::string, ParamList> m_configs;
    bool m_loginAnswered = false;
    ParamList m_loginReply;
    std::vector<ParamList> m_logins;
    std::vector<std::string> m_loggedActions;
    std::vector<unsigned> m_notifications;
    bool m_adwallEnabled = false;
    bool m_chinaUnionPayEnabled = false;

private:
    HttpClient m_client;
};
