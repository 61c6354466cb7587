/*
 * Turns ids into UTF-8 display names: a table row gives a string id, the string table of the
 * current language gives the text, and a family or race suffix may follow. The results go into
 * fixed 512-byte buffers, which the name getters clear before any lookup so that a failure leaves
 * no old name behind. The two bag functions at the end use no strings; they walk the game's item
 * list and stop at the first match.
 */
#include "Game/menu/ShopItemNames.h"

#include "Game/Network/GameRoom.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/RaceFamilies.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Column 13 of the item table: the race family an item is made for.
constexpr int kShopNamesFamilyWord = 9;
constexpr int kShopNamesFamilySuffix = 1361;
constexpr int kShopNamesRaceSuffix = 1362;
constexpr size_t kShopNamesSuffixBytes = 255;
constexpr size_t kShopNamesNameBytes = 511;

// Null stands both for a table that can't be had and for an id without a row.
template <class Row>
const Row* ShopNamesRow(int id)
{
    CTableCache<Row>* table = DatabaseMgr::GetTable<Row>(true, false, false);
    return table ? table->GetEntry(id) : nullptr;
}

// The language is read anew at each call, so a switch shows in the next name. The result of the
// lookup isn't checked: a string that isn't found leaves the text as the lookup left it.
template <class Strings>
std::string ShopNamesText(int id)
{
    std::string text;
    CDbStringMgr<Strings>::GetUtf8String(id, text, DatabaseMgr::m_curLang.load(), false);
    return text;
}

// "(family)" or "(race)" of the item, when it is made for one the tables know.
std::string ShopNamesSuffix(const ItemPrototype& proto)
{
    const char* format = nullptr;
    std::string what;
    // The family wins: the race is looked at only when the family is 0. If neither applies, or the
    // race has no row, format stays null and the suffix is empty.
    if (const int family = ItemRaceFamily(proto); family != 0) {
        format = CStringManager::GetString(kShopNamesFamilySuffix);
        what = GetRaceFamilyName(family);
    } else if (const CharacterRace* race = proto.raceId ? ShopNamesRow<CharacterRace>(int(proto.raceId)) : nullptr) {
        format = CStringManager::GetString(kShopNamesRaceSuffix);
        what = ShopNamesText<String_Creature>(int(race->nameId));
    }
    return format ? FillText(format, {what}, kShopNamesSuffixBytes) : std::string();
}

// With a suffix, "A" and "B" become "A(B)"; without one the name goes in alone. Both paths are
// held to 511 bytes, one less than the buffer's size.
void ShopNamesPut(kqv::string_t<512>& out, const std::string& name, const std::string& suffix)
{
    const std::string text = suffix.empty() ? name : FillText("%s(%s)", {name, suffix}, kShopNamesNameBytes);
    out.assign(text.c_str(), int(std::min(text.size(), kShopNamesNameBytes)));
}

} // namespace

int ItemRaceFamily(const ItemPrototype& proto)
{
    // The array starts at column 4, so word 9 is column 13.
    return int(proto.c4_13[kShopNamesFamilyWord]);
}

std::string ItemDescription(const ItemPrototype& proto)
{
    // The array starts at column 57, so column 70 is its element 13.
    constexpr int kDescriptionColumn = 70 - 57;
    std::string text;
    CDbStringMgr<String_Item>::GetUtf8String(int(proto.c57_78[kDescriptionColumn]), text, DatabaseMgr::m_curLang.load(),
                                             false);
    return text;
}

bool GetItemAttriName(int protoId, kqv::string_t<512>& out)
{
    out.clear();
    const ItemPrototype* proto = ShopNamesRow<ItemPrototype>(protoId);
    if (!proto)
        return false;
    ShopNamesPut(out, ShopNamesText<String_Item>(int(proto->nameId)), ShopNamesSuffix(*proto));
    // True says that the row exists, not that a text was found for it.
    return true;
}

bool GetStoreAttriName(const Store* row, kqv::string_t<512>& out)
{
    out.clear();
    if (!row)
        return false;
    const std::string name = ShopNamesText<String_Store>(row->nameId);
    // Goods of kind 1 are not looked up among the items, so their id is never taken for an item's.
    // Only the first goods slot counts.
    const ItemPrototype* first = row->goodsKind[0] == 1 ? nullptr : ShopNamesRow<ItemPrototype>(row->goodsId[0]);
    ShopNamesPut(out, name, first ? ShopNamesSuffix(*first) : std::string());
    return true;
}

bool GetCharacterName(int raceId, kqv::string_t<512>& out)
{
    out.clear();
    const CharacterRace* race = ShopNamesRow<CharacterRace>(raceId);
    if (!race)
        return false;
    ShopNamesPut(out, ShopNamesText<String_Creature>(int(race->nameId)), std::string());
    return true;
}

// Entries without an item or without a prototype row are skipped. The pointer is the bag's own
// entry, not a copy.
GameRoomUserItem* GetItem(int protoId)
{
    Game* game = Game::getInstance();
    if (!game)
        return nullptr;
    for (GameRoomUserItem* entry : game->m_bagItems) {
        const ItemPrototype* proto = entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
        if (proto && int(proto->id) == protoId)
            return entry;
    }
    return nullptr;
}

int GetItemStackCount(int protoId)
{
    Game* game = Game::getInstance();
    if (!game)
        return 0;
    // The item's stored prototype id is compared here, so no table row is needed, unlike in
    // GetItem. Stacks are not summed: with 5 and then 3 of an item the result is 5.
    for (const GameRoomUserItem* entry : game->m_bagItems)
        if (entry && entry->m_item && entry->m_item->m_protoId == protoId)
            return int(entry->m_item->GetCount());
    return 0;
}
