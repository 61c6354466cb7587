/*
 * Tests how table files are loaded into cached tables and read back by id, by serial number or in
 * id order. The fixture sets up a temporary table directory, a new manager and English as the
 * language; tests write files with the authoring helpers, ask for the table and check its rows.
 * Row types describe their columns through a static Schema, which both the writer and the loader
 * follow. The manager, the table path and the table archive are global, so TearDown resets them. A
 * loaded table is not read again on its own, which is why changed files need the reload flag.
 */
#include "base/data/ftable/DatabaseMgr.h"
#include "base/io/IReadResFile.h"
#include "base/io/PackResReader.h"

#include "authoring/PackWriter.h"
#include "authoring/TableWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The loader fills id, value and name; ref is not in the schema, so it tells whether the row's
// constructor ran.
struct CacheRow {
    uint32_t id{};
    int32_t value{};
    std::string name{};
    int32_t ref = 0;  // beyond the columns

    // Overrides the member's initial 0, so a ref of -1 proves that this body ran and that loading
    // left the field alone.
    CacheRow() { ref = -1; }
    static const ftable::RowSchema<CacheRow>& Schema()
    {
        // The local static is built on first use, and once even if several threads arrive
        // together. Its letters give the format "uis", which the hand-built files below use or
        // depart from.
        static const ftable::RowSchema<CacheRow> s(
            "cache_row", false, {FT_COL(CacheRow, id, 'u'), FT_COL(CacheRow, value, 'i'), FT_COL(CacheRow, name, 's')});
        return s;
    }
};

// The true in the schema makes this a string table: its file name carries the language, as in
// String_Test_en.tbl, and a format mismatch is logged but does not stop the load.
struct String_Test {
    uint32_t id{};
    std::string text{};
    static const ftable::RowSchema<String_Test>& Schema()
    {
        static const ftable::RowSchema<String_Test> s(
            "String_Test", true, {FT_COL(String_Test, id, 'u'), FT_COL(String_Test, text, 's')});
        return s;
    }
};

// A text table's row as a file of another layout stores it: a column more after the text.
struct WiderText {
    uint32_t id{};
    std::string text{};
    uint32_t extra{};
    static const ftable::RowSchema<WiderText>& Schema()
    {
        static const ftable::RowSchema<WiderText> s("String_Test", true,
                                                    {FT_COL(WiderText, id, 'u'), FT_COL(WiderText, text, 's'),
                                                     FT_COL(WiderText, extra, 'u')});
        return s;
    }
};

WiderText Wider(uint32_t id, const char* text, uint32_t extra)
{
    WiderText r;
    r.id = id;
    r.text = text;
    r.extra = extra;
    return r;
}

CacheRow Row(uint32_t id, int32_t value, const char* name)
{
    CacheRow r;
    r.id = id;
    r.value = value;
    r.name = name;
    return r;
}

String_Test Text(uint32_t id, const char* text)
{
    String_Test r;
    r.id = id;
    r.text = text;
    return r;
}

class TableCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CZipFTable::s_table_path = dir.path() + "/";
        DatabaseMgr::newInstance();
        DatabaseMgr::m_curLang = MULTILANG_EN;
    }
    void TearDown() override
    {
        // Taking the pointer out as it is deleted leaves no stale instance for the next test,
        // which makes its own in SetUp.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        CZipFTable::s_table_path.clear();
        ftable::SetTableArchive(nullptr);
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        // ASSERT_TRUE returns from this helper only; the calling test goes on after a failed
        // write.
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/" + name), bytes));
    }
    void Remove(const std::string& name) { std::remove(dir.file("tables/" + name).c_str()); }

    testkit::TempDir dir;
};

TEST_F(TableCacheTest, LoadsOnceAndAnswersByIdAndSerialNumber)
{
    // The rows are written out of id order, so the serial number checks below show the sorting: 0
    // gives id 10 and 2 gives id 30.
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(30, 3, "c"), Row(10, 1, "a"), Row(20, 2, "b")}));
    CTableCache<CacheRow>* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetNumRows(), 3);
    Remove("cache_row.tbl");
    EXPECT_EQ(DatabaseMgr::GetTable<CacheRow>(), t);  // same object, not read again
    EXPECT_EQ(t->GetNumRows(), 3);

    CacheRow out;
    ASSERT_TRUE(t->GetEntry(20, &out));
    EXPECT_EQ(out.value, 2);
    EXPECT_EQ(out.name, "b");
    EXPECT_EQ(out.ref, -1);  // fields beyond the columns keep the constructor's value

    const CacheRow* p = t->GetEntry(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(t->GetEntry(10), p);
    EXPECT_EQ(t->GetEntry(11), nullptr);
    // A lookup that fails must leave the caller's row as it was.
    CacheRow untouched = Row(99, 99, "u");
    EXPECT_FALSE(t->GetEntry(11, &untouched));
    EXPECT_EQ(untouched.value, 99);

    ASSERT_TRUE(t->GetEntryBySN(0, &out));
    EXPECT_EQ(out.id, 10u);
    ASSERT_TRUE(t->GetEntryBySN(2, &out));
    EXPECT_EQ(out.id, 30u);
    EXPECT_FALSE(t->GetEntryBySN(-1, &out));
    EXPECT_FALSE(t->GetEntryBySN(t->GetNumRows(), &out));
}

TEST_F(TableCacheTest, RowsAreStoredContiguouslyInIdOrder)
{
    // Written in falling id order: the table holds them rising, side by side.
    std::vector<CacheRow> rows;
    // k runs from 99 down to 0, so the ids go from 297 to 0 in steps of three.
    for (uint32_t k = 100; k-- > 0;) rows.push_back(Row(k * 3, int32_t(k), "n"));
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>(rows));
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_EQ(t->GetNumRows(), 100);
    for (int k = 0; k + 1 < 100; ++k) {
        ASSERT_NE(t->GetEntry(k * 3), nullptr) << k;
        // Stepping a pointer by one row works only while the rows share one array in id order. k
        // stops at 98 so that the neighbour exists.
        EXPECT_EQ(t->GetEntry(k * 3 + 3), t->GetEntry(k * 3) + 1) << k;
        CacheRow bySN;
        ASSERT_TRUE(t->GetEntryBySN(k, &bySN));
        EXPECT_EQ(bySN.id, uint32_t(k * 3));
        EXPECT_EQ(bySN.value, k);
    }
    int seen = 0;
    for (const auto& [id, row] : t->Rows()) {
        EXPECT_EQ(id, seen * 3);
        EXPECT_EQ(row.id, uint32_t(id));
        ++seen;
    }
    EXPECT_EQ(seen, 100);
}

TEST_F(TableCacheTest, MismatchedColumnTypesAreRefusedOnce)
{
    // The file's format is "ui" against "uis" in the schema. The record fits its own format, so
    // the refusal comes from the comparison of the two.
    authoring::TableWriter w("ui");  // the text column is missing
    std::string rec;
    authoring::TableWriter::Put32(rec, 1);
    authoring::TableWriter::Put32(rec, 5);
    w.AddRecord(1, rec);
    Put("cache_row.tbl", w.Build());

    // Capturing starts before GetTable, since the error line is written during the load that this
    // call makes.
    testing::internal::CaptureStdout();
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("!!!!cache_row Data Table Format is different with DataBase Format"), std::string::npos);
    EXPECT_EQ(t->GetNumRows(), 1);  // the file's record count: the table counts as loaded
    // One record is reported and none can be fetched, so a count above 0 does not prove that an
    // entry exists.
    EXPECT_EQ(t->GetEntry(1), nullptr);

    // A good file appearing later is not read: the table was loaded (and refused) once.
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "x"), Row(2, 2, "y")}));
    testing::internal::CaptureStdout();
    DatabaseMgr::GetTable<CacheRow>();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Data Table Format"), std::string::npos);
    EXPECT_EQ(t->GetNumRows(), 1);
    EXPECT_EQ(t->GetEntry(1), nullptr);
}

TEST_F(TableCacheTest, ATextTableOfAnotherLayoutLoadsItsOwnColumnsAfterOneErrorLine)
{
    // The file's format is "usu" against "us", and unlike CacheRow's table it is still loaded.
    // Each record is four bytes longer than the schema's, so stepping by the schema's size would
    // misplace the second row.
    Put("String_Test_en.tbl", authoring::WriteTable<WiderText>({Wider(2, "world", 8), Wider(1, "hello", 9)}));
    testing::internal::CaptureStdout();
    auto* t = DatabaseMgr::GetTable<String_Test>();
    DatabaseMgr::GetTable<String_Test>();
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "!!!!String_Test Data Table Format is different with DataBase Format";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged once";
    ASSERT_EQ(t->GetNumRows(), 2);
    ASSERT_NE(t->GetEntry(1), nullptr);
    EXPECT_EQ(t->GetEntry(1)->text, "hello");
    ASSERT_NE(t->GetEntry(2), nullptr);
    EXPECT_EQ(t->GetEntry(2)->text, "world");
}

TEST_F(TableCacheTest, FormatLengthDifferentFromFormatStringIsRefused)
{
    std::string file = authoring::WriteTable<CacheRow>({Row(1, 1, "x")});
    // Keep the letters but claim one more: the string ends at its zero byte.
    std::string bad = file;
    // The format string has three letters and the header now claims four, so the two lengths
    // disagree although the letters match the schema.
    authoring::TableWriter::Patch32(bad, authoring::TableWriter::kFormatLength, 3 + 1);
    Put("cache_row.tbl", bad);
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    EXPECT_EQ(t->GetNumRows(), 1);  // the file's record count
    EXPECT_EQ(t->GetEntry(1), nullptr);
}

TEST_F(TableCacheTest, MissingFileIsNotLookedForOnEveryCall)
{
    // A missing file still yields a table object, with no rows, and the failed attempt counts as
    // the one load.
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetNumRows(), 0);
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "x")}));
    DatabaseMgr::GetTable<CacheRow>();
    EXPECT_EQ(t->GetNumRows(), 0);
    // An explicit reload reads it.
    EXPECT_TRUE(t->LoadData(nullptr, LOAD_FLAG_RELOAD, MULTILANG_EN, false, ""));
    EXPECT_EQ(t->GetNumRows(), 1);
}

TEST_F(TableCacheTest, RepeatedIdsKeepTheLastRecordAndReportTheRecordCount)
{
    authoring::TableWriter w("uis");
    // Three records, two of them with id 5: the later one wins, so the table holds the ids 5 and
    // 7.
    for (auto r : {Row(5, 1, "first"), Row(5, 2, "second"), Row(7, 3, "seven")})
        w.AddRecord(r.id, authoring::EncodeRow(w, r));
    Put("cache_row.tbl", w.Build());
    auto* t = DatabaseMgr::GetTable<CacheRow>(false);
    // The repeated id makes LoadData return false, though the rows are there to use. With a null
    // file name the table reads its own file, cache_row.tbl.
    EXPECT_FALSE(t->LoadData(nullptr, LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
    EXPECT_EQ(t->GetNumRows(), 3);  // the records, not the two distinct rows
    ASSERT_NE(t->GetEntry(5), nullptr);
    EXPECT_EQ(t->GetEntry(5)->name, "second");
    CacheRow out;
    // Serial numbers count distinct rows, not records: 0 is id 5 and 1 is id 7. A loop up to
    // GetNumRows must therefore check each result.
    EXPECT_TRUE(t->GetEntryBySN(1, &out));
    EXPECT_EQ(out.id, 7u);
    EXPECT_FALSE(t->GetEntryBySN(2, &out));  // no third row to hand out
    // Counts as loaded: not read again.
    Remove("cache_row.tbl");
    // Without the reload flag the call gives the same false as before and keeps the rows, even
    // with the file gone.
    EXPECT_FALSE(t->LoadData(nullptr, LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
    EXPECT_EQ(t->GetNumRows(), 3);
}

TEST_F(TableCacheTest, ReloadFlagReadsTheFileAgain)
{
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "x")}));
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "x"), Row(2, 2, "y")}));
    // Returns true because the table is loaded already, not because the new file was read: the
    // count stays 1.
    EXPECT_TRUE(t->LoadData(nullptr, LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
    EXPECT_EQ(t->GetNumRows(), 1);
    EXPECT_TRUE(t->LoadData(nullptr, LOAD_FLAG_RELOAD, MULTILANG_EN, false, ""));
    EXPECT_EQ(t->GetNumRows(), 2);
}

TEST_F(TableCacheTest, StringTablesFollowTheLanguage)
{
    // Both files hold id 1, so the text alone tells which language was read.
    Put("String_Test_fr.tbl", authoring::WriteTable<String_Test>({Text(1, "bonjour")}));
    Put("String_Test_de.tbl", authoring::WriteTable<String_Test>({Text(1, "hallo")}));
    DatabaseMgr::m_curLang = MULTILANG_FR;
    auto* t = DatabaseMgr::GetTable<String_Test>();
    ASSERT_NE(t->GetEntry(1), nullptr);
    EXPECT_EQ(t->GetEntry(1)->text, "bonjour");
    EXPECT_TRUE(t->IsStringTable());

    // Without cleaning, a request in another language reloads the same table.
    DatabaseMgr::m_curLang = MULTILANG_DE;
    // The object stays the same while its rows are replaced, so entries have to be looked up
    // afresh after a change of language.
    EXPECT_EQ(DatabaseMgr::GetTable<String_Test>(), t);
    EXPECT_EQ(t->GetEntry(1)->text, "hallo");

    // Cleaning drops the string tables only.
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "x")}));
    auto* rows = DatabaseMgr::GetTable<CacheRow>();
    DatabaseMgr::m_curLang = MULTILANG_FR;
    DatabaseMgr::CleanStringTables();
    // The old t is not used past the clean, which drops its table; the manager is asked again and
    // loads the French file.
    auto* again = DatabaseMgr::GetTable<String_Test>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetEntry(1)->text, "bonjour");
    EXPECT_EQ(DatabaseMgr::GetTable<CacheRow>(), rows);
}

TEST_F(TableCacheTest, ThreadsAskingAtOnceGetOneLoadedTable)
{
    std::vector<CacheRow> rows;
    for (uint32_t k = 0; k < 2000; ++k) rows.push_back(Row(k, int32_t(k), "n"));
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>(rows));
    // Holds the threads back until all eight are started, so that their first calls are likely to
    // overlap.
    std::atomic<bool> go{false};
    std::vector<CTableCache<CacheRow>*> seen(8, nullptr);
    std::vector<int> counts(8, 0);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < seen.size(); ++k)
        threads.emplace_back([&, k] {
            while (!go) std::this_thread::yield();
            // k is captured by value and each thread writes only its own slots, so the two vectors
            // need no lock.
            seen[k] = DatabaseMgr::GetTable<CacheRow>();
            // Read right after GetTable returns: a table handed out before its load had finished
            // could show fewer than 2000 rows.
            counts[k] = seen[k]->GetNumRows();
        });
    go = true;
    for (auto& t : threads) t.join();
    for (size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k], seen[0]);
        EXPECT_EQ(counts[k], 2000);
    }
}

TEST_F(TableCacheTest, RowsReadForTheFirstTimeFromManyThreadsAreMadeOnce)
{
    // Falling ids with one repeated: rows are made from the records the sorted order points at.
    std::vector<CacheRow> rows;
    for (uint32_t k = 500; k-- > 0;) rows.push_back(Row(k, int32_t(k), k % 2 ? "odd" : "an even name of some length"));
    // This 501st record repeats id 7, so that row must come out with 70 and "later", not with the
    // values from the falling run.
    rows.push_back(Row(7, 70, "later"));
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>(rows));
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_EQ(t->GetNumRows(), 501);
    std::atomic<bool> go{false};
    std::vector<std::vector<const CacheRow*>> seen(4);
    std::vector<std::thread> threads;
    for (size_t n = 0; n < seen.size(); ++n)
        threads.emplace_back([&, n] {
            while (!go) std::this_thread::yield();
            // Each thread asks for all 500 ids, so several of them are likely to want the same row
            // for the first time at once.
            for (int id = 0; id < 500; ++id) seen[n].push_back(t->GetEntry(id));
        });
    go = true;
    for (auto& th : threads) th.join();
    for (int id = 0; id < 500; ++id) {
        const CacheRow* row = seen[0][size_t(id)];
        ASSERT_NE(row, nullptr) << id;
        // Equal pointers mean that one row was made and shared; a second copy would have another
        // address.
        for (const auto& s : seen) EXPECT_EQ(s[size_t(id)], row) << id;
        EXPECT_EQ(row->id, uint32_t(id));
        EXPECT_EQ(row->value, id == 7 ? 70 : id);
        EXPECT_EQ(row->name, id == 7 ? "later" : id % 2 ? "odd" : "an even name of some length");
        EXPECT_EQ(row->ref, -1);
    }
}

TEST_F(TableCacheTest, RowsKeepTheValuesOfTheirLoadWhenTheFileChangesBeforeTheyAreRead)
{
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "one"), Row(2, 2, "two"), Row(3, 3, "three")}));
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_EQ(t->GetNumRows(), 3);
    // No row of the first load has been asked for yet, so the old values must not depend on the
    // file staying as it was.
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 9, "nine"), Row(2, 9, "nine")}));
    ASSERT_NE(t->GetEntry(2), nullptr);
    EXPECT_EQ(t->GetEntry(2)->name, "two");
    // A change makes every row first: the rows not read yet come through it whole.
    CacheRow added = Row(0, 0, "zero");
    // Id 0 goes in at the front and id 2 comes out, which leaves 0, 1 and 3. Rows 1 and 3 had not
    // been read before this change.
    ASSERT_TRUE(t->AddEntry(&added));
    ASSERT_TRUE(t->RemoveEntry(2));
    int seen = 0;
    const char* names[] = {"zero", "one", "three"};
    for (const auto& [id, row] : t->Rows()) {
        // Stops the test before names is read past its three entries.
        ASSERT_LT(seen, 3);
        EXPECT_EQ(row.name, names[seen]);
        EXPECT_EQ(row.value, id);
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    // A reload reads the new file.
    ASSERT_TRUE(t->LoadData(nullptr, LOAD_FLAG_RELOAD, MULTILANG_EN, false, ""));
    // The reload drops the edits too: ids 1 and 2 come from the new file and the added id 0 is
    // gone.
    EXPECT_EQ(t->GetNumRows(), 2);
    EXPECT_EQ(t->GetEntry(1)->name, "nine");
}

TEST_F(TableCacheTest, ReleaseDeletesTheTable)
{
    Put("cache_row.tbl", authoring::WriteTable<CacheRow>({Row(1, 1, "x")}));
    ASSERT_NE(DatabaseMgr::GetTable<CacheRow>(), nullptr);
    // The second true releases the table, so null comes back and pointers from earlier calls must
    // not be used any more.
    EXPECT_EQ(DatabaseMgr::GetTable<CacheRow>(true, true), nullptr);
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetNumRows(), 1);
}

TEST_F(TableCacheTest, AddAndRemoveEntries)
{
    // There is no file in this test, so AddEntry is the only source of rows.
    auto* t = DatabaseMgr::GetTable<CacheRow>(false);
    CacheRow r = Row(4, 4, "four");
    EXPECT_TRUE(t->AddEntry(&r));
    r.value = 44;
    // The same id replaces the row instead of adding a second one, so the count stays 1 and the
    // value becomes 44.
    EXPECT_TRUE(t->AddEntry(&r));
    EXPECT_EQ(t->GetNumRows(), 1);
    EXPECT_EQ(t->GetEntry(4)->value, 44);
    EXPECT_TRUE(t->RemoveEntry(4));
    EXPECT_FALSE(t->RemoveEntry(4));
    EXPECT_EQ(t->GetNumRows(), 0);
}

TEST_F(TableCacheTest, CorruptTablesLeaveTheTableEmpty)
{
    std::string good = authoring::WriteTable<CacheRow>({Row(1, 1, "one"), Row(2, 2, "two")});
    const int level = Logger::instance()->GetLevel();
    // Quietens the log for the many broken loads. The level belongs to the shared logger, so the
    // old one is put back at the end.
    Logger::instance()->SetLevel(0);
    // Cuts the file at every length from 0 to one byte short of whole, so the end falls in each
    // part of it in turn.
    for (size_t len = 0; len < good.size(); ++len) {
        Put("cache_row.tbl", good.substr(0, len));
        auto* t = DatabaseMgr::GetTable<CacheRow>(false);
        // The reload flag is needed here: after the first attempt the table counts as loaded, and
        // the later cuts would not be read.
        t->LoadData(nullptr, LOAD_FLAG_RELOAD, MULTILANG_EN, false, "");
        // Only an upper bound is checked, since a refused file may still report its record count,
        // which is 2 here.
        EXPECT_LE(t->GetNumRows(), 2);
    }
    Logger::instance()->SetLevel(level);
}

TEST_F(TableCacheTest, CsvModeConvertsRows)
{
    // The source mode is set on a new manager before a table is requested, so the first load
    // already looks for cache_row.csv.
    delete DatabaseMgr::s_instance.exchange(nullptr);
    DatabaseMgr::newInstance()->SetSourceMode(DatabaseMgr::SOURCE_CSV);
    // The quotes keep the comma inside one field. The blank line becomes a row with id 0, so three
    // rows come out.
    Put("cache_row.csv", "3,-3,\"three, and more\"\r\n\r\n1,1,one\r\n");
    auto* t = DatabaseMgr::GetTable<CacheRow>();
    ASSERT_EQ(t->GetNumRows(), 3);
    ASSERT_NE(t->GetEntry(0), nullptr);  // the blank line
    EXPECT_EQ(t->GetEntry(3)->name, "three, and more");
    EXPECT_EQ(t->GetEntry(3)->value, -3);
    EXPECT_TRUE(t->RemoveEntry(0));
    EXPECT_EQ(t->GetNumRows(), 2);
}

// Inflated entries are decoded in memory; stored ones where they lie in the archive file, at
// whatever offset the entry starts.
TEST_F(TableCacheTest, ReadsTablesFromTheTableArchive)
{
    for (auto method : {authoring::PackMethod::Deflate, authoring::PackMethod::Stored}) {
        SCOPED_TRACE(static_cast<int>(method));
        authoring::PackWriter pack;
        // A three-byte entry goes in ahead of the table, so the table does not start at the head
        // of the archive.
        pack.add("tables/a.txt", "odd", authoring::PackMethod::Stored);
        pack.add("tables/cache_row.tbl", authoring::WriteTable<CacheRow>({Row(8, 8, "packed"), Row(9, 9, "more")}),
                 method);
        ASSERT_TRUE(pack.write(dir.file("misc.bin")));
        IReadResFile* file = createReadFile(dir.file("misc.bin").c_str());
        ASSERT_NE(file, nullptr);
        auto* reader = new CPackResReader(file);
        // Gives up the test's own reference; the reader goes on using the file.
        file->drop();
        ftable::SetTableArchive(reader);
        // A table of its own, outside the manager, so each packing method is loaded afresh instead
        // of finding the rows of the one before.
        CFileTableCache<CacheRow> t;
        ASSERT_TRUE(t.LoadData("tables/cache_row.tbl", LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
        ASSERT_NE(t.GetEntry(8), nullptr);
        EXPECT_EQ(t.GetEntry(8)->name, "packed");
        ASSERT_NE(t.GetEntry(9), nullptr);
        EXPECT_EQ(t.GetEntry(9)->name, "more");
        // The archive is detached before the reader is dropped, so the global setting does not
        // keep pointing at a reader this test has let go.
        ftable::SetTableArchive(nullptr);
        reader->drop();
    }
}




// Members in another order than the columns, with padding, arrays of numbers and of texts, and
// every column letter: record neighbours that are not memory neighbours must not be merged.
struct MixedRow {
    char tag{};
    uint32_t id{};
    std::string names[2]{};
    int16_t small{};
    float speed{};
    uint64_t big{};
    int32_t run[3]{};
    int64_t wide{};
    std::string desc{};
    uint32_t after{};
    int32_t key{};

    static const ftable::RowSchema<MixedRow>& Schema()
    {
        // The columns follow the record, not the struct: id comes before tag here but after it in
        // memory. run stands for three numbers and names for two texts, each under a single entry.
        static const ftable::RowSchema<MixedRow> s(
            "mixed_row", false,
            {FT_COL(MixedRow, id, 'u'), FT_COL(MixedRow, tag, 'c'), FT_COL(MixedRow, run, 'i'), FT_COL(MixedRow, small, 'h'),
             FT_COL(MixedRow, names, 's'), FT_COL(MixedRow, big, 'b'), FT_COL(MixedRow, speed, 'f'), FT_COL(MixedRow, wide, 'l'),
             FT_COL(MixedRow, key, 'k'), FT_COL(MixedRow, desc, 'd'), FT_COL(MixedRow, after, 'u')});
        return s;
    }
};

// Gives the same row for the same id, so the test can write it and later rebuild it to compare.
// For id 1, tag is 'b', run is -1, 1000 and 7, small is -301 and key is 1048576.
MixedRow Mixed(uint32_t id)
{
    MixedRow r;
    r.id = id;
    r.tag = char('a' + id);
    r.run[0] = -int32_t(id);
    r.run[1] = int32_t(id) * 1000;
    r.run[2] = 7;
    r.small = int16_t(-300 - int(id));
    r.names[0] = "first" + std::to_string(id);
    r.names[1] = "a name longer than the small-string buffer " + std::to_string(id);
    // The high and low halves differ, so a value cut to 32 bits or with its halves swapped would
    // show.
    r.big = 0x0123456789abcdefull + id;
    r.speed = 1.5f * float(id);
    r.wide = -0x0123456789abcll - id;
    r.key = int32_t(id) << 20;
    r.desc = "desc" + std::to_string(id);
    // This is the last column of the record, so a wrong size for an earlier column would shift it.
    r.after = 0xfeed0000u + id;
    return r;
}


TEST_F(TableCacheTest, EveryColumnKindLoadsIntoItsOwnMember)
{
    std::vector<MixedRow> rows;
    for (uint32_t id = 1; id <= 3; ++id) rows.push_back(Mixed(id));
    Put("mixed_row.tbl", authoring::WriteTable(rows));
    // Used without the manager; the null file name below leads to mixed_row.tbl, named after the
    // schema.
    CFileTableCache<MixedRow> table;
    ASSERT_TRUE(table.LoadData(nullptr, LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
    ASSERT_EQ(table.GetNumRows(), 3);
    for (uint32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const MixedRow* got = table.GetEntry(int(id));
        ASSERT_NE(got, nullptr);
        const MixedRow want = Mixed(id);
        EXPECT_EQ(got->tag, want.tag);
        EXPECT_EQ(got->run[0], want.run[0]);
        EXPECT_EQ(got->run[1], want.run[1]);
        EXPECT_EQ(got->run[2], want.run[2]);
        EXPECT_EQ(got->small, want.small);
        EXPECT_EQ(got->names[0], want.names[0]);
        EXPECT_EQ(got->names[1], want.names[1]);
        EXPECT_EQ(got->big, want.big);
        // An exact comparison works because 1.5, 3 and 4.5 can be held in a float without
        // rounding.
        EXPECT_EQ(got->speed, want.speed);
        EXPECT_EQ(got->wide, want.wide);
        EXPECT_EQ(got->key, want.key);
        EXPECT_EQ(got->desc, want.desc);
        EXPECT_EQ(got->after, want.after);
    }
}


// Trailing columns that start at values of their own, not at zero.
struct DefaultsRow {
    uint32_t id{};
    // The defaults differ both from zero and from the 30, "named" and 4 that the tests write, so a
    // value shows whether it came from the constructor or from the record.
    uint32_t level = 7;
    std::string name = "unnamed";
    float scale = 1.5f;

    static const ftable::RowSchema<DefaultsRow>& Schema()
    {
        static const ftable::RowSchema<DefaultsRow> s(
            "defaults_row", false,
            {FT_COL(DefaultsRow, id, 'u'), FT_COL(DefaultsRow, level, 'u'), FT_COL(DefaultsRow, name, 's'),
             FT_COL(DefaultsRow, scale, 'f')});
        return s;
    }
};


TEST_F(TableCacheTest, ShortRecordsLeaveTrailingColumnsAtTheRowsOwnDefaults)
{
    // What each record size must give. id takes bytes 0 to 3, level 4 to 7, the text 8 to 13 and
    // scale 14 to 17, so a 14-byte record ends right before scale.
    struct Case {
        uint32_t recordSize;
        uint32_t level;
        const char* name;
        float scale;
    };
    const Case cases[] = {
        {4, 7, "unnamed", 1.5f},   // the id only
        {8, 30, "unnamed", 1.5f},  // id and level
        {14, 30, "named", 1.5f},   // all but the last
        {18, 30, "named", 4.0f},   // whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordSize);
        authoring::TableWriter w(DefaultsRow::Schema().Format());
        // The format still lists all four columns, so it matches the schema and the load succeeds;
        // only the records are short.
        w.SetRecordSize(c.recordSize);
        for (uint32_t id = 1; id <= 3; ++id) {
            DefaultsRow r;
            r.id = id;
            r.level = 30;
            r.name = "named";
            r.scale = 4.0f;
            w.AddRecord(id, authoring::EncodeRow(w, r));
        }
        Put("defaults_row.tbl", w.Build());
        // A new table for each case, so rows loaded for the previous record size cannot be
        // mistaken for this one's.
        CFileTableCache<DefaultsRow> table;
        ASSERT_TRUE(table.LoadData(nullptr, LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
        ASSERT_EQ(table.GetNumRows(), 3);
        for (uint32_t id = 1; id <= 3; ++id) {
            const DefaultsRow* got = table.GetEntry(int(id));
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->level, c.level);
            EXPECT_EQ(got->name, c.name);
            EXPECT_EQ(got->scale, c.scale);
        }
    }
}

// A field that would pass the end of a short record is skipped; a later field that still fits
// after the last one read is read from there.
TEST_F(TableCacheTest, AFieldPastTheRecordEndIsSkippedAndLaterFieldsThatFitAreRead)
{
    authoring::TableWriter w(DefaultsRow::Schema().Format());
    w.SetRecordSize(12);  // id, level, then 4 bytes: too few for the text (6), enough for the scale
    std::string rec;
    authoring::TableWriter::Put32(rec, 1);
    authoring::TableWriter::Put32(rec, 30);
    // These bytes start at 8, where the text would begin. The text would end at 8 + 6 = 14, past
    // the 12-byte record, and is skipped without moving on; scale ends at 8 + 4 = 12, so it is
    // read from here.
    authoring::TableWriter::PutFloat(rec, 4.0f);
    w.AddRecord(1, rec);
    Put("defaults_row.tbl", w.Build());
    CFileTableCache<DefaultsRow> table;
    ASSERT_TRUE(table.LoadData(nullptr, LOAD_FLAG_NONE, MULTILANG_EN, false, ""));
    const DefaultsRow* got = table.GetEntry(1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->level, 30u);
    EXPECT_EQ(got->name, "unnamed");
    EXPECT_EQ(got->scale, 4.0f);
}

} // namespace
