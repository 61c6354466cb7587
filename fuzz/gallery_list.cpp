// Hostile gallery replies read into the collection store as the session does, after which every
// table must list only stored galleries, each once and in id order.
#include "Game/game/Gallery/GalleryManager.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "support/PacketRecordWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A reply is applied in sections that must be read in order: a flag, the full list when the flag
// is set, progress pairs, then the sources, again only with the flag. The tables are checked
// afterwards, and also when the full list is refused. A broken rule traps, so the fuzzer reports
// it as a crash.
void GalleryListFuzzCheckTables(const GalleryManager& store)
{
    // Starts one below the first type and ends one past the last, so out-of-range types must also
    // yield a table.
    for (int type = -1; type <= GalleryManager::kTableCount; ++type) {
        const std::vector<const Gallery*>& table = store.GetGalleryTable(type);
        for (size_t k = 0; k < table.size(); ++k) {
            const bool stored = std::any_of(store.Galleries().begin(), store.Galleries().end(),
                                            [&](const auto& g) { return g.get() == table[k]; });
            // The stored test comes first so that an unknown pointer is never dereferenced. Equal
            // neighbouring ids pass; the same pointer twice does not.
            if (!stored || (k > 0 && table[k - 1]->m_record.id > table[k]->m_record.id) ||
                std::count(table.begin(), table.end(), table[k]) != 1)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNetPacket<256> p;
    p.Append(data, size);
    GalleryManager store;
    uint8_t full = 0;
    p >> full;
    if (full && !store.InitGalleryListFromPacket(p)) {
        GalleryListFuzzCheckTables(store);
        return 0;
    }
    uint32_t count = 0;
    p >> count;
    // A pair takes 12 bytes, 4 of id and 8 of time, so a huge count stops when the bytes run out.
    for (uint32_t k = 0; k < count && p.Remaining() >= 12; ++k) {
        uint32_t id = 0;
        uint64_t time = 0;
        p >> id >> time;
        store.UpdateGalleryProgression(id, time);
    }
    if (full)
        store.InitGallerySourcesFromPacket(p);
    GalleryListFuzzCheckTables(store);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace testkit;
    const auto item = [](uint32_t id, int32_t kind) {
        AchievementBody body;
        body.ach.id = id;
        body.ach.Col(7) = kind;
        body.extra = {0};
        return body;
    };
    AchievementBody gallery;
    gallery.ach.id = 5;
    gallery.ach.Col(AchievementRecord::COL_CONDITIONS) = 2;
    gallery.ach.Col(7) = 13;
    gallery.ach.Col(8) = 13;
    gallery.extra = {1, 1};
    gallery.nested = {item(50, 29), item(51, 30)};
    AchievementBody other = gallery;
    // Id 3 is sent after id 5, so the tables must reorder them, and item 51 sits in both
    // galleries.
    other.ach.id = 3;
    other.nested = {item(51, 29), item(52, 62)};
    BodyWriter w;
    w.u8(1).u32(2).raw(WriteAchievementBody(gallery)).raw(WriteAchievementBody(other));
    w.u32(1).raw(WriteAchievementBody(item(51, 29)));
    w.u32(2).u32(50).put(uint64_t(7)).u32(51).put(uint64_t(1) << 40);
    w.u32(1).u32(51).u32(1).u32(2).u32(3).u32(4);
    seeds.push_back(w.str());
    // Without the flag the progress pair arrives at an empty store.
    seeds.push_back(BodyWriter().u8(0).u32(1).u32(51).put(uint64_t(9)).str());
}
