#pragma once
// Process-wide owner of the data tables. DatabaseMgr::GetTable<T>() creates the table of a row
// type on first use (from binary ".tbl" files or, in CSV mode, ".csv" files), loads it and returns
// it; the table lives until the end of the run (string tables until CleanStringTables()).
#include "base/data/MultiLang.h"
#include "base/data/ftable/TableCache.h"
#include "base/thread/RwLock.h"
#include "base/thread/Singleton.h"

#include <atomic>
#include <vector>

class DatabaseMgr : public Singleton<DatabaseMgr> {
public:
    enum SourceMode { SOURCE_BINARY = 0, SOURCE_CSV = 2 };

    DatabaseMgr() = default;
    ~DatabaseMgr() override;

    void SetSourceMode(int mode) { m_sourceMode = mode; }
    int GetSourceMode() const { return m_sourceMode; }

    // The table of row type T, created on first use; with `load` it is loaded when it has not been
    // (a string table also when the current language changed). With `release` the table is deleted
    // and null returned. Null also when the source mode creates no table.
    template <class T>
    static CTableCache<T>* GetTable(bool load = true, bool release = false, bool flag = false);

    // Deletes every string table, so that the next GetTable loads it in the current language.
    static void CleanStringTables();

    // Language the string tables are loaded in.
    static std::atomic<MULTILANG> m_curLang;

private:
    template <class T>
    static std::atomic<ITableCache*>& Slot()
    {
        static std::atomic<ITableCache*> s_table{nullptr};
        return s_table;
    }
    template <class T>
    CTableCache<T>* Create(std::atomic<ITableCache*>& slot);

    int m_sourceMode = SOURCE_BINARY;
    RwLock m_lock;
    std::vector<std::atomic<ITableCache*>*> m_registry;
};

template <class T>
CTableCache<T>* DatabaseMgr::Create(std::atomic<ITableCache*>& slot)
{
    ScopedLock<RwLock> guard(m_lock);
    ITableCache* table = slot.load();
    if (table) return static_cast<CTableCache<T>*>(table);
    CTableCache<T>* created = nullptr;
    if (m_sourceMode == SOURCE_BINARY) created = new CFileTableCache<T>();
    else if (m_sourceMode == SOURCE_CSV) created = new CCSVFileTableCache<T>();
    if (!created) return nullptr;
    slot.store(created);
    bool listed = false;
    for (auto* s : m_registry) listed = listed || s == &slot;
    if (!listed) m_registry.push_back(&slot);
    return created;
}

template <class T>
CTableCache<T>* DatabaseMgr::GetTable(bool load, bool release, bool flag)
{
    std::atomic<ITableCache*>& slot = Slot<T>();
    DatabaseMgr* mgr = instance();
    if (release) {
        ScopedLock<RwLock> guard(mgr->m_lock);
        delete slot.exchange(nullptr);
        return nullptr;
    }
    auto* table = static_cast<CTableCache<T>*>(slot.load());
    if (!table) table = mgr->Create<T>(slot);
    if (table && load) table->LoadData(nullptr, LOAD_FLAG_NONE, m_curLang.load(), flag, "");
    return table;
}
