#include "Game/app/GalleryStandins.h"

#include "Game/Network/HeldCount.h"

#include "Game/data/SpellRows.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <algorithm>

namespace {

// More galleries or collectibles than any collection holds; a longer list is cut.
constexpr uint32_t kGalleryListCap = 4096;

} // namespace

bool ReadGalleryList(IStreamBuffer& in, std::vector<Gallery>& galleryList, std::map<uint32_t, GalleryItem>& itemMap)
{
    // A record may be a single absent byte.
    const uint32_t galleries = ReadHeldCount(in, kGalleryListCap, 1, "galleries", "GalleryManager");
    for (uint32_t k = 0; k < galleries; ++k) {
        Gallery gallery;
        if (!UnpackWholeAchievementInfo(gallery, gallery.rewards, in, &gallery.nested)) {
            LOG_E("GalleryManager: gallery %u of %u unreadable", k, galleries);
            return false;
        }
        if (gallery.id != 0)
            galleryList.push_back(std::move(gallery));
    }
    const uint32_t items = ReadHeldCount(in, kGalleryListCap, 1, "collectibles", "GalleryManager");
    for (uint32_t k = 0; k < items; ++k) {
        GalleryItem item;
        if (!UnpackWholeAchievementInfo(item, item.rewards, in, nullptr)) {
            LOG_E("GalleryManager: collectible %u of %u unreadable", k, items);
            return false;
        }
        if (item.id != 0)
            itemMap[item.id] = std::move(item);
    }
    return !in.ReadFailed();
}

bool ReadGallerySources(IStreamBuffer& in, std::map<uint32_t, std::map<int, uint32_t>>& sourceMap)
{
    const uint32_t count = ReadHeldCount(in, kGalleryListCap, 20, "collectible sources", "GalleryManager");
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t item = 0;
        in >> item;
        std::map<int, uint32_t>& sources = sourceMap[item];
        sources.clear();
        for (int key = 0; key < 4; ++key)
            in >> sources[key];
    }
    return !in.ReadFailed();
}

bool GalleryManager::InitGalleryListFromPacket(IStreamBuffer& in)
{
    m_galleries.clear();
    m_items.clear();
    m_progression.clear();
    m_sources.clear();
    const bool ok = ReadGalleryList(in, m_galleries, m_items);
    ++m_tableBuilds;
    return ok;
}

bool GalleryManager::InitGallerySourcesFromPacket(IStreamBuffer& in)
{
    return ReadGallerySources(in, m_sources);
}

exchange_skill MakeExchangeSkill(const SpellCreation& row)
{
    exchange_skill skill;
    skill.id = row.id;
    // Column c of the row is c1_62[c - 1].
    const auto col = [&row](int c) { return row.c1_62[c - 1]; };
    for (int j = 0; j < 6; ++j)
        if (col(2 + 3 * j) != 0)
            skill.itemCost.push_back({col(1 + 3 * j), int32_t(col(2 + 3 * j)), int32_t(col(3 + 3 * j))});
    for (int j = 0; j < 5; ++j)
        if (col(20 + 2 * j) != 0)
            skill.costSpecCur.push_back({int32_t(col(19 + 2 * j)), col(20 + 2 * j)});
    for (int j = 0; j < 6; ++j)
        if (col(30 + 4 * j) != 0)
            skill.itemCreate.push_back(
                {col(29 + 4 * j), int32_t(col(30 + 4 * j)), col(31 + 4 * j), int32_t(col(32 + 4 * j))});
    return skill;
}
