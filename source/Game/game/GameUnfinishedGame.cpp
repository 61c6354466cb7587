// A match the lobby reports as unfinished: kept for resuming, the question whether to resume it,
// and the lobby page that was due when there is none.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/Game.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuText.h"

namespace {


void ShowAfter(DlgBase* screen, DlgBase* previous)
{
    screen->SetLastDlg(previous);
    screen->Show(true);
}

void AquariumModePage()
{
    if (auto* aquarium = sessionui::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM))
        aquarium->EnterGameModePage(aquarium, true, false, 3);
}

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
    if (!m_bHasUnfinishedGame || !CGM::s_instance || !LGM::s_instance)
        return;
    m_pendingLobbyPage = 0;
    if (!sessionui::OverlayMsgBox())
        return;
    auto* login = sessionui::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN);
    sessionui::ShowOffer(MenuText(1336),
                         new CallbackFuncMember<DlgLoginNew>(&DlgLoginNew::CallbackResumeUnfinishedGame, login));
}

void Game::OpenPendingLobbyPage()
{
    const int page = m_pendingLobbyPage;
    m_pendingLobbyPage = 0;
    DlgBase* aquarium = sessionui::LobbyDlg<DlgBase>(LGM::DLG_AQUARIUM);
    DlgBase* hall = sessionui::LobbyDlg<DlgBase>(LGM::DLG_HALL);
    switch (page) {
    case 1:
    case 3:
        AquariumModePage();
        break;
    case 2:
        if (!hall || hall->IsShow())
            break;
        AskMatchInfo();
        if (aquarium)
            aquarium->Show(false);
        ShowAfter(hall, aquarium);
        break;
    case 4: {
        DlgBase* contests = sessionui::LobbyDlg<DlgBase>(LGM::DLG_CONTEST_LIST);
        if (!contests || contests->IsShow())
            break;
        if (hall)
            hall->Show(false);
        ShowAfter(contests, hall);
        AskMatchInfo();
        break;
    }
    case 5:
        if (DlgWaiting* waiting = sessionui::WaitingRoom()) {
            waiting->EnterState(1);
            ShowAfter(waiting, hall);
        }
        break;
    default:
        break;
    }
}
