#include "Game/app/MenuStandins.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"

void WGM::Init(unsigned)
{
    g_bShowWorldView = false;
    g_bShowServerSelect = true;
    s_selected_lobby = "gold";
    g_showLocalAquarium = true;
}

void CGM::CloseAllDlg(DlgBase* keep)
{
    for (unsigned i = 0; i < kDlgs; ++i) {
        DlgBase* dlg = GetDlg(i);
        if (dlg && dlg != keep && dlg->IsShow())
            dlg->Show(false);
    }
}
