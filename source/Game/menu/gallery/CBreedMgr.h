#pragma once
// The breeding data the game server sends: each fish's breeding state and the accelerator lists.
// The breed-tree reply refills it; nothing in the client reads it yet.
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

class CBreedMgr : public Singleton<CBreedMgr> {
public:
    CBreedMgr() = default;
    virtual ~CBreedMgr() = default;

    void Update(int) {}
    // Empties both stores ahead of a new tree.
    void Clear()
    {
        m_breedInfo.clear();
        m_accs.clear();
    }

    std::map<uint32_t, st_breed_info> m_breedInfo;
    std::vector<st_breed_acc> m_accs;
};
