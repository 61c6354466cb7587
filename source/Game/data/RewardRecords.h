#pragma once
// The daily-login reward and the sign-in sheet as the game server sends them.
#include <cstdint>

class IStreamBuffer;

// One day of the daily-login reward: its five values in packet order.
struct LoginRewardDay {
    uint32_t values[5] = {};
};

// The sign-in state of one period: a value and two flag bytes. Its stream form is a version
// (only while bytes remain) and, from version 1, the value and a counted run of flag bytes of
// which the first two are kept.
struct CheckInData {
    static constexpr uint32_t kFlagBytes = 2;
    uint32_t checkInValue = 0;
    uint8_t checkInFlags[kFlagBytes] = {};

    void unpack(IStreamBuffer& in);
};
