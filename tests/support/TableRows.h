#pragma once
// Data-table rows a test puts in place by hand: each table is emptied (not loaded from files)
// and takes the given rows; the tables are emptied again when the holder goes.
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"

#include <functional>
#include <vector>

namespace testkit {

class TableRows {
public:
    TableRows() = default;
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;
    ~TableRows()
    {
        for (const auto& clear : m_clears)
            clear();
    }

    template <class T>
    void Add(T row)
    {
        Table<T>()->AddEntry(&row);
    }
    // The table, emptied on first use.
    template <class T>
    CTableCache<T>* Table()
    {
        static_assert(sizeof(T) > 0);
        if (!Known<T>()) {
            DatabaseMgr::GetTable<T>(false, true);
            m_clears.push_back([] { DatabaseMgr::GetTable<T>(false, true); });
        }
        return DatabaseMgr::GetTable<T>(false);
    }

private:
    template <class T>
    bool Known()
    {
        static const int tag = 0;
        for (const void* t : m_tags)
            if (t == &tag)
                return true;
        m_tags.push_back(&tag);
        return false;
    }
    std::vector<const void*> m_tags;
    std::vector<std::function<void()>> m_clears;
};

} // namespace testkit
