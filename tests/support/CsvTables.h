#pragma once
// Development-mode data tables for a test: while it lives, a fresh database manager reads the
// ".csv" tables under root/tables/; afterwards a fresh binary-mode manager takes its place.
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <string>

namespace testkit {

class ScopedCsvTables {
public:
    explicit ScopedCsvTables(const std::string& root)
    {
        delete DatabaseMgr::s_instance.exchange(nullptr);
        DatabaseMgr::newInstance()->SetSourceMode(DatabaseMgr::SOURCE_CSV);
        CZipFTable::s_table_path = root + "/";
    }
    ~ScopedCsvTables()
    {
        CZipFTable::s_table_path.clear();
        delete DatabaseMgr::s_instance.exchange(nullptr);
        DatabaseMgr::instance();
    }
    ScopedCsvTables(const ScopedCsvTables&) = delete;
    ScopedCsvTables& operator=(const ScopedCsvTables&) = delete;
};

} // namespace testkit
