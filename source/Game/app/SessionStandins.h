#pragma once
// Least forms of what the game session calls in subsystems not built yet: the lobby's data
// holder and fish view. Each records what it is asked so the session's effects can be checked; the subsystems' own code
// replaces them.
#include "Game/game/entities/Actors/Hero.h"
#include "base/proto/GameRecords.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IStreamBuffer;
class INetPacket;
struct ItemPrototype;
namespace vkrn {
class User;
}

// Stands for the lobby's data holder of games, teams and matching: it keeps the current game
// and records the team calls.
class DataFromServer : public Singleton<DataFromServer> {
public:
    bool IsInCurTeam(const _UserId& id) const;
    void Note(const std::string& call) { m_calls.push_back(call); }
    void ClearAllTeams() { Note("ClearAllTeams"); }
    void ClearTeamsForReturnRoom() { Note("ClearTeamsForReturnRoom"); }

    GameInfo m_curGame;
    std::vector<_UserId> m_team;
    std::vector<GameModeUserCount> m_modeCounts;
    bool m_modeCountsValid = false;
    int m_curPlayerStatus = 0;
    std::vector<std::string> m_calls;
};

// Stands for the waiting room's fish view: it keeps the fish it is given.
class WaitingRoomViewModel : public Singleton<WaitingRoomViewModel> {
public:
    ~WaitingRoomViewModel() override { Clear(); }
    void Clear();
    void AddViewFish(Player* player, bool);
    void RemoveViewFish(unsigned long long guid);
    Player* GetViewFish(unsigned long long guid) const;

    std::vector<Player*> m_fish;
};

// Stands for the menu bar's floating money changes: recorded as "kind delta delay".
class MenuBar {
public:
    static void ShowMoneyChange(int kind, int delta, int delay)
    {
        if (delta != 0)
            s_changes.push_back(std::to_string(kind) + " " + std::to_string(delta) + " " + std::to_string(delay));
    }
    static inline std::vector<std::string> s_changes;
};

