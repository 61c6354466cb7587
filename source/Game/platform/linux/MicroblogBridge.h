#pragma once
#include "Game/app/SnsLoginData.h"
#include "Game/platform/linux/LocalMicroblog.h"
#include "base/utils/kqvString.h"

#include <memory>
#include <string>
#include <vector>

// The game's bridge to the two microblog networks: 0 is Sina Weibo, 1 is Tencent Weibo.
// The Try... functions run on the game thread and wait only until their UI-thread operation
// has run; every result arrives later, on the UI thread, through a callback.

// The callbacks and parameter a request was made with; its answer goes to them, whatever
// other requests were made in the meantime.
struct SnsRequestContext {
    SnsLoginCallback login = nullptr;
    SnsShareCallback share = nullptr;
    SnsFriendListCallback friends = nullptr;
    void* param = nullptr;
};

struct TencentWbRequestInfo {
    int requestNumber;
    std::string apiName;  // "user/info", "t/add", "t/add_pic" or "friends/idollist"
    SnsRequestContext context;
};

// The last callbacks and parameter handed over by the Try... functions.
extern SnsLoginCallback s_loginCallback;
extern SnsShareCallback s_shareCallback;
extern SnsFriendListCallback s_getFreindListCallback;
extern void* s_snsCallbackParam;
extern int s_snsFriendStartIndex;
extern kqv::string_t<512> s_shareImagePath;
extern kqv::string_t<512> s_shareMsg;

// The components, made on first need and kept for the process.
extern platform::LocalTencentWeibo* tcWbApi;
extern std::unique_ptr<platform::TencentAuthResult> tcWbApiObject;
extern std::vector<TencentWbRequestInfo> tcWbRequestList;
extern platform::LocalSinaWeibo* sinaweibo;

// Game thread.
bool TryLoginTencentWBSDK(SnsLoginCallback callback, void* param);
bool TryLoginSinaWBSDK(SnsLoginCallback callback, void* param);
void TryLogoutTencentWBSDK();
void TryLogoutSinaWBSDK();
void TryShareTencentWBSDK(const char* imagePath, const char* text, SnsShareCallback callback, void* param);
void TryShareSinaWBSDK(const char* imagePath, const char* text, SnsShareCallback callback, void* param);
void TryGetFriendListTencentWBSDK(int startIndex, SnsFriendListCallback callback, void* param);
void TryGetFriendListSinaWBSDK(int startIndex, SnsFriendListCallback callback, void* param);

// The application delegate's operations (UI thread); each reads the state handed over above.
void tencentWeiboInit();
void tencentWeiboLogIn();
void tencentWeiboLogOut();
void tryShareTencentWeibo();
void tryGetFriendListTencentWeibo();
void sinaweiboLogIn();
void sinaweiboLogOut();
void tryShareSinaWeibo();
void tryGetFriendListSinaWeibo();
void shareSuccessCallBack(const SnsRequestContext& context, const std::string& text);
void shareFailureCallBack(const SnsRequestContext& context, const std::string& text);
void friendSuccessCallBack(const SnsRequestContext& context, const std::string& text);
void friendFailureCallBack(const SnsRequestContext& context, const std::string& text);

// URLs handed to the application (the networks' sign-in pages come back this way).
bool AppDelegate_handleOpenURL(const std::string* url);
bool AppDelegate_openURL(const std::string* url, const char* sourceApplication, const void* annotation);

// Where the stored Sina authorisation lives ("SinaWeiboAuthData", as a file in dir).
void SetMicroblogStoreDir(const std::string& dir);
// Drops both components and all pending state (tests).
void ResetMicroblogForTesting();

// Registers the two networks' operations as the game's microblog hooks (AppBridges.h).
void RegisterMicroblogHooks();
