#pragma once
// Least forms of what the game session calls in subsystems not built yet. Each records what it is
// asked so the session's effects can be checked; the subsystems' own code replaces them.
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

