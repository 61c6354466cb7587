#pragma once
// In-memory data tables, one per row type, keyed by the row's 32-bit id. Two loaders fill them:
// CFileTableCache from a binary ".tbl" file, CCSVFileTableCache from a ".csv" file.
//
// A row type T provides:
//   static const ftable::RowSchema<T>& Schema();   // table name, string-table flag, columns
//   default construction (columns 0 / empty, then its own defaults), copy and assignment.
#include "base/data/MultiLang.h"
#include "base/data/ftable/CSVTable.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/Columns.h"
#include "base/data/ftable/FBufferedAllocator.h"
#include "base/thread/Logger.h"
#include "base/thread/Mutex.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// What the manager needs of every table, whatever its row type.
class ITableCache {
public:
    virtual ~ITableCache() = default;
    virtual bool IsStringTable() const = 0;
};

template <class T>
class CTableCache : public ITableCache {
public:
    using RowMap = std::map<int, T, std::less<int>, FBufferedAllocator<std::pair<const int, T>>>;

    CTableCache() : m_nColumns(int(T::Schema().Format().size())) {}
    ~CTableCache() override = default;

    bool IsStringTable() const override { return T::Schema().IsStringTable(); }
    // Rows held.
    virtual int GetNumRows() const { return int(m_rows.size()); }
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
        if (sn < 0 || size_t(sn) >= m_bySN.size() || !out) return false;
        *out = *m_bySN[size_t(sn)];
        return true;
    }
    // Inserts a copy under its id, replacing a row with the same id.
    virtual bool AddEntry(T* row)
    {
        if (!row) return false;
        m_rows.insert_or_assign(ftable::RowId(*row), *row);
        Reindex();
        return true;
    }
    virtual bool RemoveEntry(int id)
    {
        if (m_rows.erase(id) == 0) return false;
        Reindex();
        return true;
    }
    // The row held in the table, valid until it is emptied, reloaded or deleted.
    virtual const T* GetEntry(int id) const
    {
        auto it = m_rows.find(id);
        return it == m_rows.end() ? nullptr : &it->second;
    }
    virtual bool LoadData(const char* name, LOAD_FLAG flags, MULTILANG lang, bool, const char*)
    {
        (void)name, (void)flags, (void)lang;
        return true;
    }
    virtual bool PrepareData(int) { return true; }

    void Cleanup()
    {
        m_rows.clear();
        m_bySN.clear();
        m_nColumns = int(T::Schema().Format().size());
    }
    int GetNumColumns() const { return m_nColumns; }
    MULTILANG GetLoadedLang() const { return m_loadedLang; }
    // Whether a load was tried (a failed one included).
    bool LoadTried() const { return m_loadTried; }
    const RowMap& Rows() const { return m_rows; }

protected:
    // True when a load request can be answered with what is held.
    bool UpToDate(LOAD_FLAG flags, MULTILANG lang, bool byLanguage) const
    {
        if (flags & LOAD_FLAG_RELOAD) return false;
        if (!m_loadTried && m_rows.empty()) return false;
        return !byLanguage || !IsStringTable() || lang == m_loadedLang;
    }
    static unsigned long NodeSize()
    {
        // Tree links and colour beside the value, rounded up like the allocator does.
        size_t n = sizeof(std::pair<const int, T>) + 4 * sizeof(void*);
        return (unsigned long)((n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                               alignof(std::max_align_t));
    }
    void Reindex()
    {
        m_bySN.clear();
        m_bySN.reserve(m_rows.size());
        for (const auto& kv : m_rows) m_bySN.push_back(&kv.second);
    }
    // Stores a decoded row; true when its id was new.
    bool Store(T&& row)
    {
        int id = ftable::RowId(row);
        auto it = m_rows.find(id);
        if (it != m_rows.end()) {
            it->second = std::move(row);
            return false;
        }
        m_rows.emplace_hint(it, id, std::move(row));
        return true;
    }

    int m_nColumns;
    RowMap m_rows;
    std::vector<const T*> m_bySN;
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

    // From the table file while one is open (only during a load).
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
        if (!m_reader.OpenFile(file.c_str())) return false;
        if (m_reader.GetFormat() != schema.Format()) {
            Logger::Log(__FILE__, "LoadData", __LINE__, 'E',
                        "!!!!%s Data Table Format is different with DataBase Format\n", schema.TableName());
            m_reader.Close();
            return false;
        }
        if (m_reader.GetFormat().size() != m_reader.GetFormatLength()) {
            m_reader.Close();
            return false;
        }
        this->m_nColumns = int(m_reader.GetFormat().size());

        unsigned count = m_reader.GetRecordCount();
        auto alloc = this->m_rows.get_allocator();
        alloc.initfbuffer((count + 1ul) * CTableCache<T>::NodeSize() + 16);
        unsigned fresh = 0;
        for (unsigned k = 0; k < count; ++k) {
            T row;
            m_reader.ReadEntryBySN(k, row);
            if (this->Store(std::move(row))) ++fresh;
        }
        m_reader.Close();
        this->Reindex();
        this->m_loadOk = (fresh == count);
        if (!this->m_loadOk)
            LOG_E("table [%s]: %u records but %u distinct ids", file.c_str(), count, fresh);
        return this->m_loadOk;
    }

    const CZipFTable& Reader() const { return m_reader; }

private:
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
        auto alloc = this->m_rows.get_allocator();
        alloc.initfbuffer((csv.size() + 1ul) * CTableCache<T>::NodeSize() + 16);
        for (unsigned k = 0; k < csv.size(); ++k) {
            T row;
            RowToEntry(csv[k], &row);
            this->Store(std::move(row));
        }
        this->Reindex();
        this->m_loadOk = true;
        return true;
    }
};
