#pragma once
// Rules of the game modes that screens and the session share.
#include "base/proto/RoomRecords.h"

// A room's difficulty attribute marks an easy room unless it is the integer 2 (a hard room).
bool IsEasyRoom(const RoomAttributeValue& value);
// The current user's level is at most the level the server grades rooms by; false without a
// game or a current user.
bool IsUserLevelLimited();
