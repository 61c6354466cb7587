#include "Game/app/SessionStandins.h"

#include "Game/app/ConsoleStandins.h"
#include "Game/app/MenuServiceStandins.h"
#include "base/network/NetPacket.h"

#include <algorithm>

int g_iOverTime = 30000;

void InterruptMgr::SetOverTimeUIWait(int key, bool withIndicator)
{
    UIWaitMgr::instance()->StartWait(key, (unsigned)g_iOverTime, withIndicator, [this] { LoginOverTime(); });
}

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

Unit::Unit(uint32_t kind)
{
    m_values.assign(12, 0);
    m_values[0] = kind;
}

Unit::~Unit()
{
    auto it = ObjectServer::s_units.find(m_guid);
    if (it != ObjectServer::s_units.end() && it->second == this)
        ObjectServer::s_units.erase(it);
}

void Unit::SetGUID(uint64_t guid)
{
    auto it = ObjectServer::s_units.find(m_guid);
    if (it != ObjectServer::s_units.end() && it->second == this)
        ObjectServer::s_units.erase(it);
    m_guid = guid;
    // A fish of the waiting-room view is no unit of the match.
    if (guid)
        ObjectServer::s_units[guid] = this;
}

void Unit::SetU32Value(size_t index, uint32_t value)
{
    if (index >= m_values.size())
        m_values.resize(index + 1, 0);
    m_values[index] = value;
}

void Player::LoadFromCharacterListPacket(IStreamBuffer& p)
{
    std::string name;
    uint32_t level = 0;
    uint8_t v4 = 0, v5 = 0;
    p >> name >> m_race >> level >> v4 >> v5;
    m_name = name;
    SetU32Value(3, level);
    SetU32Value(4, v4);
    SetU32Value(5, v5);
}

void Hero::LoadFromCharacterStatsPacket(INetPacket& p)
{
    m_stats.clear();
    uint32_t v = 0;
    while (m_stats.size() < 64 && p.Remaining() >= 4) {
        p >> v;
        m_stats.push_back(v);
    }
}

std::map<uint64_t, Unit*> ObjectServer::s_units;

Unit* ObjectServer::GetUnit(uint64_t guid)
{
    auto it = s_units.find(guid);
    return it == s_units.end() ? nullptr : it->second;
}

void ObjectServer::DeleteAllObjects()
{
    std::vector<Unit*> doomed;
    for (auto& [guid, unit] : s_units)
        if (unit->GetUInt32Value(0) != 0xC80A)
            doomed.push_back(unit);
    for (Unit* unit : doomed)
        delete unit;
}

Unit* ObjectMgr::GetUnit(uint64_t guid)
{
    return ObjectServer::GetUnit(guid);
}

uint64_t ObjectMgr::GetFocusHeroGuid()
{
    const Unit* hero = dynamic_cast<const Unit*>(s_hero);
    return hero ? hero->GetGUID() : 0;
}
