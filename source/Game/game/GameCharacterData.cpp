// The account's character data the fish screens read: the exchange recipes, the order of the
// enhanced fish and their pearls.
#include "Game/game/Game.h"

#include "Game/data/SpellRows.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/data/RaceFamilies.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>

namespace {
// Held as 64 bits so the shift by 32 keeps it whole: character id 7 gives the GUID 0x480A00000007.
constexpr uint64_t kPlayerGuidHigh = 0x480A;
constexpr size_t kRaceValue = 5;
} // namespace

// Returns null when the table is unavailable, so callers must check the result.
const SpellCreation* GetSpell(unsigned int id)
{
    CTableCache<SpellCreation>* table = DatabaseMgr::GetTable<SpellCreation>(true, false, false);
    return table ? table->GetEntry(static_cast<int>(id)) : nullptr;
}

// Fills in race and family from the units the object manager can find, then sorts. A record whose
// unit is not found keeps word1 at 0 and is tried again on the next call.
void SortStrengthenCharacter()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    for (Game::st_strengthen_info& info : game->m_vecStrengthenInfo) {
        if (info.word1 != 0 || !objects)
            continue;
        if (Unit* unit = objects->GetUnit((kPlayerGuidHigh << 32) | info.characterId)) {
            info.word1 = unit->GetUInt32Value(kRaceValue);
            const int race = static_cast<int>(info.word1);
            // A negative race stores -1 as 0xFFFFFFFF, which the unsigned comparison below puts
            // last among equal counts.
            info.word2 = static_cast<uint32_t>(race < 0 ? -1 : RaceFamilyOfRace(info.word1));
        }
    }
    std::sort(game->m_vecStrengthenInfo.begin(), game->m_vecStrengthenInfo.end(),
              [](const Game::st_strengthen_info& a, const Game::st_strengthen_info& b) {
                  // Higher counts come first, then lower word2, then lower word1: (count 8, word2
                  // 4) precedes (5, 1), which precedes (5, 2).
                  if (a.detailedCount != b.detailedCount)
                      return a.detailedCount > b.detailedCount;
                  if (a.word2 != b.word2)
                      return a.word2 < b.word2;
                  return a.word1 < b.word1;
              });
}

// The pointer aims into the list itself, so don't keep it across a sort or a change of the list's
// size.
st_strengthen_info* Game::FindStrengthenInfo(uint32_t characterId)
{
    for (st_strengthen_info& record : m_vecStrengthenInfo)
        if (record.characterId == characterId)
            return &record;
    return nullptr;
}

void Game::AddFishPearl(unsigned int fish, unsigned int a, unsigned int b, unsigned int c)
{
    _st_exchange_info& entry = m_mapExchangeInfo[fish];
    entry.pearlsA = a;
    entry.pearlsB = b;
    entry.resolveValue = c;
}

void Game::setExchangeResult(unsigned int fish, unsigned int x, unsigned int y)
{
    // Creates the entry if the fish has none; pearls already stored stay as they are.
    _st_exchange_info& entry = m_mapExchangeInfo[fish];
    entry.result1 = x;
    entry.result2 = y;
}

void Game::GetPearlByFish(unsigned int fish, unsigned int& a, unsigned int& b)
{
    // Looking up an unknown fish also adds a default entry for it.
    const _st_exchange_info& entry = m_mapExchangeInfo[fish];
    a = entry.pearlsA;
    b = entry.pearlsB;
}
