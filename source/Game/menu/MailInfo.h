#pragma once
// The portal's mail counters behind the unread badges, all zero until the first reply.
#include <cstdint>

struct MailInfo {
    int32_t total_count = 0;
    int32_t unread_count = 0;
    int32_t system_count = 0;
    int32_t system_unread_count = 0;
    int32_t system_unfetched_count = 0;
    int32_t user_count = 0;
    int32_t user_unread_count = 0;
    int32_t user_unfetched_count = 0;
};
