// The match as the server runs it: its configuration.
#include "Game/Network/CGameSession.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

void CGameSession::HandlePlayGroundInfo(INetPacket& p)
{
    lastWeaponUpgradePoints = -1;
    g_mapWeaponUpgradePoints.clear();
    if (PlayGround* ground = MatchPlayGround())
        ReadMatchTuning(p, *ground);
}
