#pragma once
// How the rooms show a player: the name with the guild's logo and name in the menus' rich text,
// and the trophy sign in a head frame.
#include "base/proto/UserId.h"

#include <string>

class BaseMenu;
class GameRoomUser;
namespace fplayer {
class character;
}

// The user's name, and its guild part (the logo as an inline image, then the guild's name; empty
// without a guild).
void GetUserNameAndFamilyName(const _UserId& user, std::string& name, std::string& family);
// The user's name, with the guild part on a second line when the user has a guild.
void GetUserNameWithGuild(const _UserId& user, std::string& out);
// The head frame shows the trophy group of the user's trophy count (frame 0 without one).
void ShowHeadTrophySign(const GameRoomUser& user, BaseMenu* menu, fplayer::character* frame);
