// The fish collection store: which galleries each condition kind lists, and how collected items
// complete their galleries.
#include "Game/game/Gallery/GalleryManager.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace gallerymanager {

using testkit::AchievementBody;
using testkit::BodyWriter;

AchievementBody ItemBody(uint32_t id, std::initializer_list<int32_t> kinds, int32_t param = 0)
{
    AchievementBody body;
    body.ach.id = id;
    body.ach.Col(1) = param;
    body.ach.Col(AchievementRecord::COL_CONDITIONS) = int32_t(kinds.size());
    int k = 0;
    for (int32_t kind : kinds)
        body.ach.Col(7 + k++) = kind;
    body.extra.assign(kinds.size(), 0);
    return body;
}

// A gallery collecting the items, one condition of kind 13 each.
AchievementBody GalleryBody(uint32_t id, std::vector<AchievementBody> items)
{
    AchievementBody body = ItemBody(id, {});
    body.ach.Col(AchievementRecord::COL_CONDITIONS) = int32_t(items.size());
    for (size_t k = 0; k < items.size(); ++k)
        body.ach.Col(7 + int(k)) = 13;
    body.extra.assign(items.size(), 1);
    body.nested = std::move(items);
    return body;
}

std::string ListBody(const std::vector<AchievementBody>& galleries, const std::vector<AchievementBody>& items)
{
    BodyWriter w;
    w.u32(uint32_t(galleries.size()));
    for (const AchievementBody& g : galleries)
        w.raw(testkit::WriteAchievementBody(g));
    w.u32(uint32_t(items.size()));
    for (const AchievementBody& i : items)
        w.raw(testkit::WriteAchievementBody(i));
    return w.str();
}

class GalleryManagerTest : public ::testing::Test {
protected:
    bool Load(const std::string& body)
    {
        CNetPacket<256> p;
        p.Append(body.data(), body.size());
        return store.InitGalleryListFromPacket(p);
    }
    const Gallery& GalleryOf(uint32_t id) const
    {
        for (const auto& g : store.Galleries())
            if (g->m_record.id == id)
                return *g;
        ADD_FAILURE() << "no gallery " << id;
        return *store.Galleries().front();
    }
    std::vector<uint32_t> TableIds(int type) const
    {
        std::vector<uint32_t> ids;
        for (const Gallery* g : store.GetGalleryTable(type))
            ids.push_back(g->m_record.id);
        return ids;
    }

    GalleryManager store;
};

// Galleries sharing an item are both marked; a gallery completes once every item is collected, at
// the greatest of their times (also when the last entry names another gallery's item and carries
// an earlier time); a gallery without items completes on any entry.
TEST_F(GalleryManagerTest, CollectedItemsCompleteEveryGalleryHoldingThem)
{
    ASSERT_TRUE(Load(ListBody({GalleryBody(1, {ItemBody(10, {29}), ItemBody(11, {29})}),
                               GalleryBody(2, {ItemBody(11, {29}), ItemBody(12, {29})}), GalleryBody(3, {})},
                              {ItemBody(11, {29}), ItemBody(20, {29})})));
    ASSERT_EQ(3u, store.Galleries().size());
    const uint64_t kHigh = 0x100000000ull;
    struct Step {
        uint32_t item;
        uint64_t time;
        int32_t states[3];  // galleries 1, 2, 3 afterwards
        uint64_t times[3];
    };
    const Step steps[] = {
        {11, 500, {0, 0, 1}, {0, 0, 0}},
        {10, 300, {1, 0, 1}, {500, 0, 0}},
        {12, kHigh, {1, 1, 1}, {500, kHigh, 0}},
        {99, 7, {1, 1, 1}, {500, kHigh, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.item);
        store.UpdateGalleryProgression(s.item, s.time);
        for (uint32_t g = 1; g <= 3; ++g) {
            EXPECT_EQ(s.states[g - 1], GalleryOf(g).m_record.status[0]) << "gallery " << g;
            EXPECT_EQ(s.times[g - 1], GalleryRecordTime(GalleryOf(g).m_record)) << "gallery " << g;
        }
    }
    EXPECT_EQ(500u, GalleryRecordTime(GalleryOf(2).m_items[0]));
    EXPECT_EQ(1, store.Items().at(11)->m_record.status[0]);
    EXPECT_EQ(500u, GalleryRecordTime(store.Items().at(11)->m_record));
    EXPECT_EQ(0, store.Items().at(20)->m_record.status[0]);
}

// Each table lists a gallery once, ordered by id; only galleries made of collect conditions are
// listed; kinds without a table are skipped; records of id 0 are dropped and a repeated
// stand-alone id keeps the later record.
TEST_F(GalleryManagerTest, TablesListEachCollectingGalleryOnceByIdAndSkipUnknownKinds)
{
    AchievementBody notCollecting = GalleryBody(5, {ItemBody(50, {29})});
    notCollecting.ach.Col(8) = 4;
    notCollecting.ach.Col(AchievementRecord::COL_CONDITIONS) = 2;
    notCollecting.extra = {1, 0};
    ASSERT_TRUE(Load(ListBody({GalleryBody(9, {ItemBody(90, {29, 62}), ItemBody(91, {29, 30, -1})}),
                               GalleryBody(0, {ItemBody(1, {29})}), notCollecting,
                               GalleryBody(4, {ItemBody(40, {29})})},
                              {ItemBody(20, {}, 1), ItemBody(0, {}), ItemBody(20, {}, 2)})));
    EXPECT_EQ(3u, store.Galleries().size());
    EXPECT_EQ((std::vector<uint32_t>{4, 9}), TableIds(29));
    EXPECT_EQ((std::vector<uint32_t>{9}), TableIds(30));
    for (int type : {-1, 61, 62})
        EXPECT_TRUE(TableIds(type).empty()) << type;
    ASSERT_EQ(1u, store.Items().size());
    EXPECT_EQ(2, store.Items().at(20)->m_record.Col(1));

    // A second full list replaces the first; the tables follow it.
    ASSERT_TRUE(Load(ListBody({GalleryBody(7, {ItemBody(70, {30})})}, {})));
    EXPECT_TRUE(TableIds(29).empty());
    EXPECT_EQ((std::vector<uint32_t>{7}), TableIds(30));
    EXPECT_TRUE(store.Items().empty());
}

// A refused record ends the list: what came before it stays and is listed.
TEST_F(GalleryManagerTest, ARefusedRecordEndsTheListKeepingWhatWasRead)
{
    AchievementBody deep = ItemBody(100, {29});
    for (uint32_t level = 0; level < 10; ++level)
        deep = GalleryBody(101 + level, {deep});
    EXPECT_FALSE(Load(ListBody({GalleryBody(3, {ItemBody(30, {29})}), deep, GalleryBody(4, {})}, {ItemBody(20, {})})));
    ASSERT_EQ(1u, store.Galleries().size());
    EXPECT_EQ((std::vector<uint32_t>{3}), TableIds(29));
    EXPECT_TRUE(store.Items().empty());
}

// The sources: four values per item, a later entry replacing an earlier one, a cut entry read as
// far as it goes.
TEST_F(GalleryManagerTest, SourcesReplaceEntryByEntryAndSurviveAReset)
{
    BodyWriter w;
    w.u32(2).u32(40).u32(1).u32(2).u32(3).u32(4).u32(41).u32(5).u32(6).u32(7).u32(8);
    CNetPacket<256> first;
    first.Append(w.str().data(), w.str().size());
    EXPECT_TRUE(store.InitGallerySourcesFromPacket(first));
    BodyWriter cut;
    cut.u32(1).u32(40).u32(9);
    CNetPacket<256> second;
    second.Append(cut.str().data(), cut.str().size());
    store.InitGallerySourcesFromPacket(second);
    store.ResetData();
    EXPECT_EQ((GalleryItemSourceClient{{0, 5}, {1, 6}, {2, 7}, {3, 8}}), store.Sources().at(41));
    // The cut count holds no whole entry, so 40 keeps its values.
    EXPECT_EQ((GalleryItemSourceClient{{0, 1}, {1, 2}, {2, 3}, {3, 4}}), store.Sources().at(40));
}

} // namespace gallerymanager
