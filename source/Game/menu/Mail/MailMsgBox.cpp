/*
 * Finds the overlay's shared message box anew on each call, hands it one localized text, and
 * recognises system mail by its sender id.
 */
#include "Game/menu/Mail/MailMsgBox.h"

#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "base/thread/Logger.h"
#include "base/proto/UserId.h"


bool ShowMailMsgBox(int textId, CallbackFuncBase* callback, int layout)
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box) {
        LOG_W("mail: no message box for text %d", textId);
        // Nothing else runs or frees the callback on this path; deleting a null one is harmless.
        delete callback;
        return false;
    }
    box->ShowMsg(MenuText(textId), callback, layout, 2, 1, false, false, true, false, false, "", "", false, false);
    return true;
}

bool IsSystemSender(const _UserId& sender)
{
    return sender == "0";
}
