#pragma once
// Rules of the game modes that screens and the session share: room tests, the locks of a mode
// for the current user, the team mode of a mode and the tower-defence wave display.
#include "Game/game/MatchTuning.h"
#include "base/proto/RoomRecords.h"

#include <cstdint>
#include <map>

// Users at or below this level are protected newcomers.
extern int g_newbie_protect_level;

// The wave display: creature prototype to count.
extern std::map<int, int> mapProtoId;

// A room's difficulty attribute marks an easy room unless it is the integer 2 (a hard room).
bool IsEasyRoom(const RoomAttributeValue& value);
// Every match type but 24 is matched by the server's free-for-all rules.
bool IsUserMatchFFAMode(int matchType);
// The current user's level is at most the level the server grades rooms by; false without a
// game or a current user.
bool IsUserLevelLimited();
// The current user's level is at most the newcomer protection level.
bool IsUserLevelProtected();

// Locks of the current mode list's record at index, or of a mode, for the current user.
bool IsModeLocked(int index);
bool VoDereModeLocked(int modeId);
bool IsLevelLocked(int index);
bool IsPassportLocked(int modeId);
bool IsAchieveLocked(int modeId);
bool IsTuitionLocked(int modeId);
// The lowest level the boss modes need (1 when the list has none).
int GetBossModeUnlockedLevel();
bool IsStoryMode();
bool IsModeHideSettingAndChat();

// The room's team mode for a mode id, and for a level's player count.
uint8_t TeamModeOfMode(int modeId);
uint8_t TeamModeOfPlayerCount(uint32_t playerCount);
// Modes whose non-create searches ask the lobby for a one-player room.
bool IsSoloSearchMode(int modeId);

// Rebuilds mapProtoId for the wave of that cycle; nothing while no arena exists.
void GetTowerAIDisplayInfo(int wave, int cycle);
// The computation itself, without the arena test.
void ComputeTowerAIDisplayInfo(int wave, int cycle);
