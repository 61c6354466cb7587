/*
 * Decodes achievement bodies into the numbered columns of a row and offers lookups on such rows.
 * UnpackWholeAchievementInfo works on copies and hands them to UnpackWhole, which reads the
 * leading columns, the conditions, any nested achievements and last the reward slots through
 * UnpackAchievementRewardInfo. All of them consume one stream, so the order of the reads is the
 * body's format and must not change.
 */
#include "Game/data/AchievementRecord.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/PacketRecordUtil.h"
#include "Game/data/StringRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <algorithm>

namespace {

// Nested achievements are themselves read recursively; a hostile body must not exhaust the stack.
constexpr int kMaxNesting = 8;

// Reads one achievement and calls itself for those nested in it. The outermost body has depth 0,
// and the inner calls get a null list, so only directly nested achievements are collected; deeper
// ones are read just to move the stream on.
bool UnpackWhole(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in,
                 std::vector<AchievementRecord>* nested, int depth)
{
    uint8_t present = 0;
    in >> present;
    // An absent achievement counts as success and leaves the record and the rewards untouched.
    if (present == 0)
        return true;

    in >> ach.Col(0);
    for (int c = 1; c <= 5; ++c)
        in >> ach.Col(c);
    uint32_t count = uint32_t(ach.Col(AchievementRecord::COL_CONDITIONS));
    in >> count;
    // More conditions than a record keeps would lose some of them: the record is refused whole.
    if (count > uint32_t(AchievementRecord::kMaxConditions)) {
        LOG_E("achievement %d: %u conditions, more than the %d a record keeps: refused", ach.Col(0), count,
              AchievementRecord::kMaxConditions);
        return false;
    }
    // A condition takes 16 bytes, so the bytes left bound the count.
    const uint32_t held = std::min<uint32_t>(count, in.Remaining() / 16);
    // The column keeps the announced count even when fewer conditions were read: 5 announced with
    // 40 bytes left stores 5 but reads 2.
    ach.Col(AchievementRecord::COL_CONDITIONS) = int32_t(count);
    std::vector<int32_t> kinds(held);
    for (uint32_t k = 0; k < held; ++k) {
        int32_t v[4] = {};
        in >> v[0] >> v[1] >> v[2] >> v[3];
        kinds[k] = v[0];
        // The four values of a condition lie ten columns apart: condition 2 fills columns 9, 19,
        // 29 and 39.
        for (int j = 0; j < 4; ++j)
            ach.Col(7 + 10 * j + int(k)) = v[j];
    }
    in >> ach.Col(47) >> ach.Col(48) >> ach.Col(62) >> ach.Col(61);

    for (uint32_t k = 0; k < held; ++k) {
        // After the fixed columns comes one word per condition. Only kind 13 with the word 1 has a
        // nested body right behind it, which must be consumed before the next condition's word.
        int32_t v = 0;
        if (in.Remaining() < 4)
            break;
        in >> v;
        if (kinds[k] == 13 && v == 1) {
            if (depth >= kMaxNesting) {
                LOG_E("achievement %d: nested achievements deeper than %d", ach.Col(0), kMaxNesting);
                return false;
            }
            AchievementRecord inner;
            std::vector<Store> innerRewards;
            // The inner rewards are read and discarded, while a refusal inside refuses the outer
            // achievement too.
            if (!UnpackWhole(inner, innerRewards, in, nullptr, depth + 1))
                return false;
            if (nested)
                nested->push_back(std::move(inner));
        }
    }
    return UnpackAchievementRewardInfo(ach, rewards, in);
}

}  // namespace

AchievementRecord::AchievementRecord()
{
    for (int c = 1; c <= 5; ++c)
        Col(c) = -1;
    Col(COL_CONDITIONS) = 1;
    // Columns 27 to 36 hold the third value of each of the ten conditions.
    for (int c = 27; c <= 36; ++c)
        Col(c) = 1;
    Col(48) = 10;
}

int32_t& AchievementRecord::Col(int col) { return packrec::IntColumn<Achievement>(*this, col); }
int32_t AchievementRecord::Col(int col) const { return packrec::IntColumn<Achievement>(*this, col); }
std::string& AchievementRecord::Text() { return packrec::TextColumn<Achievement>(*this, 60); }

std::string AchievementNameText(const Achievement& row)
{
    std::string name;
    CDbStringMgr<String_Achievement>::GetUtf8String(packrec::IntColumn<Achievement>(row, AchievementRecord::COL_NAME),
                                                     name, DatabaseMgr::m_curLang, false);
    // Stays empty when the text table has no row for the name id.
    return name;
}

AchievementRecord AchievementRecord::FromTable(uint32_t id)
{
    AchievementRecord record;
    if (CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>())
        table->GetEntry(int(id), &record);
    return record;
}

bool AchievementRecord::ReadState(IStreamBuffer& in)
{
    uint8_t has = 0, completed = 0, taken = 0;
    in >> has;
    // Both early returns leave the state words as they were, so a record already marked completed
    // stays so.
    if (!has)
        return false;
    in >> completed;
    if (!completed)
        return false;
    in >> taken;
    CompletedWord() = 1;
    // The byte is stored as it comes, but RewardTaken() is true only for exactly 1.
    RewardTakenWord() = taken;
    return true;
}

bool AchievementRecord::IsTask() const
{
    uint32_t kind = uint32_t(Col(COL_KIND));
    return kind == 2 || kind == 3 || kind == 4;
}

// Does nothing for null or another id. The reward columns 50 to 58, the text in column 60, the
// progress values and the state words keep their contents.
void AchievementRecord::LoadFromAchievement(const Achievement* other)
{
    if (!other || other->id != id)
        return;
    for (int c = 1; c <= 49; ++c)
        Col(c) = packrec::IntColumn<Achievement>(*other, c);
    Col(61) = packrec::IntColumn<Achievement>(*other, 61);
    Col(62) = packrec::IntColumn<Achievement>(*other, 62);
}

bool UnpackWholeAchievementInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in,
                                std::vector<AchievementRecord>* nested)
{
    // A refused body leaves the record and the lists as they were.
    AchievementRecord read = ach;
    std::vector<Store> readRewards = rewards;
    std::vector<AchievementRecord> readNested;
    if (!UnpackWhole(read, readRewards, in, nested ? &readNested : nullptr, 0))
        return false;
    ach = std::move(read);
    rewards = std::move(readRewards);
    // Nested achievements are added behind those already in the caller's list, whereas the rewards
    // of a present achievement replace the old ones.
    if (nested)
        nested->insert(nested->end(), readNested.begin(), readNested.end());
    return true;
}

bool UnpackAchievementRewardInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in)
{
    // Rewards are packed without gaps: if only slots 0 and 2 carry a shop row, the row of slot 2
    // is rewards[1].
    rewards.clear();
    for (int r = 0; r < AchievementRecord::kRewardSlots; ++r) {
        // A slot the body no longer covers keeps its old columns.
        if (in.Remaining() < 4)
            continue;
        int32_t f = 0;
        in >> f;
        // Zero means the slot's three columns follow. Any other value goes into column 53 + r
        // itself, with a shop row behind it, and column 56 + r is left alone.
        if (f == 0) {
            in >> ach.Col(50 + r) >> ach.Col(53 + r) >> ach.Col(56 + r);
        } else {
            ach.Col(50 + r) = 1;
            ach.Col(53 + r) = f;
            Store row;
            row.Load(in);
            rewards.push_back(std::move(row));
        }
    }
    return true;
}
