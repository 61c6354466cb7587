#pragma once
// Account values and the account profile, read from packet bodies.
#include <cstdint>

class IStreamBuffer;

struct AccountInfo {
    int32_t values[12];  // values[8] is not in the body
    char name[12];

    AccountInfo();
    void Load(IStreamBuffer& in);
};

struct AccountProfile {
    static constexpr uint32_t kMaxPairs = 42;

    int32_t values[3];
    int32_t first[kMaxPairs];
    int32_t second[kMaxPairs];
    int createTime;  // System::GetRealTime() at construction
    bool flag;

    AccountProfile();
    // False when the body announces more pairs than the lists hold (the first 42 are kept).
    bool Load(IStreamBuffer& in);
};
