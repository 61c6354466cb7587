#include "Game/app/MenuStandins.h"

#include "Game/menu/DlgBase.h"

void CGM::CloseAllDlg(DlgBase* keep)
{
    for (unsigned i = 0; i < kDlgs; ++i) {
        DlgBase* dlg = GetDlg(i);
        if (dlg && dlg != keep && dlg->IsShow())
            dlg->Show(false);
    }
}
