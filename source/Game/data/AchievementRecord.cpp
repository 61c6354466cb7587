#include "Game/data/AchievementRecord.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

namespace {

// Nested achievements are themselves read recursively; a hostile body must not exhaust the stack.
constexpr int kMaxNesting = 8;

bool UnpackWhole(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in,
                 std::vector<AchievementRecord>* nested, int depth)
{
    uint8_t present = 0;
    in >> present;
    if (present == 0)
        return true;

    in >> ach.Col(0);
    for (int c = 1; c <= 5; ++c)
        in >> ach.Col(c);
    uint32_t count = uint32_t(ach.Col(AchievementRecord::COL_CONDITIONS));
    in >> count;
    if (count > uint32_t(AchievementRecord::kMaxConditions)) {
        LOG_E("achievement %d: %u conditions, at most %d", ach.Col(0), count, AchievementRecord::kMaxConditions);
        ach.Col(AchievementRecord::COL_CONDITIONS) = 0;  // none of them was read
        return false;
    }
    ach.Col(AchievementRecord::COL_CONDITIONS) = int32_t(count);
    const int n = int(count);
    for (int k = 0; k < n; ++k)
        in >> ach.Col(7 + k) >> ach.Col(17 + k) >> ach.Col(27 + k) >> ach.Col(37 + k);
    in >> ach.Col(47) >> ach.Col(48) >> ach.Col(62) >> ach.Col(61);

    for (int k = 0; k < n; ++k) {
        int32_t v = 0;
        if (in.Remaining() < 4)
            continue;
        in >> v;
        if (ach.Col(7 + k) == 13 && v == 1) {
            if (depth >= kMaxNesting) {
                LOG_E("achievement %d: nested achievements deeper than %d", ach.Col(0), kMaxNesting);
                return false;
            }
            AchievementRecord inner;
            std::vector<Store> innerRewards;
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
    for (int c = 27; c <= 36; ++c)
        Col(c) = 1;
    Col(48) = 10;
}

int32_t& AchievementRecord::Col(int col) { return packrec::IntColumn<Achievement>(*this, col); }
int32_t AchievementRecord::Col(int col) const { return packrec::IntColumn<Achievement>(*this, col); }
std::string& AchievementRecord::Text() { return packrec::TextColumn<Achievement>(*this, 60); }

bool AchievementRecord::IsTask() const
{
    uint32_t kind = uint32_t(Col(COL_KIND));
    return kind == 2 || kind == 3 || kind == 4;
}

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
    return UnpackWhole(ach, rewards, in, nested, 0);
}

bool UnpackAchievementRewardInfo(AchievementRecord& ach, std::vector<Store>& rewards, IStreamBuffer& in)
{
    rewards.clear();
    bool ok = true;
    for (int r = 0; r < AchievementRecord::kRewardSlots; ++r) {
        if (in.Remaining() < 4)
            continue;
        int32_t f = 0;
        in >> f;
        if (f == 0) {
            in >> ach.Col(50 + r) >> ach.Col(53 + r) >> ach.Col(56 + r);
        } else {
            ach.Col(50 + r) = 1;
            ach.Col(53 + r) = f;
            Store row;
            ok = LoadStoreFromBody(row, in) && ok;
            rewards.push_back(std::move(row));
        }
    }
    return ok;
}

bool LoadStoreFromBody(Store& row, IStreamBuffer& in)
{
    using packrec::IntColumn;
    int32_t flag = 0;
    in >> flag;
    if (flag <= 0)
        return true;
    in >> IntColumn(row, 0);
    uint32_t n = row.c6;
    in >> n;
    if (n > 10) {
        LOG_E("store row %u: %u goods, at most 10", row.id, n);
        row.c6 = 10;
        return false;
    }
    row.c6 = n;
    in >> row.c47;
    for (uint32_t i = 0; i < n; ++i)
        in >> row.goods0[i] >> row.goodsItem[i] >> row.goods2[i];
    in >> row.c48;
    in >> row.c49;
    in >> row.c50 >> row.c51 >> row.c52 >> row.c53;
    if (row.c51 > 5) {
        LOG_E("store row %u: %u prices, at most 5", row.id, row.c51);
        row.c51 = 5;
        return false;
    }
    for (uint32_t j = 0; j < row.c51; ++j)
        in >> IntColumn(row, int(54 + 3 * j)) >> IntColumn(row, int(55 + 3 * j)) >> IntColumn(row, int(56 + 3 * j));
    return true;
}
