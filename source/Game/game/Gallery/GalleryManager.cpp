/*
 * Fills the fish collection from packets and keeps its completion state current. The list packet
 * carries galleries first and stand-alone items after them, so each record has to be read in step
 * even when it is not kept. Sources arrive through a separate call and are merged by item id. The
 * tables hold plain pointers to galleries owned by m_galleries, so they are rebuilt whenever that
 * list is replaced. Progress updates change records in place and leave the tables valid, since
 * these depend on ids and condition kinds, not on state.
 */
#include "Game/game/Gallery/GalleryManager.h"

#include "Game/Network/HeldCount.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdint>

namespace {

// More galleries or items than any collection holds. Records past it are read and dropped, so
// that what follows them is read in step.
constexpr uint32_t kGalleryMgrListCap = 4096;
// The condition kind whose conditions name the items to collect.
constexpr int32_t kGalleryMgrCollectKind = 13;
// An item's id and its four source values.
constexpr uint32_t kGalleryMgrSourceBytes = 20;

int GalleryMgrConditionCount(const AchievementRecord& record)
{
    // The clamp keeps column 7 + k within the condition columns whatever count the record carries;
    // -1 gives no conditions.
    return std::clamp(record.Col(AchievementRecord::COL_CONDITIONS), 0, AchievementRecord::kMaxConditions);
}

int32_t GalleryMgrConditionKind(const AchievementRecord& record, int k) { return record.Col(7 + k); }

// A record without conditions passes too, as the loop finds nothing to reject.
bool GalleryMgrOnlyCollects(const AchievementRecord& record)
{
    for (int k = 0; k < GalleryMgrConditionCount(record); ++k)
        if (GalleryMgrConditionKind(record, k) != kGalleryMgrCollectKind)
            return false;
    return true;
}

} // namespace

GalleryManager::GalleryManager() = default;

GalleryManager::~GalleryManager() { ResetData(); }

void GalleryManager::ResetData()
{
    // The tables go first, because they point into the galleries freed next.
    for (std::vector<const Gallery*>& table : m_tables)
        table.clear();
    m_galleries.clear();
    m_items.clear();
}

bool GalleryManager::InitGalleryListFromPacket(IStreamBuffer& in)
{
    ResetData();
    bool ok = true;
    // A record may be a single absent byte.
    const uint32_t galleries = ReadCountPastCap(in, kGalleryMgrListCap, 1, "galleries", "GalleryManager");
    for (uint32_t k = 0; ok && k < galleries; ++k) {
        auto gallery = std::make_unique<Gallery>();
        if (!UnpackWholeAchievementInfo(gallery->m_record, gallery->m_rewards, in, &gallery->m_items)) {
            LOG_E("GalleryManager: gallery %u of %u refused, the list ends there", k, galleries);
            ok = false;
        } else if (gallery->m_record.id != 0 && k < kGalleryMgrListCap) {
            m_galleries.push_back(std::move(gallery));
        }
    }
    // After a refused gallery the stream may not stand at the item count, so no items are read.
    const uint32_t items = ok ? ReadCountPastCap(in, kGalleryMgrListCap, 1, "items", "GalleryManager") : 0;
    for (uint32_t k = 0; ok && k < items; ++k) {
        auto item = std::make_unique<GalleryItem>();
        if (!UnpackWholeAchievementInfo(item->m_record, item->m_rewards, in, nullptr)) {
            LOG_E("GalleryManager: item %u of %u refused, the list ends there", k, items);
            ok = false;
        } else if (item->m_record.id != 0 && k < kGalleryMgrListCap) {
            // A repeated id replaces the earlier item. Reading the id in the same statement works
            // because std::move is only a cast; the pointer changes hands in the assignment.
            m_items[item->m_record.id] = std::move(item);
        }
    }
    // Runs after a refusal as well, so the tables cover the galleries kept up to that point.
    InitGalleryList();
    return ok;
}

bool GalleryManager::InitGallerySourcesFromPacket(IStreamBuffer& in)
{
    const uint32_t count = ReadHeldCount(in, kGalleryMgrListCap, kGalleryMgrSourceBytes, "item sources", "GalleryManager");
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t itemId = 0;
        in >> itemId;
        GalleryItemSourceClient sources;
        for (GALLERY_ITEM_SOURCE key = 0; key < kSourceCount; ++key) {
            uint32_t value = 0;
            in >> value;
            sources[key] = value;
        }
        m_sources[itemId] = std::move(sources);
    }
    return !in.ReadFailed();
}

void GalleryManager::InitGalleryList()
{
    // Cleared here too, so a repeated call does not leave entries from the previous build.
    for (std::vector<const Gallery*>& table : m_tables)
        table.clear();
    for (const std::unique_ptr<Gallery>& gallery : m_galleries)
        if (gallery->m_record.id != 0 && GalleryMgrOnlyCollects(gallery->m_record))
            AddGalleryToTable(gallery.get());
    // The list order breaks ties, so equal ids keep the order the server sent.
    for (std::vector<const Gallery*>& table : m_tables)
        std::stable_sort(table.begin(), table.end(),
                         [](const Gallery* a, const Gallery* b) { return a->m_record.id < b->m_record.id; });
}

void GalleryManager::AddGalleryToTable(const Gallery* gallery)
{
    if (!gallery)
        return;
    // The table is chosen by the conditions of the items, not by those of the gallery itself,
    // which InitGalleryList has already required to be of the collecting kind. Items with kinds 3
    // and 5 put their gallery in tables 3 and 5.
    for (const AchievementRecord& item : gallery->m_items) {
        for (int k = 0; k < GalleryMgrConditionCount(item); ++k) {
            const int32_t kind = GalleryMgrConditionKind(item, k);
            if (kind < 0 || kind >= kTableCount) {
                LOG_W("GalleryManager: gallery %u, item %u: condition kind %d has no table", gallery->m_record.id,
                      item.id, kind);
                continue;
            }
            // Two items sharing a kind would add the gallery twice without the search.
            std::vector<const Gallery*>& table = m_tables[size_t(kind)];
            if (std::find(table.begin(), table.end(), gallery) == table.end())
                table.push_back(gallery);
        }
    }
}

const std::vector<const Gallery*>& GalleryManager::GetGalleryTable(int type) const
{
    // The function returns a reference, so kinds out of range need an empty list that outlives the
    // call.
    static const std::vector<const Gallery*> kNone;
    return type >= 0 && type < kTableCount ? m_tables[size_t(type)] : kNone;
}

void GalleryManager::UpdateGalleryProgression(unsigned itemId, unsigned long long time)
{
    for (const std::unique_ptr<Gallery>& gallery : m_galleries) {
        // With no items to wait for, the gallery becomes complete at time 0 on any update,
        // whichever item it names.
        if (gallery->m_items.empty()) {
            MarkGalleryRecordDone(gallery->m_record, 0);
            continue;
        }
        auto named = std::find_if(gallery->m_items.begin(), gallery->m_items.end(),
                                  [itemId](const AchievementRecord& item) { return item.id == itemId; });
        // Collecting the same item again overwrites its time, which can also change the gallery's
        // time below.
        if (named != gallery->m_items.end())
            MarkGalleryRecordDone(*named, time);
        // Checked for each gallery, even one that lacks this item. Item times 100, 250 and 180
        // complete it at 250; while one item is uncollected, the gallery's record is left
        // untouched.
        uint64_t latest = 0;
        bool complete = true;
        for (const AchievementRecord& item : gallery->m_items) {
            complete = complete && item.status[0] != 0;
            latest = std::max(latest, GalleryRecordTime(item));
        }
        if (complete)
            MarkGalleryRecordDone(gallery->m_record, latest);
    }
    // The same id may stand in galleries and on its own, so this lookup does not depend on a match
    // above.
    auto item = m_items.find(itemId);
    if (item != m_items.end())
        MarkGalleryRecordDone(item->second->m_record, time);
}
