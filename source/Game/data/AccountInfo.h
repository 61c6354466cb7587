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
    // Pairs past the lists' 42 are read past. Always true.
    bool Load(IStreamBuffer& in);
};
