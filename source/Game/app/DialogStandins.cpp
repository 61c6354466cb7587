#include "Game/app/DialogStandins.h"

#include "Game/game/Game.h"
#include "Game/game/GameModes.h"

void DlgNewGameMode::Show(bool show)
{
    if (show)
        _InitGameModeSum();
    LobbyPlaceholderDlg::Show(show);
}

void DlgNewGameMode::_InitGameModeSum()
{
    for (int& count : m_tabCounts)
        count = 0;
    Game* game = Game::getInstance();
    if (!game)
        return;
    for (const _st_game_mode_data& mode : game->GetGameModeInfo()) {
        switch (mode.value24) {
        case 1: ++m_tabCounts[0]; break;
        case 2: ++m_tabCounts[1]; break;
        case 0: ++m_tabCounts[2]; break;
        default:
            if (mode.modeId != 24)
                ++m_tabCounts[3];
            break;
        }
    }
}
