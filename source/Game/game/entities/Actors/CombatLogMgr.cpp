/*
 * Holds each combat result until it is old enough and its unit may show another, then hands it to
 * the unit for display. A pass walks the list from the front, and the time stamped on a unit when
 * it shows a result holds back later ones in that same pass.
 */
#include "Game/game/entities/Actors/CombatLogMgr.h"

#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/thread/System.h"

void CombatLogMgr::AddCombatLog(CombatLog* log)
{
    if (log)
        m_logs.emplace_back(log);
}

void CombatLogMgr::Update(int)
{
    UpdateAt(System::GetAppTime());
}

void CombatLogMgr::UpdateAt(uint32_t now)
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    for (auto it = m_logs.begin(); it != m_logs.end();) {
        CombatLog* log = it->get();
        // Without an object manager no unit is found and every waiting result is dropped; past the
        // test below, mgr is not null.
        Unit* unit = mgr ? mgr->GetUnit(log->targetGuid) : nullptr;
        // Wrap-safe: the application clock is 32-bit.
        const int32_t age = int32_t(now - log->createTime);
        if (!unit || age > kDropAge) {
            it = m_logs.erase(it);
            continue;
        }
        bool show = false;
        if (age >= kShowAge) {
            const auto* server = dynamic_cast<const GameUnit*>(ObjectServer::FindUnit(log->targetGuid));
            // A unit's first result ignores the pace, as do those of the focus hero and his team.
            // For others, 100 ms since the last one still waits and 101 ms shows.
            show = !unit->m_combatLogShown || int32_t(now - unit->m_lastCombatLogTime) > kUnitPace || log->targetGuid == mgr->GetFocusHeroGuid() ||
                   (server && server->GetTeamId() == mgr->GetFocusHeroTeamId());
        }
        if (!show) {
            ++it;
            continue;
        }
        unit->DisplayCombatLog(log, false);
        unit->m_lastCombatLogTime = now;
        unit->m_combatLogShown = true;
        it = m_logs.erase(it);
    }
}
