/*
 * Carries calls from the game to the app-bridge hooks of two microblog networks and turns their
 * JSON replies into game records. Outgoing login, share and friend list calls first pass one gate,
 * Routed, and end there without a callback when it refuses. For replies, GetErrorCode looks for a
 * failure in the text and TransformToFriendItemData reads the friends out of it. The portal login
 * is a separate path that does not ask the gate: it copies a login record into a parameter list
 * and hands that to the web service. Nothing is remembered between calls.
 */
#include "Game/menu/SnsGlue.h"

#include "Game/app/AppBridges.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "base/http/JsonRead.h"
#include "base/http/ParamList.h"
#include "base/thread/Logger.h"
#include "vkrn_client/DeviceIdentity.h"

#include <json/value.h>

namespace {

// Facebook (4) is refused in every region, so the portal login, which accepts it, must not be sent
// through this test.
bool Routed(int network)
{
    return (network == SNS_NETWORK_SINA_WEIBO || network == SNS_NETWORK_TENCENT_WEIBO) && vkrn::snsUseSinaWeibo();
}

bool Parse(const std::string& json, Json::Value& root)
{
    return jsonread::ParseObject(json.data(), json.data() + json.size(), root);
}

// The keys are parameters because the networks name the same fields differently: the id is under
// "openid" for Tencent and under "id" for Sina.
FriendItemData Row(const Json::Value& entry, const char* id, const char* name, const char* nick, const char* head)
{
    FriendItemData row;
    row.m_id = jsonread::Text(entry, id);
    row.m_name = jsonread::Text(entry, name);
    row.m_nick = jsonread::Text(entry, nick);
    row.m_head = jsonread::Text(entry, head);
    return row;
}

// The result is not a plain row count, because a last page ("hasnext" 0) adds 1. Thirty rows
// return 30 while more pages follow and 31 on the last page.
int TencentFriends(const Json::Value& root, std::vector<FriendItemData>& rows)
{
    const Json::Value& data = jsonread::Member(root, "data");
    int result = jsonread::Int(data, "hasnext") == 0 ? 1 : 0;
    const Json::Value& info = jsonread::Member(data, "info");
    // A reply without the list adds no rows but still returns 1 when "hasnext" is 0.
    if (!info.isArray())
        return result;
    const unsigned count = jsonread::Size(info);
    for (unsigned i = 0; i < count; ++i)
        rows.push_back(Row(jsonread::Element(info, i), "openid", "name", "nick", "head"));
    return result + static_cast<int>(count);
}

int SinaFriends(const Json::Value& root, std::vector<FriendItemData>& rows)
{
    const Json::Value& users = jsonread::Member(root, "users");
    if (users.isArray()) {
        const unsigned count = jsonread::Size(users);
        for (unsigned i = 0; i < count; ++i) {
            // Sina lists show the account name.
            rows.push_back(Row(jsonread::Element(users, i), "id", "name", "name", "profile_image_url"));
        }
    }
    // This is the reply's own total, read even when "users" is not an array, so it can differ from
    // the number of rows just added.
    return jsonread::Int(root, "total_number");
}

// The record's real type decides here, not the network number. Null means the record has no such
// field, and the callers turn that into an empty text.
const kqv::string_t<32>* HeadImage(const SnsLoginData& record)
{
    auto* tencent = dynamic_cast<const SnsTencentWeiboLoginData*>(&record);
    return tencent ? &tencent->m_avatarUrl : nullptr;
}

void TencentPairs(const SnsLoginData& r, ParamList& list)
{
    const kqv::string_t<32>* head = HeadImage(r);
    list.set("login_method", "tencent_weibo", true);
    list.set("sns_name", r.m_nickname.c_str(), true);
    list.set("sns_openid", r.m_userId.c_str(), true);
    list.set("sns_token", r.m_accessToken.c_str(), true);
    list.set("sns_expire", r.m_expiry.c_str(), true);
    list.set("sns_refreshToken", r.m_refreshToken.c_str(), true);
    // The key is sent even without a head image, with an empty text, so the portal gets the same
    // set of keys each time.
    list.set("sns_profile_image_url", head ? head->c_str() : "", true);
}

void FacebookPairs(const SnsLoginData& r, ParamList& list)
{
    const kqv::string_t<32>* head = HeadImage(r);
    list.set("login_method", "facebook", true);
    list.set("sns_name", r.m_nickname.c_str(), true);
    // The user id goes under "sns_id" here but under "sns_openid" for Tencent, and no expiry or
    // refresh token is sent.
    list.set("sns_id", r.m_userId.c_str(), true);
    list.set("sns_token", r.m_accessToken.c_str(), true);
    list.set("sns_profile_image_url", head ? head->c_str() : "", true);
}

void SinaPairs(const SnsLoginData& r, ParamList& list)
{
    // A record of the wrong kind gives its common fields and empty texts for the rest.
    static const SnsSinaWeiboLoginData kNone;
    // The pointer form of the cast gives null for another record type instead of throwing, and
    // kNone then lets the lines below read every field without a check.
    auto* sina = dynamic_cast<const SnsSinaWeiboLoginData*>(&r);
    const SnsSinaWeiboLoginData& s = sina ? *sina : kNone;
    list.set("login_method", "sina_weibo", true);
    list.set("sns_id", r.m_userId.c_str(), true);
    list.set("sns_access_token", r.m_accessToken.c_str(), true);
    list.set("sns_screen_name", r.m_nickname.c_str(), true);
    list.set("sns_name", s.m_name.c_str(), true);
    list.set("sns_gender", s.m_gender.c_str(), true);
    list.set("sns_profile_image_url", s.m_profileImageUrl.c_str(), true);
    list.set("sns_avatar_large", s.m_avatarLarge.c_str(), true);
    list.set("sns_description", s.m_description.c_str(), true);
}

} // namespace

int TryToLoginSns(int network, SnsLoginCallback callback, void* context)
{
    if (!Routed(network))
        return 0;
    return AppDelegate_LoginSns(network, callback, context) ? 1 : 0;
}

void TryToLogoutAllSns()
{
    // Both networks are fixed below, so only the region half of Routed is left to test.
    if (!vkrn::snsUseSinaWeibo())
        return;
    AppDelegate_LogoutSns(SNS_NETWORK_SINA_WEIBO);
    AppDelegate_LogoutSns(SNS_NETWORK_TENCENT_WEIBO);
}

void ShareSns(int network, const char* imagePath, const char* text, SnsShareCallback callback, void* context)
{
    if (!Routed(network))
        return;
    // An empty path is passed as null, so the hook sees a single form of "no picture", and a null
    // text becomes an empty one.
    AppDelegate_ShareSns(network, imagePath && *imagePath ? imagePath : nullptr, text ? text : "", callback, context);
}

void GetFriendList(int network, SnsFriendListCallback callback, void* context, int startIndex)
{
    if (Routed(network))
        AppDelegate_GetFriendListSns(network, startIndex, callback, context);
}

int GetErrorCode(int network, const std::string& json, kqv::string_t<32>& message)
{
    // Any other network leaves the key null, and the test below then returns 0 before the reply is
    // parsed.
    const char* codeKey = network == SNS_NETWORK_TENCENT_WEIBO ? "errcode"
                          : network == SNS_NETWORK_SINA_WEIBO  ? "error_code"
                                                               : nullptr;
    Json::Value root;
    if (!codeKey || !Parse(json, root))
        return 0;
    const Json::Value& code = jsonread::Member(root, codeKey);
    // This return and the one above leave message untouched, so a caller must not read it as this
    // reply's text. A code that is present but 0 does fill message.
    if (code.isNull())
        return 0;
    message = jsonread::Text(root, network == SNS_NETWORK_TENCENT_WEIBO ? "msg" : "error");
    return jsonread::Int(code);
}

int TransformToFriendItemData(int network, const std::string& json, std::vector<FriendItemData>& rows)
{
    // Checked before parsing, so an unsupported network returns 0 without the warning about an
    // unreadable reply.
    if (network != SNS_NETWORK_TENCENT_WEIBO && network != SNS_NETWORK_SINA_WEIBO)
        return 0;
    Json::Value root;
    // On failure rows keeps whatever it held. The 0 looks the same as a Sina total of 0, and only
    // the log tells them apart.
    if (!Parse(json, root)) {
        LOG_W("social network %d: unreadable friend list reply", network);
        return 0;
    }
    return network == SNS_NETWORK_TENCENT_WEIBO ? TencentFriends(root, rows) : SinaFriends(root, rows);
}

void LoginGameWithSns(int network, SnsLoginData* record)
{
    if (!record) {
        LOG_E("social network %d: portal login without a login record", network);
        return;
    }
    ParamList list;
    switch (network) {
    case SNS_NETWORK_TENCENT_WEIBO: TencentPairs(*record, list); break;
    case SNS_NETWORK_FACEBOOK: FacebookPairs(*record, list); break;
    case SNS_NETWORK_SINA_WEIBO: SinaPairs(*record, list); break;
    // Returning rather than breaking keeps an empty parameter list from being sent to the portal.
    default: return;
    }
    ReefgemPlusWebService::instance()->login(list, nullptr);
}

void TryInviteFriendsFacebookSDK(const char*) {}

std::string SnsPortraitAddress(int network, const SnsLoginData* record)
{
    if (!record)
        return std::string();
    if (network == SNS_NETWORK_TENCENT_WEIBO || network == SNS_NETWORK_FACEBOOK) {
        const kqv::string_t<32>* head = HeadImage(*record);
        return head ? head->str() : std::string();
    }
    // A record of another type fails the cast and falls through to the empty string below.
    if (network == SNS_NETWORK_SINA_WEIBO)
        if (auto* sina = dynamic_cast<const SnsSinaWeiboLoginData*>(record))
            return sina->m_profileImageUrl.str();
    return std::string();
}
