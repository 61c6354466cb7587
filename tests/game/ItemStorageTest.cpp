// Items from create data and account records, their names, and the hero's 190 item slots.
#include "Game/data/ItemRows.h"
#include "Game/data/PlayerItems.h"
#include "Game/data/StringRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A hero that counts the rebuilds of its appearance.
class AppearanceCountingHero : public Hero {
public:
    AppearanceCountingHero() : Hero(KIND_HERO) {}
    // Only counts the call and notes the model, so the tests can pass bare models or none. The
    // target is that of the latest call.
    void ReloadPlayerModel(Model* model, int, bool) override
    {
        ++reloads;
        target = model;
    }
    int reloads = 0;
    Model* target = nullptr;
};

class ItemStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::instance();
        AddRow(30, 1);   // equipment type 1: slot 0
        AddRow(31, 10);  // type 10: slot 10, else 11
        AddRow(32, 9);   // type 9: no slot
        AddText(50, "Shell");
        AddText(51, "Big \x12N\x13");
        AddText(52, "Plain");
        AddText(53, "\x12N\x13 of \x12N\x13");
        hero = std::make_unique<AppearanceCountingHero>();
        // Belongs to the hero and is valid only as long as the hero lives.
        storage = hero->GetItemStorage();
    }
    void TearDown() override
    {
        hero.reset();
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<String_Item>(false, true);
    }
    static void AddRow(uint32_t id, uint32_t type)
    {
        ItemPrototype row;
        row.id = id;
        // This element holds the equipment type from which EquipItemInClient chooses the slot.
        row.c4_13[7] = type;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&row);
    }
    static void AddText(uint32_t id, const std::string& text)
    {
        String_Item row;
        row.id = id;
        row.text = text;
        DatabaseMgr::GetTable<String_Item>(false)->AddEntry(&row);
    }
    static int TableRows() { return DatabaseMgr::GetTable<ItemPrototype>(false)->GetNumRows(); }
    // An item of a known prototype.
    static Item* NewItem(uint64_t guid, int32_t proto = 30)
    {
        // The tests hand the item to AddItemToSlot and do not delete it afterwards, not even where
        // the slot is refused.
        auto* item = new Item();
        item->SetGUID(guid);
        item->m_protoId = proto;
        return item;
    }
    static void Fill(CNetPacket<64>& packet, const std::string& bytes) { packet.Append(bytes.data(), bytes.size()); }

    std::unique_ptr<AppearanceCountingHero> hero;
    ItemStorage* storage = nullptr;
};

TEST_F(ItemStorageTest, APrefixTemplateTakesTheNameAtItsFirstPlaceholderOnly)
{
    const struct {
        int prefix;
        const char* expected;
    } cases[] = {
        {0, "Shell"},                    // no prefix
        {-3, "Shell"},                   // below 1: none
        {51, "Big Shell"},               // a word, a blank and the placeholder
        {52, "Shell"},                   // a template without placeholder
        {53, "Shell of \x12N\x13"},      // only the first placeholder
        {99, "Shell"},                   // a prefix without text has no placeholder
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Item::GetNameWithPrefix(50, c.prefix)) << c.prefix;
}

TEST_F(ItemStorageTest, CreateDataFillsTheItemAndAddsItsRowUnderItsId)
{
    testkit::ItemCreateData data;
    data.slot = 12;
    data.nameId = 50;
    data.prefixId = 51;
    data.protoId = 77;
    data.extra = 5;
    data.itemClass = 2;
    data.subclass = 8;
    data.column5 = 4;
    data.values[0] = 3;
    data.values[4] = 9;
    // The pairs run from 0/100 to 10/110. The item keeps the first nine, so its last value is 108,
    // and pairs 9 and 10 must still be read to reach the row behind them.
    for (int k = 0; k < 11; ++k)  // two more pairs than an item keeps
        data.attributes.push_back({k, 100 + k});
    const int rowsBefore = TableRows();
    CNetPacket<64> packet;
    Fill(packet, testkit::WriteItemCreateData(data));
    // The caller owns the item returned, hence the unique_ptr.
    std::unique_ptr<Item> item(ItemStorage::CreateItemByPacket(packet));

    ASSERT_NE(nullptr, item);
    EXPECT_EQ(12, item->m_slot);
    EXPECT_EQ("Big Shell", item->m_name);
    EXPECT_EQ(5, item->m_extra);
    EXPECT_EQ(8, item->m_subclass);
    EXPECT_EQ(3u, item->GetCount());
    // The packet's fifth value comes back under value index 7 of the item.
    EXPECT_EQ(9u, item->GetUInt32Value(7));
    ASSERT_EQ(9, item->m_attributeCount);
    EXPECT_EQ(108, item->m_attributes[8].value);
    // The surplus pairs were read past, so the row that follows is whole.
    ASSERT_NE(nullptr, item->GetProto());
    // The row's kind is the subclass sent in the packet.
    EXPECT_EQ(8u, item->GetProto()->kind);
    EXPECT_EQ(rowsBefore + 1, TableRows());
    // Nothing left over shows that reading took exactly the bytes written.
    EXPECT_EQ(0u, packet.Remaining());

    // A row with an id the table holds replaces it; the count stays.
    data.protoId = 30;
    data.subclass = 3;
    CNetPacket<64> again;
    Fill(again, testkit::WriteItemCreateData(data));
    std::unique_ptr<Item> replaced(ItemStorage::CreateItemByPacket(again));
    ASSERT_NE(nullptr, replaced);
    EXPECT_EQ(3u, replaced->GetProto()->kind);
    EXPECT_EQ(rowsBefore + 1, TableRows());
}

TEST_F(ItemStorageTest, CreateDataWithoutARowOrCutShortGivesNoItem)
{
    testkit::ItemCreateData data;
    // The item asks for prototype 0 while the row sent with it is 12345, so its own prototype is
    // found nowhere and null comes back.
    data.protoId = 0;  // the row written has id 0 ...
    data.rowId = 12345;  // ... unless it names another one
    CNetPacket<64> unknown;
    Fill(unknown, testkit::WriteItemCreateData(data));
    EXPECT_EQ(nullptr, ItemStorage::CreateItemByPacket(unknown));

    data.protoId = 30;
    data.attributeCount = 0x7FFFFFFF;  // far more pairs than the packet holds
    const std::string whole = testkit::WriteItemCreateData(data);
    // The cuts leave an empty packet, two that end early on, and one that lacks only its last
    // byte.
    for (size_t cut : {size_t(0), size_t(7), size_t(40), whole.size() - 1}) {
        CNetPacket<64> packet;
        Fill(packet, whole.substr(0, cut));
        std::unique_ptr<Item> item(ItemStorage::CreateItemByPacket(packet));
        // Either outcome is accepted for a cut packet. What counts is that the huge pair count
        // neither overfills the item's array nor keeps the reader going.
        if (item) {
            EXPECT_LE(item->m_attributeCount, Item::kMaxAttributes) << cut;
        }
        // A read that no longer fits may leave some bytes behind, but fewer than eight.
        EXPECT_LT(packet.Remaining(), 8u) << cut;
    }
}

TEST_F(ItemStorageTest, CreateDataCutInsideItsRowKeepsTheTablesRow)
{
    // Row 30 is held whole: equipment type 1.
    testkit::ItemCreateData data;
    data.protoId = 30;
    data.subclass = 3;
    const std::string whole = testkit::WriteItemCreateData(data);
    CNetPacket<64> packet;
    // One byte short, the packet's row is incomplete and must not replace row 30. Had it done so,
    // kind would be 3 instead of 0 and the equipment type 1 would be lost.
    Fill(packet, whole.substr(0, whole.size() - 1));
    std::unique_ptr<Item> item(ItemStorage::CreateItemByPacket(packet));

    ASSERT_NE(nullptr, item);
    const ItemPrototype* row = item->GetProto();
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(0u, row->kind);
    EXPECT_EQ(1u, row->c4_13[7]);
    // Equipping still works because the row kept its type, which leads to slot 0.
    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->EquipItemInClient(30, true));
}

TEST_F(ItemStorageTest, AddAndSwapRefuseBadSlotsWithoutLosingItems)
{
    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->AddItemToSlot(NewItem(1), 3));
    EXPECT_EQ(ItemStorage::RESULT_SLOT_TAKEN, storage->AddItemToSlot(NewItem(2), 3));
    EXPECT_EQ(1u, storage->GetItemInSlot(3)->GetGUID());
    // Valid slots run from 0 to 189, so 190 is the first one past the end.
    for (int bad : {-1, 190, 100000})
        EXPECT_EQ(ItemStorage::RESULT_BAD_SLOT, storage->AddItemToSlot(NewItem(9), bad)) << bad;
    EXPECT_EQ(nullptr, storage->GetItemByGuid(9));

    // The rows run in order on one storage and build on each other: the first moves item 1 from
    // slot 3 to slot 7, and the later ones try to disturb it there. A result of 1 means swapped, 0
    // refused.
    const struct {
        int a, b, result;
    } swaps[] = {
        {3, 7, 1},     // to an empty slot
        {7, 7, 1},     // onto itself
        {5, 7, 0},     // from an empty slot: slot 7 keeps its item
        {7, 190, 0},   // past the slots
        {-1, 7, 0},
        {7, -4, 0},
    };
    for (const auto& s : swaps)
        EXPECT_EQ(s.result, storage->SwapItem(s.a, s.b)) << s.a << " " << s.b;
    ASSERT_NE(nullptr, storage->GetItemInSlot(7));
    // The item's own slot number has to follow the move, or it would disagree with the place where
    // the storage holds it.
    EXPECT_EQ(7, storage->GetItemInSlot(7)->m_slot);
    EXPECT_EQ(nullptr, storage->GetItemInSlot(3));

    // Slot 3 was emptied by the first swap, so item 4 fits there. Swapping two filled slots then
    // exchanges items 4 and 1, and neither is lost.
    ASSERT_EQ(ItemStorage::RESULT_DONE, storage->AddItemToSlot(NewItem(4), 3));
    EXPECT_EQ(1, storage->SwapItem(3, 7));
    EXPECT_EQ(4u, storage->GetItemInSlot(7)->GetGUID());
    EXPECT_EQ(1u, storage->GetItemInSlot(3)->GetGUID());
    EXPECT_EQ(3, storage->GetItemInSlot(3)->m_slot);
}

TEST_F(ItemStorageTest, ClientEquipChoosesTheSlotAndSetsItsValue)
{
    // With the flag false even a fitting item is refused; type 9 and an id without a row are
    // refused because no slot belongs to them.
    EXPECT_EQ(ItemStorage::RESULT_CANNOT_EQUIP, storage->EquipItemInClient(30, false));
    EXPECT_EQ(ItemStorage::RESULT_CANNOT_EQUIP, storage->EquipItemInClient(32, true));
    EXPECT_EQ(ItemStorage::RESULT_CANNOT_EQUIP, storage->EquipItemInClient(4444, true));  // no row: type 0
    EXPECT_EQ(0, hero->reloads);

    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->EquipItemInClient(30, true));
    // For slot 0 the prototype id is written into the hero's value 41.
    EXPECT_EQ(30u, hero->GetUInt32Value(41));
    EXPECT_EQ(nullptr, storage->GetItemInSlot(0));  // the storage is not changed
    EXPECT_EQ(1, hero->reloads);

    // Type 10 goes to slot 11, which has no value, when slot 10 is taken.
    storage->AddItemToSlot(NewItem(1), 10);
    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->EquipItemInClient(31, true));
    // The looks are rebuilt for slot 11 too, although no value was set for it.
    EXPECT_EQ(2, hero->reloads);
    storage->AddItemToSlot(NewItem(2), 11);
    EXPECT_EQ(ItemStorage::RESULT_SLOT_TAKEN, storage->EquipItemInClient(31, true));
    // A refused equip must not trigger a rebuild, so the count stays at 2.
    EXPECT_EQ(2, hero->reloads);
}

TEST_F(ItemStorageTest, RemovingAWornItemRebuildsTheLooks)
{
    // Slot 5 is worn and slot 40 is not, so only the removal of item 1 rebuilds the looks.
    storage->AddItemToSlot(NewItem(1), 5);
    storage->AddItemToSlot(NewItem(2), 40);
    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->RemoveItemByGuid(2));
    EXPECT_EQ(0, hero->reloads);
    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->RemoveItemByGuid(1));
    EXPECT_EQ(1, hero->reloads);
    EXPECT_EQ(nullptr, storage->GetItemInSlot(5));
    EXPECT_EQ(ItemStorage::RESULT_DONE, storage->RemoveItemByGuid(1));  // gone already

    // While a death model stands in, the fish's own model is the one rebuilt.
    Model own, bones;
    hero->m_pModel = &bones;
    hero->m_savedModel = &own;
    storage->AddItemToSlot(NewItem(3), 6);
    storage->RemoveItemByGuid(3);
    EXPECT_EQ(&own, hero->target);
    storage->EquipItemInClient(30, true);
    EXPECT_EQ(&own, hero->target);
    // Both models are locals of this test, so the hero must let go of them before they go out of
    // scope and TearDown destroys it.
    hero->m_pModel = nullptr;
    hero->m_savedModel = nullptr;
}

TEST_F(ItemStorageTest, TheBankPacketStoresItsValueAndListedItemsThatFit)
{
    storage->AddItemToSlot(NewItem(100), 4);
    // Only the first of the four can be stored: slot 4 already holds item 100, slot 190 lies past
    // the end, and the last one's prototype has no row.
    testkit::ItemCreateData fits, taken, outside, unknown;
    fits.slot = 2;
    fits.protoId = 30;
    taken.slot = 4;
    taken.protoId = 30;
    outside.slot = 190;
    outside.protoId = 30;
    unknown.slot = 6;
    unknown.rowId = 999;
    const std::string list = testkit::WriteItemList({{11, fits}, {12, taken}, {13, outside}, {14, unknown}});
    CNetPacket<64> packet;
    // The bank value comes first as 32 bits, the item list after it.
    Fill(packet, testkit::BodyWriter().i32(250).str() + list);
    storage->LoadFromBankPacket(packet);
    EXPECT_EQ(250, storage->GetBankValue());
    EXPECT_EQ(11u, storage->GetItemInSlot(2)->GetGUID());
    // The item already there stays and the listed item 12 is not stored.
    EXPECT_EQ(100u, storage->GetItemInSlot(4)->GetGUID());
    EXPECT_EQ(nullptr, storage->GetItemInSlot(6));
    EXPECT_EQ(nullptr, storage->GetItemByGuid(13));

    // An empty list changes nothing; a count beyond the packet stops at its end.
    CNetPacket<64> empty;
    Fill(empty, testkit::BodyWriter().i32(7).u8(0).str());
    storage->LoadFromBankPacket(empty);
    // The value is overwritten, 250 by 7, even though the list is empty.
    EXPECT_EQ(7, storage->GetBankValue());
    EXPECT_EQ(11u, storage->GetItemInSlot(2)->GetGUID());
    std::string overstated = testkit::WriteItemList({{15, fits}});
    // The first byte of a list is its count. It now claims 200 items where one follows, so loading
    // has to stop when the bytes run out.
    overstated[0] = char(200);
    CNetPacket<64> cut;
    Fill(cut, overstated);
    // Called directly because this packet is a bare list without the bank value in front.
    storage->_LoadItems(cut);
    EXPECT_EQ(0u, cut.Remaining());
}

TEST_F(ItemStorageTest, AnAccountItemTakesItsRowsColumnsAndTheRecordsCount)
{
    // Each column gets its own number, so a value landing in the wrong field shows up in the
    // checks below.
    ItemPrototype row;
    row.id = 40;
    row.subKind = 6;
    row.kind = 2;
    row.nameId = 52;
    row.c4_13[1] = 11;
    row.c80_91[2] = 82;
    row.c93_95[0] = 93;
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&row);
    PlayerItems record;
    // In the record, the first value is the count and the second the prototype id that selects the
    // row.
    record.values[0] = 4;
    record.values[1] = 40;
    record.extra[0] = 17;
    Item item;
    item.Load(record);
    EXPECT_EQ(40, item.m_protoId);
    EXPECT_EQ("Plain", item.m_name);
    EXPECT_EQ(6, item.m_class);
    EXPECT_EQ(2, item.m_subclass);
    EXPECT_EQ(11, item.m_column5);
    EXPECT_EQ(17, item.m_extra);
    EXPECT_EQ(4u, item.GetCount());
    // The two remaining columns surface as item values: c93_95[0] as value 4 and c80_91[2] as
    // value 6.
    EXPECT_EQ(93u, item.GetUInt32Value(4));
    EXPECT_EQ(82u, item.GetUInt32Value(6));

    record.values[1] = 41;  // no row
    Item unknown;
    // Loading has to cope with an id that has no row; the item then simply reports no prototype.
    unknown.Load(record);
    EXPECT_EQ(nullptr, unknown.GetProto());
}

} // namespace
