#pragma once
// What the session shows on every area's screens, through their shared interface.
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/ChatTypes.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/Screens.h"

#include <string>

namespace sessionui {

// Ends the wait of that key, when one is open.
inline void EndWait(int key)
{
    ui::Common().EndWait(key);
}

inline void ResetInviteBox()
{
    ui::Common().ResetInviteBox();
}

// A text in the message box's notice form (layout 10) or offer form (layout 30); false without a box.
inline bool ShowBoxForm(int layout, const std::string& text, int style = 1)
{
    return ui::Common().ShowMessage(layout, text, style);
}

// Hands one chat line to the overlay; false without one. The other fields keep their ordinary
// values.
inline bool ChatLine(int type, int channel, const _UserId& sender, const std::string& senderName,
                     const _UserId& receiver, const std::string& receiverName, const std::string& text)
{
    MsgInfo msg;
    msg.type = type;
    msg.channel = channel;
    msg.sender = sender;
    msg.senderName = senderName;
    msg.receiver = receiver;
    msg.receiverName = receiverName;
    msg.text = text;
    return ui::Common().ChatLine(msg);
}

inline bool ShowNotice(const std::string& text)
{
    return ShowBoxForm(10, text);
}

} // namespace sessionui
