#pragma once
// Stand-ins for what the loading screen uses of the guild and trophy services not built yet:
// a room user's name with its guild logo, and the trophy sign in a head frame. Each keeps its
// callers' contract with the least behaviour; their own code replaces them.
#include "base/proto/UserId.h"

#include <string>

class BaseMenu;
class GameRoomUser;
namespace fplayer {
class character;
}

// The user's display name followed by its guild logo's image markup (no guild logos yet: the
// name alone). The name is another player's text: its markup bytes are dropped.
void GetUserNameWithGuild(const _UserId& user, std::string& out);
// Shows the user's trophy sign in a head-frame clip (no trophy signs yet: the frame is left as
// it is).
void ShowHeadTrophySign(const GameRoomUser& user, BaseMenu* menu, fplayer::character* frame);
