/*
 * Imitates two microblog services in memory: calls are logged, counted or recorded, and outcomes
 * come from driver methods. A request gets a number and joins a pending list; a later Answer,
 * Finish or Fail with that number takes it off the list and calls the request's delegate. Login
 * events go to a separate delegate, given at each login for Tencent and at construction for Sina.
 * Delegates are held as plain pointers and null ones are skipped, so a non-null delegate must
 * outlive the calls that may reach it.
 */
#include "Game/platform/linux/LocalMicroblog.h"

#include "base/thread/Logger.h"

#include <algorithm>

namespace platform {
namespace {
// Limits for each history list and each pending list; both discard from the front, oldest first.
constexpr size_t kMaxMicroblogRecords = 1024;
constexpr size_t kMaxPending = 256;

// Appends an item and keeps the list within its limit: with 1024 entries present, the first is
// erased before the new one goes in.
template <class T>
void Record(std::vector<T>& list, const T& item)
{
    if (list.size() >= kMaxMicroblogRecords)
        list.erase(list.begin());
    list.push_back(item);
}
} // namespace

std::string LocalError::UserInfoText() const
{
    // Entries come out in key order because the map is sorted; an empty map gives just the two
    // braces on separate lines.
    std::string text = "{\n";
    for (const auto& [key, value] : userInfo)
        text += "    " + key + " = " + value + ";\n";
    return text + "}";
}

LocalTencentWeibo::LocalTencentWeibo(std::string id, std::string sec, std::string redirect, int mode, int policy)
    : appId(std::move(id)), secret(std::move(sec)), redirectUrl(std::move(redirect)), authMode(mode),
      cachePolicy(policy)
{
    LOG_N("Tencent Weibo component created (mode %d, cache policy %d)", authMode, cachePolicy);
}

void LocalTencentWeibo::LogIn(LocalView* /*over*/, ITencentWeiboDelegate* delegate)
{
    ++logIns;
    // Stored before the id check, because FailAuth reports through it within this same call. It
    // stays set afterwards, so later driver calls reach the delegate of the latest login.
    m_loginDelegate = delegate;
    LOG_N("Tencent Weibo: log in");
    if (appId.empty()) {
        LocalError error;
        error.code = -1;
        error.description = "no Tencent Weibo application id configured";
        error.userInfo["error"] = error.description;
        FailAuth(error);
    }
}

int LocalTencentWeibo::Request(const LocalParams& params, const std::string& api, const std::string& method,
                               ITencentWeiboDelegate* delegate)
{
    int number = m_nextNumber++;
    LOG_N("Tencent Weibo: request %d %s %s", number, method.c_str(), api.c_str());
    Record(requests, RequestRecord{number, api, method, params, delegate});
    // With 256 requests waiting, the oldest number is dropped to make room. Its delegate is not
    // told, and a later Answer or Fail for it returns false.
    if (m_pending.size() >= kMaxPending)
        m_pending.erase(m_pending.begin());
    m_pending.push_back(number);
    return number;
}

bool LocalTencentWeibo::HandleOpenURL(const std::string& url)
{
    LOG_N("Tencent Weibo: handle URL %s", url.c_str());
    Record(handledUrls, url);
    return true;
}

void LocalTencentWeibo::CancelAuth()
{
    // Counts the call without raising an event; CancelLogIn is what tells the delegate.
    LOG_N("Tencent Weibo: authorisation cancelled");
    ++authCancels;
}

void LocalTencentWeibo::Authorise(const TencentAuthResult& result)
{
    if (m_loginDelegate != nullptr)
        m_loginDelegate->tencentAuthorised(result);
}

void LocalTencentWeibo::FailAuth(const LocalError& error)
{
    if (m_loginDelegate != nullptr)
        m_loginDelegate->tencentAuthFailed(error);
}

void LocalTencentWeibo::CancelLogIn()
{
    if (m_loginDelegate != nullptr)
        m_loginDelegate->tencentAuthCancelled();
}

// Takes a number off the pending list and finds its record, or gives null. The pointer leads into
// the requests vector, so it holds only until that vector next changes.
LocalTencentWeibo::RequestRecord* LocalTencentWeibo::Pending(int requestNumber)
{
    auto it = std::find(m_pending.begin(), m_pending.end(), requestNumber);
    if (it == m_pending.end())
        return nullptr;
    // Removed before the caller notifies the delegate, so a second Answer or Fail for the number
    // finds nothing, even from inside the callback.
    m_pending.erase(it);
    for (RequestRecord& r : requests) {
        if (r.number == requestNumber)
            return &r;
    }
    return nullptr;
}

bool LocalTencentWeibo::Answer(int requestNumber, const std::string& body)
{
    RequestRecord* r = Pending(requestNumber);
    if (r == nullptr)
        return false;
    // The record is not touched once the callback starts, since a delegate that makes a new
    // request can move the vector's elements. Without a delegate the request still counts as
    // answered.
    if (r->delegate != nullptr)
        r->delegate->tencentRequestReceivedData(requestNumber, body);
    return true;
}

bool LocalTencentWeibo::Fail(int requestNumber, const LocalError& error)
{
    RequestRecord* r = Pending(requestNumber);
    if (r == nullptr)
        return false;
    if (r->delegate != nullptr)
        r->delegate->tencentRequestFailed(requestNumber, error);
    return true;
}

LocalSinaWeibo::LocalSinaWeibo(std::string key, std::string sec, std::string redirect, std::string callback,
                               ISinaWeiboDelegate* delegate)
    : appKey(std::move(key)), appSecret(std::move(sec)), redirectUri(std::move(redirect)),
      callbackUrl(std::move(callback)), m_delegate(delegate)
{
    LOG_N("Sina Weibo component created");
}

void LocalSinaWeibo::LogIn()
{
    ++logIns;
    LOG_N("Sina Weibo: log in");
    // The failure is reported before LogIn returns. With a key present no event is raised here,
    // and the login waits for a driver call.
    if (appKey.empty()) {
        LocalError error;
        error.code = -1;
        error.description = "no Sina Weibo application key configured";
        FailLogIn(error);
    }
}

void LocalSinaWeibo::LogOut()
{
    ++logOuts;
    LOG_N("Sina Weibo: log out");
    // The session is cleared first, so the delegate already sees empty credentials when it is
    // called.
    accessToken.clear();
    userID.clear();
    expirationDate = 0;
    if (m_delegate != nullptr)
        m_delegate->sinaLoggedOut();
}

bool LocalSinaWeibo::HandleOpenURL(const std::string& url)
{
    LOG_N("Sina Weibo: handle URL %s", url.c_str());
    Record(handledUrls, url);
    return true;
}

int LocalSinaWeibo::Request(const std::string& path, const LocalParams& params, const std::string& method,
                            ISinaRequestDelegate* delegate)
{
    SinaRequest request;
    request.id = m_nextId++;
    // A path of "users/show.json" becomes "local-sina-weibo/2/users/show.json".
    request.url = std::string(kApiBase) + path;
    request.method = method;
    request.params = params;
    LOG_N("Sina Weibo: request %d %s %s", request.id, method.c_str(), path.c_str());
    Record(requests, request);
    if (m_pending.size() >= kMaxPending)
        m_pending.erase(m_pending.begin());
    // Keeps a full copy of the request, so finishing it does not depend on the record still being
    // in the history.
    m_pending.push_back(PendingRequest{request, delegate});
    return request.id;
}

void LocalSinaWeibo::CompleteLogIn(const std::string& userId, const std::string& token, double expiry,
                                   const std::string& refreshToken)
{
    // The fields are set before the delegate runs. The refresh token is handed on but not stored.
    userID = userId;
    accessToken = token;
    expirationDate = expiry;
    if (m_delegate != nullptr)
        m_delegate->sinaLoggedIn(userId, token, expiry, refreshToken);
}

void LocalSinaWeibo::CancelLogIn()
{
    if (m_delegate != nullptr)
        m_delegate->sinaLogInCancelled();
}

void LocalSinaWeibo::FailLogIn(const LocalError& error)
{
    if (m_delegate != nullptr)
        m_delegate->sinaLogInFailed(error);
}

void LocalSinaWeibo::ExpireToken(const LocalError& error)
{
    // Raises the event alone; the stored token and expiry keep their values until LogOut or
    // another login.
    if (m_delegate != nullptr)
        m_delegate->sinaAccessTokenInvalid(error);
}

bool LocalSinaWeibo::Finish(int id, const Json::Value& result)
{
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
                           [id](const PendingRequest& p) { return p.request.id == id; });
    if (it == m_pending.end())
        return false;
    // Copied out and erased before the callback, which may itself call Request and change the
    // pending list; the copy keeps the request reference valid throughout.
    PendingRequest p = *it;
    m_pending.erase(it);
    if (p.delegate != nullptr)
        p.delegate->sinaRequestFinished(p.request, result);
    return true;
}

bool LocalSinaWeibo::Fail(int id, const LocalError& error)
{
    // Shares the pending list with Finish, so whichever comes first settles the id and the other
    // then returns false.
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
                           [id](const PendingRequest& p) { return p.request.id == id; });
    if (it == m_pending.end())
        return false;
    PendingRequest p = *it;
    m_pending.erase(it);
    if (p.delegate != nullptr)
        p.delegate->sinaRequestFailed(p.request, error);
    return true;
}

} // namespace platform
