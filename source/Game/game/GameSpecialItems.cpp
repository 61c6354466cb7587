// The special item a player takes into a match: which items a mode allows, the automatic pick
// that remembers the player's last choice, and whether the equipped item can be used now.
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/ui/LocalConfig.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// Decides which special item the current user takes into a match and whether it can be used now.
// The room's mode attribute picks a row of _special_item_list, which holds the allowed prototype
// ids, with zero for an empty slot. AutoEquipSpecialItem checks the user's selection against that
// row, counts the bag, picks or refreshes an item and sends the result to the session.
// IsCanUseSpecialItem gathers the hero's state into a plain summary, which IsSpecialItemUsable
// judges without touching game objects.
int _special_item_list[42][64] = {};

namespace {

// These two must match the dimensions of _special_item_list, since they bound the row index and
// the search within a row.
constexpr int kSpecialItemModes = 42;
constexpr int kSpecialItemSlots = 64;
constexpr const char* kAutoEquipKeySuffix = "auto_equip_special_item";
// Prototypes whose counts the selection screen always shows (0 when missing from the bag).
constexpr int kShownSpecialItems[] = {0, 316, 319, 462, 463};

const ItemPrototype* SpecialItemProto(int protoId)
{
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    return table ? table->GetEntry(protoId) : nullptr;
}

bool IsSpecialItemProto(const ItemPrototype* proto)
{
    return proto && proto->subKind == 0 && proto->kind == 9;
}

// The allowed list of a mode; null for modes without one.
const int* SpecialItemListOf(int mode)
{
    return mode >= 0 && mode < kSpecialItemModes ? _special_item_list[mode] : nullptr;
}

// Bit 0x40 of the second byte of an arena game-item record's flags: the effect cannot be used while
// the hero holds a game item of the same kind.
constexpr uint32_t kItemNotOverSameKind = 0x4000;

// The effect kind doubles as the index into the arena's item records; without an arena or such a
// record nothing is blocked.
bool ArenaBlocksSameKind(int effectKind)
{
    const PlayGround* ground = MatchPlayGround();
    if (!ground || effectKind < 0 || size_t(effectKind) >= ground->m_itemList.size())
        return false;
    const NPCPrototype* record = ground->m_itemList[size_t(effectKind)];
    return record && (record->flags & kItemNotOverSameKind) != 0;
}

// The user id is part of the key, so accounts on one device keep separate choices.
std::string AutoEquipKey(const GameRoomUser& user)
{
    return std::string(user.m_userId.c_str()) + kAutoEquipKeySuffix;
}

} // namespace

// Two tests in turn: the effect's own condition, then the arena's ban on holding the same kind.
// Effect 56 with health 300 of 500 passes the first, but fails the second if the arena blocks it
// and the first item slot also holds 56. Kinds without a case pass the first test.
bool IsSpecialItemUsable(int effectKind, const SpecialItemUseState& hero)
{
    static const int kBlockingAuras[] = {5, 17, 23, 37, 45, 69, 71, 84, 89};
    bool usable = true;
    switch (effectKind) {
    case 11: usable = hero.energy < hero.maxEnergy; break;
    case 42:
    case 43:
    case 60:
        usable = std::none_of(std::begin(kBlockingAuras), std::end(kBlockingAuras),
                              [&hero](int aura) { return hero.gameItemAuras.count(aura) != 0; });
        break;
    case 56: usable = hero.health < hero.maxHealth; break;
    case 57: usable = hero.auraFlag; break;
    default: break;
    }
    if (usable && hero.arenaBlocksSameKind && hero.firstItemSlot >= 0 && hero.firstItemSlot <= 93)
        usable = hero.firstItemSlot != effectKind;
    return usable;
}

static int SpecialItemModeOf(GameInfo& info)
{
    const RoomAttributeValue& mode = info.m_attrs[2];
    return mode.m_type != 0 ? mode.m_int : 0;
}

bool Game::IsSpecialItemEnable(int prototypeId)
{
    const int mode = SpecialItemModeOf(m_gameInfo);
    const int* list = SpecialItemListOf(mode);
    // Zero must be refused before the search, because it would match any empty slot of the row.
    if (!m_mapSpecialItemEnabled[mode] || prototypeId == 0 || !list)
        return false;
    return std::find(list, list + kSpecialItemSlots, prototypeId) != list + kSpecialItemSlots;
}

// Zero is returned both for a match in the first slot and for no match at all.
int Game::GetCurSpecialItemListIdx()
{
    const int mode = SpecialItemModeOf(m_gameInfo);
    const int* list = SpecialItemListOf(mode);
    const GameRoomUser* user = GetCurUser();
    if (!m_mapSpecialItemEnabled[mode] || !list || !user)
        return 0;
    for (int i = 0; i < kSpecialItemSlots; ++i)
        if (list[i] != 0 && list[i] == user->m_selectedSpecialItem)
            return i;
    return 0;
}

void Game::AutoEquipSpecialItem()
{
    GameRoomUser* user = GetCurUser();
    if (!user)
        return;
    if (!IsSpecialItemEnable(user->m_selectedSpecialItem))
        user->m_selectedSpecialItem = user->m_selectedSpecialItemCount = 0;
    if (m_bagItems.empty())
        return;
    static const GameRoomUserItem s_bagOrder;
    // The order matters: when nothing is selected or remembered, the first allowed stack in this
    // order is picked.
    std::sort(m_bagItems.begin(), m_bagItems.end(),
              [](const GameRoomUserItem* a, const GameRoomUserItem* b) { return s_bagOrder(a, b); });
    g_mapSpecialItemProtoId.clear();
    // Every item the selection shows has its count, none at first.
    for (int id : kShownSpecialItems)
        g_mapSpecialItemProtoId.emplace(id, 0);
    const std::string key = AutoEquipKey(*user);
    char remembered[16] = {};
    // No stored setting means automatic pick. A stored 0 turns it off, and another number both
    // keeps it on and names the prototype to look for.
    const bool hasSetting = CLocalConfig::GetLocalConfig(key.c_str(), remembered);
    const bool autoPick = !hasSetting || std::atoi(remembered) != 0;
    if (hasSetting && autoPick && g_lastSpecialItemProtoId == -1)
        g_lastSpecialItemProtoId = std::atoi(remembered);
    bool found = false;
    for (const GameRoomUserItem* entry : m_bagItems) {
        const Item* item = entry ? entry->m_item : nullptr;
        const ItemPrototype* proto = item ? item->GetProto() : nullptr;
        if (!IsSpecialItemProto(proto))
            continue;
        const int id = int(proto->id);
        // Counted before the mode check, so the map also has totals for items this mode refuses.
        // Several stacks of one item add up.
        g_mapSpecialItemProtoId[id] += int(item->GetCount());
        if (!IsSpecialItemEnable(id))
            continue;
        // With automatic pick on, the remembered item replaces even a stack already picked in this
        // loop. It is then forgotten, so it matches once.
        if (id == g_lastSpecialItemProtoId) {
            g_lastSpecialItemProtoId = -1;
            if (!autoPick)
                continue;
        } else if (!autoPick || found || (user->m_selectedSpecialItem != 0 && user->m_selectedSpecialItemCount != 0 &&
                                          (user->m_selectedSpecialItem != id ||
                                           user->m_selectedSpecialItemCount == int(item->GetCount())))) {
            // Another stack gets past this only while none was picked in this loop, and then only
            // if nothing is selected or it is the selected item with a new count. With 316
            // selected at 3, a stack of 319 is skipped and so is 316 at 3, but 316 at 2 updates
            // the count.
            continue;
        }
        user->m_selectedSpecialItem = id;
        user->m_selectedSpecialItemCount = int(item->GetCount());
        found = true;
    }
    // Still set here means that the remembered item was not met as an allowed item in the bag, so
    // the present selection becomes the stored choice.
    if (g_lastSpecialItemProtoId != -1) {
        g_lastSpecialItemProtoId = -1;
        CLocalConfig::SetLocalConfig(key.c_str(), std::to_string(user->m_selectedSpecialItem).c_str());
        CLocalConfig::_SaveLocalConfig();
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendSelectAccountItems(user->m_userId, unsigned(user->m_selectedSpecialItem));
}

bool Game::IsCanUseSpecialItem()
{
    Hero* hero = ObjectMgr::FindHero();
    const GameRoomUser* user = GetCurUser();
    if (!hero || !user)
        return false;
    const ItemPrototype* proto = SpecialItemProto(user->m_selectedSpecialItem);
    // Column 9 of the row is the effect kind.
    const int effectKind = proto ? int(proto->c4_13[5]) : 0;
    SpecialItemUseState state;
    state.energy = hero->m_energyF;
    state.maxEnergy = float(_fishEnergyMax[GameUnit::TuningLevel(hero->GetLevel())]);
    for (size_t aura = 0; aura < hero->m_auraFlags.size(); ++aura)
        if (hero->m_auraFlags.test(aura))
            state.gameItemAuras.insert(int(aura));
    state.health = hero->GetInt32Value(UNIT_HEALTH);
    state.maxHealth = hero->GetInt32Value(UNIT_MAX_HEALTH);
    // The one aura flag of the summary taken from the aura items' own flags (bit 0): the hero is
    // under an item that holds its eyes.
    state.auraFlag = hero->m_expressionLocked;
    state.arenaBlocksSameKind = ArenaBlocksSameKind(effectKind);
    state.firstItemSlot = hero->GetIteamsInfo()[0];
    return IsSpecialItemUsable(effectKind, state);
}
