/*
 * Runs the client's side of a game-server session. InitSession starts m_client and sets m_started,
 * without which Update does not drive that client. Packets given to OnHandlePlayPacket go through
 * HandlePacket to the member function registered for their opcode, and packets going out pass
 * SendGamePacket, which reports whether the client took them. The session also owns the hero,
 * looks up names and members in its rooms, and passes kicks, errors and warnings on to the match
 * screens or to Game.
 */
#include "Game/Network/CGameSession.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"

#include "Common/profile/ErrorMessage.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"
#include "Game/game/Game.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"
#include "vkrn_client/GameServerSession.h"

kqv::string_t<32> s_selected_lobby("gold");
bool _canPlay = false;

namespace {

// Kicks after which a player in a match stays in it.
bool IsMatchKeepingKick(int code)
{
    // HandleKicked also lists both codes among those it logs, so such a kick is logged even when
    // the player stays.
    return code == 0x3105 || code == 0x3107;
}

} // namespace

CGameSession::CGameSession()
{
    // HandlePacket finds its handlers through this table, so it must be filled before the first
    // packet arrives.
    InitPacketHandlerTable();
}

CGameSession::~CGameSession()
{
    // A destructor's body runs before the members are destroyed, so the hero goes while the rest
    // of the session still exists.
    ReleaseHero();
}

int CGameSession::OnHandlePlayPacket(INetPacket& p)
{
    HandlePacket(&p);
    return 0;
}

int CGameSession::HandlePacket(INetPacket* p)
{
    // A null packet, an opcode without a handler and a handled packet all return 1, so the result
    // tells the caller nothing.
    if (!p)
        return 1;
    if (PacketHandler handler = GetHandler(p->GetOpcode()))
        (this->*handler)(*p);
    return 1;
}

void CGameSession::StartSession(const char* account, const _UserId& userId, const char* password, bool useGivenLogin)
{
    InitSession(account, userId, password, useGivenLogin);
    if (Game* game = Game::getInstance())
        game->m_roomRequest = false;
}

int CGameSession::InitSession(const char* account, const _UserId& userId, const char* password, bool useGivenLogin)
{
    LOG_N("LG::CGameSession::InitSession\n");
    m_client.Start(Game::GetDeviceToken(), account ? account : "", userId, password ? password : "", "", 0, true,
                   useGivenLogin);
    m_started = true;
    m_stores.clear();
    return 1;
}

int CGameSession::Update(int)
{
    // A match's server is never quiet for long: its silence there is a lost connection.
    if (vkrn::GameServerSession* gs = m_client.GetGameServerSession())
        gs->SetSilenceBound(InMatch() ? kMatchSilenceMs : 0);
    if (m_started)
        m_client.Update();
    return 1;
}

bool CGameSession::InMatch()
{
    Game* game = Game::getInstance();
    CStateMachine* machine = game ? game->GetStateMachine() : nullptr;
    const GameState* state = machine ? machine->GetCurrentState() : nullptr;
    return state && state->IsMatchState();
}

bool CGameSession::SendGamePacket(const INetPacket& p)
{
    // The tap runs before the send, so it also sees packets that are then refused.
    if (m_sendTap)
        m_sendTap(p);
    if (m_client.SendPlayPacket(p))
        return true;
    LOG_N("game packet 0x%.4X not sent: no game-server room", unsigned(p.GetOpcode()));
    return false;
}

bool CGameSession::InGameServerRoom() const
{
    const vkrn::GameServerSession* gs = m_client.GetGameServerSession();
    return gs && gs->GetGSState() == vkrn::GameServerSession::GS_IN_ROOM;
}

void CGameSession::ReleaseHero()
{
    SetHero(nullptr);
}

// Takes ownership. The move assignment destroys the hero held until now, so raw pointers to that
// one are dead after the call.
void CGameSession::SetHero(std::unique_ptr<Hero> hero)
{
    // The session owns its hero; the registries forget one as it goes.
    m_hero = std::move(hero);
}

// The player stays only if the code is a match-keeping one and m_inMap survived. With 0x3105 and a
// hero present the handler returns early; with 0x3105 and no hero, m_inMap is cleared first and
// the notice follows.
void CGameSession::HandleKicked(INetPacket& p)
{
    int32_t code = 0;
    p >> code;
    if (!ObjectMgr::FindHero())
        m_inMap = false;
    if (!IsMatchKeepingKick(code))
        m_inMap = false;
    // 0x3103 is not in this list: it brings the notice below but no log entry.
    if (code == 0x3102 || code == 0x3104 || code == 0x3105 || code == 0x3106 || code == 0x3107)
        WebLog(WEBLOG_KICK, code, "", 0);
    if (IsMatchKeepingKick(code) && m_inMap)
        return;
    const bool otherDevice = code == 0x3103;
    // Without a menu to tell, the notice waits for the lobby and the player is logged out.
    if (!ui::Match().PlayerKicked(otherDevice))
        if (Game* game = Game::getInstance())
            game->SetLogout();
}

void CGameSession::HandleGError(INetPacket& p)
{
    int32_t code = 0;
    p >> code;
    ui::Match().ErrorReported(GetErrorMessage(code));
}

void CGameSession::HandleServerInfo(INetPacket& p)
{
    std::string text;
    uint8_t first = 0, second = 0;
    p >> text >> first >> second;
    if (Game* game = Game::getInstance())
        game->SetWarning(text.c_str(), first != 0, second != 0);
}

void CGameSession::SendGameControlModeConfig(int mode)
{
    Send(187, int32_t(mode));
}

void CGameSession::SendCompleteNewbieQuest(const _UserId&, unsigned questId)
{
    switch (questId) {
    case 613: case 629: case 754: case 862: case 863:
        return;
    default:
        Send(103, uint32_t(questId));
    }
}

void CGameSession::SendModifyVisitConfig(int visitSetting)
{
    Send(147, int32_t(visitSetting));
}

void CGameSession::SendGetDailyQuest(bool fullList)
{
    // The two forms differ in length: a single byte 1, or two zero bytes.
    if (fullList)
        Send(104, uint8_t(1));
    else
        Send(104, uint8_t(0), uint8_t(0));
}

void CGameSession::SendAccountNewbieRewardPackageRequest(int index)
{
    Send(218, int32_t(index));
}

void CGameSession::SendGetMarriageInfo()
{
    Send(200);
}

void CGameSession::SendGetAccountMarriageConfig()
{
    Send(216);
}

void CGameSession::SendGetAccountProfile()
{
    Send(119, uint8_t(1));
}

void CGameSession::SendGetAccountItems(const _UserId& user)
{
    Send(86, user);
}

void CGameSession::SendEnhanceCharacterAttr(bool all, unsigned characterId, unsigned attrId, unsigned value1,
                                            unsigned value2)
{
    Send(196, uint8_t(all ? 1 : 0), uint32_t(characterId), uint32_t(attrId), uint32_t(value1), uint32_t(value2));
}

void CGameSession::SendGetModeAchievementLockList()
{
    Send(246);
}

const char* CGameSession::GetUserNameByUid(const _UserId& id)
{
    const vkrn::User* user = m_client.GetUser(id, true);
    // The returned pointer refers to this one buffer, so the next call overwrites the name. Copy
    // it before asking for a second one; an unknown user gives an empty string.
    m_nameBuffer = user ? user->GetName() : "";
    return m_nameBuffer.c_str();
}

const _UserId& CGameSession::GetUserUidByIndex(int index) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const _UserId kNone;
    if (index < 0 || static_cast<size_t>(index) >= m_gameRoom.m_users.size())
        return kNone;
    return m_gameRoom.m_users[static_cast<size_t>(index)]->m_userId;
}

bool CGameSession::GetGameRoomUserVip(int room, const _UserId& user, int& vip) const
{
    // Room 0 is the aquarium room and 1 the game room. On false, vip is left untouched.
    if (room < 0 || room > 1)
        return false;
    const GameRoomUser* member = (room == 0 ? m_aquariumRoom : m_gameRoom).GetGameRoomUser(user);
    if (!member)
        return false;
    vip = member->m_vipLevel;
    return true;
}

void SaveInAppPurchaseTransaction(const char* transactionId)
{
    if (!transactionId || !*transactionId)
        return;
    // The transaction id itself is the setting's key. DidInAppPurchaseTransactionSubmit goes by
    // whether the key can be read and ignores the value.
    ui::Match().KeepDeviceSetting(transactionId, "1");
}

bool DidInAppPurchaseTransactionSubmit(const char* transactionId)
{
    if (!transactionId || !*transactionId)
        return false;
    char value[100];
    return ui::Match().DeviceSetting(transactionId, value, sizeof value);
}
