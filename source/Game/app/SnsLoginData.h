#pragma once
// The records and callbacks through which the two microblog networks (0 Sina Weibo, 1 Tencent
// Weibo) report to the game. The platform fills the records; the callbacks arrive on the UI thread.
#include "base/utils/kqvString.h"

#include <string>

// A login record; what lies behind it depends on the network. It lives only for the call.
struct SnsLoginData {
    virtual ~SnsLoginData() = default;
    kqv::string_t<32> m_userId;        // Sina: user id; Tencent: open id
    kqv::string_t<32> m_accessToken;
    kqv::string_t<32> m_nickname;      // Sina: screen name; Tencent: nick name
    kqv::string_t<32> m_expiry;        // Tencent: "%.6lf"; Sina: empty
    kqv::string_t<32> m_refreshToken;  // Sina: empty
};

struct SnsTencentWeiboLoginData : SnsLoginData {
    kqv::string_t<32> m_avatarUrl;  // the profile's "head" and "/"; empty without a profile
};

struct SnsSinaWeiboLoginData : SnsLoginData {
    kqv::string_t<32> m_name;
    kqv::string_t<32> m_gender;
    kqv::string_t<32> m_profileImageUrl;
    kqv::string_t<32> m_avatarLarge;
    kqv::string_t<32> m_description;
};

using SnsLoginCallback = void (*)(bool success, int network, SnsLoginData* data, const std::string* error,
                                  void* param);
using SnsShareCallback = void (*)(bool success, int network, const std::string* error, void* param);
using SnsFriendListCallback = void (*)(bool success, int network, const std::string& text, void* param);
