/*
 * Writes a room user's name with its markup stripped; without a game session the output is
 * emptied, not left as it was.
 */
#include "Game/app/RoomUserStandins.h"

#include "Game/Network/CGameSession.h"
#include "Game/strings/PlayerText.h"

void GetUserNameWithGuild(const _UserId& user, std::string& out)
{
    CGameSession* session = CGameSession::s_instance.get();
    out = session ? StripMarkupBytes(session->GetUserNameByUid(user)) : std::string();
}

void ShowHeadTrophySign(const GameRoomUser&, BaseMenu*, fplayer::character*) {}
