/*
 * Answers questions about races and race families from the cached database tables. The family
 * functions fetch the table on each call and give their "not found" answer when it cannot be had.
 * Finding the family of a race scans the rows, while the other two look a family up by id.
 */
#include "Game/data/RaceFamilies.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <string>

namespace {

bool ListsRace(const RaceFamily& family, uint32_t raceId)
{
    // Empty places in a family hold 0, so without the first test race 0 would match a family that
    // has a gap.
    return raceId != 0 && std::find(std::begin(family.races), std::end(family.races), raceId) != std::end(family.races);
}

} // namespace

int RaceGradeHalves(int raceId)
{
    // The lookup's result is not checked: without a table or a row, the default-constructed row
    // supplies the grade.
    CharacterRace row;
    if (CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>())
        races->GetEntry(raceId, &row);
    return int(row.gradeHalves);
}

int RaceFamilyOfRace(uint32_t raceId)
{
    CTableCache<RaceFamily>* families = DatabaseMgr::GetTable<RaceFamily>(true, false, false);
    if (!families)
        return -1;
    RaceFamily row;
    // Here n is a row position, not a family id. A row that cannot be fetched is passed over, and
    // the first match ends the scan.
    for (int n = 0; n < families->GetNumRows(); ++n)
        if (families->GetEntryBySN(n, &row) && ListsRace(row, raceId))
            return int(row.id);
    return -1;
}

bool RaceFamilyHasRace(uint32_t familyId, uint32_t raceId)
{
    CTableCache<RaceFamily>* families = DatabaseMgr::GetTable<RaceFamily>(true, false, false);
    const RaceFamily* family = families ? families->GetEntry(int(familyId)) : nullptr;
    return family && ListsRace(*family, raceId);
}

std::string GetRaceFamilyName(int familyId)
{
    CTableCache<RaceFamily>* families = DatabaseMgr::GetTable<RaceFamily>(true, false, false);
    const RaceFamily* family = families ? families->GetEntry(familyId) : nullptr;
    std::string name;
    // The name stays empty when the family is unknown, since only a found row has a nameId to look
    // up.
    if (family)
        CDbStringMgr<String_Creature>::GetUtf8String(int(family->nameId), name,
                                                     DatabaseMgr::m_curLang.load(), false);
    return name;
}
