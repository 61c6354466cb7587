#pragma once
#include <json/json.h>

#include <map>
#include <string>
#include <vector>

class LocalView;

namespace platform {

// An error as the network components report it.
struct LocalError {
    int code = 0;
    std::string description;
    std::map<std::string, std::string> userInfo;
    // The user information as the platform prints a dictionary: "{\n    key = value;\n}".
    std::string UserInfoText() const;
};

// A request parameter: text, or the bytes of a picture.
struct LocalParam {
    std::string text;
    bool isPicture = false;
    std::string picture;
};
using LocalParams = std::map<std::string, LocalParam>;

// ---- Tencent Weibo --------------------------------------------------------------------

struct TencentAuthResult {
    std::string openId;
    std::string accessToken;
    std::string userNick;
    std::string userName;
    double expiry = 0;
    std::string refreshToken;
};

class ITencentWeiboDelegate {
public:
    virtual ~ITencentWeiboDelegate() = default;
    virtual void tencentAuthorised(const TencentAuthResult& result) = 0;
    virtual void tencentAuthFailed(const LocalError& error) = 0;
    virtual void tencentAuthCancelled() = 0;
    virtual void tencentRequestReceivedData(int requestNumber, const std::string& body) = 0;
    virtual void tencentRequestFailed(int requestNumber, const LocalError& error) = 0;
    virtual void tencentNeedLoginAgain() {}
};

// The local stand-in for the Tencent Weibo component: it signs nobody in and sends nothing.
// It records logins and requests (logged), answers each request with a number, and raises
// its events when a test (or a future real component) drives it. UI thread only.
class LocalTencentWeibo {
public:
    struct RequestRecord {
        int number;
        std::string api;
        std::string method;
        LocalParams params;
        ITencentWeiboDelegate* delegate;
    };

    LocalTencentWeibo(std::string appId, std::string secret, std::string redirectUrl, int authMode, int cachePolicy);

    // Without an application id the login fails at once.
    void LogIn(LocalView* over, ITencentWeiboDelegate* delegate);
    int Request(const LocalParams& params, const std::string& api, const std::string& method,
                ITencentWeiboDelegate* delegate);
    bool HandleOpenURL(const std::string& url);
    void CancelAuth();

    // Drivers.
    void Authorise(const TencentAuthResult& result);
    void FailAuth(const LocalError& error);
    void CancelLogIn();
    // False when the number was never handed out or was answered already.
    bool Answer(int requestNumber, const std::string& body);
    bool Fail(int requestNumber, const LocalError& error);

    const std::string appId;
    const std::string secret;
    const std::string redirectUrl;
    const int authMode;
    const int cachePolicy;

    std::vector<RequestRecord> requests;  // every request made, answered or not
    std::vector<std::string> handledUrls;
    int logIns = 0;
    int authCancels = 0;

private:
    RequestRecord* Pending(int requestNumber);

    ITencentWeiboDelegate* m_loginDelegate = nullptr;
    std::vector<int> m_pending;
    int m_nextNumber = 1;
};

// ---- Sina Weibo -----------------------------------------------------------------------

class ISinaWeiboDelegate {
public:
    virtual ~ISinaWeiboDelegate() = default;
    virtual void sinaLoggedIn(const std::string& userId, const std::string& accessToken, double expirationDate,
                              const std::string& refreshToken) = 0;
    virtual void sinaLogInCancelled() = 0;
    virtual void sinaLogInFailed(const LocalError& error) = 0;
    virtual void sinaAccessTokenInvalid(const LocalError& error) = 0;
    virtual void sinaLoggedOut() = 0;
};

struct SinaRequest {
    int id = 0;
    std::string url;  // ends with the API path
    std::string method;
    LocalParams params;
};

class ISinaRequestDelegate {
public:
    virtual ~ISinaRequestDelegate() = default;
    virtual void sinaRequestFinished(const SinaRequest& request, const Json::Value& result) = 0;
    virtual void sinaRequestFailed(const SinaRequest& request, const LocalError& error) = 0;
};

// The local stand-in for the Sina Weibo component; same idea as the Tencent one.
class LocalSinaWeibo {
public:
    static constexpr const char* kApiBase = "local-sina-weibo/2/";

    LocalSinaWeibo(std::string appKey, std::string appSecret, std::string redirectUri, std::string callbackUrl,
                   ISinaWeiboDelegate* delegate);

    // Without an application key the login fails at once.
    void LogIn();
    void LogOut();
    bool HandleOpenURL(const std::string& url);
    int Request(const std::string& path, const LocalParams& params, const std::string& method,
                ISinaRequestDelegate* delegate);

    // Drivers.
    void CompleteLogIn(const std::string& userId, const std::string& token, double expiry,
                       const std::string& refreshToken);
    void CancelLogIn();
    void FailLogIn(const LocalError& error);
    void ExpireToken(const LocalError& error);
    bool Finish(int id, const Json::Value& result);
    bool Fail(int id, const LocalError& error);

    const std::string appKey;
    const std::string appSecret;
    const std::string redirectUri;
    const std::string callbackUrl;

    std::string accessToken;
    double expirationDate = 0;
    std::string userID;

    std::vector<SinaRequest> requests;
    std::vector<std::string> handledUrls;
    int logIns = 0;
    int logOuts = 0;

private:
    struct PendingRequest {
        SinaRequest request;
        ISinaRequestDelegate* delegate;
    };

    ISinaWeiboDelegate* m_delegate;
    std::vector<PendingRequest> m_pending;
    int m_nextId = 1;
};

} // namespace platform
