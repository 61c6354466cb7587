// What the client reports once it is logged in to a room's game server, and
// the room search among online friends: the parts of rooms that read the
// friend list.
#include "vkrn_client/vkrn_client.h"

namespace vkrn {

int vkrn_client::SearchRoomByFriends(unsigned tag)
{
    OnLobbySearchRoomByUserRet(0, std::vector<UserLocation>(), tag);
    return 1;
}

void vkrn_client::ReportRoomFriends() {}

void vkrn_client::SendRoomGuildReport() {}

} // namespace vkrn
