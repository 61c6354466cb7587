#pragma once
// Stand-ins for the fish gallery's managers, not built yet: the breeding store and the exchange
// store, each with the per-frame update the game's menu update calls. Their own code replaces them.
#include "Game/data/AchievementRecord.h"
#include "base/thread/Singleton.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct SpellCreation;

// One fish's breeding state as the server sends it.
struct st_breed_info {
    uint32_t id = 0;
    int32_t values[4] = {};
};
// One accelerator list as the server sends it.
struct st_breed_acc {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
};

// Stands for the breeding store; its update does nothing.
class CBreedMgr : public Singleton<CBreedMgr> {
public:
    void Update(int) {}

    std::map<uint32_t, st_breed_info> m_breedInfo;
    std::vector<st_breed_acc> m_accs;
};

// One exchange recipe, copied from its creation row: the slots in use, in slot order.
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
};

// The recipe a creation row describes: its slots whose count is not 0.
exchange_skill MakeExchangeSkill(const SpellCreation& row);

// Stands for the skill exchange store: the recipes, the exchangeable ids per tab and the
// exchange being confirmed; its update does nothing.
class CGalExchangeMgr : public Singleton<CGalExchangeMgr> {
public:
    void Update(int) {}
    // Null for id 0 or a recipe never listed.
    const exchange_skill* GetSkillById(unsigned id) const
    {
        auto it = m_skills.find(id);
        return id != 0 && it != m_skills.end() ? &it->second : nullptr;
    }

    std::map<uint32_t, exchange_skill> m_skills;

    // 0 none; all bits once a request went out from the confirmation box.
    uint32_t m_curSkillId = 0;
    bool m_needRefresh = false;
    // An exchange was asked for and is not answered yet.
    bool m_exchangePending = false;
    std::map<uint32_t, std::vector<uint32_t>> m_tabLists;
    uint32_t m_curTab = 1;
};
