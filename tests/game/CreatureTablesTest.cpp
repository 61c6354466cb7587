// Creature tables: the look chain from a prototype to its model and extra rows, names in the
// loaded language, and the effect and dummy tables from binary and CSV files.
#include "Game/data/CreatureLook.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/SoundRows.h"
#include "Game/data/StringRows.h"
#include "authoring/FileBytes.h"
#include "authoring/TableWriter.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/CsvTables.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Puts a row into the table in memory, so the tests of the look chain and the names need no file
// on disk.
template <class T>
void AddRow(T row)
{
    DatabaseMgr::GetTable<T>(false)->AddEntry(&row);
}

// The table path is set before the manager is made and points into a directory of the test's own.
// The manager goes after each test, so rows added in one are not found by the next.
class CreatureTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CZipFTable::s_table_path = dir.path() + "/";
        DatabaseMgr::newInstance();
    }
    void TearDown() override
    {
        // The exchange empties the shared pointer before the old manager is destroyed, so the
        // pointer is not left naming a deleted object.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        CZipFTable::s_table_path.clear();
    }
    // Prototype 10 + k → appearance 20 + k → display 30 + k → model 40 + k, extra 50 + k; `missing`
    // leaves one table out of the chain for that k.
    void AddChain(uint32_t k, const std::string& missing, uint32_t extra = 50)
    {
        NPCPrototype prototype;
        prototype.id = 10 + k;
        prototype.appearanceId = 20 + k;
        // The name row has an id of its own, 900 + k, and AddChain does not add it. A test that
        // wants a name adds the String_Creature row itself.
        prototype.nameId = 900 + k;
        if (missing != "prototype")
            AddRow(prototype);
        NPCAppearance appearance;
        appearance.id = 20 + k;
        appearance.displayId = 30 + k;
        if (missing != "appearance")
            AddRow(appearance);
        CreatureDisplayInfo display;
        display.id = 30 + k;
        // The first of these columns links to the model and c7 to the extra row, with 0 for no
        // extra. The extra row's id is fixed at 50 + k, so an `extra` other than 50 or 0 would
        // point at a row that is not there.
        display.c1_2[0] = 40 + k;
        display.c7 = extra ? extra + k : 0;
        if (missing != "display")
            AddRow(display);
        CreatureModelData model;
        model.id = 40 + k;
        model.c2_15[0] = "model/fish" + std::to_string(k) + ".bdae";
        if (missing != "model")
            AddRow(model);
        // This row is added even when `extra` is 0. For k = 2 row 52 exists but nothing points to
        // it, so a look without an extra shows that the display's column decides.
        CreatureDisplayInfoExtra extraRow;
        extraRow.id = 50 + k;
        if (missing != "extra")
            AddRow(extraRow);
    }
    // As a member it outlives TearDown, so the table path is cleared before the directory goes.
    testkit::TempDir dir;
};

// The extra row hangs off the display, not off the model. A missing model therefore still leaves
// an extra in a look that is not found, while a missing display loses both. A missing extra alone
// does not make the lookup fail. The ids of each kind are ten apart, so k must stay below 10 to
// keep the chains separate.
TEST_F(CreatureTablesTest, TheLookChainStopsAtTheFirstMissingRow)
{
    const struct {
        uint32_t k;
        const char* missing;
        uint32_t extra;
        bool found;
        int rowsFound; // prototype, appearance, display, model
        bool hasExtra;
    } rows[] = {
        {0, "", 50, true, 4, true},          {1, "extra", 50, true, 4, false}, {2, "", 0, true, 4, false},
        {3, "model", 50, false, 3, true},    {4, "display", 50, false, 2, false},
        {5, "appearance", 50, false, 1, false}, {6, "prototype", 50, false, 0, false},
    };
    for (const auto& row : rows)
        AddChain(row.k, row.missing, row.extra);
    for (const auto& row : rows) {
        CreatureLook look;
        EXPECT_EQ(row.found, FindCreatureLook(10 + row.k, look)) << row.missing;
        // Each comparison counts as 0 or 1, so the sum is how far the chain got: 2 for k = 4,
        // where the display is missing.
        const int found = (look.prototype != nullptr) + (look.appearance != nullptr) + (look.display != nullptr) +
                          (look.model != nullptr);
        EXPECT_EQ(row.rowsFound, found) << row.missing;
        EXPECT_EQ(row.hasExtra, look.extra != nullptr) << row.missing << " extra " << row.extra;
        if (row.found) {
            EXPECT_EQ("model/fish" + std::to_string(row.k) + ".bdae", look.model->modelFile());
        }
    }
}

// Prototype 10 has the name id 900, which finds the text. Prototype 11 gives an empty name both
// before its row exists and after, when its name id 901 has no row, so a caller cannot tell the
// two cases apart.
TEST_F(CreatureTablesTest, NamesComeFromTheStringTableByThePrototypesNameColumn)
{
    AddChain(0, "");
    String_Creature name;
    name.id = 900;
    name.text = "clownfish";
    AddRow(name);
    EXPECT_EQ("clownfish", CreatureName(10));
    EXPECT_EQ("", CreatureName(11)) << "no prototype";
    AddChain(1, "");
    EXPECT_EQ("", CreatureName(11)) << "no name row";
}

// The eight creature tables keep their file names and column letters, so the data files load.
TEST(CreatureTableFormatsTest, EveryRowTypeKeepsItsFileAndColumnLetters)
{
    // Each letter stands for one column, u for an id and s for a text in the two-column tables. A
    // column added, dropped or changed in type shows up here, but two neighbours of the same type
    // that swap places do not.
    const struct {
        std::string name, format, wantName, wantFormat;
    } tables[] = {
        {CreatureAnimation::Schema().TableName(), CreatureAnimation::Schema().Format(), "c_animationdata", "usuuu"},
        {NPCPrototype::Schema().TableName(), NPCPrototype::Schema().Format(), "creature_proto",
         "uuuuuuuuuufuuuuuuuuuuuuuuuuuuuuuuuffsuuuuuuuuuuuuuuuuuuuuuuuufuuuuuussssssssssssussuuuuuuuuuuuuuuuuuuuuuu"
         "uuuuuuuuuuuuuuuuuu"},
        {NPCAppearance::Schema().TableName(), NPCAppearance::Schema().Format(), "creature_appearance", "uuuuus"},
        {String_Creature::Schema().TableName(), String_Creature::Schema().Format(), "String_Creature", "us"},
        {SoundSolution::Schema().TableName(), SoundSolution::Schema().Format(), "sound_solution",
         "uuuuuuuuuuuuuuus"},
        {CreatureDisplayInfo::Schema().TableName(), CreatureDisplayInfo::Schema().Format(), "creaturedisplayinfo",
         "uuuuussus"},
        {CreatureDisplayInfoExtra::Schema().TableName(), CreatureDisplayInfoExtra::Schema().Format(),
         "creaturedisplayinfoextra", "uiiiuuuuuuuuuuuuuuuuuu"},
        {CreatureModelData::Schema().TableName(), CreatureModelData::Schema().Format(), "creaturemodeldata",
         "uissssssssssssssu"},
    };
    for (const auto& t : tables) {
        EXPECT_EQ(t.wantName, t.name);
        EXPECT_EQ(t.wantFormat, t.format) << t.name;
    }
    // The long format above is split into two literals, and the length catches a letter lost or
    // doubled in both the schema and the expected text.
    EXPECT_EQ(123u, NPCPrototype::Schema().Format().size());
}

TEST_F(CreatureTablesTest, AnEffectTableWithAnExtraLetterIsRefusedWhole)
{
    // The row type has an id and one text, so the second s is one column too many. The record's 12
    // bytes are four for each of the three letters.
    authoring::TableWriter w("uss");
    w.AddRecord(1, std::string(12, '\0'));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/c_effectdata.tbl"), w.Build()));
    testing::internal::CaptureStdout();
    // The file is read on this first request for the table, so the capture has to start before it
    // to catch the message.
    auto* table = DatabaseMgr::GetTable<CreatureEffect>();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("!!!!c_effectdata Data Table Format is different with DataBase Format"));
    CreatureEffect row;
    // The table is still handed out, but record 1 is missing from it: the file is refused, not
    // read up to the extra column.
    EXPECT_FALSE(table->GetEntry(1, &row));
}

TEST_F(CreatureTablesTest, EmptyCsvCellsReadAsZeroAndEmptyText)
{
    testkit::ScopedCsvTables csv(dir.path());
    std::filesystem::create_directories(dir.file("tables"));
    // The stream is a temporary that closes at the end of the statement, so the rows are on disk
    // before the table is asked for. It does not create directories, hence the call above.
    std::ofstream(dir.file("tables/c_dummydata.csv")) << "7,\n,\"Dummy_Head\"\n12,\"Dummy_Tail\"\n";
    std::ofstream(dir.file("tables/c_effectdata.csv")) << "3,\"fx/bubbles.beff\"\n4,\n";
    CreatureDummy dummy;
    auto* dummies = DatabaseMgr::GetTable<CreatureDummy>();
    ASSERT_TRUE(dummies->GetEntry(7, &dummy));
    EXPECT_EQ("", dummy.c1);
    ASSERT_TRUE(dummies->GetEntry(0, &dummy)) << "an empty id cell is 0";
    EXPECT_EQ("Dummy_Head", dummy.c1);
    ASSERT_TRUE(dummies->GetEntry(12, &dummy));
    EXPECT_EQ("Dummy_Tail", dummy.c1);
    CreatureEffect effect;
    auto* effects = DatabaseMgr::GetTable<CreatureEffect>();
    ASSERT_TRUE(effects->GetEntry(3, &effect));
    EXPECT_EQ("fx/bubbles.beff", effect.c1);
    ASSERT_TRUE(effects->GetEntry(4, &effect));
    // The same variable held the text of row 3, so an empty string here shows that the empty cell
    // replaced it and was not skipped.
    EXPECT_EQ("", effect.c1);
    EXPECT_FALSE(effects->GetEntry(5, &effect));
}

} // namespace
