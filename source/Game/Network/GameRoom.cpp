/*
 * Keeps the member records of a game room and the item records each member owns. AddUser and
 * RemoveUser change the member list and then tell the match UI, while Reset empties the room
 * without notifying it. The local player's record is shared with Game as its current user, so the
 * room marks it in m_self and leaves it alive when it deletes other members. The item comparison,
 * counting and release code works on the records hanging from one member.
 */
#include "Game/Network/GameRoom.h"
#include "Game/Network/FriendLists.h"
#include "Game/game/entities/Actors/ObjectMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "vkrn_client/User.h"

#include <algorithm>

namespace {

const ItemPrototype* ProtoOf(const GameRoomUserItem* r)
{
    return r && r->m_item ? r->m_item->GetProto() : nullptr;
}

// Ranks for the parts of the item order: equipment slot class (not equipment first).
int SlotClass(const ItemPrototype* proto)
{
    // An item without a prototype ranks with equipment, so it skips the kind columns and is
    // ordered by object id alone.
    if (!proto)
        return 1;
    const unsigned slot = ItemPrototype::GetValidEquipSlotByType(proto->c4_13[7]);
    // The slot arrives unsigned, so the cast exposes a negative result: 0xFFFFFFFF becomes -1 and
    // yields class 0.
    return static_cast<int>(slot) < 0 ? 0 : 1;
}

uint64_t GuidOf(const GameRoomUserItem* r)
{
    // Unlike ProtoOf this does not accept a null record; the comparison calls it only after
    // sorting out missing ones.
    return r->m_item ? r->m_item->GetGUID() : 0;
}

} // namespace

void RefreshFriendLists()
{
    ui::Match().FriendListsChanged();
}

GameRoomUserItem::~GameRoomUserItem()
{
    // The record owns its item, so deleting a record also ends the item it points to.
    delete m_item;
    m_count = 0;
}

// Missing records and records without an item go last; the rest by slot class, then for
// two non-equipment items by the rows' kind columns, then the larger object id first.
bool GameRoomUserItem::operator()(const GameRoomUserItem* a, const GameRoomUserItem* b) const
{
    const bool aMissing = !a || !a->m_item;
    const bool bMissing = !b || !b->m_item;
    // Two missing records give false both ways, which makes them equivalent, as a sort's strict
    // weak ordering requires.
    if (aMissing || bMissing)
        return !aMissing && bMissing;
    const ItemPrototype* pa = ProtoOf(a);
    const ItemPrototype* pb = ProtoOf(b);
    const int ca = SlotClass(pa), cb = SlotClass(pb);
    if (ca != cb)
        return ca < cb;
    if (ca == 0 && pa && pb) {
        if (pa->subKind != pb->subKind)
            return pa->subKind < pb->subKind;
        if (pa->kind != pb->kind)
            return pa->kind < pb->kind;
        // Kind 3 has two further keys: column 4 ascending, then column 5 descending, so with equal
        // column 4 a value of 9 comes before 4.
        if (pa->kind == 3) {
            if (pa->c4_13[4] != pb->c4_13[4])
                return pa->c4_13[4] < pb->c4_13[4];
            if (pa->c4_13[5] != pb->c4_13[5])
                return pa->c4_13[5] > pb->c4_13[5];
        }
    }
    return GuidOf(a) > GuidOf(b);
}

GameRoomUser::~GameRoomUser()
{
    ReleaseItems();
    ReleasePortrait();
}

void GameRoomUser::ReleaseItems()
{
    for (GameRoomUserItem* item : m_items)
        delete item;
    // Clearing drops the dead pointers, so a reset followed by the destructor does not delete them
    // twice.
    m_items.clear();
}

void GameRoomUser::ReleasePortrait()
{
    m_portrait.reset();
    m_portraitValue = 0;
}

// Returns the record to a blank state for reuse under another user id, keeping the object's
// address valid for whoever holds it.
void GameRoomUser::ResetGameRoomUser()
{
    m_userId.Clear();
    m_guid = 0;
    m_attr5 = m_attr4 = 0;
    m_level = m_accountValue2 = 0;
    m_accountValue3 = 0;
    m_accountValue4 = -1;
    m_keys = m_accountValue9 = m_accountValue12 = m_selectedValue = 0;
    m_hasAccountRecord = false;
    ReleaseItems();
    ReleasePortrait();
    m_ready = m_moneyByte = 0;
    m_exp = m_money = 0;
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
    m_vipLevel = m_vipConfirmed = -1;
    m_freeRebirths = 0;
    m_bonus = 0;
    m_specialItems.clear();
    m_selectedSpecialItem = m_selectedSpecialItemCount = 0;
    m_itemCount1 = m_itemCount2 = 0;
}

// Adds up stack counts rather than records: stacks of 20 and 5 of one prototype give 25. Records
// without an item or prototype are skipped.
int GameRoomUser::GetItemNumber(unsigned protoId) const
{
    int n = 0;
    for (const GameRoomUserItem* item : m_items) {
        const ItemPrototype* proto = ProtoOf(item);
        if (proto && proto->id == protoId)
            n += int(item->m_item->GetCount());
    }
    return n;
}

// Returns null when nobody matches. The pointer is dead once RemoveUser or Reset deletes that
// member, so don't keep it across those calls.
GameRoomUser* GameRoom::GetGameRoomUser(const _UserId& id) const
{
    for (GameRoomUser* u : m_users)
        if (u->m_userId == id)
            return u;
    return nullptr;
}

GameRoomUser* GameRoom::GetGameRoomUser(unsigned long long guid) const
{
    for (GameRoomUser* u : m_users)
        if (u->m_guid == guid)
            return u;
    return nullptr;
}

void GameRoom::AddUser(const vkrn::User& user)
{
    CGameSession* session = CGameSession::s_instance.get();
    // With no session, every user is handled as a remote member.
    const bool local = session && session->m_client.GetCurUser().m_userId == user.m_userId;
    // A member announced again keeps its one record: a second one would outlive the leave.
    if (!local) {
        if (!GetGameRoomUser(user.m_userId)) {
            auto* member = new GameRoomUser();
            member->m_userId = user.m_userId;
            m_users.push_back(member);
        }
        RefreshFriendLists();
    } else {
        Game* game = Game::getInstance();
        GameRoomUser* cur = game ? game->GetCurUser() : nullptr;
        // The same player joining again keeps the record's contents; just the two item counts
        // start over.
        if (cur && cur->m_userId == user.m_userId) {
            cur->m_itemCount1 = cur->m_itemCount2 = 0;
        } else if (cur) {
            // Must come before the reset, which deletes the item records.
            game->ForgetBagItems();
            cur->ResetGameRoomUser();
            cur->m_userId = user.m_userId;
        } else {
            cur = new GameRoomUser();
            cur->m_userId = user.m_userId;
            if (game)
                game->SetCurUser(cur);
        }
        // Without a game the room keeps the record as an ordinary member.
        if (game)
            m_self = cur;
        // The local record may already be listed from an earlier announcement, and a second entry
        // would survive RemoveUser, which erases one.
        if (std::find(m_users.begin(), m_users.end(), cur) == m_users.end())
            m_users.push_back(cur);
    }
    if (local || ui::Match().LobbyMenuExists())
        ui::Match().WaitingRoomChanged();
    ui::Match().RoomMemberJoined(user);
}

void GameRoom::RemoveUser(const vkrn::User& user)
{
    auto it = std::find_if(m_users.begin(), m_users.end(),
                           [&](const GameRoomUser* u) { return u->m_userId == user.m_userId; });
    if (it != m_users.end()) {
        CGameSession* session = CGameSession::s_instance.get();
        // Has to run before the delete below, since it reads the leaving member's guid.
        if (session && session->m_client.GetCurUser().IsObserver() && ObjectMgr::s_instance &&
            (*it)->m_guid == ObjectMgr::s_instance->GetFocusHeroGuid())
            ui::Match().FollowedPlayerLeft();
        // Game may still hold this record as its current user, so the room only lets go of it.
        if (*it == m_self)
            m_self = nullptr;
        else
            delete *it;
        m_users.erase(it);
    }
    ui::Match().WaitingRoomChanged();
    RefreshFriendLists();
    ui::Match().RoomMemberLeft(user);
}

void GameRoom::Reset()
{
    for (GameRoomUser* u : m_users)
        if (u != m_self)
            delete u;
    m_users.clear();
    m_roomId = 0;
    // Cleared last because the loop above compares against it to spare the local record.
    m_self = nullptr;
}
