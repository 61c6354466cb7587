#pragma once
// The game's side of the two microblog networks (0 Sina Weibo, 1 Tencent Weibo; 4 Facebook has
// only a web login): which network a call goes to, the regional gate ("cn" lobby regions only),
// and the networks' JSON replies read into the game's records. The networks themselves are the
// platform's, reached through its app-bridge hooks.
#include "Game/menu/FriendItemData.h"
#include "Game/app/SnsLoginData.h"
#include "base/utils/kqvString.h"

#include <string>
#include <vector>

enum { SNS_NETWORK_SINA_WEIBO = 0, SNS_NETWORK_TENCENT_WEIBO = 1, SNS_NETWORK_FACEBOOK = 4 };

// 1 when a login was started (network 0 or 1 in a "cn" region), else 0 and no callback follows.
int TryToLoginSns(int network, SnsLoginCallback callback, void* context);
// Logs out of Sina Weibo, then Tencent Weibo ("cn" regions only).
void TryToLogoutAllSns();
// Posts text, with the picture at imagePath when it is a non-empty path; network 0 or 1 in a
// "cn" region, otherwise nothing happens and no callback follows.
void ShareSns(int network, const char* imagePath, const char* text, SnsShareCallback callback, void* context);
// Asks for a page of friends from startIndex (Tencent pages of 30; Sina sends all at once).
void GetFriendList(int network, SnsFriendListCallback callback, void* context, int startIndex);
// The network's error code in a reply (0 for none or for an unreadable reply); message gets the
// reply's error text when there is a code.
int GetErrorCode(int network, const std::string& json, kqv::string_t<32>& message);
// Appends the reply's friends to rows. Tencent: the rows added, plus 1 when "hasnext" is 0;
// Sina: the reply's "total_number"; 0 for an unreadable reply or another network.
int TransformToFriendItemData(int network, const std::string& json, std::vector<FriendItemData>& rows);
// Logs in to the web portal ("api/login.php") with a network's login record; the portal's answer
// starts the game session. Network 0, 1 or 4; anything else sends nothing.
void LoginGameWithSns(int network, SnsLoginData* record);
// Facebook invitations have no path here.
void TryInviteFriendsFacebookSDK(const char* text);
// The portrait address a login record holds: the head image for Tencent Weibo and Facebook, the
// profile image for Sina Weibo; empty for another network or no record.
std::string SnsPortraitAddress(int network, const SnsLoginData* record);
