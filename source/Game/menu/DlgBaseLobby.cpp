// What a screen does when it leads back to the lobby's main menu.
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"

void DlgBase::ResetTurnToMMDlgParam(bool force)
{
    if (!force) {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm || !m_pLastDlg || m_pLastDlg != dynamic_cast<DlgHall*>(lgm->GetDlg(LGM::DLG_HALL)))
            return;
    }
    LGM::ResetLGMParams(true);
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->FishSwimBack();
}
