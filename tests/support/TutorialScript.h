#pragma once
// Tutorials for tests: script rows written into the "tuition" table, and a tutorial started as
// the player would meet it (its first 700 ms of click block already over).
#include "Game/data/TuitionRows.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/TuitionMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"

#include <string>
#include <vector>

namespace testkit {

// One step of script `type`: its id and the step after it (0: the last).
inline Tuition TutorialStep(int id, int next, int type)
{
    Tuition row;
    row.m_id = uint32_t(id);
    row.m_nextId = next;
    row.m_tuitionType = type;
    return row;
}

// Puts the rows into the table (replacing rows of the same ids) and has the parser list them.
inline void AddTutorialSteps(const std::vector<Tuition>& rows)
{
    CTableCache<Tuition>* table = DatabaseMgr::GetTable<Tuition>(false, false, false);
    for (Tuition row : rows)
        table->AddEntry(&row);
    TuitionParser::instance()->InitTuitionList();
}

// Starts tutorial `id` at `step` and lets its step take clicks at once. Match tutorials 4 to 7
// and 9 have their step counts without a script.
inline BaseTuition* StartTutorial(int id, int step = 0)
{
    TuitionMgr* tuition = TuitionMgr::instance();
    tuition->StartTuition(id, false);
    if (step != 0)
        tuition->SetStep(step);
    BaseTuition* current = tuition->GetCurTuition();
    if (current)
        current->m_stepTime = 700;
    return current;
}

// Ends the current tutorial and forgets it and the script step it stood at.
inline void StopTutorial()
{
    if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
        tuition->Reset();
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        parser->m_curStep = nullptr;
}

// Starts a one-step script of tutorial 0 whose step waits for a fish chosen in the home tank.
inline void StartFishChoiceStep()
{
    Tuition step = TutorialStep(1, 0, 0);
    step.m_completeNum = 1;
    step.m_completeType[0] = 17;
    AddTutorialSteps({step});
    StartTutorial(0);
}

// Starts tutorial 9 with a focus mask on the point (x, y) of the menus at its first step.
inline void StartMaskedStep(float x, float y)
{
    StartTutorial(9);
    TuitionMgr::instance()->InitResponseCh(9, 0, nullptr, nullptr, nullptr, {5, 5}, true, true, false, {0, 0},
                                           false, true, {x, y});
}

} // namespace testkit
