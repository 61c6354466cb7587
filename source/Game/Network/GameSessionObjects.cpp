// The objects of a match as the server makes, changes and removes them: creates routed by the
// GUID's kind, removal, status and value updates, scene-object states, and the experience,
// money and items the current user gains.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/CCheatParser.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

// Keeps the client's objects in step with the server during a match. The upper 32 bits of a GUID
// give its kind, which routes creates, removals and value updates to the ObjectServer's units, its
// ethereal objects or the hero's item storage. Experience, money and item counts go to
// GameRoomUser records instead. Lookup helpers return null when a registry, Game or hero is
// absent, and the handlers then skip that work. This flag is raised when money for the current
// user or the watched hero arrives after the match is over.
bool g_bRefreshExpValue = false;

namespace {

uint32_t ObjectKindOf(uint64_t guid)
{
    return uint32_t(guid >> 32);
}

bool IsUnitGuid(uint64_t guid)
{
    // Both bits of 0xA must be set: kind 0x80A passes, kind 0x8 does not.
    return (ObjectKindOf(guid) & 0xA) == 0xA;
}

bool IsGameUnitGuid(uint64_t guid)
{
    // Asks for bit 0x800 on top of the unit bits, so every GUID accepted here also passes
    // IsUnitGuid.
    return (ObjectKindOf(guid) & 0x80A) == 0x80A;
}

// The registry's unit of a unit-kind GUID, else null.
Unit* ServerUnitOf(uint64_t guid)
{
    return IsUnitGuid(guid) ? ObjectServer::FindUnit(guid) : nullptr;
}

Game* CurrentGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

GameRoomUser* CurrentRoomUser()
{
    Game* game = CurrentGame();
    return game ? game->GetCurUser() : nullptr;
}

bool MatchIsOver()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    PlayGround* ground = server ? server->GetPlayGround() : nullptr;
    // Without a registry or a playground the match does not count as over.
    return ground && ground->m_gameOver;
}

// The item storage of the session's hero, or null.
ItemStorage* HeroItemStorage(const CGameSession& session)
{
    Hero* hero = session.GetHero();
    return hero ? hero->GetItemStorage() : nullptr;
}

// An item object (kind 4) filed in the hero's storage at its own slot.
void CreateHeroItem(const CGameSession& session, uint64_t guid, INetPacket& p)
{
    ItemStorage* storage = HeroItemStorage(session);
    // With no storage to file it in, the item is not even created, so nothing has to be freed.
    Item* item = storage ? ItemStorage::CreateItemByPacket(p) : nullptr;
    if (!item)
        return;
    // Set before filing, because the storage is searched by GUID.
    item->SetGUID(guid);
    // A create of a stored GUID replaces that item, so no GUID is held twice.
    if (storage->GetItemByGuid(guid))
        storage->RemoveItemByGuid(guid);
    storage->AddItemToSlot(item, item->m_slot);
    // The hero cannot be null here, since the storage came from it.
    session.GetHero()->SynchroBagItems();
}

} // namespace

void CGameSession::HandleObjectCreate(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    ObjectServer* server = ObjectServer::s_instance.get();
    if (!server)
        return;
    // Units are recognised by their bits, the other two kinds by an exact match. The rest of the
    // packet is read by whichever branch takes it.
    if (IsUnitGuid(guid))
        server->SpawnUnit(guid, p, false);
    else if (ObjectKindOf(guid) == KIND_ETHEREAL)
        server->SpawnEtherealObject(guid, p);
    else if (ObjectKindOf(guid) == KIND_ITEM)
        CreateHeroItem(*this, guid, p);
    // Checked after the spawn, so that the hero's unit can already be found by OnHeroCreated. A
    // GUID of 0 is excluded, or it would match a hero GUID that is still 0.
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (guid && objects && guid == objects->GetHeroGuid())
        OnHeroCreated();
}

void CGameSession::HandleObjectRevive(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    if (Unit* unit = ObjectServer::FindUnit(guid))
        unit->OnRevive();
}

void CGameSession::HandleUpdateObjectStatus(INetPacket& p)
{
    if (ObjectServer* server = ObjectServer::s_instance.get())
        server->UpdateObjectStatus(p);
}

void CGameSession::HandleChangeFaction(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t faction = 0;
    p >> guid >> faction;
    if (Unit* unit = ServerUnitOf(guid)) {
        unit->m_faction = faction;
        // Follows the assignment so that the view is refreshed for the new faction.
        unit->RefreshViewState();
    }
}

void CGameSession::HandleObjectRemove(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    ObjectServer* server = ObjectServer::s_instance.get();
    if (!server)
        return;
    if (IsUnitGuid(guid))
        server->DeleteCreature(guid);
    else if (ObjectKindOf(guid) == KIND_ETHEREAL)
        server->DeleteEtherealObject(guid);
    else if (ItemStorage* storage = ObjectKindOf(guid) == KIND_ITEM ? HeroItemStorage(*this) : nullptr) {
        // The bag is synchronized after the removal, as it is after a create, so it does not go on
        // showing the removed item.
        storage->RemoveItemByGuid(guid);
        m_hero->SynchroBagItems();
    }
}

void CGameSession::HandleObjectDisappear(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    if (Unit* unit = ServerUnitOf(guid)) {
        // The unit is hidden and marked but not deleted here; HandleObjectRemove does the
        // deleting.
        unit->Disappear();
        unit->m_bDisappear = true;
    }
}

void CGameSession::HandleObjectValueUpdate(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    // Only the GUID has been read so far; the unit or item takes its changed values from the rest
    // of the packet.
    if (Unit* unit = ServerUnitOf(guid))
        unit->LoadUpdateValueFromPacket(p);
    else if (ItemStorage* storage = ObjectKindOf(guid) == KIND_ITEM ? HeroItemStorage(*this) : nullptr)
        if (Item* item = storage->GetItemByGuid(guid))
            item->LoadUpdateValueFromPacket(p);
}


void CGameSession::HandleSOUpdateState(INetPacket& p)
{
    uint64_t guid = 0;
    int32_t state = 0;
    uint8_t reloadPhysics = 0, physicsOn = 0;
    p >> guid >> state >> reloadPhysics >> physicsOn;
    ObjectServer* server = ObjectServer::s_instance.get();
    SceneObject* object = server && IsGameUnitGuid(guid) ? server->GetSceneObject(guid) : nullptr;
    if (!object)
        return;
    // A repeated state does not restart the animation. State 1 opens and lower values close, while
    // 2 and above change nothing here, though the physics part below still runs.
    if (state != object->m_soState && state <= 1) {
        object->m_soState = state;
        if (state == 1)
            object->PlayStateAnims("opening", "opened");
        else
            object->PlayStateAnims("closing", "closed");
        object->UpdateAnim(10);
    }
    // physicsOn counts only together with reloadPhysics: 1 and 0 leave the object unregistered, 0
    // and 1 leave it as it was.
    if (reloadPhysics) {
        object->m_physicsRegistered = false;
        if (physicsOn)
            object->m_physicsRegistered = true;
    }
}

void CGameSession::HandleGetExp(INetPacket& p)
{
    uint32_t exp = 0;
    uint8_t ignored = 0;
    p >> exp >> ignored;
    if (GameRoomUser* user = CurrentRoomUser())
        user->m_exp = int32_t(exp);
}

void CGameSession::HandlePlayerGetMoney(INetPacket& p)
{
    _UserId id;
    uint32_t kind = 0, amount = 0;
    p >> id >> kind >> amount;
    // The gain floats over the match; once it is over nothing shows it.
    if (Draw2dMsgMgr* messages = Draw2dMsgMgr::s_instance.get(); messages && !MatchIsOver()) {
        // The pack is not deleted here; the pointer is left with the message manager.
        auto* pack = new ItemMsgPacket();
        pack->kind = kind;
        pack->value = amount;
        messages->AddMsgPack(pack, false);
    }
    GameRoomUser* member = m_gameRoom.GetGameRoomUser(id);
    if (member)
        member->m_moneyByte = uint8_t(amount);
    GameRoomUser* user = CurrentRoomUser();
    if (!user)
        return;
    const bool observer = IsGameObserver();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // A player takes only money sent for their own id. An observer takes that of the member whose
    // GUID has the focus, and it is written to the observer's own record.
    const bool own = !observer && id == user->m_userId;
    const bool watched = observer && member && objects && member->m_guid == objects->GetFocusHeroGuid();
    if (!own && !watched)
        return;
    user->m_money = int32_t(amount);
    if (MatchIsOver())
        g_bRefreshExpValue = true;
}

void CGameSession::HandlePlayerGetItem(INetPacket& p)
{
    uint32_t first = 0, second = 0;
    p >> first >> second;
    if (GameRoomUser* user = CurrentRoomUser()) {
        user->m_itemCount1 = int32_t(first);
        user->m_itemCount2 = int32_t(second);
    }
}

void CGameSession::HandleRequestCreatureQuestStatus(INetPacket& p)
{
    uint8_t count = 0;
    p >> count;
    // An entry takes 12 bytes, 8 for the GUID and 4 for the status. A count of 3 with 24 bytes
    // left therefore handles two entries and stops.
    for (unsigned i = 0; i < count && p.Remaining() >= 12; ++i) {
        uint64_t guid = 0;
        uint32_t status = 0;
        p >> guid >> status;
        // Only creatures show a giver's head icon.
        if (auto* npc = dynamic_cast<NPC*>(ServerUnitOf(guid)))
            npc->SetGiverStatus(QuestStatus(status));
    }
}

void CGameSession::HandleDisableNPC(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t reason = 0;
    p >> guid >> reason;
    Unit* unit = ServerUnitOf(guid);
    if (!unit)
        return;
    unit->DisableMe(reason);
    // A clear lowest bit asks the server for the unit's quest status again: reason 2 does, reason
    // 3 does not.
    if (!(reason & 1))
        SendRequestObjectQuestStatus(unit);
}

void CGameSession::HandleServerConfiguration(INetPacket& p)
{
    uint8_t cheat = 0;
    p >> cheat;
    // Once on, a later configuration never turns it off.
    if (cheat)
        s_cheatEnable = true;
}
