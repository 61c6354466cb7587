// The price texts of a contest: amounts with their currency pictures, goods and items by name.
#include "Game/menu/DlgContestList.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/GameMatch.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/MoneyChecks.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/strings/MenuText.h"

#include <string>

namespace {

// The marks hold no delimiters of their own; Amount puts the control characters around them.
constexpr char kGoldMark[] = "img src='texture/2d/symbol/gold.png'/";
constexpr char kPremiumMark[] = "img src='texture/2d/symbol/reefgem.png'/";
constexpr char kKeysMark[] = "img src='texture/2d/symbol/keys.png'/";
constexpr char kMedalMark[] = "img src='texture/2d/symbol/medal.png'/";
constexpr int kTextGoldOfGuild = 1478;
constexpr int kTextNoLoserReward = 1394;
constexpr int kGuildBoundKind = 2;
constexpr int kGoods = 3;

// Where a side's rewards lie among the record's values.
struct RewardValues {
    // These are positions in the values, not amounts. goodsIds and goodsCounts are each the first
    // of kGoods neighbours: the winner's ids lie at 13 to 15 and their counts at 16 to 18.
    int gold, premium, keys, medals, goodsIds, goodsCounts;
};
constexpr RewardValues kWinner{9, 10, 11, 12, 13, 16};
constexpr RewardValues kLoser{19, 20, 21, 22, 23, 26};

// An amount of 50 becomes the digits 50, the byte 0x12, the mark and the byte 0x13.
std::string Amount(int32_t amount, const char* mark)
{
    return std::to_string(amount) + '\x12' + mark + '\x13';
}

// No space goes in between: a name "Key" with a count of 3 reads "Keyx3".
std::string Counted(const std::string& name, int32_t count)
{
    return name + "x" + std::to_string(count);
}

// The space depends on what text already holds, so a caller's own leading text is separated from
// the first reward too.
void AppendSpaced(std::string& text, const std::string& part)
{
    if (!text.empty())
        text += ' ';
    text += part;
}

// Appends one side's rewards; false when the goods table is not there.
bool AppendRewards(const GameMatchRound& record, std::string& text, int kind, const RewardValues& at)
{
    const int32_t* v = record.values;
    // Only the gold depends on the kind: for kind 2 it is filled into a text of its own instead of
    // standing before the gold picture.
    if (v[at.gold] != 0)
        AppendSpaced(text, kind == kGuildBoundKind ? FillText(MenuText(kTextGoldOfGuild), {v[at.gold]})
                                                   : Amount(v[at.gold], kGoldMark));
    const std::pair<int, const char*> amounts[] = {{at.premium, kPremiumMark}, {at.keys, kKeysMark},
                                                   {at.medals, kMedalMark}};
    for (const auto& [index, mark] : amounts)
        if (v[index] != 0)
            AppendSpaced(text, Amount(v[index], mark));
    // The amounts are already in text at this point, so a false result can still come with some
    // rewards written.
    CTableCache<Store>* goods = DatabaseMgr::GetTable<Store>();
    if (!goods)
        return false;
    for (int i = 0; i < kGoods; ++i) {
        // For the loser's second goods, i is 1: the id comes from 24 and the count from 27. An id
        // of 0 or one without a row is skipped, and the other goods still follow.
        const int32_t id = v[at.goodsIds + i];
        const Store* row = id != 0 ? goods->GetEntry(id) : nullptr;
        if (row)
            AppendSpaced(text, Counted(StoreName(*row), v[at.goodsCounts + i]));
    }
    return true;
}

} // namespace

// Adds to text without clearing it. The parts follow each other without spaces, unlike those of
// the rewards.
void DlgContestList::ShowCostPrice(const GameMatchRound& record, std::string& text)
{
    const int32_t* v = record.values;
    const std::pair<int, const char*> fees[] = {{GameMatchRound::kFeeGold, kGoldMark},
                                                {GameMatchRound::kFeePremium, kPremiumMark},
                                                {GameMatchRound::kFeeKeys, kKeysMark}};
    for (const auto& [index, mark] : fees)
        if (v[index] != 0)
            text += Amount(v[index], mark);
    CTableCache<ItemPrototype>* items = DatabaseMgr::GetTable<ItemPrototype>();
    // Without the item table the text keeps the currency fees alone.
    if (!items)
        return;
    for (int i = 0; i < GameMatchRound::kFeeItems; ++i) {
        const int32_t id = v[GameMatchRound::kFeeItemIds + i];
        const ItemPrototype* row = id != 0 ? items->GetEntry(id) : nullptr;
        if (!row)
            continue;
        std::string name;
        CDbStringMgr<String_Item>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang.load(), false);
        text += Counted(name, v[GameMatchRound::kFeeItemCounts + i]);
    }
}

// The result of AppendRewards is not needed here, as a winner without rewards gets no substitute
// text.
void DlgContestList::ShowRewardPrice(const GameMatchRound& record, std::string& text, int kind)
{
    AppendRewards(record, text, kind, kWinner);
}

void DlgContestList::ShowLoserRewardPrice(const GameMatchRound& record, std::string& text, int kind)
{
    // The substitute text needs both conditions: without the goods table an empty text does not
    // prove that there is no reward. Anything the caller left in text also keeps it away, so text
    // should come in empty.
    if (AppendRewards(record, text, kind, kLoser) && text.empty())
        text = MenuText(kTextNoLoserReward);
}
