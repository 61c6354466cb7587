// Table and string-file parsers over arbitrary bytes. The first byte picks the parser:
// 0 ".tbl" reader, 1 CSV table and its column conversion, 2 language pack, 3 name map,
// 4 word list, 5 ".tbl" reader over a file of the table archive (the rest is the archive, a pack
// holding "fuzz.tbl"), read record by record and loaded as a table whose rows are then all read.
#include "Game/strings/DirtyWordMgr.h"
#include "Game/strings/StringFiles.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/CSVTable.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/IFTable.h"
#include "base/data/ftable/TableCache.h"
#include "base/io/PackResReader.h"
#include "base/io/ReadResFile.h"
#include "driver/Seeds.h"
#include "authoring/PackWriter.h"
#include "authoring/StringPackWriter.h"
#include "authoring/TableWriter.h"
#include "authoring/WordListWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row type with a column for each of ten type letters serves the table parsers here, which
// differ only in where their bytes come from. Binary tables are read through MemoryTable or
// through a pack set as the global table archive, and CSV rows are converted by the same schema.
// The string and word-list parsers get their bytes from s_file, which must be filled before they
// run.
struct FuzzRow {
    uint32_t id{};
    int32_t a{};
    float f{};
    std::string s{};
    std::string d{};
    uint64_t b{};
    int64_t l{};
    int16_t h{};
    char c{};
    uint32_t k{};

    static const ftable::RowSchema<FuzzRow>& Schema()
    {
        static const ftable::RowSchema<FuzzRow> s(
            "fuzz", false,
            {FT_COL(FuzzRow, id, 'u'), FT_COL(FuzzRow, a, 'i'), FT_COL(FuzzRow, f, 'f'), FT_COL(FuzzRow, s, 's'),
             FT_COL(FuzzRow, d, 'd'), FT_COL(FuzzRow, b, 'b'), FT_COL(FuzzRow, l, 'l'), FT_COL(FuzzRow, h, 'h'),
             FT_COL(FuzzRow, c, 'c'), FT_COL(FuzzRow, k, 'k')});
        return s;
    }
};

// Holds a reference to the caller's bytes, so the vector must outlive the table. Create and write
// do nothing, as the input is read-only.
class MemoryTable : public IFTable {
public:
    explicit MemoryTable(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    unsigned long FileOpen(const char*) override
    {
        m_open = !m_bytes.empty();
        return m_bytes.size();
    }
    void FileCreate(const char*) override {}
    bool FileClose() override
    {
        m_open = false;
        return true;
    }
    bool IsFileOpen() const override { return m_open; }
    unsigned long FileRead(void* buffer, unsigned long offset, unsigned long length) const override
    {
        // This test must come first, because the subtraction below would wrap for an offset past
        // the end. With 10 bytes, a read of 4 at offset 8 copies 2 and returns 2.
        if (offset >= m_bytes.size()) return 0;
        unsigned long n = std::min<unsigned long>(length, m_bytes.size() - offset);
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return n;
    }
    void FileWrite(const void*, unsigned long, unsigned long) override {}

private:
    const std::vector<uint8_t>& m_bytes;
    bool m_open = false;
};

std::vector<unsigned char> s_file;

void ReadRows(IFTable& t, uint8_t anyId)
{
    if (!t.OpenFile("fuzz.tbl"))
        return;
    // The cap bounds the time one input can take, whatever count the table reports.
    unsigned n = std::min(t.GetRecordCount(), 1000u);
    for (unsigned k = 0; k < n; ++k) {
        // A new row for each record, so no value carries over from the one before.
        FuzzRow row;
        t.ReadEntryBySN(k, row);
    }
    FuzzRow row;
    t.ReadEntryById(anyId, row);
    t.Close();
}

void ReadFromArchive(const std::vector<uint8_t>& bytes)
{
    IReadResFile* file =
        createMemoryReadFile(const_cast<uint8_t*>(bytes.data()), static_cast<long>(bytes.size()), "misc.bin", false);
    auto* archive = new CPackResReader(file, true, true);
    file->drop();
    // The archive is global state: it must be set before a table opens and withdrawn before the
    // drop below, or later lookups would use a freed reader.
    ftable::SetTableArchive(archive);
    {
        CZipFTable t;
        ReadRows(t, bytes.empty() ? 0 : bytes[0]);
    }
    {
        CFileTableCache<FuzzRow> table;
        table.LoadData("fuzz.tbl", LOAD_FLAG_NONE, MULTILANG_EN, false, "");
        size_t texts = 0;
        // Taking the size of both strings in each row makes the loop touch all loaded rows.
        for (const auto& [id, row] : table.Rows()) texts += row.s.size() + row.d.size() + size_t(id != 0);
        (void)texts;
    }
    ftable::SetTableArchive(nullptr);
    archive->drop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = [] {
        // Installed once. It ignores the requested name and reports success, so each file the
        // string code asks for has the same bytes.
        strfiles::SetLoader([](const char*, std::vector<unsigned char>& out) {
            out = s_file;
            return true;
        });
        return true;
    }();
    (void)init;
    if (size == 0) return 0;
    // The remainder keeps all byte values useful: 8 picks parser 2, as 2 does.
    const uint8_t which = data[0] % 6;
    std::vector<uint8_t> bytes(data + 1, data + size);
    switch (which) {
    case 0: {
        MemoryTable t(bytes);
        ReadRows(t, bytes.empty() ? 0 : bytes[0]);
        break;
    }
    case 1: {
        CSVTable t;
        t._Parse(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
        for (unsigned r = 0; r < t.size(); ++r) {
            FuzzRow row;
            ftable::RowToEntry(t[r], row);
        }
        break;
    }
    case 2:
    // Both numbers run the same code, because the loader hands the same bytes to whichever file is
    // asked for.
    case 3: {
        s_file.assign(bytes.begin(), bytes.end());
        CStringManager m;
        m.Init();
        m.RefreshPacks();
        // The ids step across 4096, stop one short of 8192 and end far beyond at 1048576.
        for (int id : {0, 1, 4095, 4096, 8191, 1 << 20})
            (void)CStringManager::GetString(id);
        (void)CStringManager::GetString("a");
        break;
    }
    case 4: {
        s_file.assign(bytes.begin(), bytes.end());
        CDirtyWordMgr m;
        char out[256];
        m.FilterBadWord("some words and \xE5\x9D\x8F\xE8\x9B\x8B here", out, sizeof out, true, true);
        break;
    }
    case 5:
        ReadFromArchive(bytes);
        break;
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring;
    // The letters must stay in the column order of FuzzRow::Schema, u for id through k for k.
    TableWriter table("uifsdblhck");
    for (uint32_t id : {1u, 2u}) {
        FuzzRow row;
        row.id = id;
        row.a = -5;
        row.s = "text";
        row.d = "more";
        table.AddRecord(id, EncodeRow(table, row));
    }
    // Adding a char keeps the zero selector byte; a literal starting with it would end there and
    // be empty.
    seeds.push_back('\0' + table.Build());
    seeds.push_back('\5' + PackWriter().add("fuzz.tbl", table.Build(), PackMethod::Deflate).build());
    // The last field is quoted because it holds a comma, so the row still has four fields.
    seeds.push_back("\1id,a,f,s\nu,i,f,s\n1,-2,0.5,x\n2,3,1.5,\"y,z\"\n");
    seeds.push_back('\2' + BuildStringPacks({{"one", "two"}, {"three"}}));
    seeds.push_back('\3' + BuildStringMapping({{1, "a"}, {7, "b"}}));
    seeds.push_back('\4' + BuildWordListUtf8({"bad", "\xE5\x9D\x8F"}));
}
