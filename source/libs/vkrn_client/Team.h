#pragma once
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <vector>

namespace vkrn {

// The current user's team as the lobby last described it.
class Team {
public:
    uint32_t m_teamId = 0;
    _UserId m_leader;
    std::vector<TeamMemberInfo> m_members;

    // Updates the member with the same id in place (first match), else appends.
    void AddMember(const TeamMemberInfo& member);
    // Removes the first member with that id; false when there is none.
    bool RemoveMember(const _UserId& id);
    // The first member with that id, or null.
    TeamMemberInfo* FindMember(const _UserId& id);
    void Clear();
};

} // namespace vkrn
