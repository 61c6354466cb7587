#pragma once
// The game's observer of the platform client: it owns the client (one network worker) and
// forwards the room and game-mode requests that need no game state.
#include "vkrn_client/KQVPlusObserver.h"
#include "vkrn_client/vkrn_client.h"

class ReefgemPlus : public KQVPlusObserver {
public:
    ReefgemPlus();
    ~ReefgemPlus() override;

    int SearchRoom(const RoomSearchAttributes& attributes, unsigned a, unsigned b, unsigned page);
    // 0 without a request for an empty name.
    int SearchRoomByUserName(const char* name, unsigned page);
    int SearchRoomByFriends(unsigned page);
    int EnterGameMode(const GameInfo& info, const ObjAttrs& attrs);
    int LeaveGameMode(const GameInfo& info);

    vkrn::vkrn_client m_client;
};
