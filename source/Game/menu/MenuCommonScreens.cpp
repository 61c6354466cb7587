// The waits, the overlay's boxes and the chat's lines as the session's notifications reach them.
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/ui/ChatTypes.h"
#include "Game/ui/ICommonScreens.h"

namespace {

// Keeps no menu pointer: singletons and dialogs are looked up on each call, since they may come
// and go between notifications.
class MenuCommon final : public ICommonScreens {
public:
    void EndWait(int key) override
    {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelWait(key);
    }

    void ResetInviteBox() override
    {
        if (auto* box = screens::OverlayDlg<DlgInviteMsg>(CGM::DLG_INVITE_MSG))
            box->Reset();
    }

    bool ShowMessage(int layout, const std::string& text, int style) override
    {
        return sessionui::ShowBoxForm(layout, text, nullptr, style);
    }

    bool ShowMessageWithCallback(int layout, const std::string& text, CallbackFuncBase* callback) override
    {
        return sessionui::ShowBoxForm(layout, text, callback);
    }

    // False tells the caller that no tip dialog exists and the text was not taken.
    bool ShowTopTip(const std::string& text, ui::TopTip form) override
    {
        auto* tip = screens::OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP);
        if (!tip)
            return false;
        tip->SetTopTipMsg(text.c_str(), int(form));
        return true;
    }

    // True means the line was handed to the overlay, not that it was displayed: ReceiveMsg may
    // still drop it, for instance when its sender is blacklisted.
    bool ChatLine(const MsgInfo& msg) override
    {
        CGM* cgm = CGM::s_instance.get();
        if (!cgm)
            return false;
        // ReceiveMsg takes a non-const reference, so it works on a copy and the caller's message
        // stays unchanged.
        MsgInfo line = msg;
        cgm->ReceiveMsg(line);
        return true;
    }
};

} // namespace

// Built on the first call and kept until the program ends; callers share it and must not delete
// it.
ICommonScreens* MenuCommonScreens()
{
    static MenuCommon screens;
    return &screens;
}
