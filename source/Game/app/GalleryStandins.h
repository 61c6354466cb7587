#pragma once
// Stand-ins for the fish gallery's managers, not built yet: the gallery manager's fetch flag,
// the breeding store and the exchange store, each with the per-frame update the game's menu
// update calls. Their own code replaces them.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// Stands for the fish collection store: only whether the collection must be asked for again.
class GalleryManager : public Singleton<GalleryManager> {
public:
    bool GetNeedGetGallery() const { return m_needGetGallery; }
    void SetNeedGetGallery(bool need) { m_needGetGallery = need; }

    // Nothing has been fetched at start.
    bool m_needGetGallery = true;
};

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

// Stands for the skill exchange store: the exchangeable ids per tab and the exchange being
// confirmed; its update does nothing.
class CGalExchangeMgr : public Singleton<CGalExchangeMgr> {
public:
    void Update(int) {}

    // 0 none; all bits once a request went out from the confirmation box.
    uint32_t m_curSkillId = 0;
    bool m_needRefresh = false;
    // An exchange was asked for and is not answered yet.
    bool m_exchangePending = false;
    std::map<uint32_t, std::vector<uint32_t>> m_tabLists;
    uint32_t m_curTab = 1;
};
