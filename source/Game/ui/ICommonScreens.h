#pragma once
// What the session tells the screens every area shares: the waits, the overlay's message box and
// invitation box, and the chat's lines. The default bodies show nothing.
#include "Game/ui/CallbackFunc.h"

#include <string>

struct MsgInfo;

namespace ui {
// The top banner's forms.
enum TopTip : int { kTipNotice = 1, kTipInvited = 2, kTipInviting = 3 };
} // namespace ui

class ICommonScreens {
public:
    virtual ~ICommonScreens() = default;

    // Ends the wait of that key, when one is open.
    virtual void EndWait(int /*key*/) {}
    // The overlay's invitation box forgets its pending invitation.
    virtual void ResetInviteBox() {}
    // A text in the overlay's message box, in its notice form (layout 10) or offer form (layout
    // 30); false without a box.
    virtual bool ShowMessage(int /*layout*/, const std::string& /*text*/, int /*style*/) { return false; }
    // The same with the callback of its buttons, which the box owns once shown; without a box the
    // callback is deleted and false returned.
    virtual bool ShowMessageWithCallback(int /*layout*/, const std::string& /*text*/, CallbackFuncBase* callback)
    {
        delete callback;
        return false;
    }
    // A text in the overlay's top banner, in that form; false without a banner.
    virtual bool ShowTopTip(const std::string& /*text*/, ui::TopTip /*form*/) { return false; }
    // One chat line for the overlay's chat; false without one.
    virtual bool ChatLine(const MsgInfo& /*msg*/) { return false; }
};
