/*
 * Connects a game to its platform: it logs the player in through a lobby session, or directly with
 * a stored or invented identity, and passes what the servers report on to registered observers.
 * Start() brings up the network services and the lobby's callbacks then lead through registration
 * or login. Update() must be called regularly, as it drives the sessions and delivers portraits
 * fetched on another thread. Server replies fill the user and guild caches, from which the getters
 * answer at once. The guild cache and handler tables are shared by all instances, set up with the
 * first and torn down with the last.
 */
#include "vkrn_client/vkrn_client.h"

#include "base/md5/MD5.h"
#include "base/network/SendBuffer.h"
#include "base/network/select/ConnectionManager.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/System.h"
#include "base/thread/ThreadSafeQueue.h"
#include "base/thread/ThreadSafeSet.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbyDiscovery.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/UserMessages.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Start() writes the id, token, address and port when it is told not to use a lobby.
_UserId _user_id;
std::string _token;
std::string _server_address;
uint16_t _server_port = 0;
kqv::string_t<32> g_ggi;
kqv::string_t<32> g_version;

namespace vkrn {

// Guards s_init and with it the start and shutdown of the HTTP client and the connection manager,
// which all instances share.
Mutex vkrn_client::s_init_lock;
bool vkrn_client::s_init = false;
HttpClient vkrn_client::s_http_client;
uint32_t vkrn_client::s_ggi = 0;
std::string vkrn_client::s_version;
std::string vkrn_client::s_language;
int vkrn_client::s_instance_count = 0;

namespace {
const char* SafeText(const char* text) { return text ? text : ""; }
// Web-portal base address used before discovery has named one.
const char* const kDefaultReefgemPlusUrl = "http://localhost/reefgemplus/";
} // namespace

// The portrait request queue, the keys in flight and the arrived images.
// Completions run on the HTTP service thread; each container has its own lock.
class PortraitPipe : public HttpHandler {
public:
    // Travels with one HTTP request as its context. The shared pointer keeps the pipe alive until
    // the request ends, even if the client object is destroyed first.
    struct Ticket {
        std::shared_ptr<PortraitPipe> pipe;
        std::string key;
    };

    ThreadSafeQueue<std::string> requests;
    ThreadSafeSet<std::string> inflight;
    ThreadSafeQueue<std::pair<std::string, std::string>> results;

    void OnRequestComplete(bool ok, const HttpResponse& response, void* context) override
    {
        auto* ticket = static_cast<Ticket*>(context);
        // Taken out of the ticket before the delete; otherwise that delete could free this object
        // while the method is still running.
        std::shared_ptr<PortraitPipe> keep = std::move(ticket->pipe);
        std::string key = std::move(ticket->key);
        delete ticket;
        // The key must still be in flight, so a second completion for the same key after a
        // delivered one is dropped.
        if (ok && response.IsOK() && inflight.Find(key)) {
            results.Enqueue(std::make_pair(key, response.GetData()));
            inflight.Erase(key);
        }
        // `keep` may hold the last reference: nothing touches this object after it goes.
    }
    // Runs for a request that ends without a response; freeing the ticket also lets go of its hold
    // on the pipe.
    void OnRequestFailed(void* context) override { delete static_cast<Ticket*>(context); }
};

vkrn_client::vkrn_client(bool multiThreaded)
    : m_multi_threaded(multiThreaded), m_user_cache(*this), m_last_update_time(OS::GetTimeMS()),
      m_portraits(std::make_shared<PortraitPipe>())
{
    // The guild cache and the handler tables are process-wide, so the first instance alone sets
    // them up.
    if (s_instance_count == 0) {
        Singleton<GuildCacheManager>::newInstance();
        LobbySession::RegisterHandlers();
        GameServerSession::RegisterHandlers();
        // Runs after RegisterHandlers() because it replaces whatever the lobby table holds for its
        // codes.
        InstallUserHandlers();
    }
    ++s_instance_count;
    m_lobby = new LobbySession(this);
    // The guild cache has a single parent: with several clients, the one created last.
    GuildCacheManager::s_instance->SetParent(this);
}

vkrn_client::~vkrn_client()
{
    LOG_N("vkrn_client::~vkrn_client(): this[%p]\n", static_cast<void*>(this));
    m_client_state = CLIENT_STOPPED;
    // Both sessions are stopped before either is deleted.
    StopSessions();
    delete m_lobby;
    m_lobby = nullptr;
    delete m_game_server;
    m_game_server = nullptr;

    GuildCacheManager* guilds = GuildCacheManager::s_instance.get();
    // A client created later may have become the parent; its pointer must not be cleared.
    if (guilds && guilds->GetParent() == this)
        guilds->SetParent(nullptr);
    if (--s_instance_count == 0) {
        {
            ScopedLock<Mutex> lock(s_init_lock);
            // The services run only if some Start() succeeded; clearing the flag lets a later
            // instance start them again.
            if (s_init) {
                s_http_client.Finalize();
                GetConnectionManager()->Stop();
                s_init = false;
            }
        }
        LobbySession::UnregisterHandlers();
        GameServerSession::UnregisterHandlers();
        SendBuffer::ClearBufferPool();
        if (guilds) {
            // Cleared before the delete, so that a lookup through s_instance meets null and not an
            // object being destroyed.
            GuildCacheManager::s_instance = nullptr;
            delete guilds;
        }
    }
}

// The session objects are kept, so a later Start() can use the lobby session again.
void vkrn_client::StopSessions()
{
    if (m_lobby)
        m_lobby->Stop();
    if (m_game_server)
        m_game_server->Stop();
}

// Returns 0 when the network services cannot start, else 1. With a lobby, 1 means that connecting
// has begun and the login result follows through observers; without one, observers hear
// OnLoginRet(0) before this returns.
int vkrn_client::Start(const char* deviceToken, const char* name, const _UserId& userId, const char* password,
                       const char* serverAddress, uint16_t serverPort, bool useLobby, bool passwordHashed)
{
    {
        ScopedLock<Mutex> lock(s_init_lock);
        // Done by the first successful Start() and skipped by later ones, whichever instance
        // calls.
        if (!s_init) {
            if (!s_http_client.Initialize()) {
                LOG_E("--- s_http_client.Initialize() failed\n");
                return 0;
            }
            ConnectionManager* manager = GetConnectionManager();
            manager->Init(m_multi_threaded ? 4 : 1);
            if (manager->Start() < 0) {
                LOG_E("--- sConnnectionManager.Start() failed\n");
                // Undoes the HTTP start, because s_init stays false and the next Start() will
                // initialize it again.
                s_http_client.Finalize();
                return 0;
            }
            s_init = true;
        }
    }

    std::string secret;
    // From here on `secret` has one form: an already hashed password is taken as it is, a plain
    // one becomes its MD5 hex text. A null password counts as empty.
    if (passwordHashed) {
        secret = SafeText(password);
    } else {
        MD5 md5;
        md5.feed(SafeText(password), static_cast<int>(std::strlen(SafeText(password))));
        secret = md5.hex();
    }

    m_use_lobby = useLobby;
    m_register_refusals = 0;
    m_server_address = SafeText(serverAddress);
    if (!useLobby) {
        // Without a user id the name stands in for it.
        _user_id = userId.empty() ? _UserId(SafeText(name)) : userId;
        _token = secret;
        _server_address = m_server_address;
        _server_port = serverPort;
    }

    // Another player: forget the previous one's guild and game attributes.
    if (m_cur_user.m_account != SafeText(name) || userId != m_cur_user.m_userId) {
        ClearGuild();
        m_cur_user.m_attrs.clear();
    }
    if (!m_multi_threaded) {
        m_cur_user.m_account = SafeText(name);
        m_cur_user.m_secret = secret;
        m_cur_user.m_userId = userId;
    }

    m_client_state = CLIENT_STOPPED;
    // Ends the sessions of an earlier Start() before new login data is used.
    StopSessions();

    if (useLobby) {
        if (!m_lobby)
            m_lobby = new LobbySession(this);
        m_lobby->Start(deviceToken);
        // OnLobbyStartRet() reads this state to tell a first start from a later reconnection.
        m_client_state = CLIENT_STARTED;
        return 1;
    }

    // Direct game-server mode: stored login data, else an invented identity.
    std::string uid;
    std::string storedSecret;
    std::string storedName;
    bool loaded = vkrn::LoadLoginData(LobbySession::m_db_identity.c_str(), uid, storedSecret, storedName);
    // Login data without a usable id or without a secret is treated as missing, and both are then
    // made up together: 8 random digits and a secret of 128 characters.
    if (!loaded || _UserId(uid.c_str()).empty() || storedSecret.empty()) {
        if (loaded || !storedName.empty())
            m_cur_user.m_account = storedName.c_str();
        uid = System::RandNumString(8);
        storedSecret = System::RandString(128);
    }
    m_cur_user.m_userId = uid.c_str();
    m_cur_user.m_secret = storedSecret;
    _user_id = m_cur_user.m_userId;
    _token = m_cur_user.m_secret;
    // Takes the path of an accepted lobby login, so the identity is handed on for saving and the
    // observers are told in the same way.
    OnLobbyLoginRet(0, "", m_cur_user.m_userId, "", "", "", 0);
    m_client_state = CLIENT_STARTED;
    return 1;
}

void vkrn_client::Stop()
{
    // Leaves the started state, so a lobby start reported after this goes straight to Login() in
    // OnLobbyStartRet().
    m_client_state = CLIENT_STOPPED;
    StopSessions();
}

void vkrn_client::Update()
{
    // One clock reading serves the whole pass, so sessions and keep-alive work with the same time.
    uint32_t now = OS::GetTimeMS();
    if (m_lobby)
        m_lobby->Update(now);
    if (m_game_server) {
        m_game_server->Update(now);
        // Changes to the current user are collected in the mask and announced once the player is
        // in a room, so several refreshes before that give one callback.
        if (m_game_server->GetGSState() == GameServerSession::GS_IN_ROOM && m_cur_user_refresh_mask != 0) {
            // Cleared before the observers run, so a refresh that arrives during a callback is
            // kept for the next pass.
            m_cur_user_refresh_mask = 0;
            FanOut([&](KQVPlusObserver& o) { o.OnUserInfoUpdate(m_cur_user.m_userId); });
        }
    }

    // One portrait download started and one result delivered per frame.
    std::string key;
    if (m_lobby && m_portraits->requests.Dequeue(key) == 0) {
        // An empty key has nothing to download and is answered at once with empty data.
        if (key.empty()) {
            FanOut([&](KQVPlusObserver& o) { o.OnUserPortraitLoaded("", std::string()); });
        } else {
            // Must come before the request: its completion runs on the HTTP thread and drops an
            // image whose key is not in this set.
            m_portraits->inflight.Insert(key);
            auto* ticket = new PortraitPipe::Ticket{m_portraits, key};
            // A refused request has already freed its ticket in OnRequestFailed.
            s_http_client.RequestAsync(m_lobby->GetPortraitUrl() + key, m_portraits.get(), true, ticket);
        }
    }
    // Results are queued by the HTTP thread and taken out here, so observers are called on the
    // thread that runs Update().
    std::pair<std::string, std::string> result;
    if (m_portraits->results.Dequeue(result) == 0)
        FanOut([&](KQVPlusObserver& o) { o.OnUserPortraitLoaded(result.first.c_str(), result.second); });

    SendMatchingKeepAlive(now);
    m_last_update_time = now;
}

void vkrn_client::AddObserver(KQVPlusObserver* observer)
{
    assert(observer && "observer");
    if (!observer)
        return;
    // Adding an observer twice has no effect, so it hears each event once. Order matters: the
    // first in the list is the one asked about registering.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void vkrn_client::RemoveObserver(KQVPlusObserver* observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end())
        m_observers.erase(it);
}

const char* vkrn_client::GetCurAccountName() const
{
    return m_cur_user.m_account.empty() ? GetCurUserName() : m_cur_user.m_account.c_str();
}

int vkrn_client::Login()
{
    if (!m_lobby)
        return 0;
    LOG_N("vkrn_client::Login(): uid[%s], name[%s]\n", m_cur_user.m_userId.c_str(), m_cur_user.m_account.c_str());
    // The user id takes precedence; the account name is sent only when there is no id.
    const char* account = m_cur_user.m_userId.empty() ? m_cur_user.m_account.c_str() : "";
    m_lobby->Login(account, m_cur_user.m_userId.c_str(), m_cur_user.m_secret.c_str());
    // Marks that login has been tried, so a later successful lobby start logs in again without
    // reloading stored data.
    m_client_state = CLIENT_LOBBY;
    return 1;
}

// The answer comes in OnLobbyRegisterRet(), which logs in with the new identity or tries again.
void vkrn_client::Register()
{
    kqv::string_t<64> serial;
    GetDeviceSN(serial);
    LOG_N("vkrn_client::Register(): deviceSN[%s]\n", serial.c_str());
    if (m_lobby)
        m_lobby->Register(serial.c_str());
}

// Next step once the lobby session has started or failed to: report the failure, log in, or
// register a new player.
void vkrn_client::OnLobbyStartRet(int result)
{
    if (result != 0) {
        FanOut([&](KQVPlusObserver& o) { o.OnLoginRet(result); });
        return;
    }
    // The session came up again after an earlier login, so the identity already held is used.
    if (m_client_state != CLIENT_STARTED) {
        Login();
        return;
    }
    // With neither an account nor an id from Start(), stored login data is tried first and
    // registration comes last.
    if (m_cur_user.m_account.empty() && m_cur_user.m_userId.empty()) {
        std::string uid;
        std::string secret;
        std::string name;
        if (!vkrn::LoadLoginData(LobbySession::m_db_identity.c_str(), uid, secret, name)) {
            bool registerNow = true;
            // The first observer decides, though a proxy type of 1 registers even when it says no.
            // With no observer the player is registered.
            if (!m_observers.empty())
                registerNow = m_observers.front()->OnRegister() || _app_proxy_type == 1;
            if (registerNow) {
                Register();
            } else {
                // Registration was declined and there is no one to log in, so the client stops.
                m_client_state = CLIENT_STOPPED;
                StopSessions();
            }
            return;
        }
        m_cur_user.m_userId = uid.c_str();
        m_cur_user.m_secret = secret;
        m_cur_user.m_account = name.c_str();
    }
    Login();
}

void vkrn_client::OnLobbyConnectionLost()
{
    FanOut([](KQVPlusObserver& o) { o.OnConnectionLost(-1); });
}

void vkrn_client::OnLobbyChangedNotify()
{
    // Requests sent to the previous lobby may never be answered, and GetUser() does not ask again
    // for an id in this set. Clearing it allows new requests.
    m_user_info_requests.clear();
    if (GuildCacheManager* guilds = GuildCacheManager::s_instance.get())
        guilds->ClearRequestGuild();
}

void vkrn_client::OnSetUserId(const _UserId& id) { m_cur_user.m_userId = id; }

void vkrn_client::OnLobbyConfigUpdate(const char* text)
{
    FanOut([&](KQVPlusObserver& o) { o.OnConfigUpdate(text); });
}

void vkrn_client::OnLobbyLoginRet(int result, const char* account, const _UserId& id, const char* nickname,
                                  const char* portrait, const char* deviceSerial, uint32_t value)
{
    // The record is filled in before observers are told, so they can read the new name and id from
    // their callback.
    if (result == 0) {
        m_cur_user.m_account = SafeText(account);
        m_cur_user.m_userId = id;
        m_cur_user.m_name = SafeText(nickname);
        m_cur_user.m_loginValue = value;
        SaveLoginInfoIphone(LobbySession::m_db_identity.c_str(), m_cur_user.m_userId.c_str(),
                            m_cur_user.m_secret.c_str(), m_cur_user.m_account.c_str());
        // An absent or empty serial must not overwrite a stored one.
        if (deviceSerial && *deviceSerial)
            SaveDeviceSNiPhone(deviceSerial);
        if (m_lobby) {
            m_lobby->GetFriendList();
            // The operator's game names are fetched once per run.
            if (m_game_names.empty())
                RequestGameNames();
        }
    }
    m_cur_user.SetPortraitUrl(SafeText(portrait));
    FanOut([&](KQVPlusObserver& o) { o.OnLoginRet(result); });
}

void vkrn_client::OnLobbyRegisterRet(int result, const _UserId& id, const char* secret, const char* deviceSerial)
{
    if (result != 0) {
        // A lobby that keeps refusing would keep the player waiting for ever:
        // after a few refusals in a row the game hears the lobby's code.
        if (++m_register_refusals >= kMaxRegisterRefusals) {
            LOG_W("vkrn_client::OnLobbyRegisterRet(): refused %d times, result[%d]\n", m_register_refusals, result);
            // Starts the count afresh, so a later registration gets the full number of tries.
            m_register_refusals = 0;
            FanOut([&](KQVPlusObserver& o) { o.OnLoginRet(result); });
            return;
        }
        // Below the limit the request is simply repeated; observers hear nothing of it.
        Register();
        return;
    }
    m_register_refusals = 0;
    LOG_N("vkrn_client::OnLobbyRegisterRet(): uid[%s]\n", id.c_str());
    m_cur_user.m_userId = id;
    // The id and secret must be stored before Login(), which sends them from m_cur_user.
    m_cur_user.m_secret = SafeText(secret);
    Login();
    if (deviceSerial && *deviceSerial)
        SaveDeviceSNiPhone(deviceSerial);
}

void vkrn_client::OnLobbyLogoutRet(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnLogoutRet(result); });
}

void vkrn_client::OnLobbyKickout(int code)
{
    FanOut([&](KQVPlusObserver& o) { o.OnKickout(code); });
}

// Answers at once with what is known, null for a user not cached, even when it also sends a
// request. The fresh record arrives later in OnLobbyGetUserInfoRet().
User* vkrn_client::GetUser(const _UserId& id, bool request)
{
    if (id.empty())
        return nullptr;
    // The current user is returned without a request, even when the record is stale.
    if (id == m_cur_user.m_userId)
        return &m_cur_user;
    User* user = m_user_cache._GetUser(id);
    // Asks only for a missing or stale user with no request pending, so calling this every frame
    // does not flood the lobby.
    if (request && (!user || user->NeedUpdate()) && !m_user_info_requests.count(id) && m_lobby) {
        CLGetUserInfoRequest req;
        req.m_userId = id;
        // Marked as pending only if the send worked; after a failed send the next call tries
        // again.
        if (m_lobby->SendCmd(req))
            m_user_info_requests.insert(id);
    }
    return user;
}

void vkrn_client::OnLobbyRefreshUserInfoRet(int result, uint32_t mask, const _UserId& id, uint32_t a1, uint32_t a2,
                                            uint32_t a3, uint32_t a4, const char* name, const char* portraitUrl,
                                            uint8_t gender, uint8_t stateFlags, uint32_t flowers)
{
    if (result != 0)
        return;
    bool me = id == m_cur_user.m_userId;
    // The lookup does not create records: a refresh for an unknown user is dropped.
    User* target = me ? &m_cur_user : m_user_cache._GetUser(id);
    if (!target)
        return;
    if (mask & USER_MASK_NAME)
        target->m_name = SafeText(name);
    if (mask & USER_MASK_PORTRAIT)
        target->SetPortraitUrl(portraitUrl);
    if (mask & USER_MASK_FLOWER) {
        // Observers are told before the record changes, so during the callback it still holds the
        // old amounts.
        FanOut([&](KQVPlusObserver& o) { o.OnUpdateUserCurrency(id, a1, a2, a3, flowers); });
        // The current user keeps all four amounts, other users only a3.
        if (me)
            m_cur_user.UpdateCurrency(a1, a2, a3, a4);
        else
            target->UpdateCurrency(a3);
        target->UpdateFlower(flowers);
    }
    if (mask & USER_MASK_STATE)
        target->m_state = stateFlags;
    if (mask & USER_MASK_GENDER)
        target->m_gender = gender;
    // Update() announces changes to the current user later; other users are announced right away.
    if (me)
        m_cur_user_refresh_mask |= mask;
    else
        FanOut([&](KQVPlusObserver& o) { o.OnUserInfoUpdate(id); });
}

void vkrn_client::OnLobbyGetUserInfoRet(const UserInfo_V2& info)
{
    // Lets GetUser() ask for this user again once the record has gone stale.
    m_user_info_requests.erase(info.m_userId);
    OnLobbyUpdateUserInfo(info, USER_MASK_ALL);
    FanOut([&](KQVPlusObserver& o) { o.OnUserInfoUpdate(info.m_userId); });
}

void vkrn_client::OnLobbyUpdateUserInfo(const UserInfo_V2& info, uint32_t mask)
{
    // Guild members get special treatment because their online state is taken from the cached
    // record. If that says online and the push does not, the bit is put back, while the other
    // state bits come from the push.
    if (!info.m_userId.empty() && guild_members.count(info.m_userId)) {
        if (User* cached = GetUser(info.m_userId, true)) {
            // A push never changes a guild member's online state.
            UserInfo_V2 copy = info;
            copy.m_state = (copy.m_state & ~UserInfo_V2::STATE_ONLINE) | (cached->m_state & UserInfo_V2::STATE_ONLINE);
            m_user_cache.UpdateUser(copy, mask);
            return;
        }
    }
    // Reached for users outside the guild and for members not yet cached, whose pushed state is
    // taken as it is.
    m_user_cache.UpdateUser(info, mask);
}

void vkrn_client::OnLobbyGetGuildInfoRet(const GUILD& guild)
{
    GuildCacheManager* guilds = GuildCacheManager::s_instance.get();
    // Observers are told only when the cache reports that it took the record.
    if (guilds && guilds->UpdateGuild(guild))
        FanOut([&](KQVPlusObserver& o) { o.OnGuildInfoUpdate(guild.id); });
}

void vkrn_client::OnUpdateUserInfo(const _UserId& id, uint32_t a1, uint32_t a2, uint32_t a3, const char*)
{
    if (id == m_cur_user.m_userId) {
        FanOut([&](KQVPlusObserver& o) { o.OnUpdateUserCurrency(id, a1, a2, a3, m_cur_user.m_flowers); });
        // This message has no fourth amount, so the stored one is passed back in to survive the
        // update.
        m_cur_user.UpdateCurrency(a1, a2, a3, m_cur_user.m_currency4);
        return;
    }
    User* user = m_user_cache._GetUser(id);
    if (!user)
        return;
    // As in a lobby refresh, observers run before the record takes the new amount.
    FanOut([&](KQVPlusObserver& o) { o.OnUpdateUserCurrency(id, a1, a2, a3, user->m_flowers); });
    user->UpdateCurrency(a3);
}

CachedGuild* vkrn_client::GetGuild(unsigned id)
{
    GuildCacheManager* guilds = GuildCacheManager::s_instance.get();
    return guilds ? guilds->GetGuild(id) : nullptr;
}

// Never returns null: a player without a cached guild gets a shared empty record with id 0.
GUILD* vkrn_client::GetCurUserGuild()
{
    // Handlers may write into what this returns; the shared stand-in keeps id 0.
    static GUILD s_no_guild;
    if (GUILD* g = GetGuild(m_cur_user.GetGuildId()))
        return g;
    // Reset on each call, because an earlier caller may have written a different id into the
    // record.
    s_no_guild.id = 0;
    return &s_no_guild;
}

// Null for ids outside the member list, and also for a listed member whose record is not cached
// yet; in that case the lookup requests it.
User* vkrn_client::GetCurGuildMember(const _UserId& id)
{
    if (id.empty() || !guild_members.count(id))
        return nullptr;
    return GetUser(id, true);
}

void vkrn_client::ClearGuild()
{
    // Id 0 stands for no guild; the attribute stays in the map with that value.
    m_cur_user.SetGuildId(0);
    guild_members.clear();
}

void vkrn_client::SetServerConfig(unsigned ggi, const char* version, const char* language, const char* lobbyUrl,
                                  const char* lobbyUrl2, const char* lobbyAddr, unsigned short lobbyPort,
                                  const char* dbIdentity)
{
    // Kept here and passed on to the lobby session class. Null texts become empty ones, since a
    // std::string must not be built from null.
    s_ggi = ggi;
    s_version = SafeText(version);
    s_language = SafeText(language);
    LobbySession::SetServerConfig(ggi, SafeText(version), SafeText(language), SafeText(lobbyUrl), SafeText(lobbyUrl2), SafeText(lobbyAddr),
                                  lobbyPort, SafeText(dbIdentity));
}

const char* vkrn_client::GetReefgemPlusUrl()
{
    // A client without a lobby session gets the built-in address.
    return m_lobby ? m_lobby->GetReefgemPlusUrl() : kDefaultReefgemPlusUrl;
}

const char* vkrn_client::GetNewVersion() const { return m_lobby ? m_lobby->GetNewVersion().c_str() : ""; }

const char* vkrn_client::GetDbIdentity() { return LobbySession::m_db_identity.c_str(); }

bool vkrn_client::GetRegionConfig(const char* url1, const char* url2, int ggi, const char* version,
                                  const char* language, std::vector<RegionConfigure>& regions)
{
    return vkrn::GetRegionConfig(url1, url2, ggi, version, language, regions);
}

// Queues the key and returns; Update() starts the download, and the image reaches observers
// through OnUserPortraitLoaded(). A null key becomes an empty one, which is answered with empty
// data.
bool vkrn_client::RequestUserPortraitData(const char* key)
{
    m_portraits->requests.EnqueueUniquely(SafeText(key));
    return true;
}

void vkrn_client::SaveLoginData(const char* identity, const char* account, const char* secret, const char* comment)
{
    vkrn::SaveLoginData(identity, account, secret, comment);
}

bool vkrn_client::LoadLoginData(const char* identity, std::string& userId, std::string& secret, std::string& name)
{
    return vkrn::LoadLoginData(identity, userId, secret, name);
}

void vkrn_client::DelLoginInfo(const char* identity) { vkrn::DelLoginInfo(identity); }

void vkrn_client::SaveLoginInfoForReefgemPlusLogin(const char* name, const _UserId& userId, const char* secret)
{
    // Same rule as in Start(): another player must not inherit the previous one's guild or game
    // attributes, and the test has to come before the fields are overwritten.
    if (m_cur_user.m_account != SafeText(name) || userId != m_cur_user.m_userId) {
        ClearGuild();
        m_cur_user.m_attrs.clear();
    }
    m_cur_user.m_account = SafeText(name);
    m_cur_user.m_userId = userId;
    m_cur_user.m_secret = SafeText(secret);
    // Stored under the identity that OnLobbyStartRet() and Start() load from, so a later run can
    // find this login.
    vkrn::SaveLoginData(LobbySession::m_db_identity.c_str(), userId.c_str(), SafeText(secret), SafeText(name));
}

void vkrn_client::SendUpdateGuildInfoReqest(unsigned guildId)
{
    // Without a lobby session the request is dropped silently. Otherwise the reply arrives in
    // OnLobbyGetGuildInfoRet().
    if (!m_lobby)
        return;
    CLGetGuildInfoRequest req;
    req.m_guildId = guildId;
    m_lobby->SendCmd(req);
}

} // namespace vkrn
