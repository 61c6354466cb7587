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

// Stands for the account counter the session holds and the profile shows in its fourth box.
inline int32_t g_accountBoxCounter = 0;


