// Purchases of the mode screens: a mode's passport and its challenge attempts, and the
// attempts the server counts down.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"

#include <algorithm>

void CGameSession::HandleBuyGameModePassport(INetPacket& p)
{
    sessionui::EndWait(140);
    int32_t mode = 0;
    uint8_t dropped = 0;
    p >> mode >> dropped;
    ui::Progress().ModePassportBought();
    Game* game = Game::getInstance();
    const GameRoomUser* self = game ? game->GetCurUser() : nullptr;
    // Buying a mode's passport completes the newcomer task that waits on the mode.
    if (self)
        for (const int task : ui::Progress().UncompletedModeUnlockTasks(mode))
            SendCompleteNewbieQuest(self->m_userId, unsigned(task));
    ui::Progress().ModeLocksChanged();
}

void CGameSession::HandleBuyGameModeChallengeTimes(INetPacket& p)
{
    sessionui::EndWait(244);
    int32_t mode = 0;
    p >> mode;
    if (p.Remaining() >= 1) {
        uint8_t success = 0;
        p >> success;
        if (!success)
            return;
    }
    int32_t total = 0;
    p >> total;
    if (Game* game = Game::getInstance())
        game->m_mapChalngTimes[uint32_t(mode)].limit = uint32_t(total);
    ui::Progress().ChallengeTimesBought();
}

void CGameSession::HandleAccountGameModeChallengeTimesChange(INetPacket& p)
{
    int32_t mode = 0, remaining = 0;
    p >> mode >> remaining;
    if (Game* game = Game::getInstance()) {
        Game::st_challenge_times& times = game->m_mapChalngTimes[uint32_t(mode)];
        times.used = std::min(uint32_t(remaining), times.limit);
    }
}
