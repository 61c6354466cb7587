#pragma once
// The gallery's exchanges: recipes that trade bag items, fish, shop goods and currency for a
// product. The server lists the exchangeable ids by tab; the recipes come from "SpellCreation".
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>
#include <map>
#include <vector>

class DlgBase;
class ModelInfo;
struct SpellCreation;

// Kinds of goods a recipe uses or makes.
enum GalGoodsType { GAL_GOODS_BAG_ITEM = 0, GAL_GOODS_FISH = 1, GAL_GOODS_STORE = 2 };
// Kinds of currency a recipe costs.
enum GalCurrencyType { GAL_CURRENCY_GOLD = 0, GAL_CURRENCY_REEFGEM = 5 };

// One exchange, copied from its creation row: the entries whose count is not 0, in table order.
struct exchange_skill {
    struct ItemCost {
        uint32_t id = 0;
        int32_t num = 0;
        int32_t type = 0;
    };
    struct CostSpecCur {
        int32_t type = 0;
        uint32_t num = 0;
    };
    struct ItemCreate {
        uint32_t id = 0;
        int32_t num = 0;
        uint32_t third = 0;
        int32_t type = 0;
    };
    uint32_t id = 0;
    std::vector<ItemCost> itemCost;
    std::vector<CostSpecCur> costSpecCur;
    std::vector<ItemCreate> itemCreate;

    static exchange_skill FromRow(const SpellCreation& row);
};

class CGalExchangeMgr : public Singleton<CGalExchangeMgr> {
public:
    // The confirmation box's confirm-and-cancel and notice layouts.
    static constexpr int kConfirmButtons = 30;
    static constexpr int kNoticeButtons = 10;
    // The id a sent request leaves current until the reply.
    static constexpr uint32_t kSentSkillId = 0xFFFFFFFFu;

    CGalExchangeMgr() = default;
    virtual ~CGalExchangeMgr() = default;

    void Update(int) {}

    // Null for id 0 or an exchange never listed.
    const exchange_skill* GetSkillById(unsigned id) const;
    bool IsReachedExchangeCondition(const exchange_skill& skill) const;
    // False for an unknown id.
    bool IsReachedExchangeCondition(unsigned id) const;
    // What the current user owns of goods: bag items and fish; 0 for any other kind.
    int GetOwnedNum(int id, int type) const;
    // The goods' name; the text is left alone for an unknown kind.
    void GetSkillItemName(unsigned id, unsigned type, kqv::string_t<512>& out) const;
    // The goods' preview, at 0.8 of its size.
    void CreatSkillModel(unsigned id, unsigned type, ModelInfo& preview) const;
    // The materials of the exchange awaiting confirmation; null when there is none.
    const std::vector<exchange_skill::ItemCost>* GetCurExchangeCost() const;
    // The first currency cost with its currency's picture; empty without one.
    kqv::string_t<256> GetSkillCostMoneyText(unsigned id) const;
    // The first exchange (by id) whose products include the race's fish, directly or as shop
    // goods; 0 when none does.
    uint32_t GetSkillIdByResultFish(int race) const;

    // The current tab's list.
    int GetCurTabListSize() const;
    uint32_t GetSkillIdByTabDataIdx(int index) const;
    const exchange_skill* GetSkillByTabDataIdx(int index) const;

    // Replaces the lists with a server's reply: (id, tab) pairs in the server's order.
    void SetExchangeList(const std::vector<std::pair<uint32_t, uint32_t>>& entries);

    // A tap on an exchange's button: false when the cursor is not on it. An unreachable exchange
    // (the button off frame 0) gets a notice; otherwise the confirmation box whose confirm sends
    // the exchange, after an aquarium capacity check when it adds fish.
    bool OnClickedGalExchange(fplayer::character* button, unsigned id, const RoradeVO::Cursor& cursor,
                              DlgBase* owner);

    std::map<uint32_t, exchange_skill> m_skills;
    uint32_t m_curSkillId = 0;
    // An exchange request went out; the screens redraw once no wait is pending and clear it.
    bool m_needRefresh = false;
    std::map<uint32_t, std::vector<uint32_t>> m_tabLists;
    uint32_t m_curTab = 1;
    // The server's list arrived (even an empty one), so it is not asked for again.
    bool m_listReceived = false;

private:
    const std::vector<uint32_t>* CurTabList() const;
    std::string GoodsText(uint32_t id, int type, int count) const;
};
