#pragma once
// The screens the session speaks to, each only while it exists.
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuText.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"

#include <string>
#include "Game/menu/ChatTypes.h"

namespace sessionui {

// Ends the wait of that key, when one is open.
inline void EndWait(int key)
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelWait(key);
}

template <class D>
D* LobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

inline DlgWaiting* WaitingRoom()
{
    return LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
}

// The overlay's invitation box, while the overlay has one.
inline DlgInviteMsg* InviteBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgInviteMsg*>(cgm->GetDlg(CGM::DLG_INVITE_MSG)) : nullptr;
}

// The overlay's top tip banner, while the overlay has one.
inline DlgTopTipMsg* TopTip()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr;
}

inline void ResetInviteBox()
{
    if (DlgInviteMsg* box = InviteBox())
        box->Reset();
}

// The overlay's message box, while the overlay has one.
inline DlgMsgBox* OverlayMsgBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

// A text in the message box's notice form (layout 10) or offer form (layout 30). The box owns
// the callback once it is shown; without a box the callback is deleted and false returned.
inline bool ShowBoxForm(int layout, const std::string& text, CallbackFuncBase* callback, int style = 1)
{
    DlgMsgBox* box = OverlayMsgBox();
    if (!box) {
        delete callback;
        return false;
    }
    box->ShowMsg(text.c_str(), callback, layout, 2, style, false, false, true, false, false, "", "", false, false);
    return true;
}

// Hands one chat line to the overlay; false without one. The other fields keep their ordinary
// values.
inline bool ChatLine(int type, int channel, const _UserId& sender, const std::string& senderName,
                     const _UserId& receiver, const std::string& receiverName, const std::string& text)
{
    CGM* cgm = CGM::s_instance.get();
    if (!cgm)
        return false;
    MsgInfo msg;
    msg.type = type;
    msg.channel = channel;
    msg.sender = sender;
    msg.senderName = senderName;
    msg.receiver = receiver;
    msg.receiverName = receiverName;
    msg.text = text;
    cgm->ReceiveMsg(msg);
    return true;
}

inline bool ShowNotice(const std::string& text, CallbackFuncBase* callback = nullptr)
{
    return ShowBoxForm(10, text, callback);
}

inline bool ShowOffer(const std::string& text, CallbackFuncBase* callback)
{
    return ShowBoxForm(30, text, callback);
}

} // namespace sessionui
