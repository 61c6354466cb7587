// The parts of rooms that read the friend list: the room search among online
// friends and what the client reports once logged in to a room's game server.
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/vkrn_client.h"

namespace vkrn {

int vkrn_client::SearchRoomByFriends(unsigned tag)
{
    std::vector<_UserId> online;
    for (const _UserId& id : GetFriendSet()) {
        const User* user = m_user_cache.GetUser(id);
        if (user && user->IsOnline())
            online.push_back(id);
    }
    if (!online.empty() && m_lobby)
        return m_lobby->SearchRoomByUser(online, tag);
    // No friend online: the answer is known at once.
    OnLobbySearchRoomByUserRet(0, std::vector<UserLocation>(), tag);
    return 1;
}

void vkrn_client::ReportRoomFriends() { SendFriendReport(m_room_users[0], m_cur_room.m_flags); }

void vkrn_client::SendRoomGuildReport() { SendGuildReportIfPending(); }

} // namespace vkrn
