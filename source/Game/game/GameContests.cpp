// Whether the player may enter a contest: its currencies, items and guild, each refusal shown
// when asked; and the contest records by id.
#include "Game/game/Game.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/strings/MenuText.h"
#include "Game/data/GameMatch.h"
#include "Game/data/ItemRows.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/Screens.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/vkrn_client.h"

#include <map>

namespace {

// Byte limit handed to FillText for the notices built here.
constexpr size_t kContestTextBytes = 512;
// Stands in as the key balance when there is no current user, so without one a key price up to
// 99999 passes this check.
constexpr int kNoKeyRecord = 99999;

// One row ties a currency to the round value that prices it and to the picture put into the
// refusal text.
struct ContestFee {
    int moneyType;           // the IsMoneyEnough type whose balance pays it
    int feeIndex;            // the round value holding the price
    const char* icon;        // the currency's picture, between the markup bytes
};

// The order matters: ContestEnrollResult stops at the first fee that falls short, so a player
// lacking both gold and keys is told about gold.
const ContestFee kFees[] = {
    {0, GameMatchRound::kFeeGold, "\x12img src='texture/2d/symbol/gold.png'/\x13"},
    {1, GameMatchRound::kFeePremium, "\x12img src='texture/2d/symbol/reefgem.png'/\x13"},
    {2, GameMatchRound::kFeeKeys, "\x12img src='texture/2d/symbol/keys.png'/\x13"},
};

std::string ContestText(int id)
{
    return MenuText(id);
}

// Type 2 is read from the current user's record, while the other types go through MoneyBalance.
int FeeBalance(const ContestFee& fee)
{
    if (fee.moneyType != 2)
        return MoneyBalance(fee.moneyType);
    Game* game = Game::getInstance();
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    return user ? user->m_keys : kNoKeyRecord;
}

std::string ItemNameOf(int protoId)
{
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    const ItemPrototype* row = table ? table->GetEntry(uint32_t(protoId)) : nullptr;
    return row ? Item::GetNameWithPrefix(int(row->nameId), 0) : std::string();
}

// The required items by id, a repeated id keeping its first count.
std::map<int, int> RequiredItems(const GameMatchRound& round)
{
    std::map<int, int> required;
    for (int i = 0; i < GameMatchRound::kFeeItems; ++i) {
        const int id = round.values[GameMatchRound::kFeeItemIds + i];
        // An id of 0 marks an unused slot and asks for nothing.
        if (id != 0)
            required.emplace(id, round.values[GameMatchRound::kFeeItemCounts + i]);
    }
    return required;
}

// Each prototype's count in the bag: the first stack of a prototype counts.
std::map<int, int> OwnedItems(const std::vector<GameRoomUserItem*>& bag)
{
    // Stacks are not added up: with 5 in the first stack and 3 in a later one of the same
    // prototype, the map holds 5.
    std::map<int, int> owned;
    for (const GameRoomUserItem* entry : bag)
        if (entry && entry->m_item)
            owned.emplace(entry->m_item->m_protoId, int(entry->m_item->GetCount()));
    return owned;
}

// Counts bag entries, not the units stacked in them. An entry needs flag 4 and a non-zero guild id
// equal to guildId, so a guildId of 0 gives 0.
int GuildBoundCount(const std::vector<GameRoomUserItem*>& bag, int protoId, uint32_t guildId)
{
    int count = 0;
    for (const GameRoomUserItem* entry : bag)
        if (entry && entry->m_item && entry->m_item->m_protoId == protoId && (entry->m_flags & 4) &&
            entry->m_guildId != 0 && entry->m_guildId == guildId)
            ++count;
    return count;
}

void ShowItemShortage(bool show, int protoId, int count)
{
    if (!show)
        return;
    const std::string name = ItemNameOf(protoId);
    sessionui::ShowNotice(FillText(ContestText(1358).c_str(), {name, count, name}, kContestTextBytes));
}

} // namespace

// The result points into g_vecGameMatch, so do not keep it across a change of that list.
GameMatch* Game::GameMatchCost(int id)
{
    for (GameMatch& match : g_vecGameMatch)
        if (match.Id() == id)
            return &match;
    return nullptr;
}

// Checks the currencies, then the items, then the guild, and returns at the first refusal. When no
// contest can be found there is nothing to refuse and the answer is true.
bool Game::ContestEnrollResult(GameMatch* match, bool show, DlgBase* from)
{
    if (!match) {
        // Without a match from the caller, attribute 13 names the contest. Its number is used if
        // it is stored as type 1; otherwise id 0 is looked up.
        const auto it = m_gameInfo.m_attrs.find(13);
        if (it == m_gameInfo.m_attrs.end())
            return true;
        match = GameMatchCost(it->second.m_type == 1 ? it->second.m_int : 0);
        if (!match)
            return true;
    }
    const GameMatchRound& round = match->round;
    for (const ContestFee& fee : kFees) {
        // Price and balance are compared as unsigned values: 300 against 300 passes, 120 against
        // 300 is refused.
        const uint32_t price = uint32_t(round.values[fee.feeIndex]);
        if (uint32_t(FeeBalance(fee)) >= price)
            continue;
        // For keys the dialog is remembered even when no message is shown; the other currencies
        // set it just before their offer opens.
        if (fee.moneyType == 2)
            g_pCallbackBaseDlg = from;
        if (show && ui::World().HasMessageBox()) {
            g_pCallbackBaseDlg = from;
            const std::string text =
                FillText(ContestText(1356).c_str(), {fee.icon, price, fee.icon, fee.icon}, kContestTextBytes);
            ui::World().OfferContestFee(fee.moneyType, text);
        }
        return false;
    }
    const std::map<int, int> required = RequiredItems(round);
    const std::map<int, int> owned = OwnedItems(m_bagItems);
    // An item missing from the bag counts as 0, so a requirement of 0 still passes.
    for (const auto& [id, count] : required) {
        const auto it = owned.find(id);
        if ((it == owned.end() ? 0 : it->second) < count) {
            ShowItemShortage(show, id, count);
            return false;
        }
    }
    // Kinds 1 and 2 need a guild; kind 2 also needs the required items bound to that guild.
    const int kind = match->Kind();
    if (kind != 1 && kind != 2)
        return true;
    CGameSession* session = CGameSession::s_instance.get();
    // A missing session leaves the name null and is refused below, which is why session can be
    // used unchecked after this block.
    const char* guildName = session ? session->m_client.GetCurUserGuildName() : nullptr;
    if (!guildName || !*guildName) {
        if (show)
            sessionui::ShowNotice(ContestText(994));
        return false;
    }
    if (kind != 2)
        return true;
    const GUILD* guild = session->m_client.GetCurUserGuild();
    // Guild id 0 matches no bag entry, so without a guild record each positive requirement is
    // refused.
    const uint32_t guildId = guild ? guild->id : 0;
    for (const auto& [id, count] : required) {
        if (GuildBoundCount(m_bagItems, id, guildId) < count) {
            ShowItemShortage(show, id, count);
            return false;
        }
    }
    return true;
}

// Titles other than 0, 1 and 2, negative ones included, share the last text.
const char* GetGuildTitleStr(int title)
{
    const int text = title == 0 ? 959 : title == 1 ? 960 : title == 2 ? 961 : 962;
    return MenuText(text);
}
