#pragma once
// The menu's short ways to the lobby's screens and the overlay's boxes, beside the shared ones the
// session reaches through the screens' interface; the box forms here take a callback.
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/ui/CallbackFunc.h"

namespace sessionui {

using screens::LobbyDlg;
using screens::OverlayMsgBox;

// The overlay's top tip banner, while the overlay has one.
inline DlgTopTipMsg* TopTip()
{
    return screens::OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP);
}

// A message box item, whose callback the box owns once it is shown; without a box the callback is
// deleted and false returned.
inline bool ShowBoxItem(DlgMsgBox::tag_MsgItem item)
{
    DlgMsgBox* box = OverlayMsgBox();
    if (!box) {
        delete item.callback;
        return false;
    }
    box->ShowMsg(item, false);
    return true;
}

// The message box's forms with a callback, which the box owns once it is shown; without a box the
// callback is deleted and false returned.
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

inline bool ShowNotice(const std::string& text, CallbackFuncBase* callback)
{
    return ShowBoxForm(10, text, callback);
}

inline bool ShowOffer(const std::string& text, CallbackFuncBase* callback)
{
    return ShowBoxForm(30, text, callback);
}

} // namespace sessionui
