/*
 * Connects the game's log-in, log-out, share and friend-list calls to the Tencent Weibo and Sina
 * Weibo components. A call leaves its arguments in file-wide variables and runs a parameterless
 * function on the UI thread, which copies the callback and its parameter into a context and starts
 * a component request. The delegate object receives the answer, finds the context again by the
 * request's number and calls the callback. A log-in has two stages, authorisation and then a
 * profile request, and its context moves from the first to the second. The component objects are
 * made on first need and shared by later calls.
 */
#include "Game/platform/linux/MicroblogBridge.h"
#include "Game/app/AppBridges.h"

#include "Game/app/ShellServices.h"
#include "Game/app/UiDispatcher.h"
#include "Game/menu/SnsGlue.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "Game/platform/linux/JsonMembers.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "base/http/HttpUtils.h"
#include "base/http/ParamList.h"
#include "base/thread/Logger.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using platform::GetPeripheryHooks;
using platform::LocalError;
using platform::LocalParam;
using platform::LocalParams;
using platform::TencentAuthResult;

// These variables carry arguments from the Try functions to the UI-thread functions, which take
// none. The next call overwrites them, so a pending request must never read them: it keeps its own
// SnsRequestContext.
SnsLoginCallback s_loginCallback = nullptr;
SnsShareCallback s_shareCallback = nullptr;
SnsFriendListCallback s_getFreindListCallback = nullptr;
void* s_snsCallbackParam = nullptr;
int s_snsFriendStartIndex = 0;
// An empty path means a share of text alone; the share functions choose the request by it.
kqv::string_t<512> s_shareImagePath;
kqv::string_t<512> s_shareMsg;

// Null until tencentWeiboInit makes it; owned here and deleted only by ResetMicroblogForTesting.
platform::LocalTencentWeibo* tcWbApi = nullptr;
// The result of the last authorisation. It is null from the start of a log-in until the
// authorisation succeeds, and the log-in records are filled from it.
std::unique_ptr<TencentAuthResult> tcWbApiObject;
// Requests waiting for an answer, oldest first, since new ones are added at the end.
std::vector<TencentWbRequestInfo> tcWbRequestList;
// Null until a Sina log-in or log-out makes it. Sharing and the friend list do not make it: they
// take null as not logged in.
platform::LocalSinaWeibo* sinaweibo = nullptr;

namespace {
constexpr int kTencentAuthMode = 7;
constexpr int kTencentCachePolicy = 0;
// Limits the Tencent list and the Sina map separately. At 256 entries one is dropped to make room,
// and an answer to the dropped request then finds no context, so its callback is not called.
constexpr size_t kMaxPending = 256;
// 16 << 20 is 16777216 bytes; a picture of exactly that size is still accepted.
constexpr std::streamoff kMaxPictureSize = 16 << 20;
const char kSinaAuthKey[] = "SinaWeiboAuthData";

std::string s_storeDir;
// The callers of log-ins whose authorisation is still open, one for each network. Once authorised,
// the context moves to the profile request and this one is cleared.
SnsRequestContext s_tencentLogin;
SnsRequestContext s_sinaLogin;
// Pending Sina requests by the id that Request returned.
std::map<int, SnsRequestContext> s_sinaRequests;

void ShowIndicator(bool show)
{
    DisplayIndicator(show, true);
}

// Waits for the operation, so that it has copied the hand-over variables before the caller can go
// on and change them. That is why the operation needs no arguments. A call that is not served is
// only logged; the caller gets no result from here.
void RunOnUiThread(void (*op)())
{
    if (!UiDispatcher::Instance().RunAndWait(op))
        LOG_E("UI-thread call not served in time");
}

// Takes the parameter from the shared variable, so it must run inside the UI-thread operation,
// before another call replaces it. Callers pass the one callback that fits their operation and
// null for the others.
SnsRequestContext HandedOver(SnsLoginCallback login, SnsShareCallback share, SnsFriendListCallback friends)
{
    SnsRequestContext c;
    c.login = login;
    c.share = share;
    c.friends = friends;
    c.param = s_snsCallbackParam;
    return c;
}

// Reads the whole file into memory. False for a file that cannot be opened, is empty or is over
// the limit; bytes is left alone in these cases.
bool ReadPicture(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    // Opened and moved to the end, the stream's position is the file size. A failed tellg gives
    // -1, which the test for size <= 0 also turns away.
    std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxPictureSize)
        return false;
    // Back to the start, or the copy below would begin at the end and read nothing.
    in.seekg(0);
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return !bytes.empty();
}

LocalParam Text(const std::string& s)
{
    LocalParam p;
    p.text = s;
    return p;
}

LocalParam Picture(const std::string& bytes)
{
    LocalParam p;
    p.isPicture = true;
    p.picture = bytes;
    return p;
}

// A member of a JSON object as text; empty when missing or not a plain value.
std::string Member(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return std::string();
    const Json::Value* v = FindJsonMember(object, key);
    if (v == nullptr)
        return std::string();
    // Text is returned as it is; the branch below turns a number or a bool into text, so 12
    // becomes "12" and true becomes "true". Null, arrays and objects give an empty string.
    if (v->isString())
        return v->asString();
    if (v->isBool() || v->isNumeric())
        return v->asString();
    return std::string();
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The length test must come first: the sizes are unsigned, so for a shorter s the subtraction
    // would wrap round. For "x/users/show.json" (17 characters) and "users/show.json" (15) the
    // comparison starts at 2.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Relies on SetMicroblogStoreDir having ended the directory with a slash: "/data/" gives
// "/data/SinaWeiboAuthData.json". With no directory set the path is empty, and both loading and
// saving do nothing.
std::string SinaAuthPath()
{
    return s_storeDir.empty() ? std::string() : s_storeDir + kSinaAuthKey + ".json";
}

// The stored authorisation, when it holds the access token, expiry date and user id.
bool LoadSinaAuth(std::string& token, double& expiry, std::string& userId)
{
    std::string path = SinaAuthPath();
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    // An authorisation file is small; one over 65536 bytes is refused before it is parsed.
    if (text.str().size() > 65536)
        return false;
    Json::Value v;
    if (!HttpUtils::decodeString(text.str(), v) || !v.isObject())
        return false;
    const Json::Value* t = FindJsonMember(v, "AccessTokenKey");
    const Json::Value* e = FindJsonMember(v, "ExpirationDateKey");
    const Json::Value* u = FindJsonMember(v, "UserIDKey");
    // All three members must be there with the right type. The outputs are written only after this
    // test, so a false return leaves the caller's values unchanged.
    if (t == nullptr || e == nullptr || u == nullptr || !t->isString() || !e->isNumeric() || !u->isString())
        return false;
    token = t->asString();
    expiry = e->asDouble();
    userId = u->asString();
    return true;
}

// Uses the member names that LoadSinaAuth looks up; change them in both places or stored log-ins
// are no longer found. The refresh token is written too, but LoadSinaAuth does not read it.
void SaveSinaAuth(const std::string& token, double expiry, const std::string& userId, const std::string& refresh)
{
    std::string path = SinaAuthPath();
    if (path.empty())
        return;
    Json::Value v(Json::objectValue);
    v["AccessTokenKey"] = token;
    v["ExpirationDateKey"] = expiry;
    v["UserIDKey"] = userId;
    v["refresh_token"] = refresh;
    Json::StreamWriterBuilder builder;
    platform::WriteFileAtomically(path, Json::writeString(builder, v) + "\n");
}

// The common end of a successful share on either network: hide the indicator, tell the caller,
// report the share to the web service under the network's word, then finish the share task if a
// head capture was pending. A hook that is not set is skipped.
void AfterShare(const SnsRequestContext& context, int network, const char* word)
{
    ShowIndicator(false);
    if (context.share != nullptr)
        context.share(true, network, nullptr, context.param);
    const auto& hooks = GetPeripheryHooks();
    if (hooks.webServiceGetConfig) {
        ParamList params;
        params.set("sns_type", word, true);
        hooks.webServiceGetConfig("after_share", params);
    }
    // The order of the tests matters: takeHeadCapture is called whenever it is set, and
    // finishShareTask runs only if it answered true.
    if (hooks.takeHeadCapture && hooks.takeHeadCapture() && hooks.finishShareTask)
        hooks.finishShareTask();
}

void ReportLoginFailure(SnsRequestContext& context, int network, const std::string& message)
{
    // The context is copied and cleared before the callback runs. A callback that starts a new
    // log-in then finds no waiting one, and its new context is not wiped on return. With an empty
    // context nothing is called, so this can be used without first checking for a waiting log-in.
    SnsRequestContext c = context;
    context = SnsRequestContext();
    // The message is passed by address and may be a temporary of the caller, so the callback must
    // copy it if it needs it later.
    if (c.login != nullptr)
        c.login(false, network, nullptr, &message, c.param);
}

// Fills the record from the stored authorisation, or with empty values if there is none. The
// nickname is userNick when the profile request succeeded and userName when it failed.
void FillTencentRecord(SnsTencentWeiboLoginData& record, bool withProfile, const std::string& avatar)
{
    TencentAuthResult empty;
    const TencentAuthResult& auth = tcWbApiObject ? *tcWbApiObject : empty;
    record.m_userId = auth.openId;
    record.m_accessToken = auth.accessToken;
    record.m_nickname = withProfile ? auth.userNick : auth.userName;
    char expiry[64];
    // The expiry travels as text with six decimals: 1234.5 becomes "1234.500000".
    std::snprintf(expiry, sizeof expiry, "%.6lf", auth.expiry);
    record.m_expiry = expiry;
    record.m_refreshToken = auth.refreshToken;
    record.m_avatarUrl = avatar;
}

// Declared ahead because the delegate below sends the profile request itself, while the definition
// needs the delegate object.
void TencentRequest(const LocalParams& params, const char* api, const char* method, const SnsRequestContext& ctx);

// The application delegate as the components see it.
class MicroblogDelegate : public platform::ITencentWeiboDelegate,
                          public platform::ISinaWeiboDelegate,
                          public platform::ISinaRequestDelegate {
public:
    void tencentAuthorised(const TencentAuthResult& result) override
    {
        // Stored before the profile request, because the answer to that request builds the log-in
        // record from it. The caller is not told yet.
        tcWbApiObject = std::make_unique<TencentAuthResult>(result);
        TencentRequest(LocalParams{{"format", Text("json")}}, "user/info", "GET", s_tencentLogin);
        // TencentRequest has put a copy of the context in the list, so clearing this one leaves a
        // single holder, and a later failure cannot answer the same caller twice.
        s_tencentLogin = SnsRequestContext();
    }

    void tencentAuthFailed(const LocalError& error) override
    {
        ShowIndicator(false);
        ReportLoginFailure(s_tencentLogin, SNS_NETWORK_TENCENT_WEIBO, "Auth error, errcode = " + error.UserInfoText());
    }

    void tencentAuthCancelled() override
    {
        LOG_N("Tencent Weibo log-in cancelled");
        ShowIndicator(false);
        ReportLoginFailure(s_tencentLogin, SNS_NETWORK_TENCENT_WEIBO, "Auth cancelled");
    }

    // Finds what the answer is for by the API name kept with the request. The context is taken out
    // of the list first, so a second answer with the same number does nothing.
    void tencentRequestReceivedData(int number, const std::string& body) override
    {
        TencentWbRequestInfo info;
        if (!TakeRequest(number, info))
            return;
        if (info.apiName == "user/info") {
            std::string avatar;
            Json::Value root;
            if (HttpUtils::decodeString(body, root)) {
                const Json::Value* data = FindJsonMember(root, "data");
                // The head address gets a closing slash. A body that decodes but has no head
                // leaves just "/", and one that does not decode leaves the avatar empty.
                avatar = (data != nullptr ? Member(*data, "head") : std::string()) + "/";
            }
            ShowIndicator(false);
            if (info.context.login != nullptr) {
                // The record lives only for the duration of the callback, which must copy what it
                // wants to keep.
                SnsTencentWeiboLoginData record;
                FillTencentRecord(record, true, avatar);
                info.context.login(true, SNS_NETWORK_TENCENT_WEIBO, &record, nullptr, info.context.param);
            }
        } else if (info.apiName == "t/add" || info.apiName == "t/add_pic") {
            shareSuccessCallBack(info.context, body);
        } else if (info.apiName == "friends/idollist") {
            friendSuccessCallBack(info.context, body);
        }
    }

    void tencentRequestFailed(int number, const LocalError& error) override
    {
        TencentWbRequestInfo info;
        if (!TakeRequest(number, info))
            return;
        if (info.apiName == "user/info") {
            // The log-in itself succeeded: it completes without the profile.
            ShowIndicator(false);
            if (info.context.login != nullptr) {
                SnsTencentWeiboLoginData record;
                FillTencentRecord(record, false, std::string());
                info.context.login(true, SNS_NETWORK_TENCENT_WEIBO, &record, nullptr, info.context.param);
            }
        } else if (info.apiName == "t/add" || info.apiName == "t/add_pic") {
            shareFailureCallBack(info.context, "share error, errcode = " + error.UserInfoText());
        } else if (info.apiName == "friends/idollist") {
            friendFailureCallBack(info.context, "get friend list error, errcode = " + error.UserInfoText());
        }
    }

    void sinaLoggedIn(const std::string& userId, const std::string& token, double expiry,
                      const std::string& refresh) override
    {
        LOG_N("Sina Weibo logged in: user %s, token %s, expires %.0f, refresh %s", userId.c_str(), token.c_str(),
              expiry, refresh.c_str());
        // The log-in is not reported yet: its context goes with this profile request, and the
        // answer in sinaRequestFinished or sinaRequestFailed completes it.
        int id = sinaweibo->Request("users/show.json", LocalParams{{"uid", Text(userId)}}, "GET", this);
        KeepSinaRequest(id, s_sinaLogin);
        s_sinaLogin = SnsRequestContext();
        SaveSinaAuth(token, expiry, userId, refresh);
    }

    void sinaLogInCancelled() override
    {
        LOG_N("Sina Weibo log-in cancelled");
        ShowIndicator(false);
        ReportLoginFailure(s_sinaLogin, SNS_NETWORK_SINA_WEIBO, "Auth cancelled");
    }

    void sinaLogInFailed(const LocalError& error) override
    {
        ShowIndicator(false);
        LOG_N("Sina Weibo log-in failed: %s", error.description.c_str());
        ReportLoginFailure(s_sinaLogin, SNS_NETWORK_SINA_WEIBO, error.description);
    }

    // Reaches only a caller waiting for a log-in; with none waiting the context is empty and only
    // the indicator and the log change. Shares and friend lists keep their contexts in
    // s_sinaRequests, which this does not touch.
    void sinaAccessTokenInvalid(const LocalError& error) override
    {
        ShowIndicator(false);
        LOG_N("Sina Weibo access token invalid or expired: %s", error.description.c_str());
        ReportLoginFailure(s_sinaLogin, SNS_NETWORK_SINA_WEIBO, error.description);
    }

    void sinaLoggedOut() override { LOG_N("Sina Weibo logged out"); }

    void sinaRequestFinished(const platform::SinaRequest& request, const Json::Value& result) override
    {
        // Hidden before the context is looked up, so the indicator goes away even for an id that
        // is no longer kept. Such an id gives an empty context, whose null callbacks are skipped
        // below.
        ShowIndicator(false);
        SnsRequestContext c = TakeSinaRequest(request.id);
        // The request is recognised by the end of its URL, so these endings must match the API
        // names passed to Request.
        if (EndsWith(request.url, "users/show.json")) {
            if (c.login != nullptr) {
                SnsSinaWeiboLoginData record;
                record.m_userId = sinaweibo->userID;
                record.m_accessToken = sinaweibo->accessToken;
                record.m_nickname = Member(result, "screen_name");
                record.m_name = Member(result, "name");
                record.m_gender = Member(result, "gender");
                record.m_profileImageUrl = Member(result, "profile_image_url");
                record.m_avatarLarge = Member(result, "avatar_large");
                record.m_description = Member(result, "description");
                c.login(true, SNS_NETWORK_SINA_WEIBO, &record, nullptr, c.param);
            }
        } else if (EndsWith(request.url, "statuses/update.json") || EndsWith(request.url, "statuses/upload.json")) {
            AfterShare(c, SNS_NETWORK_SINA_WEIBO, "sina");
        } else if (EndsWith(request.url, "friendships/friends.json")) {
            if (c.friends != nullptr) {
                Json::StreamWriterBuilder builder;
                builder["emitUTF8"] = true;
                std::string text = Json::writeString(builder, result);
                LOG_N("Get Friend Json Data %s", text.c_str());
                c.friends(true, SNS_NETWORK_SINA_WEIBO, text, c.param);
            }
        }
    }

    void sinaRequestFailed(const platform::SinaRequest& request, const LocalError& error) override
    {
        ShowIndicator(false);
        SnsRequestContext c = TakeSinaRequest(request.id);
        // Unlike Tencent, a failed profile request fails the whole Sina log-in, although the
        // authorisation was already saved by sinaLoggedIn.
        if (EndsWith(request.url, "users/show.json")) {
            if (c.login != nullptr)
                c.login(false, SNS_NETWORK_SINA_WEIBO, nullptr, &error.description, c.param);
        } else if (EndsWith(request.url, "statuses/update.json") || EndsWith(request.url, "statuses/upload.json")) {
            LOG_N("Post status failed with error : %s", error.description.c_str());
            if (c.share != nullptr)
                c.share(false, SNS_NETWORK_SINA_WEIBO, &error.description, c.param);
        } else if (EndsWith(request.url, "friendships/friends.json")) {
            if (c.friends != nullptr) {
                LOG_N("Get Friend Json Data Erorr%s", error.description.c_str());
                c.friends(false, SNS_NETWORK_SINA_WEIBO, error.description, c.param);
            }
        }
    }

    // Finds the entry by number, copies it out and removes it. An entry with a negative number is
    // removed as well, but the false result keeps the answer from being handled.
    static bool TakeRequest(int number, TencentWbRequestInfo& out)
    {
        for (auto it = tcWbRequestList.begin(); it != tcWbRequestList.end(); ++it) {
            if (it->requestNumber == number) {
                out = *it;
                tcWbRequestList.erase(it);
                return number >= 0;
            }
        }
        return false;
    }

    static void KeepSinaRequest(int id, const SnsRequestContext& c)
    {
        // Makes room by dropping the entry with the smallest id, since the map is ordered by id.
        if (s_sinaRequests.size() >= kMaxPending)
            s_sinaRequests.erase(s_sinaRequests.begin());
        s_sinaRequests[id] = c;
    }

    // Removes the context as it returns it, so a request is answered at most once. An unknown id
    // gives a context whose callbacks are null.
    static SnsRequestContext TakeSinaRequest(int id)
    {
        auto it = s_sinaRequests.find(id);
        if (it == s_sinaRequests.end())
            return SnsRequestContext();
        SnsRequestContext c = it->second;
        s_sinaRequests.erase(it);
        return c;
    }
};

// One object serves both components and every request. It holds no data of its own, as all state
// is in the variables above. The components are given its address, so it has to outlive them.
MicroblogDelegate s_delegate;

void TencentRequest(const LocalParams& params, const char* api, const char* method, const SnsRequestContext& ctx)
{
    // The number is known only when Request returns, so the entry is added afterwards. The
    // delegate can match an answer only once that has happened.
    int number = tcWbApi->Request(params, api, method, &s_delegate);
    if (tcWbRequestList.size() >= kMaxPending)
        tcWbRequestList.erase(tcWbRequestList.begin());
    tcWbRequestList.push_back(TencentWbRequestInfo{number, api, ctx});
}

std::string ConfigValue(const char* section, const char* name)
{
    return platform::LocalPlatformConfig::Get(section, name);
}

// Does nothing when the object exists, so a log-in's token and user id in it are kept.
void MakeSina()
{
    if (sinaweibo != nullptr)
        return;
    sinaweibo = new platform::LocalSinaWeibo(ConfigValue("sina", "app_key"), ConfigValue("sina", "app_secret"),
                                             ConfigValue("sina", "redirect_uri"), ConfigValue("sina", "callback_url"),
                                             &s_delegate);
}
} // namespace

// True means that the log-in was handed to the UI thread, not that it succeeded; the outcome comes
// through the callback.
bool TryLoginTencentWBSDK(SnsLoginCallback callback, void* param)
{
    s_loginCallback = callback;
    s_snsCallbackParam = param;
    RunOnUiThread(tencentWeiboLogIn);
    return true;
}

bool TryLoginSinaWBSDK(SnsLoginCallback callback, void* param)
{
    s_loginCallback = callback;
    s_snsCallbackParam = param;
    RunOnUiThread(sinaweiboLogIn);
    return true;
}

void TryLogoutTencentWBSDK()
{
    RunOnUiThread(tencentWeiboLogOut);
}

void TryLogoutSinaWBSDK()
{
    RunOnUiThread(sinaweiboLogOut);
}

// Null strings become empty ones. A null or empty image path therefore leads to a share of text
// alone.
void TryShareTencentWBSDK(const char* imagePath, const char* text, SnsShareCallback callback, void* param)
{
    s_shareCallback = callback;
    s_snsCallbackParam = param;
    s_shareImagePath = imagePath ? imagePath : "";
    s_shareMsg = text ? text : "";
    RunOnUiThread(tryShareTencentWeibo);
}

void TryShareSinaWBSDK(const char* imagePath, const char* text, SnsShareCallback callback, void* param)
{
    s_shareCallback = callback;
    s_snsCallbackParam = param;
    s_shareImagePath = imagePath ? imagePath : "";
    s_shareMsg = text ? text : "";
    RunOnUiThread(tryShareSinaWeibo);
}

void TryGetFriendListTencentWBSDK(int startIndex, SnsFriendListCallback callback, void* param)
{
    s_getFreindListCallback = callback;
    s_snsFriendStartIndex = startIndex;
    s_snsCallbackParam = param;
    RunOnUiThread(tryGetFriendListTencentWeibo);
}

void TryGetFriendListSinaWBSDK(int startIndex, SnsFriendListCallback callback, void* param)
{
    s_getFreindListCallback = callback;
    s_snsFriendStartIndex = startIndex;
    s_snsCallbackParam = param;
    RunOnUiThread(tryGetFriendListSinaWeibo);
}

// Called at the head of each Tencent operation, so none depends on another having run first; later
// calls return at once.
void tencentWeiboInit()
{
    if (tcWbApi != nullptr)
        return;
    tcWbApi = new platform::LocalTencentWeibo(ConfigValue("tencent", "app_id"), ConfigValue("tencent", "secret"),
                                              ConfigValue("tencent", "redirect_url"), kTencentAuthMode,
                                              kTencentCachePolicy);
}

void tencentWeiboLogIn()
{
    // A log-in still waiting for its answer is replaced: its caller hears so now.
    ReportLoginFailure(s_tencentLogin, SNS_NETWORK_TENCENT_WEIBO, "Auth cancelled");
    ShowIndicator(true);
    tencentWeiboInit();
    // Forgets the earlier authorisation, so that the records of this log-in cannot be filled from
    // it.
    tcWbApiObject.reset();
    // Set before LogIn, so that any answer finds its caller. It must also come after the failure
    // report above, which clears this context.
    s_tencentLogin = HandedOver(s_loginCallback, nullptr, nullptr);
    tcWbApi->LogIn(platform::PeripheryGLView(), &s_delegate);
}

void tencentWeiboLogOut()
{
    tencentWeiboInit();
    tcWbApi->CancelAuth();
}

void tryShareTencentWeibo()
{
    ShowIndicator(true);
    tencentWeiboInit();
    SnsRequestContext ctx = HandedOver(nullptr, s_shareCallback, nullptr);
    if (!s_shareImagePath.empty()) {
        std::string picture;
        if (!ReadPicture(s_shareImagePath.str(), picture)) {
            // No request exists to bring an answer, so the failure is reported here; the call also
            // hides the indicator shown above.
            shareFailureCallBack(ctx, "share error, cannot read the picture " + s_shareImagePath.str());
            return;
        }
        TencentRequest(LocalParams{{"format", Text("json")}, {"content", Text(s_shareMsg.str())},
                                   {"pic", Picture(picture)}},
                       "t/add_pic", "POST", ctx);
    } else {
        TencentRequest(LocalParams{{"format", Text("json")}, {"content", Text(s_shareMsg.str())}}, "t/add", "POST",
                       ctx);
    }
}

// Asks for 30 friends from the given index: a start index of 60 sends reqnum 30 and startindex 60.
void tryGetFriendListTencentWeibo()
{
    ShowIndicator(true);
    tencentWeiboInit();
    TencentRequest(LocalParams{{"format", Text("json")},
                               {"reqnum", Text("30")},
                               {"startindex", Text(std::to_string(s_snsFriendStartIndex))}},
                   "friends/idollist", "GET", HandedOver(nullptr, nullptr, s_getFreindListCallback));
}

void sinaweiboLogIn()
{
    // The same rule as for Tencent: a waiting caller is told before its context is replaced.
    ReportLoginFailure(s_sinaLogin, SNS_NETWORK_SINA_WEIBO, "Auth cancelled");
    ShowIndicator(true);
    // The stored authorisation is read only when the object is made here; after that the object
    // itself holds the current values. A missing or incomplete file leaves the new object as it
    // was made.
    if (sinaweibo == nullptr) {
        MakeSina();
        std::string token;
        std::string userId;
        double expiry = 0;
        if (LoadSinaAuth(token, expiry, userId)) {
            sinaweibo->accessToken = token;
            sinaweibo->expirationDate = expiry;
            sinaweibo->userID = userId;
        }
    }
    s_sinaLogin = HandedOver(s_loginCallback, nullptr, nullptr);
    sinaweibo->LogIn();
}

void sinaweiboLogOut()
{
    MakeSina();
    sinaweibo->LogOut();
}

void tryShareSinaWeibo()
{
    SnsRequestContext ctx = HandedOver(nullptr, s_shareCallback, nullptr);
    if (sinaweibo == nullptr) {
        // No request is made, but the caller still hears about it.
        std::string message = "not logged in to Sina Weibo";
        if (ctx.share != nullptr)
            ctx.share(false, SNS_NETWORK_SINA_WEIBO, &message, ctx.param);
        return;
    }
    ShowIndicator(true);
    int id;
    if (!s_shareImagePath.empty()) {
        std::string picture;
        if (!ReadPicture(s_shareImagePath.str(), picture)) {
            // This path returns before any request is made, so it has to hide the indicator and
            // answer the caller itself.
            ShowIndicator(false);
            std::string message = "cannot read the picture " + s_shareImagePath.str();
            LOG_N("Post status failed with error : %s", message.c_str());
            if (ctx.share != nullptr)
                ctx.share(false, SNS_NETWORK_SINA_WEIBO, &message, ctx.param);
            return;
        }
        id = sinaweibo->Request("statuses/upload.json",
                                LocalParams{{"status", Text(s_shareMsg.str())}, {"pic", Picture(picture)}}, "POST",
                                &s_delegate);
    } else {
        id = sinaweibo->Request("statuses/update.json", LocalParams{{"status", Text(s_shareMsg.str())}}, "POST",
                                &s_delegate);
    }
    // Either branch ends here with its id; the context is kept under it until the delegate takes
    // it.
    MicroblogDelegate::KeepSinaRequest(id, ctx);
}

// Needs the object for its token and user id, which go with the request. Without it the caller is
// refused at once, before the indicator is shown.
void tryGetFriendListSinaWeibo()
{
    SnsRequestContext ctx = HandedOver(nullptr, nullptr, s_getFreindListCallback);
    if (sinaweibo == nullptr) {
        if (ctx.friends != nullptr)
            ctx.friends(false, SNS_NETWORK_SINA_WEIBO, "not logged in to Sina Weibo", ctx.param);
        return;
    }
    ShowIndicator(true);
    int id = sinaweibo->Request("friendships/friends.json",
                                LocalParams{{"access_token", Text(sinaweibo->accessToken)},
                                            {"uid", Text(sinaweibo->userID)},
                                            {"count", Text("200")}},
                                "GET", &s_delegate);
    MicroblogDelegate::KeepSinaRequest(id, ctx);
}

// Tencent's answer body is not needed: the caller only learns that the share succeeded.
void shareSuccessCallBack(const SnsRequestContext& context, const std::string& /*text*/)
{
    AfterShare(context, SNS_NETWORK_TENCENT_WEIBO, "tencent");
}

void shareFailureCallBack(const SnsRequestContext& context, const std::string& text)
{
    ShowIndicator(false);
    LOG_N("error: %s", text.c_str());
    if (context.share != nullptr)
        context.share(false, SNS_NETWORK_TENCENT_WEIBO, &text, context.param);
}

// The callback gets the body just as it was received, while the Sina path writes its parsed result
// out as text again.
void friendSuccessCallBack(const SnsRequestContext& context, const std::string& text)
{
    ShowIndicator(false);
    if (context.friends != nullptr) {
        LOG_N("Get Friend Json Data %s", text.c_str());
        context.friends(true, SNS_NETWORK_TENCENT_WEIBO, text, context.param);
    }
}

void friendFailureCallBack(const SnsRequestContext& context, const std::string& text)
{
    ShowIndicator(false);
    LOG_N("error: %s", text.c_str());
    if (context.friends != nullptr)
        context.friends(false, SNS_NETWORK_TENCENT_WEIBO, text, context.param);
}

bool AppDelegate_handleOpenURL(const std::string* url)
{
    return AppDelegate_openURL(url, nullptr, nullptr);
}

// Offers the URL to each network whose configured id or scheme occurs anywhere in it; the two
// tests are independent, so both may match. The result is true for any URL that is not null,
// whether or not a network took it.
bool AppDelegate_openURL(const std::string* url, const char* /*sourceApplication*/, const void* /*annotation*/)
{
    if (url == nullptr)
        return false;
    // An unset id or scheme matches no URL.
    std::string tencentId = ConfigValue("tencent", "app_id");
    if (!tencentId.empty() && url->find(tencentId) != std::string::npos) {
        // The URL may arrive before any other Tencent call, so the object is made if need be. The
        // Sina branch makes none and passes the URL on only to an existing object.
        tencentWeiboInit();
        tcWbApi->HandleOpenURL(*url);
    }
    std::string sinaScheme = ConfigValue("sina", "callback_url");
    if (!sinaScheme.empty() && url->find(sinaScheme) != std::string::npos && sinaweibo != nullptr)
        sinaweibo->HandleOpenURL(*url);
    return true;
}

// Adds the closing slash that SinaAuthPath relies on: "/data" becomes "/data/". An empty directory
// stays empty, which turns the stored log-in off.
void SetMicroblogStoreDir(const std::string& dir)
{
    s_storeDir = dir;
    if (!s_storeDir.empty() && s_storeDir.back() != '/')
        s_storeDir += '/';
}

// Returns to the state before first use. Waiting callers are dropped without a callback, and the
// store directory and its file are kept.
void ResetMicroblogForTesting()
{
    delete tcWbApi;
    tcWbApi = nullptr;
    delete sinaweibo;
    sinaweibo = nullptr;
    tcWbApiObject.reset();
    tcWbRequestList.clear();
    s_sinaRequests.clear();
    s_tencentLogin = SnsRequestContext();
    s_sinaLogin = SnsRequestContext();
    s_loginCallback = nullptr;
    s_shareCallback = nullptr;
    s_getFreindListCallback = nullptr;
    s_snsCallbackParam = nullptr;
    s_snsFriendStartIndex = 0;
    s_shareImagePath.clear();
    s_shareMsg.clear();
}

namespace {
// False for a network other than these two; the hooks below ignore such a network, and no callback
// is called.
bool LoginHook(int network, SnsLoginCallback callback, void* param)
{
    if (network == SNS_NETWORK_TENCENT_WEIBO)
        return TryLoginTencentWBSDK(callback, param);
    if (network == SNS_NETWORK_SINA_WEIBO)
        return TryLoginSinaWBSDK(callback, param);
    return false;
}

void LogoutHook(int network)
{
    if (network == SNS_NETWORK_TENCENT_WEIBO)
        TryLogoutTencentWBSDK();
    else if (network == SNS_NETWORK_SINA_WEIBO)
        TryLogoutSinaWBSDK();
}

void ShareHook(int network, const char* imagePath, const char* text, SnsShareCallback callback, void* param)
{
    if (network == SNS_NETWORK_TENCENT_WEIBO)
        TryShareTencentWBSDK(imagePath, text, callback, param);
    else if (network == SNS_NETWORK_SINA_WEIBO)
        TryShareSinaWBSDK(imagePath, text, callback, param);
}

void FriendListHook(int network, int startIndex, SnsFriendListCallback callback, void* param)
{
    if (network == SNS_NETWORK_TENCENT_WEIBO)
        TryGetFriendListTencentWBSDK(startIndex, callback, param);
    else if (network == SNS_NETWORK_SINA_WEIBO)
        TryGetFriendListSinaWBSDK(startIndex, callback, param);
}
} // namespace

// Joins this code to the game's bridge; the hooks choose the network, and the Try functions do the
// rest.
void RegisterMicroblogHooks()
{
    AppBridge_SetLoginSnsHook(&LoginHook);
    AppBridge_SetLogoutSnsHook(&LogoutHook);
    AppBridge_SetShareSnsHook(&ShareHook);
    AppBridge_SetFriendListSnsHook(&FriendListHook);
}
