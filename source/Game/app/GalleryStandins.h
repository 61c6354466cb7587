#pragma once
// Stand-in for the fish gallery's breeding store, not built yet, with the per-frame update the
// game's menu update calls. Its own code replaces it.
#include "Game/data/AchievementRecord.h"
#include "base/thread/Singleton.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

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
