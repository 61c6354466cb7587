/*
 * Stores a 64-bit time as two 32-bit state words and joins them again.
 */
#include "Game/game/Gallery/Gallery.h"

uint64_t GalleryRecordTime(const AchievementRecord& record)
{
    // Without the uint32_t cast a negative low word would sign-extend over the high half.
    return uint64_t(uint32_t(record.status[3])) | (uint64_t(uint32_t(record.status[4])) << 32);
}

void MarkGalleryRecordDone(AchievementRecord& record, uint64_t time)
{
    record.CompletedWord() = 1;
    record.status[3] = int32_t(uint32_t(time));
    record.status[4] = int32_t(uint32_t(time >> 32));
}
