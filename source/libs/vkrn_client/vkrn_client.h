#pragma once
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/User.h"
#include "vkrn_client/UserCache.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class KQVPlusObserver;

namespace vkrn {

class LobbySession;
class GameServerSession;

// The game's one entry point to the platform. Lives on the game thread: the
// game creates it, registers its observer, starts it and pumps Update once
// per frame; every event reaches the observers from inside Update.
class vkrn_client {
public:
    enum ClientState {
        CLIENT_STOPPED = 0,
        CLIENT_STARTED = 1,
        CLIENT_LOBBY = 2,
        CLIENT_JOINING_ROOM = 3,
        CLIENT_IN_ROOM = 4,
        CLIENT_LEAVING_ROOM = 5,
    };

    explicit vkrn_client(bool multiThreaded);
    virtual ~vkrn_client();
    vkrn_client(const vkrn_client&) = delete;
    vkrn_client& operator=(const vkrn_client&) = delete;

    // Users.
    CurrentUser& GetCurUser() { return m_cur_user; }
    const CurrentUser& GetCurUser() const { return m_cur_user; }
    UserCacheManager& GetUserCache() { return m_user_cache; }
    // The user (stale or not); asks the lobby for a missing or stale one when `request` is set.
    User* GetUser(const _UserId& id, bool request);
    // A member of the current game-server room, or null.
    const User* GetRoomUser(const _UserId& id) const;
    bool IsUserInfoRequested(const _UserId& id) const { return m_user_info_requests.count(id) != 0; }

    // Guilds (read side).
    CachedGuild* GetGuild(unsigned id);
    GUILD* GetCurUserGuild();
    const char* GetCurUserGuildName() const { return m_cur_user.GetGuildName(); }
    User* GetCurGuildMember(const _UserId& id);
    void ClearGuild();
    std::set<_UserId>& GuildMembers() { return guild_members; }
    // Asks the lobby for a guild's record (the guild cache calls it).
    void SendUpdateGuildInfoReqest(unsigned guildId);

    int GetClientState() const { return m_client_state; }

protected:
    // Sends a lobby request; 1 when queued.
    template <class C>
    int SendLobbyCmd(const C& cmd);

    int m_client_state = CLIENT_STOPPED;
    bool m_multi_threaded;
    LobbySession* m_lobby = nullptr;
    GameServerSession* m_game_server = nullptr;
    std::vector<KQVPlusObserver*> m_observers;
    CurrentUser m_cur_user;
    UserCacheManager m_user_cache;
    std::set<_UserId> m_user_info_requests;
    uint32_t m_cur_user_refresh_mask = 0;
    std::set<_UserId> guild_members;
    bool guild_report_pending = false;
    uint32_t m_last_update_time;

    static int s_instance_count;
};

} // namespace vkrn
