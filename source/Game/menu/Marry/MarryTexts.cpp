// Names and markup the marriage screens share.
#include "Game/menu/Marry/MarryTexts.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/MoneyChecks.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/proto/UserId.h"

namespace marry {

bool ItemName(int itemId, std::string& out)
{
    CTableCache<ItemPrototype>* items = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    // Ids of 0 or below never reach the table. On failure out keeps its former content, since it
    // is cleared only once a row is found.
    const ItemPrototype* row = items && itemId > 0 ? items->GetEntry(itemId) : nullptr;
    if (!row)
        return false;
    out.clear();
    CDbStringMgr<String_Item>::GetUtf8String(int(row->nameId), out, DatabaseMgr::m_curLang.load(), false);
    return true;
}

int RingPrice(const Store& row)
{
    return GetPrice(StorePrice(row), StoreDiscount(row));
}

std::string PriceText(int moneyType, int price)
{
    // Money type 1 is passed on as 3 and every other type as 2, so types 0 and 5 read alike.
    return GetMoneyTextOrAvatarName(moneyType == 1 ? 3 : 2, price).c_str();
}

std::string HeartText(int value, bool spaced)
{
    // The escape ends before img because i is no hex digit; a tag starting with a to f would be
    // drawn into it.
    const std::string markup =
        std::string(spaced ? "%d " : "%d") + "\x12img src='texture/2d/symbol/heart01.png' width='150'/\x13";
    return FillText(markup.c_str(), {value}, 127);
}

std::string DisplayName(const char* userId)
{
    CGameSession* session = CGameSession::s_instance.get();
    const char* name = session && userId ? session->GetUserNameByUid(_UserId(userId)) : nullptr;
    // Building a std::string from a null pointer is undefined, hence the empty literal for a
    // missing session, id or name.
    return name ? name : "";
}

} // namespace marry
