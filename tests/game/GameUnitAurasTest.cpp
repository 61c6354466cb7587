// A unit's aura bits and the item effects it queues until its model is loaded.
#include "Game/game/entities/Actors/GameUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GameUnitAuras, BitsOutsideTheTwoWordsChangeNothing)
{
    GameUnit unit(KIND_UNIT);
    // These are the first and last bits of both 64-bit words, so a slip at either word's edge
    // shows up.
    for (int bit : {0, 63, 64, 127})
        unit.addAuraFlag(bit);
    // Both neighbours of the valid range 0 to 127 are tried, then ids far past it; the count of
    // four below shows that none of them landed on another bit.
    for (int bit : {-1, 128, 255, 1 << 30})
        unit.addAuraFlag(bit);
    EXPECT_EQ(4u, unit.m_auraFlags.count());
    EXPECT_TRUE(unit.HasEffect(64));
    unit.removeAuraFlag(128);
    unit.removeAuraFlag(-5);
    EXPECT_EQ(4u, unit.m_auraFlags.count());
    unit.removeAuraFlag(64);
    EXPECT_FALSE(unit.HasEffect(64));
    EXPECT_FALSE(unit.HasEffect(500));
}

TEST(GameUnitAuras, QueuedItemsKeepTheirOrderOnceEachAndAtMostSixtyFour)
{
    GameUnit unit(KIND_UNIT);
    // The second 7 is already queued, and -1, 256 and 1000 are outside the accepted ids, which
    // leaves 7 and 3.
    for (int item : {7, 3, 7, -1, 256, 1000})
        unit.AddUsingGameItemAfterLoadModel(item);
    EXPECT_EQ((std::vector<int>{7, 3}), unit.TakePendingItemEffects());
    EXPECT_TRUE(unit.TakePendingItemEffects().empty()) << "taking frees every slot";
    // All 70 ids differ, so only the slot limit can refuse one: 65 to 70 find no free slot.
    for (int item = 1; item <= 70; ++item)
        unit.AddUsingGameItemAfterLoadModel(item);
    const std::vector<int> kept = unit.TakePendingItemEffects();
    ASSERT_EQ(size_t(GameUnit::kPendingItems), kept.size());
    EXPECT_EQ(64, kept.back());
}

TEST(GameUnitAuras, ItemZeroMayBeQueuedAgain)
{
    // Only a positive slot counts as already holding the item.
    GameUnit unit(KIND_UNIT);
    unit.AddUsingGameItemAfterLoadModel(0);
    unit.AddUsingGameItemAfterLoadModel(0);
    EXPECT_EQ((std::vector<int>{0, 0}), unit.TakePendingItemEffects());
}

} // namespace
