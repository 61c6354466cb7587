#include "Game/game/entities/Actors/GameUnit.h"

#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "base/thread/Logger.h"

#include <mutex>
#include <new>
#include <vector>

GameUnit::GameUnit(int kind) : Unit(kind) {}

bool GameUnit::CastsShadow() const
{
    if (!Unit::CastsShadow() || m_gone || m_bFakeDeathCinematic)
        return false;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    return mode < 31 || mode > 33;
}

bool GameUnit::NeedSmooth(const eng::core::vector3d<float>&, const eng::core::vector3d<float>&) const
{
    // The on-screen projection of a unit in a match needs the camera, which units do not reach yet.
    return m_pModel != nullptr;
}

void GameUnit::SetFocus()
{
    m_bFocus = true;
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->SetFocusUnit(this);
}

// ---- the creature pool ----

int GameNPC::s_npc_cur_cnt = 0;
int GameNPC::s_npc_max_cnt = 0;

namespace {
struct NpcBlockPool {
    std::mutex lock;
    std::vector<void*> blocks;
    ~NpcBlockPool()
    {
        for (void* p : blocks)
            ::operator delete(p);
    }
};

NpcBlockPool& TheNpcPool()
{
    static NpcBlockPool pool;
    return pool;
}
} // namespace

GameNPC::GameNPC(int) : GameUnit(KIND_NPC) {}

void* GameNPC::operator new(size_t size)
{
    NpcBlockPool& pool = TheNpcPool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (size == sizeof(GameNPC) && !pool.blocks.empty()) {
            void* p = pool.blocks.back();
            pool.blocks.pop_back();
            return p;
        }
    }
    void* p = ::operator new(size);
    std::lock_guard<std::mutex> guard(pool.lock);
    if (++s_npc_cur_cnt > s_npc_max_cnt)
        s_npc_max_cnt = s_npc_cur_cnt;
    return p;
}

void GameNPC::operator delete(void* p, size_t size)
{
    if (!p)
        return;
    NpcBlockPool& pool = TheNpcPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (size == sizeof(GameNPC) && pool.blocks.size() < kPoolBlocks) {
        pool.blocks.push_back(p);
        return;
    }
    --s_npc_cur_cnt;
    ::operator delete(p);
}

void GameNPC::FreePool()
{
    NpcBlockPool& pool = TheNpcPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (void* p : pool.blocks) {
        ::operator delete(p);
        --s_npc_cur_cnt;
    }
    pool.blocks.clear();
}

size_t GameNPC::PooledBlocks()
{
    NpcBlockPool& pool = TheNpcPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.blocks.size();
}

// ---- bullets ----

GameItemBullet::GameItemBullet(uint32_t bulletId, int lifeTimeMs, int hitMode)
    : GameUnit(KIND_UNIT), m_bulletId(bulletId), m_lifeTime(lifeTimeMs), m_hitMode(hitMode)
{
}

GameItemBullet::~GameItemBullet()
{
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->RaiseCollisionChanged();
}

bool GameItemBullet::UpdateBullet(int dt)
{
    m_elapsed += dt;
    return m_elapsed > m_lifeTime;
}
