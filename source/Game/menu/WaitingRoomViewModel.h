#pragma once
// The fish the waiting room shows: one owned Player per room or team member, keyed by the id of
// the fish object it plays with, in the order they came. Game thread only.
#include "base/thread/Singleton.h"

#include <memory>
#include <vector>

class Model;
class Player;

class ViewFish {
public:
    explicit ViewFish(Player* player);
    ~ViewFish();
    ViewFish(const ViewFish&) = delete;
    ViewFish& operator=(const ViewFish&) = delete;

    Player* GetPlayer() const { return m_player; }
    unsigned long long GetId() const;
    // Gives up the player without destroying it.
    void Release() { m_player = nullptr; }

private:
    Player* m_player;
};

class WaitingRoomViewModel : public Singleton<WaitingRoomViewModel> {
public:
    static constexpr float kIdleSpeed = 1.5f;
    static constexpr float kViewScale = 1.8f;

    // Takes the player; a fish already held under its id is destroyed first.
    void AddViewFish(Player* player, bool load);
    void RemoveViewFish(unsigned long long id);
    Player* GetViewFish(unsigned long long id) const;
    Model* GetViewModel(unsigned long long id) const;
    void ResetRotation();
    void UpdateViewFish(int dt);
    void Clear();
    size_t Count() const { return m_fish.size(); }
    const std::vector<std::unique_ptr<ViewFish>>& Entries() const { return m_fish; }

private:
    std::vector<std::unique_ptr<ViewFish>> m_fish;
};
