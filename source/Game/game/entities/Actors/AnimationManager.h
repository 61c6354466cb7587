#pragma once
// Turns a unit's states into creature animations once per frame: a static map from full state
// ids to an enter and a loop animation, an action queue for models with an upper-body layer,
// weapon-specific combat names and the weapons' show and fold state.
#include "Game/game/entities/Actors/StateManager.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

class Unit;
class Model;
class CAvatarModel;
struct CreatureAnimation;

// An action waiting in the queue: what its state asked for, and when the state began.
struct AnimationInstance : StateAnimInstance {
    int enteredAt = 0;
};

class AnimationManager {
public:
    // Enter animation ids of the map: -1 clears the primary layer, 0 plays nothing, -2 takes the
    // id from the state's own parameters.
    static constexpr int kClearAnim = -1;
    static constexpr int kOwnAnim = -2;
    static constexpr size_t kMaxQueued = 5;
    static constexpr int kQueueWaitMs = 2500;
    static constexpr float kMaxAnimScale = 1.6f;

    struct ActionRecord : AnimationInstance {
        int timeBegun = 0;
    };

    explicit AnimationManager(Unit* owner);
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    void Init();
    void Update(int dt);
    void Reset();
    void SetAnimationByState(int key, StateManager* manager, STATE_TYPE type);
    void PushToActionAnimationQueue();
    void ReduceActionAnimationQueue();
    void PlayAnimationWithCombine(const CreatureAnimation* row);
    float GetActionAnimationScale(const CreatureAnimation* row) const;
    std::string CheckWeaponAnimation(std::string name) const;
    void SwitchWeaponState(unsigned type);
    void ReloadWeaponState();
    void StopLoopedActionAnim()
    {
        m_loopedUpper = false;
        m_loopedAction = false;
    }

    static void InitStateAnimMap();
    static void DestroyStateAnimMap();
    // The (enter, loop) pair of a full state id; null when the map has no such key.
    static const std::pair<int, int>* FindStateAnim(int key);
    static size_t StateAnimCount() { return m_stateToAnim.size(); }

    const ActionRecord& GetActionRecord() const { return m_action; }
    // Null for models without an upper-body layer.
    const std::deque<AnimationInstance>* GetQueue() const { return m_queue.get(); }
    unsigned GetWeaponState() const { return m_weaponState; }
    unsigned GetLastWeaponState() const { return m_lastWeaponState; }
    bool IsLoopedAction() const { return m_loopedAction; }
    bool IsLoopedUpper() const { return m_loopedUpper; }

private:
    static const CreatureAnimation* Row(int id);
    void UpdatePlain(StateManager& states, Model& model);
    void UpdateCombined(StateManager& states, Model& model);
    void TakeNextQueuedAction(StateManager& states, Model& model);
    void BeginAction(const AnimationInstance& record);
    void ShowDefendResult(int durationMs);
    void PlayActionSound();
    void StopActionSound();
    void SwitchWeaponForRow(const CreatureAnimation& row);
    // The avatar's weapon models follow a weapon-state change from `from` to `to`.
    void MoveWeaponModels(CAvatarModel& avatar, unsigned from, unsigned to);
    int HandSlot(int hand) const;
    void FoldHandWeapon(CAvatarModel& avatar, int hand);
    void WearHandWeapon(CAvatarModel& avatar, int hand);
    void WearThirdWeapon(CAvatarModel& avatar);
    bool HurtIsSilenced() const;

    Unit* m_owner;
    ActionRecord m_action;
    std::unique_ptr<std::deque<AnimationInstance>> m_queue;
    bool m_loopedUpper = false;
    bool m_loopedAction = false;
    unsigned m_weaponState = 0;
    unsigned m_lastWeaponState = 0;
    bool bNeedForceChangeWeaponState = false;

    static std::map<int, std::pair<int, int>> m_stateToAnim;
    static bool s_isAnimMappingInited;
};
