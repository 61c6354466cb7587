#pragma once
// The creature class a match makes for every object of kind 0x180A: sea creatures, robots that
// behave like players, pickups that stand for a game item (beans, coins) and the interactive
// creatures of the home scenes. Its storage comes from a pool of up to 32 spare blocks.
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/NPC.h"
#include "base/thread/SleepLock.h"
#include "base/thread/ThreadSafePool.h"
#include "eng/core/SColor.h"

#include <atomic>
#include <cstddef>

// Name colours: own fish or no viewer, a teammate of the viewer, a player of another team.
extern const eng::video::SColor g_playerNameColor[3];

class GameNPC : public NPC {
public:
    static constexpr int kPoolBlocks = 32;
    // Item types of the pickups with their own looks.
    enum { ITEM_COIN_A = 10, ITEM_COIN_B = 12, ITEM_BEAN = 18, ITEM_COIN_C = 28 };
    // Frame length of a bean's held frame.
    static constexpr int kBeanFrameMs = 33;
    // One turn of the spinning pickups.
    static constexpr int kRotTime = 3000;

    explicit GameNPC(int itemType = -1);
    ~GameNPC() override;
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
    // Frees the spare blocks (at shutdown).
    static void FreePool();
    static size_t PooledBlocks();

    void LoadFromCreatePacket(INetPacket& packet) override;
    int GetItemType() const override { return m_itemType; }
    float GetSize() const override;
    bool NeedTransformEffect() const override;
    void RenderShadow() override;
    void RenderName() override { RenderTeamNpcNameInGame(); }
    bool IsHeroTeamNPC() const;
    // A friendly robot's name shows while the interface does and its name counter runs.
    bool ShowsTeamName() const;
    void SubUpdate(int dt) override;
    void LoadModelsAndAnimations() override;
    // The unit's scale for a level, times the creature's display scale when it has a display row.
    float GetLevelScale(int level) const override;
    // A creature of the home scenes that reacts to the hero coming near (not a robot).
    bool IsInteractive() const;
    // The killer grows a level; no kill statistics are kept for creatures.
    void BeKilled(GameUnit* killer) override;
    // Eaten: the item's effect moves to its receiver and the body fades.
    void EnterFakeDeathCinematic(uint64_t killer, bool flag) override;
    void UpdateFakeDeathCinematic(int dt) override;
    // The unit's item effects, then an avatar creature's costume of an aura item: put on while
    // the item lasts, taken off at its end.
    void HandleTriggerGameItemEffect(int item, bool applied) override;
    void HandleDestroyItem(int item, bool byExpiry) override;
    int GetFadeElapsed() const { return m_fadeElapsed; }

    // The bean's held frame for a loop of that length; advances the shared bean counter.
    static int NextBeanPhase(int loopLengthMs);
    // The shared spin of the pickups after dt more ms, in whole degrees.
    static int AdvanceCoinSpin(int dt);
    // Lets the next frame's first spinning pickup advance the spin (the play ground, once a frame).
    static void ResetCoinSpinFrame() { s_coinSpunThisFrame = false; }
    // The colour of a friendly robot's name against the reference team.
    static eng::video::SColor TeamNameColour(int team, int referenceTeam);

    int m_itemType;
    int m_fadeElapsed = 0;
    bool m_clicked = false;
    int m_beanPhase = 0;

    static std::atomic<int> s_npc_cur_cnt;
    static std::atomic<int> s_npc_max_cnt;
    static bool s_bNpcClicked;
    // The safe-status rings of robots: green, yellow, red.
    static const char* const s_playerRing[3];

private:
    void WearItemCostume(int item, bool on);
    // An eaten pickup's item effect plays on its eater (or on itself when the item names no node).
    void PassEatenItemEffect(uint64_t killer);
    void RenderTeamNpcNameInGame();
    // Near the hero the creature plays "active_0n", away from it "idle_0n"; it may face the hero.
    void UpdateInteractive(int dt);
    void LoadRingModels();
    // The base creature dressed as the local hero; false when its display row is missing.
    bool LoadHeroLookAlike();
    bool IsSpinningPickup() const;
    void EndTeamName();

    // Held for one take or give-back only, never recursively: taken and given back inline.
    static ThreadSafePool<void*, kPoolBlocks, SleepLock> s_npc_pool;
    static int s_beanAnimIndex;
    static int s_rotCount;
    static bool s_coinSpunThisFrame;
};
