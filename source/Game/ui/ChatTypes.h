#pragma once
// The chat's vocabulary: one chat line as the game session and the HUD hand it to the chat
// screens, the channels and the message types they tell apart.
#include "base/proto/UserId.h"

#include <cstdint>
#include <string>

// MESSAGE_CHANNEL values (0 to 15).
enum ChatChannel : int {
    CHAT_CHANNEL_WHISPER = 0,
    CHAT_CHANNEL_ROOM = 1,
    CHAT_CHANNEL_WORLD = 3,
    CHAT_CHANNEL_WORLD2 = 4,
    CHAT_CHANNEL_TEAM = 5,
    CHAT_CHANNEL_GUILD = 6,
    CHAT_CHANNEL_HORN = 7,
    CHAT_CHANNEL_SYSTEM = 8,
    CHAT_CHANNEL_WATCH = 11,
    CHAT_CHANNEL_GUILD_NOTICE = 12,
    CHAT_CHANNEL_WORLD_HORN = 13,
    CHAT_CHANNEL_TEAM2 = 14,
    CHAT_CHANNEL_ROOM2 = 15,
    CHAT_CHANNEL_COUNT = 16
};

// MESSAGE_TYPE values the chat tells apart.
enum ChatType : int {
    CHAT_TYPE_CHAT = 0,
    CHAT_TYPE_INVITE = 101,
    CHAT_TYPE_NOTICE = 200,
    CHAT_TYPE_PRIZE = 202,
    CHAT_TYPE_SYSTEM_SENDER = 203,
    CHAT_TYPE_WORLD_SYSTEM = 205,
    CHAT_TYPE_REQUEST = 207,
    CHAT_TYPE_SPECIAL_HORN = 208,
    CHAT_TYPE_LABEL_511 = 209,
    CHAT_TYPE_HIGHLIGHT = 210,
    CHAT_TYPE_NO_POP = 211
};

// One chat line: type code, channel, the invitation's kind (1 accept or refuse, 2 and 3 watch a
// match, others accept only), sender and receiver with their names, text, and the fields
// invitations and match units fill. An empty name stands for no name.
struct MsgInfo {
    int type = 0;
    int channel = 0;
    int inviteType = 1;
    uint32_t roomId = 0;
    _UserId sender;
    std::string senderName;
    _UserId receiver;
    std::string receiverName;
    std::string text;
    int value = -1;
    uint32_t guildId = 0;
    uint32_t gameModeId = 0;
    uint64_t objectId = 0;
};
