#pragma once
// The screens the session speaks to, each only while it exists.
#include "Game/app/DialogStandins.h"
#include "Game/app/MenuStandins.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"

#include <string>

namespace sessionui {

// A UI text of the language pack (empty when missing).
inline std::string UiText(int id)
{
    const char* text = CStringManager::GetString(id);
    return text ? text : "";
}

template <class D>
D* LobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

inline DlgWaiting* WaitingRoom()
{
    return LobbyDlg<DlgWaiting>(29);
}

// The overlay's invitation box, while the overlay has one.
inline DlgInviteMsg* InviteBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgInviteMsg*>(cgm->GetDlg(CGM::DLG_INVITE_MSG)) : nullptr;
}

inline void ResetInviteBox()
{
    if (DlgInviteMsg* box = InviteBox())
        box->Reset();
}

// A notice in the overlay's message box.
inline void ShowNotice(const std::string& text)
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (box)
        box->ShowMsg(text.c_str(), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
}

} // namespace sessionui
