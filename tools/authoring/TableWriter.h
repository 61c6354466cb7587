#pragma once
// Writer of binary ".tbl" data tables and of ".csv" tables, for tests and benchmarks.
// Rows of a row type are written through the row type's column declarations (T::Schema()).
#include "base/data/ftable/Columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

// A table file laid out as: header (44 bytes), format string and its zero, texts, id index,
// records. Everything can be overridden to build broken files.
class TableWriter {
public:
    explicit TableWriter(std::string format) : m_format(std::move(format)) {}

    // Adds a text to the text area; returns its offset from the start of the area.
    uint32_t AddText(const std::string& text);
    // Adds a record in file order; bytes are padded or cut to the record size.
    void AddRecord(uint32_t id, std::string bytes);

    void SetRecordSize(uint32_t size) { m_recordSize = size; m_recordSizeSet = true; }
    uint32_t RecordSize() const;
    // Offset of the text area in the built file (texts' offsets are this plus AddText's result).
    uint32_t TextBase() const;

    std::string Build() const;

    // Header fields (offsets in the file) for patching a built file.
    enum : uint32_t { kCount = 12, kFormatLength = 16, kIndexOffset = 20, kFormatOffset = 24, kRecordOffset = 28,
                      kRecordSize = 32 };
    static void Patch32(std::string& file, uint32_t at, uint32_t value);

    // Little-endian pieces of a record.
    static void Put32(std::string& out, uint32_t v);
    static void Put16(std::string& out, uint16_t v);
    static void PutFloat(std::string& out, float v);

private:
    std::string m_format;
    uint32_t m_recordSize = 0;
    bool m_recordSizeSet = false;
    std::vector<std::pair<uint32_t, std::string>> m_records;
    std::string m_texts;
};

// Record bytes of a row by its declared columns; texts are added to the writer.
template <class T>
std::string EncodeRow(TableWriter& w, const T& row)
{
    std::string out;
    for (const auto& s : T::Schema().Slots()) {
        if (ftable::IsTextLetter(s.letter)) {
            const auto& text = *static_cast<const std::string*>(s.At(row));
            uint32_t at = text.empty() ? 0 : w.TextBase() + w.AddText(text);
            TableWriter::Put32(out, at);
            TableWriter::Put16(out, uint16_t(std::min<size_t>(text.size(), 0xFFFF)));
        } else {
            const char* p = static_cast<const char*>(s.At(row));
            out.append(p, size_t(ftable::RecordWidth(s.letter)));
        }
    }
    return out;
}

// A complete table file of rows of T, sorted by id (unsigned) as the reader expects.
template <class T>
std::string WriteTable(std::vector<T> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const T& a, const T& b) { return uint32_t(ftable::RowId(a)) < uint32_t(ftable::RowId(b)); });
    TableWriter w(T::Schema().Format());
    for (const T& r : rows) w.AddRecord(uint32_t(ftable::RowId(r)), EncodeRow(w, r));
    return w.Build();
}

// One CSV line per row, columns by their letters; texts are quoted with "" escapes.
template <class T>
std::string WriteCsv(const std::vector<T>& rows)
{
    std::string out;
    char buf[64];
    for (const T& r : rows) {
        bool first = true;
        for (const auto& s : T::Schema().Slots()) {
            if (!first) out += ',';
            first = false;
            const void* p = s.At(r);
            switch (s.letter) {
            case 's': case 'd': {
                out += '"';
                for (char c : *static_cast<const std::string*>(p)) {
                    if (c == '"') out += '"';
                    out += c;
                }
                out += '"';
                break;
            }
            case 'f': std::snprintf(buf, sizeof buf, "%.9g", double(*static_cast<const float*>(p))); out += buf; break;
            case 'i': std::snprintf(buf, sizeof buf, "%d", *static_cast<const int32_t*>(p)); out += buf; break;
            case 'u': case 'k': std::snprintf(buf, sizeof buf, "%u", *static_cast<const uint32_t*>(p)); out += buf; break;
            case 'h': std::snprintf(buf, sizeof buf, "%d", int(*static_cast<const int16_t*>(p))); out += buf; break;
            case 'b': std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)*static_cast<const uint64_t*>(p)); out += buf; break;
            case 'l': std::snprintf(buf, sizeof buf, "%lld", (long long)*static_cast<const int64_t*>(p)); out += buf; break;
            case 'c': out += *static_cast<const char*>(p); break;
            default: break;
            }
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace authoring
