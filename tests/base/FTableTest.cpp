/*
 * Builds binary tables with the authoring writer, opens them through CZipFTable and checks what
 * comes back for well-formed, damaged and cut files. A row type declares its columns once in a
 * schema, which gives both the format string and the way fields are filled. Rows are found by id
 * or by their place in id order, and fields that the file cannot supply keep whatever the row held
 * before the read. The fixture owns one file path and one table, so a test goes through write,
 * open, read and close, and may repeat that.
 */
#include "base/data/ftable/CZipFTable.h"
#include "base/thread/Logger.h"

#include "authoring/TableWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Sample row covering each column kind used here. The initial values matter: a column missing from
// the file is left alone by a read, so they are what a caller sees in that case.
struct FtRow {
    uint32_t id{};
    int32_t level{};
    float speed{};
    std::string name{};
    uint32_t flags[2]{};

    static const ftable::RowSchema<FtRow>& Schema()
    {
        // Built on the first call and shared afterwards; the reference stays valid for the rest of
        // the run.
        static const ftable::RowSchema<FtRow> s("ft_row", false,
                                                {FT_COL(FtRow, id, 'u'), FT_COL(FtRow, level, 'i'),
                                                 FT_COL(FtRow, speed, 'f'), FT_COL(FtRow, name, 's'),
                                                 FT_COL(FtRow, flags, 'u')});
        return s;
    }
};

// The flags are derived from the id so that a misplaced column shows up: id 7 gives 70 and 700.
// For 0xFFFFFFFF the products wrap, which is well defined for unsigned numbers.
FtRow MakeRow(uint32_t id, int32_t level, const std::string& name)
{
    FtRow r;
    r.id = id;
    r.level = level;
    r.speed = 1.5f;
    r.name = name;
    r.flags[0] = id * 10;
    r.flags[1] = id * 100;
    return r;
}

class FTableTest : public ::testing::Test {
protected:
    // Every call overwrites the same t.tbl, so a test that writes twice closes the table in
    // between. The write is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string Write(const std::string& bytes)
    {
        std::string path = dir.file("t.tbl");
        EXPECT_TRUE(authoring::WriteFileBytes(path, bytes));
        return path;
    }
    testkit::TempDir dir;
    CZipFTable table;
    // Closes the file while the temporary directory still exists, as the members are destroyed
    // only after this.
    void TearDown() override { table.Close(); }
};

TEST_F(FTableTest, ColumnDeclarationGivesFormatAndRecordSize)
{
    // The array of two flags counts as two columns, which is why the format ends in "uu".
    EXPECT_EQ(FtRow::Schema().Format(), "uifsuu");
    // A text takes 6 bytes in a record, a 32-bit file offset and a 16-bit length, so the total is
    // 26 and has nothing to do with sizeof(FtRow).
    EXPECT_EQ(FtRow::Schema().RecordSize(), 4u + 4 + 4 + 6 + 8);
}

TEST_F(FTableTest, ReadsRowsByIdAndBySerialNumber)
{
    // The rows are given out of order, 7 before 2, yet serial numbers follow the sorted ids: 2 is
    // number 0, 7 is number 1 and 0xFFFFFFFF is number 2. A signed comparison would take the last
    // one for -1 and put it first.
    std::string path = Write(authoring::WriteTable<FtRow>({MakeRow(7, -3, "seven"), MakeRow(2, 5, "two"),
                                                         MakeRow(0xFFFFFFFFu, 1, "last")}));
    ASSERT_TRUE(table.OpenFile(path.c_str()));
    EXPECT_EQ(table.GetRecordCount(), 3u);
    EXPECT_EQ(table.GetFormat(), "uifsuu");

    FtRow row;
    ASSERT_TRUE(table.ReadEntryById(7, row));
    EXPECT_EQ(row.level, -3);
    EXPECT_FLOAT_EQ(row.speed, 1.5f);
    EXPECT_EQ(row.name, "seven");
    EXPECT_EQ(row.flags[1], 700u);

    // Unsigned order: 0xFFFFFFFF sorts last.
    FtRow last;
    ASSERT_TRUE(table.ReadEntryBySN(2, last));
    EXPECT_EQ(last.id, 0xFFFFFFFFu);
    EXPECT_TRUE(table.ReadEntryById(0xFFFFFFFFu, last));
    FtRow first;
    ASSERT_TRUE(table.ReadEntryBySN(0, first));
    EXPECT_EQ(first.name, "two");

    FtRow none;
    EXPECT_FALSE(table.ReadEntryById(5, none));   // between two ids
    EXPECT_FALSE(table.ReadEntryById(1, none));   // below the smallest... and absent
    EXPECT_FALSE(table.ReadEntryBySN(3, none));
}

// A table with no rows still has a header and opens; a file of zero bytes, as in the next test,
// does not.
TEST_F(FTableTest, EmptyTableOpensAndFindsNothing)
{
    std::string path = Write(authoring::WriteTable<FtRow>({}));
    ASSERT_TRUE(table.OpenFile(path.c_str()));
    EXPECT_EQ(table.GetRecordCount(), 0u);
    FtRow row;
    EXPECT_FALSE(table.ReadEntryById(0, row));
    EXPECT_FALSE(table.ReadEntryBySN(0, row));
}

TEST_F(FTableTest, MissingFileIsNotOpened)
{
    EXPECT_FALSE(table.OpenFile(dir.file("absent.tbl").c_str()));
    EXPECT_FALSE(table.IsFileOpen());
    std::string empty = Write("");
    EXPECT_FALSE(table.OpenFile(empty.c_str()));
}

// The writer is used directly so that the order of the two equal ids is fixed. A search that stops
// at whichever match it meets could return "second".
TEST_F(FTableTest, DuplicateIdsFindTheFirstRecord)
{
    authoring::TableWriter w("uifsuu");
    FtRow a = MakeRow(5, 1, "first"), b = MakeRow(5, 2, "second");
    w.AddRecord(5, authoring::EncodeRow(w, a));
    w.AddRecord(5, authoring::EncodeRow(w, b));
    ASSERT_TRUE(table.OpenFile(Write(w.Build()).c_str()));
    FtRow row;
    ASSERT_TRUE(table.ReadEntryById(5, row));
    EXPECT_EQ(row.name, "first");
}

TEST_F(FTableTest, TextFieldsOutsideTheFileOrEmptyKeepTheirValue)
{
    authoring::TableWriter w("uifsuu");
    // Encodes a record by hand, field by field in format order, because the normal encoder would
    // not produce a text reference that is wrong.
    auto record = [&](uint32_t id, uint32_t textAt, uint16_t textLen) {
        std::string rec;
        authoring::TableWriter::Put32(rec, id);
        authoring::TableWriter::Put32(rec, uint32_t(-9));
        authoring::TableWriter::PutFloat(rec, 2.0f);
        authoring::TableWriter::Put32(rec, textAt);
        authoring::TableWriter::Put16(rec, textLen);
        authoring::TableWriter::Put32(rec, 11);
        authoring::TableWriter::Put32(rec, 12);
        return rec;
    };
    // Records hold offsets from the start of the file, whereas AddText returns one within the text
    // area, so the base is added.
    uint32_t at = w.TextBase() + w.AddText(std::string("ab\0cd", 5));
    w.AddRecord(1, record(1, at, 5));          // zero inside: "ab"
    w.AddRecord(2, record(2, at, 0));          // length 0: unchanged
    // 0xFFFFFFF0 + 40 wraps to 24 in 32 bits, an offset that looks as if it were inside the file.
    // The end must be checked without that wrap.
    w.AddRecord(3, record(3, 0xFFFFFFF0u, 40)); // past the end: unchanged, others filled
    ASSERT_TRUE(table.OpenFile(Write(w.Build()).c_str()));

    FtRow row;
    row.name = "keep";
    ASSERT_TRUE(table.ReadEntryById(1, row));
    EXPECT_EQ(row.name, "ab");
    row.name = "keep";
    ASSERT_TRUE(table.ReadEntryById(2, row));
    EXPECT_EQ(row.name, "keep");
    // All three records carry the same level and flags, so the row is reset here; otherwise values
    // left from record 2 would satisfy the checks below.
    row = FtRow();
    row.name = "keep";
    ASSERT_TRUE(table.ReadEntryById(3, row));
    EXPECT_EQ(row.name, "keep");
    EXPECT_EQ(row.level, -9);
    EXPECT_EQ(row.flags[1], 12u);
}

// Texts of every length around 16 bytes, with and without a zero inside, in the middle of the
// text area and as the file's last bytes (where fewer than 16 bytes follow the text's start).
TEST_F(FTableTest, TextLengthStopsAtTheFirstZeroOrTheGivenLength)
{
    struct Case {
        std::string bytes;  // stored in the file
        uint16_t length;    // the record's text length
        std::string want;
    };
    const std::string abc = "abcdefghijklmnopqrstuvwxyz";
    const std::vector<Case> cases = {
        {"a", 1, "a"},
        {abc.substr(0, 14), 14, abc.substr(0, 14)},
        {abc.substr(0, 15), 15, abc.substr(0, 15)},
        {abc.substr(0, 16), 16, abc.substr(0, 16)},
        {abc.substr(0, 17), 17, abc.substr(0, 17)},
        {abc, 26, abc},
        {abc, 5, "abcde"},  // the bytes after the length are not part of the text
        {std::string("\0bc", 3), 3, ""},
        {abc.substr(0, 15) + std::string(1, '\0'), 16, abc.substr(0, 15)},
        {abc.substr(0, 16) + std::string(1, '\0') + "xy", 19, abc.substr(0, 16)},
        {std::string("ab\0cd", 5) + abc, 31, "ab"},
    };
    for (bool atEnd : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << (atEnd ? " at the end" : " inside"));
            // The writer puts texts before the index and the records; "at the end" appends one after them.
            auto build = [&](uint32_t textAt) {
                // When the text is inside, the parameter is replaced by the real offset, with 10
                // bytes of other text before it and 52 after it. Reading too far would then pick
                // up letters instead of hitting the end of the file.
                authoring::TableWriter w("uifsuu");
                std::string rec;
                authoring::TableWriter::Put32(rec, 1);
                authoring::TableWriter::Put32(rec, 0);
                authoring::TableWriter::PutFloat(rec, 0);
                if (!atEnd) {
                    w.AddText("0123456789");
                    textAt = w.TextBase() + w.AddText(c.bytes);
                    w.AddText(abc + abc);
                }
                authoring::TableWriter::Put32(rec, textAt);
                authoring::TableWriter::Put16(rec, c.length);
                w.AddRecord(1, rec);
                return w.Build();
            };
            std::string file = build(0);
            // The first build only measures the file. The offset is a fixed 4 bytes wide, so the
            // second build has the same size, and the bytes appended to it start exactly where the
            // record points.
            if (atEnd) file = build(uint32_t(file.size())) + c.bytes;
            ASSERT_TRUE(table.OpenFile(Write(file).c_str()));
            FtRow row;
            ASSERT_TRUE(table.ReadEntryById(1, row));
            EXPECT_EQ(row.name, c.want);
            table.Close();
        }
    }
}

// The inline copy of number runs: every length, nothing written past the run.
TEST(FTableCopyTest, CopyBytesCopiesExactlyTheRun)
{
    std::array<uint8_t, 48> src;
    for (size_t k = 0; k < src.size(); ++k) src[k] = uint8_t(k + 1);
    for (size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        std::array<uint8_t, 48> dst;
        // Source values run from 1 to 48, so 0xEE cannot come from the source and any byte written
        // outside the run is noticed.
        dst.fill(0xEE);
        ftable::CopyBytes(dst.data() + 3, src.data() + 5, n);
        for (size_t k = 0; k < dst.size(); ++k) {
            const bool inRun = k >= 3 && k < 3 + n;
            EXPECT_EQ(dst[k], inRun ? src[k - 3 + 5] : 0xEE) << "byte " << k;
        }
    }
}

// The letter x stands between id and level. The later fields must still land in their own columns,
// so the unknown letter may not use up one of the row's columns.
TEST_F(FTableTest, UnknownLetterIsReportedAndSkipped)
{
    authoring::TableWriter w("uxifsuu");
    FtRow r = MakeRow(4, 8, "x");
    w.AddRecord(4, authoring::EncodeRow(w, r));
    ASSERT_TRUE(table.OpenFile(Write(w.Build()).c_str()));
    FtRow row;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(table.ReadEntryById(4, row));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Unknown field type in string: `x`"), std::string::npos);
    EXPECT_EQ(row.level, 8);
    EXPECT_EQ(row.name, "x");
    EXPECT_EQ(row.flags[1], 400u);
}

TEST_F(FTableTest, ShortRecordLeavesTrailingFieldsAtTheirDefaults)
{
    authoring::TableWriter w("uifsuu");
    // 12 bytes end right after speed. The text and flags lie outside the record, so name must be
    // empty instead of "gone" and flags[0] must be 0 instead of 90.
    w.SetRecordSize(12);  // id, level, speed only
    FtRow r = MakeRow(9, 3, "gone");
    w.AddRecord(9, authoring::EncodeRow(w, r));
    ASSERT_TRUE(table.OpenFile(Write(w.Build()).c_str()));
    FtRow row;
    ASSERT_TRUE(table.ReadEntryById(9, row));
    EXPECT_EQ(row.level, 3);
    EXPECT_EQ(row.name, "");
    EXPECT_EQ(row.flags[0], 0u);
}

// Each case patches one header number of a sound two-row file. The last one is chosen for its
// product: 2 x 0x80000001 is 2 in 32 bits, which would appear to fit the file.
TEST_F(FTableTest, HeaderFieldsBeyondTheFileAreRefusedAndLeaveTheTableEmpty)
{
    std::string good = authoring::WriteTable<FtRow>({MakeRow(1, 1, "a"), MakeRow(2, 2, "b")});
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
    } cases[] = {
        {"count beyond the index", authoring::TableWriter::kCount, 1000},
        {"huge count", authoring::TableWriter::kCount, 0xFFFFFFFFu},
        {"format length", authoring::TableWriter::kFormatLength, 0x7FFFFFFFu},
        {"format offset", authoring::TableWriter::kFormatOffset, 0xFFFFFFF0u},
        {"index offset", authoring::TableWriter::kIndexOffset, uint32_t(good.size()) - 4},
        {"record offset", authoring::TableWriter::kRecordOffset, uint32_t(good.size())},
        {"record size", authoring::TableWriter::kRecordSize, 0x10000000u},
        {"record size wraps", authoring::TableWriter::kRecordSize, 0x80000001u},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        authoring::TableWriter::Patch32(bad, c.at, c.value);
        // A reopen: nothing of the good file may stay beside the refused one's header.
        ASSERT_TRUE(table.OpenFile(Write(good).c_str()));
        table.Close();
        EXPECT_FALSE(table.OpenFile(Write(bad).c_str())) << c.what;
        EXPECT_FALSE(table.IsFileOpen()) << c.what;
        EXPECT_EQ(table.GetRecordCount(), 0u) << c.what;
        EXPECT_EQ(table.GetRecordSize(), 0u) << c.what;
        EXPECT_TRUE(table.GetIds().empty()) << c.what;
        EXPECT_TRUE(table.GetFormat().empty()) << c.what;
        EXPECT_EQ(table.FindId(1), -1) << c.what;
    }
}

TEST_F(FTableTest, EveryTruncationFailsOrReadsSafely)
{
    // Cuts the file at every length. A cut file may be refused or may open, and both are accepted,
    // so the loop proves only that opening and reading run to the end without a crash.
    std::string good = authoring::WriteTable<FtRow>({MakeRow(1, 1, "alpha"), MakeRow(2, 2, "beta"), MakeRow(3, 3, "")});
    const int level = Logger::instance()->GetLevel();
    // Hundreds of refusals would flood the log, so the level is lowered for the loop. Nothing in
    // the loop returns early, hence the old level is restored afterwards.
    Logger::instance()->SetLevel(0);
    for (size_t len = 0; len < good.size(); ++len) {
        std::string path = Write(good.substr(0, len));
        if (!table.OpenFile(path.c_str())) continue;
        for (unsigned k = 0; k < table.GetRecordCount(); ++k) {
            FtRow row;
            table.ReadEntryBySN(k, row);
        }
        table.Close();
    }
    Logger::instance()->SetLevel(level);
    ASSERT_TRUE(table.OpenFile(Write(good).c_str()));
}

// Header data stays readable after Close, but rows need the open file. A count of 1 is therefore
// no promise that ReadEntryBySN(0) succeeds.
TEST_F(FTableTest, CloseKeepsHeaderFormatAndIndex)
{
    ASSERT_TRUE(table.OpenFile(Write(authoring::WriteTable<FtRow>({MakeRow(3, 1, "c")})).c_str()));
    table.Close();
    EXPECT_FALSE(table.IsFileOpen());
    EXPECT_EQ(table.GetRecordCount(), 1u);
    EXPECT_EQ(table.GetFormat(), "uifsuu");
    ASSERT_EQ(table.GetIds().size(), 1u);
    FtRow row;
    EXPECT_FALSE(table.ReadEntryBySN(0, row));
}

}  // namespace

// Needs no fixture, since each call is expected to end the child process. The pattern matches the
// text of the failed condition itself, so rewording that message breaks the test.
TEST(FTableDeathTest, ArchiveTablesCannotBeCreatedOrWritten)
{
    CZipFTable table;
    EXPECT_DEATH(table.FileCreate("tables/x.tbl"), "0 && \"don't support create file in zip package\\.\"");
    EXPECT_DEATH(table.FileWrite("x", 0, 1), "0 && \"don't support write file in zip package\\.\"");
}
