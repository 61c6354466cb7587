#pragma once
#include "base/http/HttpClient.h"
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "base/thread/Mutex.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/GameServerObserver.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/KQVPlusObserver.h"
#include "vkrn_client/LobbyObserver.h"
#include "vkrn_client/User.h"
#include "vkrn_client/UserCache.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Direct game-server mode data, written by Start when the lobby is not used.
extern _UserId _user_id;
extern std::string _token;
extern std::string _server_address;
extern uint16_t _server_port;
// The game id as decimal text and the client version; the application's own.
extern kqv::string_t<32> g_ggi;
extern kqv::string_t<32> g_version;

namespace vkrn {

class LobbySession;
class GameServerSession;
class PortraitPipe;
struct RegionConfigure;

// The game's one entry point to the platform. Lives on the game thread: the
// game creates it, registers its observer, starts it and pumps Update once
// per frame; every event reaches the observers from inside Update.
class vkrn_client : public LobbyObserver, public GameServerObserver {
public:
    enum ClientState {
        CLIENT_STOPPED = 0,
        CLIENT_STARTED = 1,
        CLIENT_LOBBY = 2,
        CLIENT_JOINING_ROOM = 3,
        CLIENT_IN_ROOM = 4,
        CLIENT_LEAVING_ROOM = 5,
    };
    static constexpr uint32_t kMatchingKeepAliveMs = 1000;
    // Refused registrations in a row before the game hears the refusal.
    static constexpr int kMaxRegisterRefusals = 5;

    explicit vkrn_client(bool multiThreaded);
    ~vkrn_client() override;
    vkrn_client(const vkrn_client&) = delete;
    vkrn_client& operator=(const vkrn_client&) = delete;

    // 1 when started; 0 when the one-time network start failed (a later Start tries again).
    int Start(const char* deviceToken, const char* name, const _UserId& userId, const char* password,
              const char* serverAddress, uint16_t serverPort, bool useLobby, bool passwordHashed);
    void Stop();
    // The per-frame pump.
    virtual void Update();

    void AddObserver(KQVPlusObserver* observer);
    void RemoveObserver(KQVPlusObserver* observer);
    const std::vector<KQVPlusObserver*>& GetObservers() const { return m_observers; }

    const char* GetCurUserName() const { return m_cur_user.GetName(); }
    const char* GetCurAccountName() const;

    // Login and registration.
    int Login();
    void Register();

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

    // Configuration and discovery results.
    static void SetServerConfig(unsigned ggi, const char* version, const char* language, const char* lobbyUrl,
                                const char* lobbyUrl2, const char* lobbyAddr, unsigned short lobbyPort,
                                const char* dbIdentity);
    const char* GetReefgemPlusUrl();
    const char* GetNewVersion() const;
    static const char* GetDbIdentity();
    static bool GetRegionConfig(const char* url1, const char* url2, int ggi, const char* version, const char* language,
                                std::vector<RegionConfigure>& regions);
    // Queues a portrait download (once while it waits); Update starts it and
    // later delivers OnUserPortraitLoaded.
    bool RequestUserPortraitData(const char* key);

    // Login records in the keychain.
    static void SaveLoginData(const char* identity, const char* account, const char* secret, const char* comment);
    static bool LoadLoginData(const char* identity, std::string& userId, std::string& secret, std::string& name);
    static void DelLoginInfo(const char* identity);
    void SaveLoginInfoForReefgemPlusLogin(const char* name, const _UserId& userId, const char* secret);

    int GetClientState() const { return m_client_state; }
    LobbySession* GetLobbySession() const { return m_lobby; }
    GameServerSession* GetGameServerSession() const { return m_game_server; }
    bool IsUseLobby() const { return m_use_lobby; }

    // LobbyObserver.
    void OnLobbyStartRet(int result) override;
    void OnLobbyConnectionLost() override;
    void OnLobbyChangedNotify() override;
    void OnSetUserId(const _UserId& id) override;
    void OnLobbyLoginRet(int result, const char* account, const _UserId& id, const char* nickname,
                         const char* portrait, const char* deviceSerial, uint32_t value) override;
    void OnLobbyRegisterRet(int result, const _UserId& id, const char* secret, const char* deviceSerial) override;
    void OnLobbyLogoutRet(int result) override;
    void OnLobbyKickout(int code) override;
    void OnLobbyRefreshUserInfoRet(int result, uint32_t mask, const _UserId& id, uint32_t a1, uint32_t a2,
                                   uint32_t a3, uint32_t a4, const char* name, const char* portraitUrl,
                                   uint8_t gender, uint8_t stateFlags, uint32_t flowers) override;
    void OnLobbyConfigUpdate(const char* text) override;
    void OnLobbyGetUserInfoRet(const UserInfo_V2& info) override;
    void OnLobbyGetGuildInfoRet(const GUILD& guild) override;
    void OnLobbyUpdateUserInfo(const UserInfo_V2& info, uint32_t mask) override;

    // GameServerObserver.
    void OnUpdateUserInfo(const _UserId& id, uint32_t a1, uint32_t a2, uint32_t a3, const char* text) override;

    // Process-wide state.
    static Mutex s_init_lock;
    static bool s_init;
    static HttpClient s_http_client;
    static uint32_t s_ggi;
    static std::string s_version;
    static std::string s_language;
    static int GetInstanceCount() { return s_instance_count; }

protected:
    // Calls f on every observer in registration order while the client runs.
    template <class F>
    void FanOut(F&& f)
    {
        if (m_client_state == CLIENT_STOPPED)
            return;
        // A callback may add or remove observers: walk a snapshot and skip
        // the ones removed meanwhile.
        std::vector<KQVPlusObserver*> observers = m_observers;
        for (KQVPlusObserver* o : observers)
            if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
                f(*o);
    }
    void StopSessions();

    int m_client_state = CLIENT_STOPPED;
    bool m_multi_threaded;
    bool m_use_lobby = true;
    std::string m_server_address;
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
    int m_register_refusals = 0;
    // Portrait downloads; shared with the requests in flight, so a completion
    // after the client is gone finds live queues.
    std::shared_ptr<PortraitPipe> m_portraits;
    int32_t m_matching_state = 0;
    uint32_t m_last_matching_keepalive = 0;

    static int s_instance_count;
};

} // namespace vkrn
