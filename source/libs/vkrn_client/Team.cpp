/*
 * Keeps the team's members in an unsorted list searched from the front by user id. Adding goes
 * through the same lookup, so a repeated id updates its entry.
 */
#include "vkrn_client/Team.h"

namespace vkrn {

void Team::AddMember(const TeamMemberInfo& member)
{
    if (TeamMemberInfo* m = FindMember(member.m_userId)) {
        m->m_userId = member.m_userId;
        m->m_name = member.m_name;
        m->m_attrs = member.m_attrs;
        m->m_status = member.m_status;
        return;
    }
    m_members.push_back(member);
}

bool Team::RemoveMember(const _UserId& id)
{
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->m_userId == id) {
            // Returns right after the erase, because the erase invalidates the iterator the loop
            // would advance.
            m_members.erase(it);
            return true;
        }
    }
    return false;
}

TeamMemberInfo* Team::FindMember(const _UserId& id)
{
    for (TeamMemberInfo& m : m_members)
        if (m.m_userId == id)
            return &m;
    return nullptr;
}

void Team::Clear()
{
    m_teamId = 0;
    m_leader.Clear();
    m_members.clear();
}

} // namespace vkrn
