#pragma once
// The fish collection's records: a gallery (a series of items to collect, with its rewards) and
// a stand-alone item. Both are achievement records; their state is 1 once collected or complete,
// and the two words after the reward flag hold the time it happened.
#include "Game/data/AchievementRecord.h"

#include <cstdint>
#include <vector>

// The collection time kept in the record's last two state words, low word first.
uint64_t GalleryRecordTime(const AchievementRecord& record);
// State 1 with that time.
void MarkGalleryRecordDone(AchievementRecord& record, uint64_t time);

class Gallery {
public:
    Gallery() = default;

    AchievementRecord m_record;
    // One per condition of kind 13 that carried a nested record, in condition order.
    std::vector<AchievementRecord> m_items;
    std::vector<Store> m_rewards;
};

class GalleryItem {
public:
    GalleryItem() = default;

    AchievementRecord m_record;
    std::vector<Store> m_rewards;
};
