/*
 * Checks the game's row types against the tables they are loaded from. A walk over
 * T::Schema().Slots() drives the generic helpers: a slot gives a column's format letter and,
 * through At, its address in a row, so one template can fill or compare different row types. The
 * first tests need no files and pin schemas, defaults and copy rules. The RowTablesTest fixture
 * then writes tables into a temporary directory, points the shared DatabaseMgr state at it and
 * reads the rows back, so its set-up has to run before the first GetTable call.
 */
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/SoundRows.h"
#include "Game/data/SpellRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/TuitionRows.h"
#include "Game/data/WorldRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/RowVector.h"

#include "authoring/TableWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct Expected {
    const char* table;
    const char* format;
    bool stringTable;
};

// Tables make rows without zero-filling them first: over dirty memory, every column must still
// start at the value a value-initialised row has.
template <class T>
void ExpectColumnsFromOwnInitialisers(const char* type)
{
    // Raw bytes with T's alignment, filled with a non-zero pattern, so a column without an
    // initialiser shows up as 0xA5 bytes in the comparison below.
    alignas(T) unsigned char storage[sizeof(T)];
    std::memset(storage, 0xA5, sizeof storage);
    ftable::DefaultInitAllocator<T> alloc;
    T* made = reinterpret_cast<T*>(storage);
    // Constructing with no arguments is what a std::vector with this allocator does when resize
    // adds rows, so the check takes the same path.
    std::allocator_traits<ftable::DefaultInitAllocator<T>>::construct(alloc, made);
    const T fresh = T();
    unsigned k = 0;
    for (const auto& s : T::Schema().Slots()) {
        // Text columns are std::string objects, whose bytes can differ for equal text because they
        // hold pointers, so they are compared by value. The other columns are compared byte for
        // byte over their record width.
        if (ftable::IsTextLetter(s.letter))
            EXPECT_EQ(*static_cast<const std::string*>(s.At(*made)), *static_cast<const std::string*>(s.At(fresh)))
                << type << " column " << k;
        else
            EXPECT_EQ(std::memcmp(s.At(*made), s.At(fresh), size_t(ftable::RecordWidth(s.letter))), 0)
                << type << " column " << k;
        ++k;
    }
    // The row was built in raw storage, so nothing else runs its destructor and its strings could
    // leak.
    made->~T();
}

template <class T>
void ExpectSchema(const char* type, const Expected& e)
{
    const auto& s = T::Schema();
    EXPECT_STREQ(s.TableName(), e.table) << type;
    EXPECT_EQ(s.Format(), e.format) << type;
    EXPECT_EQ(s.IsStringTable(), e.stringTable) << type;
    ExpectColumnsFromOwnInitialisers<T>(type);
}

#define SCHEMA(T, table, format) ExpectSchema<T>(#T, Expected{table, format, false})
// A string table is named after its type, so #T serves both as the expected table name and as the
// failure label.
#define STRINGS(T) ExpectSchema<T>(#T, Expected{#T, "us", true})

TEST(RowTypesTest, EveryRowTypeDeclaresItsTableAndColumns)
{
    SCHEMA(Achievement, "achievement", "uiiiiiuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiuuuuuuuuuusiu");
    SCHEMA(CharacterRace, "character_race", "uuuuuuuu");
    SCHEMA(ChatExpression, "chat_expression", "uuususuuuuu");
    SCHEMA(CreatureAnimation, "c_animationdata", "usuuu");
    SCHEMA(CreatureDisplayInfo, "creaturedisplayinfo", "uuuuussus");
    SCHEMA(CreatureDisplayInfoExtra, "creaturedisplayinfoextra", "uiiiuuuuuuuuuuuuuuuuuu");
    SCHEMA(CreatureDummy, "c_dummydata", "us");
    SCHEMA(CreatureEffect, "c_effectdata", "us");
    SCHEMA(CreatureModelData, "creaturemodeldata", "uissssssssssssssu");
    SCHEMA(GameLevel, "gamelevel", "uuuiiiiiiiiiiiiiuiisuuuuuuissssssssssssssiiiisssiiiiisiiusuiu");
    SCHEMA(GameLevel_Type, "gamelevel_type", "ussius");
    SCHEMA(ItemDisplayInfo, "itemdisplayinfo", "uuussssuuu");
    SCHEMA(ItemModelData, "itemmodeldata", "uisssssssssssss");
    SCHEMA(ItemPrototype, "items",
           "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuffuffuuuufuuuuuuuuuuuuuuuuuuuuuufuuuuuuuuuuuuiuuusuuuusuuu");
    SCHEMA(MapInfo, "map_info", "uuuuufffussuuufuuuss");
    SCHEMA(NPCAppearance, "creature_appearance", "uuuuus");
    SCHEMA(NPCPrototype, "creature_proto",
           "uuuuuuuuuufuuuuuuuuuuuuuuuuuuuuuuuffsuuuuuuuuuuuuuuuuuuuuuuuufuuuuuussssssssssssussuuuuuuuuuuuuuuuuuuuu"
           "uuuuuuuuuuuuuuuuuuuu");
    SCHEMA(PlayerCreateInfo, "playercreateinfo", "uuuuuuffffuuuuuuuuuuu");
    SCHEMA(Prefix, "prefixes", "uuuuuuuuuuuuuuuuuuuuu");
    SCHEMA(RaceFamily, "race_group", "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu");
    SCHEMA(SoundBank, "c_sound_bank", "usu");
    SCHEMA(SoundEntry, "c_sound", "uuusfffuuuuuuuuuuu");
    SCHEMA(SoundSolution, "sound_solution", "uuuuuuuuuuuuuuus");
    SCHEMA(SpellCreation, "spell_creation", "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu");
    SCHEMA(SpellPrototype, "spell_new", "uiusuuuuuusuiiiuuuffffuuuuuuuuuuuuuuuufuuuuuuuuuuuuu");
    SCHEMA(SpellVisual, "c_spellvisual", "uuuuuuuuuuss");
    SCHEMA(SpellVisualEffect, "c_spellvisualeffect", "ussiiiuuuu");
    SCHEMA(SpellVisualState, "c_spellvisualstate", "uuuuuuuuuuus");
    SCHEMA(Spell_Effect, "spell_effect", "uuuuufuuiiiuiiiiiiiiisss");
    SCHEMA(Store, "store", "uiiiiiuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiusuuuuiuuiuuiuuiuuiuu");
    SCHEMA(Tuition, "tuition",
           "uuiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiuuuuuuuuuuuuuuuusssssssssssssssiiiiiiiiiiiiiiiiiiiiiisssss"
           "iiiiiiisuusisuiiiu");
    SCHEMA(Tuition_Type, "tuition_type", "usu");
    SCHEMA(Weather, "weather", "ussss");
    SCHEMA(Zone, "zones", "iiiuffffffffuufffuufuusssiiifff");
    STRINGS(String_Achievement);
    STRINGS(String_ChatExpression);
    STRINGS(String_Creature);
    STRINGS(String_GameLevel);
    STRINGS(String_Item);
    STRINGS(String_Mail);
    STRINGS(String_SceneObject);
    STRINGS(String_Script);
    STRINGS(String_ShoutContent);
    STRINGS(String_Spell);
    STRINGS(String_Store);
    STRINGS(String_Tuition);
    STRINGS(String_Zones);
    EXPECT_EQ(ItemPrototype::Schema().Slots().size(), 105u);
    EXPECT_EQ(NPCPrototype::Schema().Slots().size(), 123u);
    EXPECT_EQ(Store::Schema().Slots().size(), 69u);
    EXPECT_EQ(Tuition::Schema().Slots().size(), 128u);
}

TEST(RowTypesTest, ConstructedRowsCarryTheirDefaults)
{
    NPCPrototype npc;
    EXPECT_EQ(npc.flags, 65538u);
    EXPECT_EQ(npc.c5, 1u);
    EXPECT_FLOAT_EQ(npc.c10, 1.0f);
    EXPECT_EQ(npc.c12, 2000u);
    EXPECT_EQ(npc.c19, 180u);
    EXPECT_EQ(npc.c20, 180u);
    EXPECT_EQ(npc.c29 + npc.c30 + npc.c32, 15u);
    EXPECT_EQ(npc.c41, 1200u);
    EXPECT_EQ(npc.c42, 2000u);
    EXPECT_EQ(npc.nameId, 0u);
    EXPECT_TRUE(npc.c68_79[11].empty());

    Store store;
    for (int v : store.values1_5) EXPECT_EQ(v, -1);
    EXPECT_EQ(store.goodsCount, 1u);
    for (int v : store.goodsAmount) EXPECT_EQ(v, 1);
    EXPECT_EQ(store.goodsId[0], 0);
    EXPECT_EQ(store.priceCount, 1u) << "one price option until a count is given";
    EXPECT_EQ(store.pricePercent, 100u);

    CreatureDisplayInfo display;
    EXPECT_EQ(display.scale, 100u);
    EXPECT_EQ(display.c4, 255u);
    CreatureDisplayInfoExtra extra;
    EXPECT_EQ(extra.c1, 257);
    EXPECT_EQ(extra.c2, 1);
    EXPECT_EQ(extra.c3, 1);

    ChatExpression expression;
    EXPECT_EQ(expression.c4, 100u);
    EXPECT_EQ(expression.c6, 100u);
    EXPECT_EQ(expression.c7, 0u);
    EXPECT_TRUE(expression.icon.empty());

    Tuition step;
    for (int v : step.m_reserved3) EXPECT_EQ(v, -1);
    EXPECT_EQ(step.m_nextId, 0);
    EXPECT_EQ(step.m_tipType, 1u);
    EXPECT_FALSE(step.Triggered());
    EXPECT_FALSE(step.Completed());
    // 2 has to read as false and 1 as true, so a plain non-zero test in the accessors would fail
    // here.
    step.m_triggered = 2;
    step.m_completed = 2;
    EXPECT_FALSE(step.Triggered());
    EXPECT_FALSE(step.Completed());
    step.m_triggered = 1;
    step.m_completed = 1;
    EXPECT_TRUE(step.Triggered());
    EXPECT_TRUE(step.Completed());
}

TEST(RowTypesTest, EquipSlotsAndAttributeLabels)
{
    // 0xFFFFFFFF means the type has no equip slot: 0, gaps such as 9 and 16, and 34 and 1000 above
    // the highest mapped type tested, 33. The mapped types follow no fixed offset: 10 gives 10, 14
    // gives 12, 17 gives 4 and 33 gives 26.
    struct Case {
        unsigned type;
        unsigned slot;
    } cases[] = {{0, 0xFFFFFFFFu}, {9, 0xFFFFFFFFu}, {34, 0xFFFFFFFFu}, {1000, 0xFFFFFFFFu}, {1, 0},
                 {10, 10},        {14, 12},          {16, 0xFFFFFFFFu}, {17, 4},             {33, 26}};
    for (const Case& c : cases) EXPECT_EQ(ItemPrototype::GetValidEquipSlotByType(c.type), c.slot) << c.type;
    // The string id is 1483 plus the argument: 1483 + 7 = 1490.
    EXPECT_EQ(ItemPrototype::GetItemStrId(0), 1483);
    EXPECT_EQ(ItemPrototype::GetItemStrId(7), 1490);
}

TEST(RowTypesTest, SoundSolutionAssignmentFillsGaps)
{
    // Assigning takes id and text from the right side but replaces only the sounds that are 0 on
    // the left. For k = 0 the left 5 stays; for k = 1 the left 0 becomes 1 + 1 = 2; k = 2 keeps 7
    // and k = 3 becomes 4.
    SoundSolution specific, general;
    specific.id = 1;
    specific.text = "mine";
    for (unsigned k = 0; k < 14; ++k) {
        specific.sounds[k] = (k % 2 == 0) ? 5 + k : 0;
        general.sounds[k] = k + 1;
    }
    general.id = 2;
    general.text = "general";
    specific = general;
    EXPECT_EQ(specific.id, 2u);
    EXPECT_EQ(specific.text, "general");
    EXPECT_EQ(specific.sounds[0], 5u);
    EXPECT_EQ(specific.sounds[1], 2u);
    EXPECT_EQ(specific.sounds[2], 7u);
    EXPECT_EQ(specific.sounds[3], 4u);
    SoundSolution& self = specific;
    specific = self;
    EXPECT_EQ(specific.sounds[1], 2u);
}

TEST(RowTypesTest, ItemCopyTakesColumnsOnly)
{
    ItemPrototype item;
    item.id = 9;
    item.attrs[3] = 77;
    item.c96 = "text";
    item.c47_48[1] = 2.5f;
    item.extraText = "runtime";
    item.extraList = {1, 2};
    ItemPrototype copy(item);
    EXPECT_EQ(copy.id, 9u);
    EXPECT_EQ(copy.attrs[3], 77u);
    EXPECT_EQ(copy.c96, "text");
    EXPECT_FLOAT_EQ(copy.c47_48[1], 2.5f);
    EXPECT_TRUE(copy.extraText.empty());
    EXPECT_TRUE(copy.extraList.empty());
    // Assignment must also clear what the target held: "old" disappears, although the "runtime"
    // text of item is not taken over either.
    ItemPrototype assigned;
    assigned.extraText = "old";
    assigned = item;
    EXPECT_EQ(assigned.c96, "text");
    EXPECT_TRUE(assigned.extraText.empty());
}

// Every column gets a value of its own, written to a table file and read back.
template <class T>
T Distinct(uint32_t id)
{
    // Values mix column index and id so that swapped columns or rows show up: for id 3, column 5
    // holds 5003 if unsigned, -8 if signed and "t3_5" if text. Floats depend on the column alone,
    // 5.25 there, and quarters are exact in binary, so they can be compared byte for byte later.
    T row;
    unsigned k = 0;
    for (const auto& s : T::Schema().Slots()) {
        void* p = s.At(row);
        switch (s.letter) {
        case 's': case 'd': *static_cast<std::string*>(p) = "t" + std::to_string(id) + "_" + std::to_string(k); break;
        case 'f': *static_cast<float*>(p) = float(k) + 0.25f; break;
        case 'i': *static_cast<int32_t*>(p) = -int32_t(k) - int32_t(id); break;
        default: *static_cast<uint32_t*>(p) = k * 1000 + id; break;
        }
        ++k;
    }
    // The first column has to hold the plain id that GetEntry looks up. The loop has already done
    // that for an unsigned column, but Zone starts with a signed one, which got -id. Copying four
    // bytes suits both types.
    std::memcpy(T::Schema().Slots()[0].At(row), &id, 4);
    return row;
}

// Compares the schema's columns only, so members outside the schema are ignored; numbers have to
// match bit for bit.
template <class T>
void ExpectSameColumns(const T& a, const T& b, const char* type)
{
    unsigned k = 0;
    for (const auto& s : T::Schema().Slots()) {
        if (ftable::IsTextLetter(s.letter))
            EXPECT_EQ(*static_cast<const std::string*>(s.At(a)), *static_cast<const std::string*>(s.At(b)))
                << type << " column " << k;
        else
            EXPECT_EQ(std::memcmp(s.At(a), s.At(b), size_t(ftable::RecordWidth(s.letter))), 0)
                << type << " column " << k;
        ++k;
    }
}

// Gives each test its own table directory and a fresh DatabaseMgr. The table path, the manager
// instance and the current language are static, so TearDown resets them for tests that follow in
// the same process.
class RowTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CZipFTable::s_table_path = dir.path() + "/";
        // Tables an earlier test left cached would stand in for the ones written here.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        DatabaseMgr::newInstance();
        // Makes string tables load from files with the _ko suffix, which is how RoundTrip and the
        // lookup test name them.
        DatabaseMgr::m_curLang = MULTILANG_KO;
    }
    void TearDown() override
    {
        // exchange takes the pointer out of the shared slot before the delete, so the slot is not
        // left pointing at a deleted manager.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        CZipFTable::s_table_path.clear();
        DatabaseMgr::m_curLang = MULTILANG_EN;
    }
    template <class T>
    void RoundTrip(const char* type)
    {
        // The ids are out of order, so a lookup by file position instead of by id would return the
        // wrong row.
        std::vector<T> rows = {Distinct<T>(3), Distinct<T>(1), Distinct<T>(2)};
        std::string name = std::string("tables/") + T::Schema().TableName();
        if (T::Schema().IsStringTable()) name += "_ko";
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name + ".tbl"), authoring::WriteTable(rows)));
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file(name + ".csv"), authoring::WriteCsv(rows)));

        auto* table = DatabaseMgr::GetTable<T>();
        // A failed ASSERT leaves only this RoundTrip call; the calling test goes on with its next
        // row type.
        ASSERT_EQ(table->GetNumRows(), 3) << type;
        for (const T& r : rows) {
            const T* got = table->GetEntry(ftable::RowId(r));
            ASSERT_NE(got, nullptr) << type;
            ExpectSameColumns(*got, r, type);
        }
        CCSVFileTableCache<T> csv;
        std::string csvName = dir.file(name + ".csv");
        // This cache is given a file path outright and bypasses DatabaseMgr, so the path already
        // carries the _ko suffix where a string table has one.
        ASSERT_TRUE(csv.LoadData(csvName.c_str(), LOAD_FLAG_NONE, MULTILANG_EN, false, "")) << type;
        ASSERT_EQ(csv.GetNumRows(), 3) << type;
        for (const T& r : rows) ExpectSameColumns(*csv.GetEntry(ftable::RowId(r)), r, type);
    }
    testkit::TempDir dir;
};

TEST_F(RowTablesTest, RowsSurviveBinaryAndCsvTables)
{
    RoundTrip<ItemPrototype>("ItemPrototype");
    RoundTrip<NPCPrototype>("NPCPrototype");
    RoundTrip<Store>("Store");
    RoundTrip<Tuition>("Tuition");
    RoundTrip<Zone>("Zone");
    RoundTrip<SpellPrototype>("SpellPrototype");
    RoundTrip<GameLevel>("GameLevel");
    RoundTrip<String_Item>("String_Item");
}

TEST_F(RowTablesTest, LookupsByIdAndSerialNumberOnAGameTable)
{
    // Serial numbers count from 0 in id order, not file order: the ids sort to 100, 200, 300, so
    // number 1 is 200, "turtle", where file order would give "clownfish".
    std::vector<String_Creature> rows(3);
    rows[0].id = 300;
    rows[0].text = "shark";
    rows[1].id = 100;
    rows[1].text = "clownfish";
    rows[2].id = 200;
    rows[2].text = "turtle";
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/String_Creature_ko.tbl"), authoring::WriteTable(rows)));
    auto* t = DatabaseMgr::GetTable<String_Creature>();
    String_Creature out;
    ASSERT_TRUE(t->GetEntryBySN(1, &out));
    EXPECT_EQ(out.text, "turtle");
    ASSERT_TRUE(t->GetEntry(300, &out));
    EXPECT_EQ(out.text, "shark");
    EXPECT_FALSE(t->GetEntry(250, &out));
}

TEST_F(RowTablesTest, ALevelTableMissingALetterIsRefused)
{
    // The file's format is the schema's without its last letter, so the loader's format comparison
    // must fail.
    std::string format = GameLevel::Schema().Format();
    format.pop_back();
    authoring::TableWriter w(format);
    w.AddRecord(1, std::string(400, '\0'));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/gamelevel.tbl"), w.Build()));
    // Capture has to start before the first GetTable, which loads the table and prints the
    // message. The second call checks that the refused table is not reported again.
    testing::internal::CaptureStdout();
    auto* t = DatabaseMgr::GetTable<GameLevel>();
    DatabaseMgr::GetTable<GameLevel>();
    std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "!!!!gamelevel Data Table Format is different with DataBase Format";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);  // once
    EXPECT_EQ(t->GetNumRows(), 1);  // the file's record count, while every lookup fails
    EXPECT_EQ(t->GetEntry(1), nullptr);
}

}  // namespace
