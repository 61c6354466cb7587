#pragma once
// The screens the menu managers hold, each found only while its manager exists; the one place the
// interfaces' implementations look them up.
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"

namespace screens {

template <class D>
D* LobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

// The lobby's screen while it is shown.
template <class D>
D* ShownLobbyDlg(unsigned slot)
{
    D* dlg = LobbyDlg<D>(slot);
    return dlg && dlg->IsShow() ? dlg : nullptr;
}

template <class D>
D* OverlayDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<D*>(cgm->GetDlg(slot)) : nullptr;
}

template <class D>
D* MatchDlg(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<D*>(igm->GetDlg(slot)) : nullptr;
}

// The home screen (the player's aquarium), and the same while it is shown.
inline DlgAquarium* Home()
{
    return LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
}

inline DlgAquarium* ShownHome()
{
    return ShownLobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
}

inline DlgWaiting* WaitingRoom()
{
    return LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
}

// The overlay's message box, while the overlay has one.
inline DlgMsgBox* OverlayMsgBox()
{
    return OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
}

inline DlgHUD* MatchHud()
{
    return MatchDlg<DlgHUD>(IGM::DLG_HUD);
}

} // namespace screens
