/*
 * Looks up ids in the current team and keeps the waiting room's players, found by GUID. The list
 * owns its players: clearing or removing deletes them, so a pointer from GetViewFish ends with its
 * entry.
 */
#include "Game/app/SessionStandins.h"

#include "Game/app/MenuServiceStandins.h"
#include "base/network/NetPacket.h"

#include <algorithm>

bool DataFromServer::IsInCurTeam(const _UserId& id) const
{
    return std::find(m_team.begin(), m_team.end(), id) != m_team.end();
}

void WaitingRoomViewModel::Clear()
{
    for (Player* p : m_fish)
        delete p;
    m_fish.clear();
}

void WaitingRoomViewModel::AddViewFish(Player* player, bool)
{
    if (!player)
        return;
    // An entry already held under this GUID is deleted first, so later lookups find the new
    // player.
    RemoveViewFish(player->GetGUID());
    m_fish.push_back(player);
}

void WaitingRoomViewModel::RemoveViewFish(unsigned long long guid)
{
    auto it = std::find_if(m_fish.begin(), m_fish.end(), [guid](Player* p) { return p->GetGUID() == guid; });
    if (it == m_fish.end())
        return;
    delete *it;
    m_fish.erase(it);
}

Player* WaitingRoomViewModel::GetViewFish(unsigned long long guid) const
{
    for (Player* p : m_fish)
        if (p->GetGUID() == guid)
            return p;
    return nullptr;
}
