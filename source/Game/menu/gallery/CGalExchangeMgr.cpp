/*
 * Keeps the server's list of gallery exchanges with their recipes, and answers what each costs,
 * makes and is called. SetExchangeList fills everything: ids go into the tab lists and the recipes
 * read from their rows into a map by id. Screens then ask by tab position or id, and a lookup that
 * fails gives 0, null or an empty text. A tap ends in OnClickedGalExchange, which makes the
 * exchange current before opening the box, since the confirm callback gets no id and
 * GetCurExchangeCost reads the current one.
 */
#include "Game/menu/gallery/CGalExchangeMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ShopRows.h"
#include "Game/data/SpellRows.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/MoneyChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <string>

namespace {

constexpr int kExMgrUnreachableText = 2034;
constexpr int kExMgrConfirmText = 2035;
constexpr size_t kExMgrMessageBytes = 511;

const Store* ExMgrStoreRow(uint32_t id)
{
    CTableCache<Store>* table = DatabaseMgr::GetTable<Store>();
    return table ? table->GetEntry(int(id)) : nullptr;
}

// Balance of the current user in a recipe's currency. Without a session, or for a currency other
// than these two, it is 0, so a cost in it counts as not affordable.
uint32_t ExMgrBalance(int currency)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return 0;
    if (currency == GAL_CURRENCY_REEFGEM)
        return session->m_client.GetCurUser().m_currency1;
    if (currency == GAL_CURRENCY_GOLD)
        return session->m_client.GetCurUser().m_currency2;
    return 0;
}

DlgMsgBox* ExMgrBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

void ExMgrShowBox(const std::string& text, CallbackFuncBase* callback, int buttons)
{
    DlgMsgBox* box = ExMgrBox();
    // The callback was allocated by the caller for the box, so it is deleted here when there is no
    // box to hand it to.
    if (!box) {
        delete callback;
        return;
    }
    box->ShowMsg(text.c_str(), callback, buttons, 2, 1, false, false, true, false, false, "", "", false, false);
}

} // namespace

// Reads three runs of columns: six material triples in 1 to 18, five currency pairs in 19 to 28
// and six product quadruples in 29 to 52. An entry with count 0 is skipped, so an index in a
// vector need not be the entry's index in the row.
exchange_skill exchange_skill::FromRow(const SpellCreation& row)
{
    exchange_skill skill;
    skill.id = row.id;
    // Column c of the row is c1_62[c - 1].
    const auto col = [&row](int c) { return row.c1_62[c - 1]; };
    // For j = 2 the id is column 7, the count column 8 and the type column 9.
    for (int j = 0; j < 6; ++j)
        if (col(2 + 3 * j) != 0)
            skill.itemCost.push_back({col(1 + 3 * j), int32_t(col(2 + 3 * j)), int32_t(col(3 + 3 * j))});
    // For j = 1 the currency is column 21 and the amount column 22.
    for (int j = 0; j < 5; ++j)
        if (col(20 + 2 * j) != 0)
            skill.costSpecCur.push_back({int32_t(col(19 + 2 * j)), col(20 + 2 * j)});
    // For j = 1 the id is column 33, the count 34, the third value 35 and the type 36.
    for (int j = 0; j < 6; ++j)
        if (col(30 + 4 * j) != 0)
            skill.itemCreate.push_back(
                {col(29 + 4 * j), int32_t(col(30 + 4 * j)), col(31 + 4 * j), int32_t(col(32 + 4 * j))});
    return skill;
}

// The pointer leads into m_skills, so it must not be kept across SetExchangeList, which clears the
// map.
const exchange_skill* CGalExchangeMgr::GetSkillById(unsigned id) const
{
    auto it = m_skills.find(id);
    return id != 0 && it != m_skills.end() ? &it->second : nullptr;
}

// Every material and every currency cost must be covered. A recipe without costs is reached.
bool CGalExchangeMgr::IsReachedExchangeCondition(const exchange_skill& skill) const
{
    for (const exchange_skill::ItemCost& cost : skill.itemCost) {
        if (cost.num > GetOwnedNum(int(cost.id), cost.type))
            return false;
    }
    for (const exchange_skill::CostSpecCur& cost : skill.costSpecCur)
        if (ExMgrBalance(cost.type) < cost.num)
            return false;
    return true;
}

bool CGalExchangeMgr::IsReachedExchangeCondition(unsigned id) const
{
    const exchange_skill* skill = GetSkillById(id);
    return skill && IsReachedExchangeCondition(*skill);
}

// Shop goods count as 0, so a recipe that needs some of them as a material is not reached.
int CGalExchangeMgr::GetOwnedNum(int id, int type) const
{
    if (type == GAL_GOODS_BAG_ITEM)
        return GetItemStackCount(id); // the first bag entry of that item, as the shop counts it
    if (type == GAL_GOODS_FISH) {
        const Aquarium* aquarium = Aquarium::s_instance.get();
        return aquarium ? aquarium->GetFishNumByRaceId(id, true) : 0;
    }
    return 0;
}

void CGalExchangeMgr::GetSkillItemName(unsigned id, unsigned type, kqv::string_t<512>& out) const
{
    if (type == GAL_GOODS_BAG_ITEM)
        GetItemAttriName(int(id), out);
    else if (type == GAL_GOODS_FISH)
        GetCharacterName(int(id), out);
    else if (type == GAL_GOODS_STORE)
        GetStoreAttriName(ExMgrStoreRow(id), out);
}

void CGalExchangeMgr::CreatSkillModel(unsigned id, unsigned type, ModelInfo& preview) const
{
    // SetBagGoodsModel numbers its kinds the other way round from GalGoodsType: 1 is a bag item
    // and 0 a fish. Passing the type straight through would swap them.
    if (type == GAL_GOODS_BAG_ITEM)
        DlgChestShop::SetBagGoodsModel(int(id), preview, 1);
    else if (type == GAL_GOODS_FISH)
        DlgChestShop::SetBagGoodsModel(int(id), preview, 0);
    else if (type == GAL_GOODS_STORE)
        DlgChestShop::SetStoreModel(ExMgrStoreRow(id), preview, nullptr, false);
    // Set last, so that 0.8 holds whatever scale the calls above chose.
    preview.m_render.m_scale = 0.8f;
}

const std::vector<exchange_skill::ItemCost>* CGalExchangeMgr::GetCurExchangeCost() const
{
    const exchange_skill* skill = GetSkillById(m_curSkillId);
    return skill ? &skill->itemCost : nullptr;
}

kqv::string_t<256> CGalExchangeMgr::GetSkillCostMoneyText(unsigned id) const
{
    const exchange_skill* skill = GetSkillById(id);
    if (!skill || skill->costSpecCur.empty())
        return kqv::string_t<256>();
    // Later currency costs are not shown, though IsReachedExchangeCondition tests them all. Any
    // currency but the reef gem gets picture 2.
    const exchange_skill::CostSpecCur& cost = skill->costSpecCur.front();
    return GetMoneyTextOrAvatarName(cost.type == GAL_CURRENCY_REEFGEM ? 3 : 2, int(cost.num));
}

// The map is ordered by id, so the lowest matching id wins. Shop goods match by their first goods
// slot only, where kind 1 is a fish.
uint32_t CGalExchangeMgr::GetSkillIdByResultFish(int race) const
{
    for (const auto& [id, skill] : m_skills) {
        if (id == 0)
            continue;
        for (const exchange_skill::ItemCreate& product : skill.itemCreate) {
            if (product.type == GAL_GOODS_FISH && int(product.id) == race)
                return id;
            if (product.type != GAL_GOODS_STORE)
                continue;
            const Store* row = ExMgrStoreRow(product.id);
            if (row && row->goodsKind[0] == 1 && row->goodsId[0] == race)
                return id;
        }
    }
    return 0;
}

const std::vector<uint32_t>* CGalExchangeMgr::CurTabList() const
{
    auto it = m_tabLists.find(m_curTab);
    return it == m_tabLists.end() ? nullptr : &it->second;
}

int CGalExchangeMgr::GetCurTabListSize() const
{
    const std::vector<uint32_t>* list = CurTabList();
    return list ? int(list->size()) : 0;
}

// 0 for an index outside the list or a tab without one. GetSkillById turns that 0 into null, so
// GetSkillByTabDataIdx needs no range check.
uint32_t CGalExchangeMgr::GetSkillIdByTabDataIdx(int index) const
{
    const std::vector<uint32_t>* list = CurTabList();
    return list && index >= 0 && size_t(index) < list->size() ? (*list)[size_t(index)] : 0;
}

const exchange_skill* CGalExchangeMgr::GetSkillByTabDataIdx(int index) const
{
    return GetSkillById(GetSkillIdByTabDataIdx(index));
}

void CGalExchangeMgr::SetExchangeList(const std::vector<std::pair<uint32_t, uint32_t>>& entries)
{
    m_skills.clear();
    m_tabLists.clear();
    m_listReceived = true;
    for (const auto& [id, tab] : entries) {
        // The id is listed even when it has no creation row, so a tab position can have an id and
        // yet a null recipe. Callers must test for that.
        m_tabLists[tab].push_back(id);
        const SpellCreation* row = Game::getInstance() ? GetSpell(id) : nullptr;
        if (row)
            m_skills[id] = exchange_skill::FromRow(*row);
    }
}

std::string CGalExchangeMgr::GoodsText(uint32_t id, int type, int count) const
{
    kqv::string_t<512> name;
    GetSkillItemName(id, unsigned(type), name);
    return std::string(name.c_str()) + "x" + std::to_string(count);
}

// True means the tap is used up, even when no box opens. The checks run from the cheapest: cursor,
// button frame, recipe, then room in the aquarium.
bool CGalExchangeMgr::OnClickedGalExchange(fplayer::character* button, unsigned id, const RoradeVO::Cursor& cursor,
                                           DlgBase* owner)
{
    if (!DlgBase::IsCursorOnChr(button, 0, cursor))
        return false;
    if (button->get_current_frame() != 0) {
        ExMgrShowBox(std::string(MenuText(kExMgrUnreachableText)).substr(0, kExMgrMessageBytes), nullptr, kNoticeButtons);
        return true;
    }
    // An id the server listed without a recipe has nothing to confirm: no box, nothing sent.
    const exchange_skill* skill = GetSkillById(id);
    if (!skill)
        return true;
    std::string materials, product;
    int fishIn = 0, fishOut = 0;
    // Builds a text such as "Ax3+Bx1" and adds up the fish given away on the same pass.
    for (const exchange_skill::ItemCost& cost : skill->itemCost) {
        if (!materials.empty())
            materials += "+";
        materials += GoodsText(cost.id, cost.type, cost.num);
        if (cost.type == GAL_GOODS_FISH)
            fishIn += cost.num;
    }
    if (!skill->itemCreate.empty()) {
        const exchange_skill::ItemCreate& made = skill->itemCreate.front();
        product = GoodsText(made.id, made.type, made.num);
        fishOut = made.type == GAL_GOODS_FISH ? made.num : 0;
    }
    Game* game = Game::getInstance();
    // Only a net gain of fish needs room: 3 fish in and 1 out skips the check, 1 in and 2 out runs
    // it. Without a game the gain cannot be checked, so nothing opens.
    if (fishIn < fishOut && (!game || !game->IsAquariumCapacityEnough(owner)))
        return true;
    // Set only after the checks have passed, so a refused tap leaves the current exchange as it
    // was.
    m_curSkillId = id;
    const std::string text = FillText(MenuText(kExMgrConfirmText), {materials, product}, kExMgrMessageBytes);
    ExMgrShowBox(text, game ? new CallbackFuncMember<Game>(&Game::CallbackGalExchange, game) : nullptr, kConfirmButtons);
    return true;
}
