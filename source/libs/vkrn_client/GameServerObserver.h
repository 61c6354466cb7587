/*
 * Defines the callbacks through which the game-server session passes on its events. Each one has a
 * default body that does nothing or returns 0, so an implementer overrides just what it needs.
 */
#pragma once
#include "vkrn_client/VkrnTypes.h"

namespace vkrn {

// What the game-server session reports, in slot order.
class GameServerObserver {
public:
    virtual ~GameServerObserver() = default;

    virtual void OnGSConnectionLost() {}
    // Gets the result code, room id, three amounts and role. When no readable reply exists, the
    // amounts are 0.
    virtual void OnGSJoinRoomRet(int, uint32_t, uint32_t, uint32_t, uint32_t, USER_ROLE) {}
    virtual void OnGSUserJoinRoom(uint32_t, const RoomUserInfo&) {}
    virtual void OnGSUserLeaveRoom(uint32_t, const _UserId&, USER_ROLE) {}
    // The returned value becomes the result of the session's HandlePacket.
    virtual int OnProcessPlayPacket(INetPacket&) { return 0; }
    virtual void OnUpdateUserInfo(const _UserId&, uint32_t, uint32_t, uint32_t, const char*) {}
    virtual void OnAddGood(const _UserId&, const _UserId&) {}
    virtual void OnGSChatMsg(int, MESSAGE_TYPE, uint32_t, const _UserId&, const char*, const _UserId&, const char*, const char*) {}
    virtual void OnGSCreateGuildRet(int) {}
};

} // namespace vkrn
