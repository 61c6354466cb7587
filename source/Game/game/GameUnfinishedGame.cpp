// A match the lobby reports as unfinished: kept for resuming, the question whether to resume it,
// and the lobby page that was due when there is none.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/strings/MenuText.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"

namespace {

void AskMatchInfo()
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendAccountGetMatchInfo();
}

} // namespace

void Game::SetUnfinishedGameInfo(const GameInfo& info, const std::vector<TeamInfo>& teams, const RoomProperty& room)
{
    m_unfinishedGame.game = info;
    m_unfinishedGame.teams = teams;
    m_unfinishedGame.room = room;
}

void Game::AskToResumeUnfinishedGame()
{
    if (!m_bHasUnfinishedGame || !ui::Game().CanAskToResume())
        return;
    m_pendingLobbyPage = 0;
    ui::Game().AskToResume(MenuText(1336));
}

void Game::OpenPendingLobbyPage()
{
    const int page = m_pendingLobbyPage;
    m_pendingLobbyPage = 0;
    switch (page) {
    case 1:
    case 3:
        ui::Game().OpenModePage();
        break;
    case 2:
        if (!ui::Game().HallPageClosed())
            break;
        AskMatchInfo();
        ui::Game().OpenHallPage();
        break;
    case 4:
        if (ui::Game().OpenContestListPage())
            AskMatchInfo();
        break;
    case 5:
        ui::Game().OpenWaitingRoomPage();
        break;
    default:
        break;
    }
}
