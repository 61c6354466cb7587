/*
 * Turns portal rewards into what the top-up screens draw. A small slot tries a fixed picture by
 * reward type first, then for an "item" looks up the goods' row and dresses a model with it; the
 * large view starts from a row its caller already has. A row found nowhere is requested from the
 * server, so a later call may find it.
 */
#include "Game/menu/RechargeRewards.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/ModelInfo.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <utility>

const char* RechargeRewardPicture(const std::string& type)
{
    static const std::pair<const char*, const char*> pictures[] = {
        {"coin", "reefgem9.99.png"}, {"cash", "gold4.99.png"}, {"speaker", "horn02.png"}, {"key", "keys03.png"}};
    // The match is exact and case-sensitive: "key" gives keys03.png, "Key" gives null.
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
    // Runs on each call that finds no row and does not wait for the reply: the caller gets null
    // now and has to call again later.
    session->SendGetSpecificStore(static_cast<unsigned>(id));
    return nullptr;
}

void RechargeRewardSmallPreview(const RechargeRewardItem& reward, ModelInfo& preview)
{
    if (const char* picture = RechargeRewardPicture(reward.type)) {
        preview = ModelInfo();
        preview.m_picture = picture;
        return;
    }
    if (reward.type == "item") {
        // Looked up before the aquarium is checked, so a missing row is requested even while there
        // is no fish to dress.
        const Store* row = RechargeRewardStore(reward.id);
        Aquarium* tank = Aquarium::s_instance.get();
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        if (row && tank && objects && objects->GetUnit(tank->GetFirstFish())) {
            DlgChestShop::SetStoreModel(row, preview, nullptr, false);
            return;
        }
    }
    // Nothing to show for it yet: the entry drops the picture of the reward it showed before.
    preview = ModelInfo();
}

void RechargeRewardLargeModel(const Store* row, ModelInfo& preview)
{
    DlgChestShop::SetStoreModel(row, preview, nullptr, true);
    // Set after SetStoreModel, so that it adjusts the preview that call has prepared.
    if (ModelPoolKey::GetModelType(row) == 2)
        preview.m_render.m_centre = false;
}

RechargeInfo FirstRechargeTier(const FirstRechargeInfo& first)
{
    // Fields not copied below keep RechargeInfo's defaults.
    RechargeInfo tier;
    tier.status = first.status;
    tier.amount_rmb = first.amount;
    tier.amount_dollar = first.amount_dollar;
    tier.quantity = first.reefgem_quantity;
    tier.awards = first.awards;
    return tier;
}
