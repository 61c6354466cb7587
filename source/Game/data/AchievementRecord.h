#pragma once
// An achievement or task as the game keeps it: the "achievement" row with the progress the
// server sends beside it, read from packet bodies together with its rewards.
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"

#include <cstdint>
#include <string>
#include <vector>

class IStreamBuffer;

struct AchievementRecord : Achievement {
    // Columns by number: 0 id; 6 number of conditions; condition k in 7 + k, 17 + k, 27 + k,
    // 37 + k (7 + k is its kind); reward slot r in 50 + r, 53 + r, 56 + r; 62 kind of record.
    static constexpr int kMaxConditions = 10;
    static constexpr int kRewardSlots = 3;
    static constexpr int COL_CONDITIONS = 6;
    static constexpr int COL_KIND = 62;

    // Beyond the columns, never filled by loading.
    int32_t values[10]{};
    int32_t status[5]{};  // status[0] is the state: 1 = completed

    AchievementRecord();

    int32_t& Col(int col);
    int32_t Col(int col) const;
    std::string& Text();  // column 60

    bool Completed() const { return status[0] == 1; }
    bool IsTask() const;
    // From a row with the same id: columns 1-49, 61 and 62.
    void LoadFromAchievement(const Achievement* other);
};

// The whole body of an achievement: its columns, nested achievements of conditions of kind 13,
// and its reward slots. False when the body announces more than the record can hold (it is then
// read no further).
bool UnpackWholeAchievementInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in,
                                std::vector<AchievementRecord>* nested);
// The three reward slots; `rewards` gets one shop row per slot that names one.
bool UnpackAchievementRewardInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in);

// A shop row as bodies carry it (a signed flag, then the row when the flag is positive).
// False when a count in it is beyond what the row holds.
bool LoadStoreFromBody(Store& row, IStreamBuffer& in);
