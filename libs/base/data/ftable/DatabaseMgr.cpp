/*
 * Deletes the tables listed in the registry, under the manager's lock.
 */
#include "base/data/ftable/DatabaseMgr.h"

std::atomic<MULTILANG> DatabaseMgr::m_curLang{MULTILANG_EN};

DatabaseMgr::~DatabaseMgr()
{
    ScopedLock<RwLock> guard(m_lock);
    for (auto* slot : m_registry) delete slot->exchange(nullptr);
    m_registry.clear();
}

void DatabaseMgr::CleanStringTables()
{
    DatabaseMgr* mgr = s_instance.load();
    if (!mgr) return;
    ScopedLock<RwLock> guard(mgr->m_lock);
    for (size_t k = 0; k < mgr->m_registry.size();) {
        ITableCache* table = mgr->m_registry[k]->load();
        if (table && table->IsStringTable()) {
            delete mgr->m_registry[k]->exchange(nullptr);
            // Erasing moves the next slot to place k, so k advances only in the other branch.
            // Create lists the slot again when the table is next made.
            mgr->m_registry.erase(mgr->m_registry.begin() + long(k));
        } else {
            ++k;
        }
    }
}
