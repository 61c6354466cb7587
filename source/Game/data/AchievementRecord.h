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
    static constexpr int COL_NAME = 47;  // a text id of the achievement texts
    static constexpr int COL_KIND = 62;

    // Beyond the columns, never filled by loading: the progress of each condition, then the
    // state words (0: completed, 2: reward taken).
    int32_t values[10]{};
    int32_t status[5]{};

    AchievementRecord();

    int32_t& Col(int col);
    int32_t Col(int col) const;
    std::string& Text();  // column 60

    bool Completed() const { return status[0] == 1; }
    int32_t& CompletedWord() { return status[0]; }
    int32_t& RewardTakenWord() { return status[2]; }
    bool RewardTaken() const { return status[2] == 1; }
    // A fresh record filled from the table's row of that id (id 0 when the table has none).
    static AchievementRecord FromTable(uint32_t id);
    // The state bytes: a has-state byte, then a completed byte, then a reward-taken byte, each
    // present only when the one before is set. Returns whether the completed byte was set.
    bool ReadState(IStreamBuffer& in);
    bool IsTask() const;
    // From a row with the same id: columns 1-49, 61 and 62.
    void LoadFromAchievement(const Achievement* other);
};

// The row's name in the current language: the achievement text its name column names.
std::string AchievementNameText(const Achievement& row);

// The whole body of an achievement: its columns, nested achievements of conditions of kind 13,
// and its reward slots. False when the body announces more than the record can hold (it is then
// read no further).
bool UnpackWholeAchievementInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in,
                                std::vector<AchievementRecord>* nested);
// The three reward slots; `rewards` gets one shop row per slot that names one.
bool UnpackAchievementRewardInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in);
