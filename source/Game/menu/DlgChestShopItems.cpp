// The shop's texts of owned items and fish races, and what the account owns that the shop and the
// lottery ask about.
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/GuildCache.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kShopItemsGuildStone = 309;
constexpr uint8_t kShopItemsGuildHeld = 4;
constexpr int kShopItemsGuildSuffix = 1472;
constexpr size_t kShopItemsLineBytes = 255;

// The fish's creation values the shop shows, in order, with their labels: health, speed,
// endurance and anger (columns 16, 12, 13 and 14).
constexpr std::pair<int, int> kShopItemsFishValues[] = {{1484, 16}, {1495, 12}, {1496, 13}, {1360, 14}};

// The array starts at column 10, so column 16 is element 6; a column below 10 would read before
// it.
uint32_t ShopItemsCreateValue(const PlayerCreateInfo& info, int column)
{
    return info.c10_20[column - 10];
}

} // namespace

// Appends to left and right and never clears them; an unknown race or missing creation data leaves
// both as they were.
void DlgChestShop::GetFishAttributeString(int raceId, std::string& left, std::string& right, const char* separator)
{
    CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>(true, false, false);
    Game* game = Game::getInstance();
    PlayerCreateInfo info;
    if (!races || !races->GetEntry(raceId) || !game || !game->GetCreateInfoItem(unsigned(raceId), info))
        return;
    std::vector<std::string> lines;
    for (const auto& [label, column] : kShopItemsFishValues) {
        const uint32_t value = ShopItemsCreateValue(info, column);
        // Values of 0 get no line, and the lines after them move up.
        if (value == 0)
            continue;
        const char* name = CStringManager::GetString(label);
        const std::string number = DlgBase::GetNumTxtWest(int(value));
        lines.push_back(separator ? FillText("%s", {name}, kShopItemsLineBytes) + separator + number
                                  : FillText("%s       %s", {name, number}, kShopItemsLineBytes));
        // The separator form joins its parts after FillText's own limit, so the length is cut once
        // more here.
        if (lines.back().size() > kShopItemsLineBytes)
            lines.back().resize(kShopItemsLineBytes);
    }
    // Lines alternate between the columns: with all four present, health and endurance go left,
    // speed and anger right. Without health, speed and anger go left, endurance right, and the
    // right gets an empty line to match.
    for (size_t k = 0; k < lines.size(); ++k)
        (k % 2 == 0 ? left : right) += lines[k] + "\n";
    if (lines.size() % 2 == 1)
        right += "\n";
}

bool DlgChestShop::IsGuildStoneOwned()
{
    return GetItem(kShopItemsGuildStone) != nullptr;
}

// Finds the furthest step whose key item is in the bag, counted from first. A result of 0 stands
// both for step 0 and for no key or no game.
int DlgChestShop::GetUltimateLottoMaxPermitStep()
{
    Game* game = Game::getInstance();
    if (!game)
        return 0;
    const auto& steps = game->m_lottoAskInfo.currencyInfo;
    const int first = game->m_lottoAskInfo.typeNum;
    const int highest = game->m_lottoAskInfo.ultimateStepNum;
    int step = 0;
    for (const GameRoomUserItem* entry : game->m_bagItems) {
        const ItemPrototype* proto = entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
        // Only items of subKind 0 that fit no equip slot can be keys; -1 means no slot.
        if (!proto || proto->subKind != 0 || int(ItemPrototype::GetValidEquipSlotByType(proto->c4_13[7])) != -1)
            continue;
        // The scan starts at the step already reached, so the result cannot drop, whatever the
        // bag's order: with first 10, a key at position 12 gives step 2, and the next item is
        // compared from 12 on.
        for (int pos = std::max(0, first + step); pos < int(steps.size()); ++pos)
            if (steps[size_t(pos)].keyItemId == proto->id)
                step = pos - first;
        if (step + 1 == highest)
            break;
    }
    return step;
}

void DlgChestShop::SetNameInTxtCh(GameRoomUserItem* entry, fplayer::character* text)
{
    const ItemPrototype* proto = entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
    if (!entry || !text)
        return;
    kqv::string_t<512> name;
    if (proto)
        GetItemAttriName(int(proto->id), name);
    std::string shown = name.str();
    if (entry->m_item && entry->m_item->GetCount() >= 2)
        shown += "x" + std::to_string(entry->m_item->GetCount());
    CGameSession* session = CGameSession::s_instance.get();
    // The guild's name is added on the bag face alone, and only when the client returns the guild;
    // otherwise the name stays without the suffix.
    if (!m_isShopFace && entry->m_flags == kShopItemsGuildHeld && entry->m_guildId != 0 && session)
        if (const vkrn::CachedGuild* guild = session->m_client.GetGuild(entry->m_guildId))
            shown += FillText(CStringManager::GetString(kShopItemsGuildSuffix), {guild->name}, kShopItemsLineBytes);
    Put(text, shown.c_str());
    m_itemName = shown;
}

void DlgChestShop::ShowEquipItemName(int row, int index)
{
    // A tab without a list gets an empty one here, which the range check then rejects.
    std::vector<GameRoomUserItem*>& entries = m_bagItems[m_curTab];
    if (row < 0 || row >= kRows || index < 0 || index >= int(entries.size()))
        return;
    GameRoomUserItem* entry = entries[size_t(index)];
    if (!entry)
        return;
    // Two items share a row, so the index's parity picks the column.
    _st_article& cell = m_cells[size_t(row)].items[index % 2];
    SetNameInTxtCh(entry, cell.txtName);
    if (entry->m_item && entry->m_item->GetCount() > 1)
        Put(cell.textDate, ("x" + DlgBase::GetNumTxtWest(int(entry->m_item->GetCount()))).c_str());
    SetEquipItemState(row, index);
}
