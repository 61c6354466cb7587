#pragma once
// Names shared by the observer interfaces and the platform messages. The
// records named here are defined by the features that carry them; the
// observer interfaces only pass them by reference.
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"

#include <cstdint>

class INetPacket;
class IStreamBuffer;

// Kind of a chat line (32 bits on the wire); 101 is the lobby's command line.
enum MESSAGE_TYPE : int32_t { MESSAGE_TYPE_NORMAL = 0, MESSAGE_TYPE_COMMAND = 101 };
// Room role asked for or held (one byte on the wire); its values are the servers'.
enum USER_ROLE : uint8_t {};
// Kind of a room invitation (one byte on the wire); passed through.
enum INVITE_TYPE : uint8_t {};
// Operation of the guild service (32 bits on the wire).
enum GUILD_OPERATE_TYPE : uint32_t {};
// Why an invitee declined a team invitation (one byte); the games' own values.
enum TEAM_INVITE_REPLY_REASON : uint8_t {};
// 1: the leader removed the member; any other value: the member left.
enum MEMBER_LEAVE_REASON : uint8_t { MEMBER_LEAVE_KICKED = 1 };
// 0 is the status every member returns to when a match fails; the rest are the lobby's.
enum TEAM_MEMBER_STATUS : uint8_t { TEAM_MEMBER_STATUS_NONE = 0 };

// Records of the guild, leaderboard, game-name and game-server features.
struct GUILD;
struct GUILD_MEMBER;
struct GUILD_BRIEF_INFO;
struct GUILD_APPLICATION_INFO;
struct GuildMemberInfo;
struct GuildInvitation;
struct USER_RANK_SCORE_INFO;
struct LEADERBOARD_CLASS;
struct LEADERBOARD_VIEW;
struct GameProductInfo;
struct RoomUserInfo;

namespace vkrn {
class User;
}
