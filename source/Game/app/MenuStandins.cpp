/*
 * Initialises the cheat controller, then sets the global start-up flags according to its answer.
 */
#include "Game/app/MenuStandins.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/menu/CheatController.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"

void WGM::Init(unsigned)
{
    CheatController* cheat = CheatController::newInstance();
    cheat->Init();
    g_bShowWorldView = false;
    g_bShowServerSelect = true;
    // A pass returns early, so the selected lobby and the local aquarium flag keep their earlier
    // values.
    if (cheat->IsPass()) {
        g_bShowConnectServerOnly = false;
        g_multiLang = true;
        return;
    }
    s_selected_lobby = "gold";
    g_showLocalAquarium = true;
}
