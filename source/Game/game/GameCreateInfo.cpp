// The character creation info the attribute panels show for a race.
#include "Game/game/Game.h"

#include "base/data/ftable/DatabaseMgr.h"

// The map is keyed by the row's first c1_5 value, not by the row id; a later row with the same
// value replaces the earlier one.
void Game::InitCreateInfo()
{
    m_mapCreateInfo.clear();
    CTableCache<PlayerCreateInfo>* table = DatabaseMgr::GetTable<PlayerCreateInfo>(true, false, false);
    if (!table)
        return;
    for (const auto& [id, row] : table->Rows()) {
        PlayerCreateInfo copy;
        if (table->GetEntry(id, &copy))
            m_mapCreateInfo[copy.c1_5[0]] = copy;
    }
}

// Leaves out untouched when the race has no entry.
bool Game::GetCreateInfoItem(unsigned int race, PlayerCreateInfo& out) const
{
    const auto it = m_mapCreateInfo.find(race);
    if (it == m_mapCreateInfo.end())
        return false;
    out = it->second;
    return true;
}
