// The account on the game server: login, the character list, selecting a character, loading
// a map, and the packets that reposition units.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/ILobbyScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Sends the account's character requests and handles the replies, from login through the character
// list and selection to map loading and moving units. A list reply fills the aquarium, and a
// character login stores the selected guid that the map load later gives to a new hero. The
// _canPlay flag ties requests to replies: asking for the list or creating a character clears it,
// and the list, account and deletion replies set it again. Screens are told through ui::Lobby().
// The grade below stays 5 until a character list carries another.
int g_gameroomDifficultGrade = 5;
// Works once: the next accepted character list clears it and sends the sync request.
bool g_bSendSynAccountModeInfo = false;

namespace {

// Upper half of a character's guid. Deletion entries carry only the lower 32 bits, so id 7 becomes
// 0x0000480A00000007 before the fish is looked up.
constexpr uint64_t kPlayerKindHigh = 0x480AULL << 32;

// Tests that every bit of the mask is set, not that the values are equal: 0xC80A passes, 0x400A
// does not. A null unit gives false, so callers can pass a failed cast straight in.
bool IsPlayerKind(const Unit* unit)
{
    return unit && (unit->GetUInt32Value(0) & 0x480A) == 0x480A;
}

} // namespace

// ---- senders ----

void CGameSession::SendCreateCharacter(const char* name, uint8_t a, uint8_t b, uint16_t c, uint8_t d, uint8_t e,
                                       uint8_t f, uint8_t g)
{
    Send(33, name, a, b, c, d, e, f, g);
    // Stays false until a character list, account characters or deletion reply sets it again.
    _canPlay = false;
}

void CGameSession::SendReqListCharacter()
{
    // Clearing this also lets added characters in again, since HandleAccountAddCharacter ignores
    // them while it is set.
    if (Game* game = Game::getInstance())
        game->m_allReady = false;
    LOG_N("CGameSession::SendReqListCharacter\n");
    Send(37);
    _canPlay = false;
    // The wait is keyed by the request's opcode; HandleCharacterListResp reports the arrival with
    // the same 37.
    if (!ui::Lobby().StartWaitIfManaged(37, false))
        LOG_N("CGameSession::SendReqListCharacter, LGM is null.\n");
}

void CGameSession::SendActionLog(uint32_t code)
{
    Send(9, code);
}

void CGameSession::SendBuyGameModePassport(uint32_t mode)
{
    Send(139, mode);
}

void CGameSession::SendSelectCharacter(unsigned long long guid)
{
    LOG_N("CGameSession::SendSelectCharacter\n");
    // A guid of 0 selects the character held from the last login.
    Send(39, uint64_t(guid ? guid : m_characterGuid));
}

void CGameSession::SendLogoutCharacter(unsigned long long guid)
{
    Send(41, uint64_t(guid));
}

void CGameSession::SendLoadMapFinish()
{
    // Sends back the two flags that HandleCharacterLoadMap stored, with the loaded map's id;
    // without a Game all three are 0.
    Game* game = Game::getInstance();
    Send(44, uint16_t(game ? game->m_loadedMapId : 0), uint8_t(game ? game->m_mapFlagA : 0),
         uint8_t(game ? game->m_mapFlagB : 0));
}

void CGameSession::SendGetOtherAccountCharacters(const _UserId& user, int value)
{
    LOG_N("CGameSession::SendGetOtherAccountCharacters\n");
    Send(130, user, int32_t(value));
    // HandleGetAccountCharacters reports its arrival under this same number, 130.
    if (!ui::Lobby().StartWaitIfManaged(130, false))
        LOG_N("CGameSession::SendGetOtherAccountCharacters, LGM is null.\n");
}

// ---- account login ----

void CGameSession::HandleHelloClient(INetPacket& p)
{
    // Both values are read and dropped; the greeting changes no state.
    std::string text;
    uint32_t value = 0;
    p >> text >> value;
}

void CGameSession::HandleLoginResp(INetPacket& p)
{
    // Stays 0 when the reply is too short to hold a result, and so takes the failure path, since
    // only 16385 passes.
    int32_t result = 0;
    // A reply without its result is no success.
    if (p.Remaining() < 4 || (p >> result, result != 16385)) {
        WebLog(WEBLOG_GS_LOGIN, result, "", 0);
        ui::Lobby().ShowInterruption(ui::Interruption::JoinRoomFailed);
        ui::Lobby().EndAllWaits();
        return;
    }
    int32_t level = 0;
    p >> level;
    LOG_I("CGameSession::HandleLoginResp: level:%d\n", level);
    WebLog(WEBLOG_GS_LOGIN, 0, "", 0);
    ui::Lobby().LoginQueueOver();
}

void CGameSession::HandleLoginQueueUpdate(INetPacket& p)
{
    int32_t position = 0, second = 0;
    p >> position >> second;
    ui::Lobby().LoginQueueChanged(static_cast<unsigned>(position), static_cast<unsigned>(second));
}

void CGameSession::HandleLogoutResp(INetPacket&)
{
    // A logout reply counts only while a logout is pending.
    if (Game* game = Game::getInstance(); game && game->m_logoutPending)
        game->SetLogout();
}

// ---- characters ----

void CGameSession::HandleCharacterListResp(INetPacket& p)
{
    LOG_N("CGameSession::HandleCharacterListResp");
    Game* game = Game::getInstance();
    // Without a current user the list is dropped unread, and _canPlay keeps its value.
    if (!game || !game->GetCurUser()) {
        LOG_N("CGameSession::HandleCharacterListResp, user is null.");
        return;
    }
    // Account data held for a different user is reset. For the same user it is kept, and only the
    // daily quests and marriage data are asked for again.
    if (game->m_accountDataUserId != m_client.GetCurUser().m_userId) {
        game->ResetDependAccountData();
    } else {
        SendGetDailyQuest(false);
        ui::Lobby().ClearMarriageRequests();
        SendGetMarriageInfo();
        SendGetAccountMarriageConfig();
    }
    if (g_bSendSynAccountModeInfo) {
        // Cleared before sending, so later lists do not repeat the sync.
        g_bSendSynAccountModeInfo = false;
        SendSyncAccountSpecialConfig(true);
        game->m_userPower.costsPower = 0;
    }
    ui::Lobby().CharactersArrived(37);
    Aquarium* aquarium = Aquarium::s_instance.get();
    if (aquarium) {
        // The fish are built from the packet first, because the difficulty grade is read from what
        // remains after them.
        aquarium->InitAquariumFromCreatePacket(p);
        aquarium->InitAquarium();
        ui::Lobby().AquariumShown();
    }
    _canPlay = true;
    // The grade is a trailing int, read only if at least four bytes are left; otherwise the
    // earlier value stays.
    if (p.Remaining() > 3)
        p >> g_gameroomDifficultGrade;
    if (aquarium) {
        // The selection comes after the fish have been created, as it picks among them.
        aquarium->AutoSelectFish();
        aquarium->m_visiting = false;
    }
}

void CGameSession::HandleGetAccountCharacters(INetPacket& p)
{
    ui::Lobby().CharactersArrived(130);
    Aquarium* aquarium = Aquarium::s_instance.get();
    // The length tells the form of the reply: two bytes or more hold an owner and the fish, a
    // single byte is a flag, and an empty body only ends in _canPlay being set.
    if (p.Remaining() >= 2) {
        _UserId owner;
        p >> owner;
        // Another user's list opens that aquarium as a visit, marked before the fish are built;
        // the account's own list ends any visit.
        if (owner != m_client.GetCurUser().m_userId) {
            if (aquarium)
                aquarium->m_visiting = true;
            ui::Lobby().VisitOtherAquarium();
            if (aquarium)
                aquarium->InitAquariumFromCreatePacket(p);
            _canPlay = true;
            return;
        }
        if (aquarium) {
            aquarium->m_visiting = false;
            aquarium->InitAquariumFromCreatePacket(p);
        }
    } else if (p.Remaining() == 1) {
        uint8_t flag = 0;
        p >> flag;
        // A zero flag is answered with a notice in place of a list.
        if (!flag)
            sessionui::ShowNotice(CStringManager::GetString(1081));
    }
    _canPlay = true;
}

void CGameSession::HandleCharacterDelete(INetPacket& p)
{
    if (!ui::Lobby().HasLobbyScreens())
        return;
    int32_t result = 0, count = 0;
    p >> result >> count;
    // Each entry is five bytes.
    const int32_t cap = static_cast<int32_t>(std::min<uint32_t>(p.Remaining() / 5, 1024));
    // A count that is negative or beyond what the body holds becomes the cap: with 23 bytes left,
    // 23 / 5 gives 4 entries, whether -1 or 900 was announced.
    if (count < 0 || count > cap) {
        LOG_E("character deletion: %d entries announced, %d read", count, cap);
        count = cap;
    }
    std::vector<uint32_t> deleted;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint8_t gone = 0;
        p >> id >> gone;
        // Entries whose flag is 0 were not deleted and are left alone; the others lose their
        // strengthen info at once, before the result is looked at.
        if (!gone)
            continue;
        deleted.push_back(id);
        if (Game* game = Game::getInstance())
            game->RemoveStrengthenInfo(id);
    }
    // The wait ends and play is allowed again before the result is tested, so a refused deletion
    // does not leave the screen waiting.
    sessionui::EndWait(36);
    _canPlay = true;
    if (result != 20482 || count == 0)
        return;
    Aquarium* aquarium = Aquarium::s_instance.get();
    // The fish go first, so the reselection picks among the remaining ones.
    if (aquarium)
        for (uint32_t id : deleted)
            aquarium->RemoveFish(id | kPlayerKindHigh);
    // The selected guid is compared by its lower half, the only part the reply carries. If it was
    // deleted, the first remaining fish takes its place, or 0 without an aquarium.
    for (uint32_t id : deleted)
        if (id == static_cast<uint32_t>(m_characterGuid))
            m_characterGuid = aquarium ? aquarium->GetFirstFish() : 0;
    // The screens get both the number of entries read and the number really deleted.
    ui::Lobby().CharactersDeleted(count, static_cast<int>(deleted.size()));
}

void CGameSession::HandleAccountCharacterAppearence(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    Unit* unit = ObjectMgr::FindUnit(guid);
    auto* player = dynamic_cast<Player*>(unit);
    if (!player)
        return;
    // Kept so that the player stands where it did once the packet is loaded and the model rebuilt.
    const auto position = player->GetPosition();
    player->SetGUID(guid);
    player->LoadFromCharacterListPacket(p);
    player->ReloadPlayerModel(player->AppearanceModel(), -1, false);
    // The lobby may show this character through a separate Player object, which then needs the
    // same look. When it is the same object there is nothing to copy.
    if (Player* fish = ui::Lobby().ViewFish(guid); fish && fish != player) {
        fish->CopyAppearenceFromOther(player);
        fish->ReloadPlayerModel(fish->AppearanceModel(), -1, false);
    }
    player->SetPosition(position);
    if (Aquarium::s_instance)
        ui::Lobby().CharacterAppearanceChanged(guid);
}

void CGameSession::HandleAccountAddCharacter(INetPacket& p)
{
    Aquarium* aquarium = Aquarium::s_instance.get();
    Game* game = Game::getInstance();
    // Additions are ignored without an aquarium to hold them, or once m_allReady is set.
    if (!aquarium || (game && game->m_allReady))
        return;
    int32_t count = 0;
    p >> count;
    PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
    // Stops at the first fish that cannot be created, since the next one's start in the packet
    // would be unknown, and after 1024 at most. A negative count adds none.
    for (int32_t i = 0; i < count && i < 1024; ++i)
        if (!aquarium->CreateFishFromPacket(p, ground))
            break;
}

void CGameSession::HandleCharacterLoginResp(INetPacket& p)
{
    int32_t result = 0;
    p >> result;
    LOG_N("CGameSession::HandleCharacterLoginResp, ret[%d]", result);
    // This code is neither success nor failure: it is logged, and the selected guid and the
    // screens stay unchanged.
    if (result == 16392) {
        LOG_I("\t\t!!!RECONNECT MSG: RECEIVE LoginResp QUEUE");
        return;
    }
    if (result != 16385) {
        WebLog(WEBLOG_CHARACTER_LOGIN, result, "", 0);
        ui::Lobby().ShowInterruption(ui::Interruption::JoinRoomFailed);
        return;
    }
    Game* game = Game::getInstance();
    // The guid is read only after a successful result, so a refusal keeps the earlier selection.
    p >> m_characterGuid;
    // The hero selected again to stay in the room after a match: the exit, still under way, enters
    // the waiting room once the match is unloaded, so no ready check goes out before.
    if (game && !game->m_bReturnToRoom)
        game->EnterWaitingRoom(false);
    WebLog(WEBLOG_CHARACTER_LOGIN, 0, "", 0);
}

void CGameSession::HandleCharacterLogoutResp(INetPacket&)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    if (game->m_characterLogout)
        game->SetLogoutCharacter();
    // A hero returning from a match to the room it played in is selected again to stay there.
    if (game->m_bStayInRoom) {
        // Cleared before the selection is sent, so one stay in the room leads to one selection.
        game->m_bStayInRoom = false;
        SendSelectCharacter(m_characterGuid);
    }
}

// ---- maps ----

void CGameSession::HandleCharacterLoadMap(INetPacket& p)
{
    // A map load is only obeyed inside a game room.
    if (!m_gameRoom.m_roomId)
        return;
    uint16_t mapId = 0;
    float x = 0, y = 0, z = 0;
    uint8_t flagA = 0, flagB = 0;
    p >> mapId >> x >> y >> z;
    // The two flags are optional; a body that ends after the position leaves them 0.
    if (p.Remaining())
        p >> flagA >> flagB;
    Game* game = Game::getInstance();
    if (game) {
        game->m_mapFlagA = flagA != 0;
        game->m_mapFlagB = flagB != 0;
        // With a room entered through matching, it sends the player back to the aquarium after the match.
        game->m_bMapLoadFlag = flagA != 0;
        // The old world is unloaded before the new hero is made.
        game->UnloadCurrentWorld();
    }
    ui::Lobby().MapLoadStarted();
    auto hero = std::make_unique<Hero>(0xC80A);
    hero->SetPosition(x, y, z);
    hero->SetGUID(m_characterGuid);
    hero->SetActive(true);
    // Ownership moves to the session here, so the local pointer is empty afterwards and the code
    // below goes through m_hero. The hero has its guid and position before EnterGame is called.
    SetHero(std::move(hero));
    if (game)
        game->EnterGame(m_characterGuid);
    CTableCache<MapInfo>* maps = DatabaseMgr::GetTable<MapInfo>();
    const MapInfo* row = maps ? maps->GetEntry(mapId) : nullptr;
    if (!game)
        return;
    const CStateMachine* states = game->GetStateMachine();
    const GameState* state = states ? states->GetCurrentState() : nullptr;
    // With the state in substate 5 and the hero's map id equal to the one received, the finish
    // message goes out at once and the world is not set up again.
    if (state && state->GetSubstate() == 5 && m_hero->m_mapId == mapId) {
        SendLoadMapFinish();
        return;
    }
    // A missing row is only logged: loading goes on with an empty world name.
    if (!row)
        LOG_W("load map: map %u is not in the map table", (unsigned)mapId);
    game->m_curMapId = mapId;
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        game->m_zoneText = zones->GetCurTopZoneNameFromMap(mapId, 0, 0);
    // Column 10 names the world file; column 9 is not the client's.
    game->m_worldName = row ? row->c9_10[1] : std::string();
    game->m_startPos = {x, y, z};
    m_hero->PreTeleport();
    m_hero->m_mapId = mapId;
    // Comes last, so that the restarted substate finds the map id, world name and start position
    // already set.
    game->RestartSubstate();
}

void CGameSession::HandleCharacterEnterMapResp(INetPacket& p)
{
    uint64_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0, d = 0, e = 0;
    // The body is read past; the reply's arrival alone marks the hero as in the map.
    p >> a >> b >> c >> d >> e;
    m_inMap = true;
    ui::Lobby().MapEntered();
}

void CGameSession::HandleCharacterLeaveMapResp(INetPacket& p)
{
    uint64_t a = 0;
    uint32_t b = 0;
    p >> a >> b;
    if (Game* game = Game::getInstance())
        game->m_mapLeft = true;
    // The objects go before the screens are told that the map was left.
    if (ObjectServer* server = ObjectServer::s_instance.get())
        server->DeleteAllObjects();
    ui::Lobby().MapLeft();
}

// ---- units ----

void CGameSession::HandleTeleport(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t dropped = 0;
    float x = 0, y = 0, z = 0, rotation = 0;
    p >> guid >> dropped >> x >> y >> z >> rotation;
    auto* player = dynamic_cast<Player*>(ObjectServer::FindUnit(guid));
    // Covers both a unit that was not found and one that is no Player, as the cast gives null for
    // either.
    if (!IsPlayerKind(player))
        return;
    // PreTeleport comes before the move and SetUnitTeleported after it; rotation and position are
    // set between the two.
    player->PreTeleport();
    player->SetRotateY(rotation);
    player->SetPosition(x, y, z);
    // Only the session's own hero moves the Game's start position.
    if (player == m_hero.get())
        if (Game* game = Game::getInstance())
            game->m_startPos = {x, y, z};
    player->SetUnitTeleported();
    player->SetVisible(true);
}

void CGameSession::HandleSpellTeleport(INetPacket& p)
{
    uint64_t guid = 0;
    float x = 0, y = 0, z = 0, angle = 0;
    p >> guid >> x >> y >> z >> angle;
    Unit* unit = ObjectMgr::FindUnit(guid);
    if (!unit)
        return;
    // The factors turn radians into degrees and back, so their product is about 1 and the angle
    // stays in radians. Angle 0 faces along +z, (0, 0, 1); an angle of pi/2 faces about (-1, 0,
    // 0).
    const double a = angle * 57.29578 * 0.017453292519943295;
    unit->SetDirectionAtOnce({static_cast<float>(-std::sin(a)), 0.f, static_cast<float>(std::cos(a))});
    unit->SetPosition(x, y, z);
    // Needs the new position, so it follows SetPosition.
    unit->LandOnGround();
    if (unit == m_hero.get())
        if (Game* game = Game::getInstance())
            game->m_startPos = {x, y, z};
}

void CGameSession::HandleSpellCharge(INetPacket& p)
{
    uint64_t caster = 0, target = 0;
    uint8_t dropped = 0;
    p >> caster >> target >> dropped;
    // Both units must be found; otherwise the charge is ignored. The goal is the target's position
    // at this moment, passed along with its guid.
    Unit* from = ObjectMgr::FindUnit(caster);
    Unit* to = ObjectMgr::FindUnit(target);
    // The caster runs at the target (the server gives no speed).
    if (from && to)
        from->SetForceMoveToPosition(to->GetPosition(), 0, target);
}

void CGameSession::HandlePlayerRevive(INetPacket& p)
{
    uint64_t guid = 0;
    float x = 0, y = 0, z = 0;
    uint32_t dir[3] = {};
    int32_t values[4] = {};
    p >> guid >> x >> y >> z >> dir[0] >> dir[1] >> dir[2];
    for (int32_t& v : values)
        p >> v;
    Unit* unit = ObjectServer::FindUnit(guid);
    if (!unit)
        return;
    // The values go to these fields in packet order, and index 9 is left out: the third value
    // lands in 10 and the fourth in 11.
    const size_t indexes[4] = {7, 8, 10, 11};
    for (int i = 0; i < 4; ++i)
        unit->SetU32Value(indexes[i], static_cast<uint32_t>(values[i]));
    float fdir[3];
    // The direction was read as raw words whose bits are floats, so they are copied and not
    // converted: 0x3F800000 becomes 1.0, where a cast would give 1065353216.
    std::memcpy(fdir, dir, sizeof fdir);
    unit->SetDirectionAtOnce({fdir[0], fdir[1], fdir[2]});
    unit->SetPosition(x, y, z);
    // Called last, when the unit already has its new values, direction and position.
    unit->OnRevive();
}

void CGameSession::HandlePlayerAttributeRespon(INetPacket& p)
{
    // Without a hero there is nothing to load the stats into, and the packet is dropped.
    if (m_hero)
        m_hero->LoadFromCharacterStatsPacket(p);
}
