#pragma once
// Comma-separated table files: rows split at unquoted line feeds, fields at unquoted commas,
// carriage returns and line feeds; double quotes group and "" escapes a quote. No header row.
#include "base/data/ftable/Columns.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class IReadResFile;

class CSVTable {
public:
    class ROW {
    public:
        struct Field {
            const char* text = nullptr;
            uint32_t length = 0;
        };

        ROW() = default;
        ROW(const char* bytes, unsigned long length);
        ROW(const ROW&) = delete;
        ROW& operator=(const ROW&) = delete;

        const Field& operator[](unsigned index) const;
        unsigned size() const { return unsigned(m_fields.size()); }

    private:
        std::unique_ptr<char[]> m_bytes;
        std::vector<Field> m_fields;
    };

    CSVTable() = default;
    CSVTable(const CSVTable&) = delete;
    CSVTable& operator=(const CSVTable&) = delete;

    // Reads the disk file at path; 0 on success, -1 when it cannot be opened.
    int DirectOpen(const char* path);
    // Reads a whole file; -1 for null, else 0 (an empty file gives no rows).
    int Open(IReadResFile* file);
    // Appends the rows found in text.
    int _Parse(const char* text, unsigned length);

    unsigned size() const { return unsigned(m_rows.size()); }
    const ROW& operator[](unsigned index) const;
    const std::string& GetName() const { return m_name; }

    static constexpr long kMaxFileSize = 64l << 20;

private:
    std::string m_name;
    std::vector<std::unique_ptr<ROW>> m_rows;
};

namespace ftable {

// Fills the columns of a row from a CSV row: column k from field k, by its letter.
template <class T>
bool RowToEntry(const CSVTable::ROW& in, T& row)
{
    unsigned field = 0;
    const auto& slots = T::Schema().Slots();
    for (const Slot<T>& s : slots) {
        const CSVTable::ROW::Field& f = in[field++];
        const bool present = f.text != nullptr && f.length != 0;
        void* p = s.At(row);
        switch (s.letter) {
        case 'b': {
            unsigned long long v = 0;
            if (present && std::sscanf(f.text, "%llu", &v) != 1) v = 0;
            uint64_t u = v;
            std::memcpy(p, &u, 8);
            break;
        }
        case 'l': {
            int64_t v = present ? int64_t(std::atoll(f.text)) : 0;
            std::memcpy(p, &v, 8);
            break;
        }
        case 'c': {
            char c = present ? f.text[0] : 0;
            std::memcpy(p, &c, 1);
            break;
        }
        case 'h': {
            uint16_t v = present ? uint16_t(uint64_t(std::atoll(f.text))) : 0;
            std::memcpy(p, &v, 2);
            break;
        }
        case 'i': case 'k': case 'u': {
            uint32_t v = present ? uint32_t(uint64_t(std::atoll(f.text))) : 0;
            std::memcpy(p, &v, 4);
            break;
        }
        case 'f': {
            float v = present ? float(std::atof(f.text)) : 0.0f;
            std::memcpy(p, &v, 4);
            break;
        }
        case 's': {
            auto* str = static_cast<std::string*>(p);
            if (present) str->assign(f.text);
            else str->clear();
            break;
        }
        case 'd': {
            auto* str = static_cast<std::string*>(p);
            if (present) str->assign(f.text, f.length);
            else str->clear();
            break;
        }
        default:
            ReportUnknownLetter(s.letter);
            break;
        }
    }
    return true;
}

}  // namespace ftable
