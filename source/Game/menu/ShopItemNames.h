#pragma once
// Names of items, shop goods and fish races in the player's language, as the shop, the bag and the
// result screens show them; and the account's owned entry of an item.
#include "base/utils/kqvString.h"

#include <string>

struct ItemPrototype;
struct Store;
class GameRoomUserItem;

// The item's name, with "(family)" or "(race)" when it is made for one; false (and empty) for an
// unknown prototype.
bool GetItemAttriName(int protoId, kqv::string_t<512>& out);
// The goods' name; item goods add the suffix of their first item. False (and empty) without a row.
bool GetStoreAttriName(const Store* row, kqv::string_t<512>& out);
// The race's name; false (and empty) for an unknown race.
bool GetCharacterName(int raceId, kqv::string_t<512>& out);
// The first entry of the account's items of that prototype; null when none or no game.
GameRoomUserItem* GetItem(int protoId);
// The count of the bag's first stack of that prototype: the bag's count as the screens read it
// (0 when none or no game).
int GetItemStackCount(int protoId);
// The race family an item is made for (0 for none).
int ItemRaceFamily(const ItemPrototype& proto);
// The item's description (the text its column 70 names) in the player's language; empty when none.
std::string ItemDescription(const ItemPrototype& proto);
