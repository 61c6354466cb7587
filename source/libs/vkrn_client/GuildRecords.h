#pragma once
#include "base/network/Buffer.h"
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"

#include <cstdint>
#include <string>

// Guild records as they travel between the client and the servers. Every
// record begins with its end offset; readers skip fields they do not know.

// A guild's summary, the form in which guild lists travel.
struct GUILD_BRIEF_INFO {
    uint32_t id = 0; // 0: no guild
    std::string name;
    int32_t stamp = 0; // 64-bit on the wire
    int32_t values[8] = {}; // [0] level, [1] activity points
    int32_t member_limit = 50;
    int32_t member_count = 0;
    _UserId ref_user;
    int64_t rank_stamp = 0;
    int32_t last_rank = 0;
    int32_t rank = 0;
    int32_t rank_activity = 0;
    int32_t trophy_rank_a = 0;
    int32_t trophy_score_a = 0;
    int32_t trophy_rank_b = 0;
    int32_t trophy_score_b = 0;
    std::string logo;
    std::string label;
    int64_t label_value = 0;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct GUILD_TITLE {
    std::string title_name;
    int32_t rights = 0; // bit mask tested by the guild screens
    int32_t title_value = 0;
};

// A whole guild.
struct GUILD : GUILD_BRIEF_INFO {
    static constexpr int kTitleCount = 5;

    uint32_t game_id = 0;
    _UserId ref_user2;
    GUILD_TITLE titles[kTitleCount];
    std::string texts[2]; // [0] announcement
    uint32_t cached_at = 0; // local only: when the cache last stored it

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// One user's membership.
struct GUILD_MEMBER {
    static constexpr uint32_t kNewMemberTitle = 4;
    enum : uint32_t { CHANGED_TITLE = 0x1, CHANGED_TEXT0 = 0x2, CHANGED_TEXT1 = 0x4 };

    GUILD_MEMBER();

    _UserId id;
    int32_t join_time; // seconds, 64-bit on the wire
    uint32_t title = kNewMemberTitle;
    int32_t attrs[4] = {};
    std::string texts[2];
    uint32_t changed = 0; // local only
    int64_t stamp = 0;

    unsigned SetTitle(unsigned title);
    void SetStr(unsigned index, const std::string& text);

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// A member as the guild service reports it.
struct GuildMemberInfo {
    GUILD_MEMBER member;
    UserInfoBasic basic;
    uint8_t state = 0; // user state flags: 0x01 online, 0x02 playing, 0x20 observer

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// A request to join the current user's guild.
struct GUILD_APPLICATION_INFO {
    _UserId applicant;
    int32_t apply_time = 0; // 64-bit on the wire
    int32_t apply_value = 0;
    std::string message;
    UserInfoBasic basic;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// An invitation received.
struct GuildInvitation {
    GUILD_BRIEF_INFO guild;
    int32_t invite_time = 0; // 64-bit on the wire
    _UserId inviter;
    UserInfoBasic basic;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};
