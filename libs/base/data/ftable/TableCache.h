#pragma once
// In-memory data tables, one per row type, keyed by the row's 32-bit id. Two loaders fill them:
// CFileTableCache from a binary ".tbl" file, CCSVFileTableCache from a ".csv" file.
//
// A row type T provides:
//   static const ftable::RowSchema<T>& Schema();   // table name, string-table flag, columns
//   default construction that gives every member its value (member initialisers or a
//   constructor: rows are default-initialised, never zero-filled first), copy and assignment.
#include "base/data/MultiLang.h"
#include "base/data/ftable/CSVTable.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/Columns.h"
#include "base/data/ftable/RowStore.h"
#include "base/data/ftable/RowVector.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"
#include "base/thread/Mutex.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the manager needs of every table, whatever its row type.
class ITableCache {
public:
    virtual ~ITableCache() = default;
    virtual bool IsStringTable() const = 0;
};

// Rows live side by side sorted by id (the serial number is the rank in id order), with the ids
// beside them for the lookups.
template <class T>
class CTableCache : public ITableCache {
public:
    // Iterates the rows in id order as (id, row) pairs.
    class RowView {
    public:
        class iterator {
        public:
            iterator(const int* id, const ftable::RowStore<T>* rows, size_t k) : m_id(id), m_rows(rows), m_k(k) {}
            std::pair<int, const T&> operator*() const { return {*m_id, (*m_rows)[m_k]}; }
            iterator& operator++()
            {
                ++m_id;
                ++m_k;
                return *this;
            }
            bool operator!=(const iterator& o) const { return m_k != o.m_k; }

        private:
            const int* m_id;
            const ftable::RowStore<T>* m_rows;
            size_t m_k;
        };
        RowView(const std::vector<int>& ids, const ftable::RowStore<T>& rows) : m_ids(ids), m_rows(rows) {}
        iterator begin() const { return {m_ids.data(), &m_rows, 0}; }
        iterator end() const { return {m_ids.data() + m_ids.size(), &m_rows, m_rows.size()}; }
        size_t size() const { return m_rows.size(); }

    private:
        const std::vector<int>& m_ids;
        const ftable::RowStore<T>& m_rows;
    };

    CTableCache() : m_nColumns(int(T::Schema().Format().size())) {}
    ~CTableCache() override = default;

    bool IsStringTable() const override { return T::Schema().IsStringTable(); }
    // Rows held; after a binary load, the record count of the file (also when its ids repeat or
    // its format was refused), so the table counts as loaded.
    virtual int GetNumRows() const { return m_fileRecords >= 0 ? m_fileRecords : int(m_rows.size()); }
    virtual bool GetEntry(int id, T* out) const
    {
        const T* row = GetEntry(id);
        if (!row || !out) return false;
        *out = *row;
        return true;
    }
    // The row with the (sn+1)-th smallest id.
    virtual bool GetEntryBySN(int sn, T* out) const
    {
        if (sn < 0 || size_t(sn) >= m_rows.size() || !out) return false;
        *out = m_rows[size_t(sn)];
        return true;
    }
    // Inserts a copy under its id, replacing a row with the same id.
    virtual bool AddEntry(T* row)
    {
        if (!row) return false;
        const int id = ftable::RowId(*row);
        const size_t at = LowerBound(id);
        auto& rows = m_rows.Rows();
        if (at < m_ids.size() && m_ids[at] == id) {
            rows[at] = *row;
        } else {
            m_ids.insert(m_ids.begin() + long(at), id);
            rows.insert(rows.begin() + long(at), *row);
        }
        return true;
    }
    virtual bool RemoveEntry(int id)
    {
        const size_t at = LowerBound(id);
        if (at == m_ids.size() || m_ids[at] != id) return false;
        auto& rows = m_rows.Rows();
        m_ids.erase(m_ids.begin() + long(at));
        rows.erase(rows.begin() + long(at));
        return true;
    }
    // The row held in the table, valid until the table is emptied, reloaded, deleted or
    // changed by AddEntry or RemoveEntry.
    virtual const T* GetEntry(int id) const
    {
        const size_t at = LowerBound(id);
        return at < m_ids.size() && m_ids[at] == id ? &m_rows[at] : nullptr;
    }
    virtual bool LoadData(const char* name, LOAD_FLAG flags, MULTILANG lang, bool, const char*)
    {
        (void)name, (void)flags, (void)lang;
        return true;
    }
    virtual bool PrepareData(int) { return true; }

    // A row in its packet form: every column in order, numbers little-endian in their record
    // width, texts as packet strings. A column is read only while its bytes remain; otherwise it
    // keeps its value. Always true.
    static bool UnpackEntry(IStreamBuffer* in, T* row)
    {
        UnpackWholeEntry(in, row);
        return true;
    }
    // The same read; false when the packet ended before the last column.
    static bool UnpackWholeEntry(IStreamBuffer* in, T* row)
    {
        if (!in || !row)
            return false;
        for (const auto& slot : T::Schema().Slots())
            if (!ftable::UnpackColumn(*in, slot.letter, slot.At(*row)))
                return false;
        return true;
    }

    void Cleanup()
    {
        m_rows.clear();
        m_ids.clear();
        m_fileRecords = -1;
        m_nColumns = int(T::Schema().Format().size());
    }
    int GetNumColumns() const { return m_nColumns; }
    MULTILANG GetLoadedLang() const { return m_loadedLang; }
    // Whether a load was tried (a failed one included).
    bool LoadTried() const { return m_loadTried; }
    RowView Rows() const { return RowView(m_ids, m_rows); }
    // Held by callers that add rows while a loading thread may read the table.
    Mutex& GetMutex() { return m_mutex; }

protected:
    // True when a load request can be answered with what is held.
    bool UpToDate(LOAD_FLAG flags, MULTILANG lang, bool byLanguage) const
    {
        if (flags & LOAD_FLAG_RELOAD) return false;
        if (!m_loadTried && m_rows.empty()) return false;
        return !byLanguage || !IsStringTable() || lang == m_loadedLang;
    }
    size_t LowerBound(int id) const { return size_t(std::lower_bound(m_ids.begin(), m_ids.end(), id) - m_ids.begin()); }
    // The ids of a load's records in id order, a later record replacing an earlier one with the
    // same id; `from` gets the record of each id kept, or stays empty when they are in order already
    // (as a table file keeps them).
    static std::vector<int> SortIds(std::vector<int>&& ids, std::vector<uint32_t>& from)
    {
        from.clear();
        if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<int>()) == ids.end()) return std::move(ids);
        std::vector<std::pair<int, uint32_t>> order(ids.size());
        for (size_t k = 0; k < ids.size(); ++k) order[k] = {ids[k], uint32_t(k)};
        std::sort(order.begin(), order.end());
        std::vector<int> sorted;
        sorted.reserve(order.size());
        from.reserve(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + 1 < order.size() && order[k + 1].first == order[k].first) continue;  // the later one wins
            sorted.push_back(order[k].first);
            from.push_back(order[k].second);
        }
        return sorted;
    }
    // Takes the rows of a load in file order: sorted by id, a later row replacing an earlier one
    // with the same id. Returns the number of distinct ids.
    size_t Adopt(ftable::RowVector<T>&& rows)
    {
        std::vector<int> ids(rows.size());
        for (size_t k = 0; k < rows.size(); ++k) ids[k] = ftable::RowId(rows[k]);
        return Adopt(std::move(rows), std::move(ids));
    }
    // The same with the rows' ids given (ids[k] is the id of rows[k]).
    size_t Adopt(ftable::RowVector<T>&& rows, std::vector<int>&& ids)
    {
        std::vector<uint32_t> from;
        m_ids = SortIds(std::move(ids), from);
        if (from.empty()) {
            m_rows.Assign(std::move(rows));
        } else {
            ftable::RowVector<T> sorted;
            sorted.reserve(from.size());
            for (uint32_t k : from) sorted.push_back(std::move(rows[k]));
            m_rows.Assign(std::move(sorted));
        }
        return m_rows.size();
    }
    // The same for rows made from their records when first read: ids[k] is the id of record k.
    size_t AdoptPending(std::vector<int>&& ids, typename ftable::RowStore<T>::Fill fill)
    {
        std::vector<uint32_t> from;
        m_ids = SortIds(std::move(ids), from);
        m_rows.AssignPending(m_ids.size(), std::move(from), std::move(fill));
        return m_rows.size();
    }

    int m_nColumns;
    // Record count of the table file last opened by a binary load; -1 when none was.
    int m_fileRecords = -1;
    std::vector<int> m_ids;
    ftable::RowStore<T> m_rows;
    MULTILANG m_loadedLang = MULTILANG_EN;
    bool m_loadTried = false;
    bool m_loadOk = false;
    Mutex m_mutex;
};

template <class T>
class CFileTableCache : public CTableCache<T> {
public:
    CFileTableCache() = default;
    ~CFileTableCache() override { m_reader.Close(); }

    // From the table file while one is open (during a load, and after it while rows wait to be made).
    virtual bool ReadEntry(unsigned id, T* out) const { return out && m_reader.IsFileOpen() && m_reader.ReadEntryById(id, *out); }
    virtual bool ReadEntryBySN(unsigned sn, T* out) const
    {
        return out && m_reader.IsFileOpen() && m_reader.ReadEntryBySN(sn, *out);
    }
    virtual bool WriteEntry(unsigned, const T*) { return false; }

    bool LoadData(const char* name, LOAD_FLAG flags, MULTILANG lang, bool, const char*) override
    {
        ScopedLock<Mutex> guard(this->m_mutex);
        if (this->UpToDate(flags, lang, true)) return this->m_loadOk;
        if ((flags & LOAD_FLAG_CLEAN) || !this->m_rows.empty()) this->Cleanup();
        this->m_loadedLang = lang;
        this->m_loadTried = true;
        this->m_loadOk = false;

        const auto& schema = T::Schema();
        std::string file;
        if (name && *name) {
            file = name;
        } else {
            file = std::string("tables/") + schema.TableName();
            if (schema.IsStringTable()) file += std::string("_") + LangCode(lang);
            file += ".tbl";
        }
        m_reader.Close();
        if (!m_reader.OpenFile(file.c_str())) return false;
        this->m_fileRecords = int(std::min<unsigned>(m_reader.GetRecordCount(), INT_MAX));
        const bool sameFormat = m_reader.GetFormat() == schema.Format();
        if (!sameFormat) {
            Logger::Log(__FILE__, "LoadData", __LINE__, 'E',
                        "!!!!%s Data Table Format is different with DataBase Format\n", schema.TableName());
            // A text table still loads, each record decoded by the file's letters into the row's
            // own columns only; any other table is refused.
            if (!schema.IsStringTable()) {
                m_reader.Close();
                return false;
            }
        }
        if (m_reader.GetFormat().size() != m_reader.GetFormatLength()) {
            m_reader.Close();
            return false;
        }
        this->m_nColumns = int(m_reader.GetFormat().size());

        // The layout was checked above, once: every record decodes straight from the file's bytes.
        const unsigned count = m_reader.GetRecordCount();
        const size_t size = m_reader.GetRecordSize();
        const uint8_t* rec = m_reader.Records();
        const bool whole = size >= schema.RecordSize();
        // Whole records of the row's own layout are decoded when a row is first read; the file
        // stays open until then.
        const size_t fresh = rec && sameFormat && whole ? AdoptRecords(rec, count, size) : DecodeAll(count, sameFormat);
        this->m_loadOk = (fresh == count);
        if (!this->m_loadOk)
            LOG_E("table [%s]: %u records but %zu distinct ids", file.c_str(), count, fresh);
        return this->m_loadOk;
    }

    const CZipFTable& Reader() const { return m_reader; }

private:
    // The id of every record, read where the decoder would take it from, and the rows left to be
    // made from their records. Returns the number of distinct ids.
    size_t AdoptRecords(const uint8_t* rec, unsigned count, size_t size)
    {
        std::vector<int> ids(count, 0);
        if (ftable::RowIdOffset<T>() >= 0)
            for (unsigned k = 0; k < count; ++k) std::memcpy(&ids[k], rec + k * size, 4);
        const auto& plan = ftable::CopyPlan<T>();
        return this->AdoptPending(std::move(ids), [this, rec, size, &plan](size_t k, T& row) {
            m_reader.DecodeWholeRecord(rec + k * size, plan, row);
        });
    }
    // Every row made now, the file closed after.
    size_t DecodeAll(unsigned count, bool sameFormat)
    {
        const auto& schema = T::Schema();
        const size_t size = m_reader.GetRecordSize();
        // Each row is made, filled and its id taken in one pass, while its memory is in the cache.
        ftable::RowVector<T> rows;
        std::vector<int> ids(count);
        rows.reserve(count);
        const uint8_t* rec = m_reader.Records();
        const auto& plan = ftable::CopyPlan<T>();
        const bool whole = size >= schema.RecordSize();
        for (unsigned k = 0; k < count; ++k, rec = rec ? rec + size : rec) {
            T& row = rows.emplace_back();
            if (rec && !sameFormat) m_reader.BufferToEntry(rec, size, row);
            else if (rec && whole) m_reader.DecodeWholeRecord(rec, plan, row);
            else if (rec) m_reader.DecodeSameLayout(rec, size, row);
            ids[k] = ftable::RowId(row);
        }
        m_reader.Close();
        return this->Adopt(std::move(rows), std::move(ids));
    }

    CZipFTable m_reader;
};

template <class T>
class CCSVFileTableCache : public CTableCache<T> {
public:
    bool RowToEntry(const CSVTable::ROW& row, void* out) const
    {
        return ftable::RowToEntry(row, *static_cast<T*>(out));
    }

    bool LoadData(const char* name, LOAD_FLAG flags, MULTILANG lang, bool, const char*) override
    {
        ScopedLock<Mutex> guard(this->m_mutex);
        if (this->UpToDate(flags, lang, false)) return this->m_loadOk;
        if ((flags & LOAD_FLAG_CLEAN) || !this->m_rows.empty()) this->Cleanup();
        this->m_loadTried = true;
        this->m_loadOk = false;

        std::string file;
        if (name && *name) file = name;
        else file = CZipFTable::s_table_path + "tables/" + T::Schema().TableName() + ".csv";
        CSVTable csv;
        if (csv.DirectOpen(file.c_str()) != 0 || csv.size() == 0) return false;
        ftable::RowVector<T> rows(csv.size());
        for (unsigned k = 0; k < csv.size(); ++k) RowToEntry(csv[k], &rows[k]);
        this->Adopt(std::move(rows));
        this->m_loadOk = true;
        return true;
    }
};
