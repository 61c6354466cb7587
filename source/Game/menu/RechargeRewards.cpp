#include "Game/menu/RechargeRewards.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ShopRows.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <utility>

const char* RechargeRewardPicture(const std::string& type)
{
    static const std::pair<const char*, const char*> pictures[] = {
        {"coin", "reefgem9.99.png"}, {"cash", "gold4.99.png"}, {"speaker", "horn02.png"}, {"key", "keys03.png"}};
    for (const auto& [kind, picture] : pictures)
        if (type == kind)
            return picture;
    return nullptr;
}

const Store* RechargeRewardStore(int id)
{
    CTableCache<Store>* table = DatabaseMgr::GetTable<Store>();
    if (const Store* row = table ? table->GetEntry(id) : nullptr)
        return row;
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return nullptr;
    if (const Store* row = session->GetStoreInMap(id))
        return row;
    session->SendGetSpecificStore(static_cast<unsigned>(id));
    return nullptr;
}
