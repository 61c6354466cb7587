#pragma once
// The client of the operator's web portal: requests to its "api/" scripts with the common query
// keys, answered as JSON {"result": n, "data": ...}. Asynchronous calls return at once and call
// back on the game thread at a later frame, never inside the call; a kind of request may be
// limited to one in flight and its successful reply kept in the cache. Synchronous calls block
// the calling thread. Everything but the cache, string tables, news counters and notice list
// (each under its own lock) belongs to the game thread.
#include "Game/menu/HttpAsyncTask.h"
#include "Game/ui/FlowerRecords.h"
#include "Game/menu/MailInfo.h"
#include "Game/menu/NoticeInfo.h"
#include "Game/menu/RechargeRecords.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "Game/menu/WebServiceCache.h"
#include "Game/strings/StringManager.h"
#include "base/http/HttpClient.h"
#include "base/http/ParamList.h"
#include "base/thread/Mutex.h"
#include "base/thread/Singleton.h"
#include "vkrn_client/mail/MailList.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ObjAttrs;

// The kinds of account edit a completion reports.
enum ACCOUNT_FLAG : int32_t {
    ACCOUNT_NICKNAME_GENDER = 1,
    ACCOUNT_USERNAME_PASSWORD = 2,
    ACCOUNT_EMAIL = 3,
    ACCOUNT_PORTRAIT = 4,
};

enum USER_GENDER : int32_t {
    USER_GENDER_MALE = 1,
    USER_GENDER_FEMALE = 2,
};

class ReefgemPlusWebService : public HttpHandler, public Singleton<ReefgemPlusWebService> {
public:
    using Clock = int32_t (*)();
    typedef void (*ConfigCallback)(ParamList& values, void* user);
    typedef void (*NewsCountCallback)(int notices, int messages, void* user);
    typedef void (*AccountCallback)(ACCOUNT_FLAG flag, KQP_ERROR_CODE code, void* user);
    typedef void (*NoticesCallback)(const std::vector<NoticeInfo>& notices, bool changed, void* user);
    typedef void (*ImageCallback)(const char* url, const std::string& body, void* user);
    typedef void (*UnreadCountCallback)(int newCount, void* user);
    typedef void (*FlowerListCallback)(const std::vector<FlowerItem>& items, void* user);
    typedef void (*FlowerInfoCallback)(const char* targetUid, const FlowerInfo& info, void* user);
    typedef void (*RechargeInfoCallback)(const std::vector<RechargeInfo>& tiers, void* user);
    typedef void (*FirstRechargeCallback)(bool ok, const FirstRechargeInfo& info, void* user);
    typedef void (*LBRewardsCallback)(KQP_ERROR_CODE code, const std::vector<LBReward>& rewards, void* user);
    typedef void (*MailListCallback)(const std::vector<CMail>& mails, int type, int offset, bool existsMoreMails,
                                     void* user);
    typedef void (*MailAttachmentsCallback)(const std::vector<CMailAttachItem>& items, unsigned mailId, void* user);
    typedef void (*MailReadFlagCallback)(bool ok, unsigned mailId, void* user);
    typedef void (*MailFlagCallback)(bool ok, unsigned mailId, bool flag, void* user);
    typedef void (*MailContactsCallback)(bool ok, const std::vector<CMailContact>& contacts, void* user);
    typedef void (*MailSentCallback)(bool ok, void* user);
    typedef void (*MailFetchCallback)(bool ok, unsigned mailId, unsigned attachmentId, void* user);
    typedef void (*RecentVisitsCallback)(const char* targetUid, int newCount, const std::vector<VisitInfo>& visits,
                                         const NewYearGreetingInfo& greeting, void* user);

    // The news counts are asked for again only after this many seconds.
    static constexpr int32_t kNewsCheckSeconds = 600;
    static constexpr int32_t kNoticeCacheSeconds = 600;

    ReefgemPlusWebService();
    ~ReefgemPlusWebService() override;

    // --- requests (ReefgemPlusWebService.cpp) ---
    // The address of `path` under the portal with the common keys; `extra` (a query text) goes
    // between the user id (or password) and "webhost", null adding nothing.
    std::string getUrl(const char* path, const char* extra, bool withPassword);
    bool tryCacheFirst(HttpAsyncTask* task);
    void removeCache(const char* key, bool force);
    bool existsPendingRequest(const char* kind) const;
    void addPendingRequest(const char* kind);
    void removePendingRequest(const char* kind);
    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override;
    void OnRequestFailed(void* context) override;
    void onNotification(unsigned type, const ObjAttrs& attrs);
    // The portal's base address ("/" ended): the lobby discovery's, else the built-in one.
    static std::string GetBaseUrl();
    // The address as it may be logged: values of secret keys as "***".
    static std::string MaskSecrets(const std::string& url);
    // A count of a reply (news, mail, visits; a top-up quantity up to kMaxReplyQuantity) held
    // between 0 and `most`, so that the screens adding and subtracting them cannot overflow; one
    // outside is logged.
    static constexpr int kMaxReplyCount = 1000000;
    static constexpr int kMaxReplyQuantity = 1000000000;
    static int ReadCount(const Json::Value& data, const char* key, int most = kMaxReplyCount);

    // --- configuration, string tables, device, logs (WebServiceConfig.cpp) ---
    void registerDevice();
    void logAction(const char* action, const char* param = nullptr);
    void requestInitialData();
    bool getConfigAsync(ConfigCallback cb, void* user, const char* name, ParamList* extra);
    bool getConfig(const char* name, ParamList& out, ParamList* extra);
    static void getInitialDataCallback(ParamList& values, void* service);
    void requestStringTables();
    void setStringTables(const StringTableManager& other);
    StringTableManager* getStringTableManager();
    kqv::string_t<32> getString(const kqv::string_t<32>& key, bool flag);
    bool getNewsCountAsync(NewsCountCallback cb, void* user);
    void processGetNewsCountResponse(bool ok, const HttpResponse& response, int& noticeOut, int& messageOut);
    void resetNewsCheckTime() { m_newsCheckTime = 0; }
    // A read mail changes the cached message count before the portal is asked again.
    void setCachedMessageCount(int count)
    {
        ScopedLock<Mutex> hold(m_newsMutex);
        m_messageCount = count;
    }
    bool login(const ParamList& params, ParamList* out);
    void writeLog(const char* type, const char* message);
    // A reply's "data" members as texts, by name (arrays and objects have none and are left out).
    static ParamList ReadConfigValues(const Json::Value& data);
    // A table per member of "data", named by its language code, of that member's texts.
    static StringTableManager ReadStringTables(const Json::Value& data);

    // --- account edits (WebServiceAccount.cpp) ---
    bool setNicknameAndGender(const char* nickname, USER_GENDER gender, AccountCallback cb, void* user);
    bool setUsernameAndPassword(const char* username, const char* password, AccountCallback cb, void* user);
    bool setEmail(const char* email, AccountCallback cb, void* user);
    bool setPortrait(const char* portrait, AccountCallback cb, void* user);

    // --- notices (WebServiceNotices.cpp) ---
    bool getNoticesAsync(NoticesCallback cb, void* user);
    bool processGetNoticesResponse(bool ok, const Json::Value& data, std::vector<NoticeInfo>& notices, bool& changed);
    // The body reaches the callback only for a 200 reply; a failure or an error page gives "".
    bool getNoticeImageAsync(const std::string& url, ImageCallback cb, void* user);

    // --- visits and message boards (WebServiceVisits.cpp) ---
    bool visitAquarium(const char* targetUid);
    bool leaveMessage(const char* targetUid, const char* text, int messageType);
    bool getUnreadMessageCountAsync(int countLimit, UnreadCountCallback cb, void* user);
    bool getRecentVisitsAsync(const char* targetUid, int countLimit, RecentVisitsCallback cb, void* user);
    bool processGetRecentVisitsResponse(bool ok, const HttpResponse& response, int& newCount,
                                        std::vector<VisitInfo>& visits, NewYearGreetingInfo& greeting);
    void resetUnreadMessageCountCheckTime();
    bool deleteVisitInfo(const char* targetUid, int type, const char* id);
    // Posting and deleting hold the game thread, so they give up after this long.
    static constexpr unsigned kBoardCallBoundMS = 10000;

    // --- mail (WebServiceMail.cpp) ---
    // Hands out the stored counters; false while a counters request is in flight, true while the
    // cached reply is fresh (nothing sent), else whether a request went out.
    bool getMailInfo(MailInfo& out);
    bool getMailAsync(MailListCallback cb, int type, int offset, int countLimit, void* user);
    bool getMailAttachmentAsync(MailAttachmentsCallback cb, unsigned mailId, void* user);
    bool setMailReadFlagAsync(MailReadFlagCallback cb, unsigned mailId, void* user);
    bool setMailStarFlagAsync(MailFlagCallback cb, unsigned mailId, bool starFlag, void* user);
    bool setMailComplaintFlagAsync(MailFlagCallback cb, unsigned mailId, bool complaintFlag, void* user);
    bool getMailRecentContactsAsync(MailContactsCallback cb, int countLimit, void* user);
    bool sendMailAsync(MailSentCallback cb, const char* toUid, const char* title, const char* content,
                       unsigned replyMailId, void* user);
    bool fetchMailAttachmentAsync(MailFetchCallback cb, unsigned mailId, unsigned attachmentId, void* user);
    // The readers of the mail replies' "data".
    static MailInfo ReadMailInfo(const Json::Value& data);
    static std::vector<CMail> ReadMails(const Json::Value& data, bool& existsMoreMails);
    static std::vector<CMailAttachItem> ReadMailAttachments(const Json::Value& data, unsigned& mailId);
    static std::vector<CMailContact> ReadMailContacts(const Json::Value& data);

    // --- flowers (WebServiceFlowers.cpp) ---
    bool getFlowerListAsync(FlowerListCallback cb, void* user);
    bool getFlowerInfoAsync(const char* targetUid, FlowerInfoCallback cb, void* user);
    // On the calling thread; `resultCode` is written only when a JSON reply came.
    bool sendFlower(const char* targetUid, const char* flowerId, int* resultCode, ParamList* extra);
    bool processGetFlowerListResponse(bool ok, const HttpResponse& response, std::vector<FlowerItem>& items);
    bool processGetFlowerInfoResponse(bool ok, const HttpResponse& response, FlowerInfo& info);

    // --- top-up rewards, guild logos, leaderboard rewards (WebServiceRecharge.cpp) ---
    void processGetRechargeInfoResponse(const Json::Value& data, std::vector<RechargeInfo>& tiers,
                                        FirstRechargeInfo& first);
    bool getRechargeInfoAsync(RechargeInfoCallback cb, void* user, ParamList* extra);
    bool getFirstRechargeInfoAsync(FirstRechargeCallback cb, void* user, ParamList* extra);
    bool getNextRechargeGiftPackage(RechargeInfo& out) const;
    bool fetchFirstPayAwards(ConfigCallback cb, void* user);
    bool fetchPayAwards(ConfigCallback cb, void* user);
    bool getRechargeList(std::vector<RechargeItem>& items);
    bool getGuildLogoList(std::vector<GuildLogo>& logos, CURRENCY_TYPE& currency, int& price);
    bool getLBRewardsAsync(LBRewardsCallback cb, void* user);
    // The readers of the guide list, the logo catalogue and the leaderboard rewards' "data".
    static std::vector<RechargeItem> ReadRechargeItems(const Json::Value& data);
    static std::vector<GuildLogo> ReadGuildLogos(const Json::Value& data, CURRENCY_TYPE& currency, int& price);
    static std::vector<LBReward> ReadLBRewards(const Json::Value& data);

    // --- accessors ---
    bool alreadyPaid() const { return m_alreadyPaid; }
    bool sendFlowerTaskCompleted() const { return m_sendFlowerTaskCompleted; }
    bool leaveMessageTaskCompleted() const { return m_leaveMessageTaskCompleted; }
    bool shareTaskCompleted() const { return m_shareTaskCompleted; }
    bool feedbackCompleted() const { return m_feedbackCompleted; }
    bool isBannerRotationEnabled() const { return m_bannerRotationEnabled; }
    int getBannerRotationSeconds() const { return m_bannerRotationSeconds; }
    bool isAdwallEnable() const { return m_adwallEnable; }
    bool isEnableChinaUnionPay() const { return m_enableChinaUnionPay; }
    bool hasEmail() const { return m_hasEmail; }
    // Whether this account's initial data has been read: until then hasEmail() tells nothing.
    bool InitialDataRead() const { return m_initialDataRead; }
    bool isPopupNotice() const { return m_popupNotice; }

    Cache<std::string, HttpResponse, Mutex>& GetCache() { return m_cache; }
    // Counts the cache clears of the lobby logins; a task keeps the one it was sent under.
    uint32_t CacheEpoch() const { return m_cacheEpoch; }
    HttpClient& GetHttpClient() { return m_httpClient; }
    // Seconds of the cache and the news throttle; the wall clock unless a test sets another.
    void SetClock(Clock clock);
    int32_t Now() const { return m_clock(); }

    // Sends a task's request: a pending kind refuses a second one; a cached kind may be answered
    // from the cache at the next frame. A request that cannot be queued completes with code 1 at
    // the next frame. Returns false when refused or not queued.
    bool Send(HttpAsyncTask* task, const char* pendingKind);
    // The same for a task whose caller has already checked and marked its pending kind.
    bool Queue(HttpAsyncTask* task);
    // A caller going away (a screen released) detaches its requests: each still completes (pending
    // kinds, cache, the models its callback fills) but hands its callback null user data.
    static void DetachUser(const void* user);
    // A task that is gone (run or dropped) is no longer detachable.
    void Forget(HttpAsyncTask* task);
    // A configuration request of that name after the entries of `extra`.
    HttpRequest ConfigRequest(const char* name, const ParamList* extra);
    // One synchronous request; its code as Run would give it, `data` the reply's "data".
    KQP_ERROR_CODE RequestSync(const HttpRequest& request, Json::Value& data, unsigned boundMS = 0);
    // The transfer of a synchronous call, bounded by the synchronous time-out (and by boundMS
    // when that is shorter and not 0); expiry fails it.
    bool Transfer(HttpRequest request, HttpResponse& response, unsigned boundMS = 0);
    // The whole-transfer bound of the synchronous calls (a test may shorten it).
    void SetSyncTimeoutMS(unsigned ms) { m_syncTimeoutMS = ms; }

    int32_t m_minCacheTime = 10;
    int32_t m_maxCacheTime = 0;
    int32_t m_newsCheckTime = 0;
    int m_noticeCount = 0;
    int m_messageCount = 0;
    bool m_popupNotice = false;
    bool m_alreadyPaid = false;
    bool m_sendFlowerTaskCompleted = false;
    bool m_leaveMessageTaskCompleted = false;
    bool m_shareTaskCompleted = false;
    bool m_feedbackCompleted = false;
    bool m_bannerRotationEnabled = true;
    int32_t m_bannerRotationSeconds = 10;
    bool m_adwallEnable = false;
    bool m_enableChinaUnionPay = true;
    bool m_privateRechargeEnabled = true;
    std::string m_appUrl;
    bool m_adwallPopupLimited = false;
    int32_t m_adwallPopupTimesOneDay = 0;
    int32_t m_adwallPopupInterval = 0;
    bool m_hasEmail = false;
    bool m_initialDataRead = false;
    int m_unreadVisitCount = 0;
    MailInfo m_mailInfo;
    // Status -1 until a top-up reply is read, then 0 holding the next package or 2 for none.
    RechargeInfo m_nextRechargeGiftPackage = [] {
        RechargeInfo none;
        none.status = -1;
        return none;
    }();

private:
    void Track(HttpAsyncTask* task);
    // A login of another account drops what the portal said of the previous one.
    void ForgetOtherAccount();

    HttpClient m_httpClient;
    Cache<std::string, HttpResponse, Mutex> m_cache;
    std::set<std::string> m_pendingRequests;
    // The tasks sent and not yet gone, for DetachUser.
    Mutex m_tasksMutex;
    std::set<HttpAsyncTask*> m_tasks;
    Mutex m_newsMutex;
    Mutex m_noticeMutex;
    std::vector<NoticeInfo> m_notices;
    Mutex m_stringTableMutex;
    StringTableManager m_stringTables;
    Clock m_clock;
    uint32_t m_cacheEpoch = 0;
    std::string m_accountUid;
    unsigned m_syncTimeoutMS = HttpRequest::kDefaultTimeoutMS;
};
