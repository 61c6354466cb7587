/*
 * Runs CSV text through CSVTable and checks both the split into rows and fields and the conversion
 * of a row into typed members. Parse copies a whole table into nested string vectors, so expected
 * results can be written as plain lists. Convert parses one line and passes its first row through
 * the CsvRow schema. The remaining tests cover access out of range, files on disk and texts cut
 * off at every byte.
 */
#include "base/data/ftable/CSVTable.h"

#include "base/io/IReadResFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<std::vector<std::string>> Parse(const std::string& text)
{
    CSVTable t;
    t._Parse(text.data(), unsigned(text.size()));
    std::vector<std::vector<std::string>> rows;
    for (unsigned r = 0; r < t.size(); ++r) {
        std::vector<std::string> fields;
        for (unsigned f = 0; f < t[r].size(); ++f) {
            const auto& fld = t[r][f];
            // A null text is shown as "<null>", which keeps an absent field apart from an empty
            // one, since both have length 0.
            fields.emplace_back(fld.text ? std::string(fld.text, fld.length) : std::string("<null>"));
        }
        rows.push_back(fields);
    }
    return rows;
}

using Rows = std::vector<std::vector<std::string>>;

struct ParseCase {
    const char* what;
    std::string text;
    Rows rows;
};

TEST(CSVTableTest, SplitsRowsAndFields)
{
    // An empty line between rows stays as a row with one empty field, while empty lines and commas
    // at the end of the text are trimmed: "1,2,,\r\n\n\n,," leaves just {"1", "2"}. A carriage
    // return without a line feed ends the field but not the row.
    const ParseCase cases[] = {
        {"two lines of three", "1,2,3\n4,5,6\n", {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"quoted comma", "1,\"a,b\",3", {{"1", "a,b", "3"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
        {"line feed in quotes", "1,\"a\nb\",3\n4", {{"1", "a\nb", "3"}, {"4"}}},
        {"crlf like lf", "1,2\r\n3,4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"blank line in between", "1,2\n\n3,4", {{"1", "2"}, {""}, {"3", "4"}}},
        {"trailing lines and commas", "1,2,,\r\n\n\n,,", {{"1", "2"}}},
        {"carriage return separates", "a\rb,c", {{"a", "b", "c"}}},
        {"bytes before the quote dropped", "x\"abc\",2", {{"abc", "2"}}},
        {"byte after closing quote", "\"abc\"x,2", {{"abc", "2"}}},
        {"unterminated quote at the end", "1,\"abc", {{"1", "ab"}}},
        {"only line feeds", "\n\n\n", {{""}}},
        {"empty file", "", {}},
        {"lone quote at the end", "a,\"", {{"a", ""}}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.text), c.rows) << c.what;
}

TEST(CSVTableTest, OutOfRangeAccessGivesSharedEmptyRowAndField)
{
    CSVTable t;
    std::string text = "1,2,3";
    t._Parse(text.data(), unsigned(text.size()));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[1].size(), 0u);
    EXPECT_EQ(t[0][99].text, nullptr);
    EXPECT_EQ(t[0][99].length, 0u);
    // The addresses are compared, not the contents: different indexes past the end must give the
    // very same empty row.
    EXPECT_EQ(&t[5], &t[6]);
}

struct CsvRow {
    uint32_t id{};
    int32_t i{};
    float f{};
    std::string s{};
    std::string d{};
    uint64_t b{};
    int64_t l{};
    int16_t h{};
    char c{};
    uint32_t missing{};

    static const ftable::RowSchema<CsvRow>& Schema()
    {
        // Columns are matched by position, so the order here must follow the order of the CSV
        // fields: id takes field 0, c field 8 and missing field 9. The static is built on the
        // first call and shared by later ones.
        static const ftable::RowSchema<CsvRow> s(
            "csv_row", false,
            {FT_COL(CsvRow, id, 'u'), FT_COL(CsvRow, i, 'i'), FT_COL(CsvRow, f, 'f'), FT_COL(CsvRow, s, 's'),
             FT_COL(CsvRow, d, 'd'), FT_COL(CsvRow, b, 'b'), FT_COL(CsvRow, l, 'l'), FT_COL(CsvRow, h, 'h'),
             FT_COL(CsvRow, c, 'c'), FT_COL(CsvRow, missing, 'u')});
        return s;
    }
};

CsvRow Convert(const std::string& line)
{
    CSVTable t;
    t._Parse(line.data(), unsigned(line.size()));
    CsvRow row;
    // Preset to a value other than 0, so that a 0 afterwards proves the conversion wrote the
    // member although the line had no such field.
    row.missing = 77;
    ftable::RowToEntry(t[0], row);
    return row;
}

TEST(CSVTableTest, ConvertsColumnsByLetter)
{
    CsvRow r = Convert("12abc,-1,1e3,\"x,y\",dd,18446744073709551615,-42,70000,Q");
    EXPECT_EQ(r.id, 12u);           // digits then letters: the digits
    EXPECT_EQ(r.i, -1);
    EXPECT_FLOAT_EQ(r.f, 1000.0f);  // exponent
    EXPECT_EQ(r.s, "x,y");
    EXPECT_EQ(r.d, "dd");
    EXPECT_EQ(r.b, 18446744073709551615ull);
    EXPECT_EQ(r.l, -42);
    // Only the low 16 bits survive: 70000 - 65536 = 4464.
    EXPECT_EQ(r.h, int16_t(70000 & 0xFFFF));
    EXPECT_EQ(r.c, 'Q');
    EXPECT_EQ(r.missing, 0u);       // letters beyond the last field see absent fields

    CsvRow bits = Convert("4294967295,4294967295");
    EXPECT_EQ(bits.id, 0xFFFFFFFFu);
    EXPECT_EQ(bits.i, -1);          // -1 and 4294967295 give the same bits

    // A field without leading digits and an empty field both convert to 0.
    CsvRow letters = Convert("abc,,x");
    EXPECT_EQ(letters.id, 0u);
    EXPECT_EQ(letters.i, 0);
}

TEST(CSVTableTest, DirectOpenReadsDiskFilesAndReportsMissingOnes)
{
    testkit::TempDir dir;
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("t.csv"), "1,a\n2,b\n"));
    CSVTable t;
    EXPECT_EQ(t.DirectOpen(dir.file("t.csv").c_str()), 0);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.GetName(), dir.file("t.csv"));
    CSVTable missing;
    EXPECT_EQ(missing.DirectOpen(dir.file("none.csv").c_str()), -1);
    EXPECT_EQ(missing.Open(nullptr), -1);

    // An empty file opens successfully with no rows; only a file that cannot be opened gives -1.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("empty.csv"), ""));
    CSVTable empty;
    EXPECT_EQ(empty.DirectOpen(dir.file("empty.csv").c_str()), 0);
    EXPECT_EQ(empty.size(), 0u);
}

TEST(CSVTableTest, FieldsNeverReadOutsideTheirRow)
{
    // Every prefix of a tricky text parses (ASan watches the bytes).
    const std::string text = "\"a\"\"b\",\"c\r\nd\"x,\",\"\"\r\n\"\n,\"";
    // The bound is inclusive, so both the empty text and the complete one are tried; the cuts also
    // fall inside quotes, between doubled quotes and between \r and \n.
    for (size_t n = 0; n <= text.size(); ++n) {
        CSVTable t;
        t._Parse(text.data(), unsigned(n));
        for (unsigned r = 0; r < t.size(); ++r)
            for (unsigned f = 0; f < t[r].size(); ++f) {
                if (t[r][f].text) {
                    // Equality needs a terminator right behind the field's last byte and no NUL
                    // inside it; without one, strlen would run into the bytes that follow.
                    EXPECT_EQ(std::strlen(t[r][f].text), t[r][f].length);
                }
            }
    }
}

}  // namespace

TEST(CSVTableTest, UnsignedSixtyFourBitColumnsReadAsTheStandardConversion)
{
    struct Case {
        const char* field;
        uint64_t expected;
    } cases[] = {{"7", 7},      {" 7", 7},  {"+7", 7}, {"-1", 18446744073709551615ull},
                 {"7x", 7},     {"x7", 0},  {"-", 0},  {"18446744073709551615", 18446744073709551615ull}};
    for (const Case& c : cases) {
        // Five filler fields come first because b is the sixth column of the schema.
        CsvRow r = Convert(std::string("1,2,3,s,d,") + c.field);
        EXPECT_EQ(r.b, c.expected) << '"' << c.field << '"';
    }
}
