// The least of the chat bar and panel: a received line is kept, and a room's line pops up over
// its speaker's seat while the waiting room shows.
#include "Game/app/DialogStandins.h"

#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"

namespace {

constexpr int kChatSystemChannel = 8;
constexpr int kChatGuildNoticeChannel = 12;
constexpr int kChatInvitationType = 101;
constexpr int kChatNoPopType = 211;
constexpr unsigned kChatWaitingRoomSlot = 29;

} // namespace

void DlgChatText::ReceiveMsg(MsgInfo& msg)
{
    m_received.push_back(std::to_string(msg.type) + " " + std::to_string(msg.channel) + " " + msg.sender.c_str() + " " +
                         msg.text);
    m_lines.push_back(msg);
    CGM* cgm = CGM::s_instance.get();
    if (auto* panel = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr)
        panel->OnMessageHandler(msg);
}

void DlgChatControl::OnMessageHandler(MsgInfo& msg)
{
    if (msg.text.empty() || msg.type == kChatInvitationType || msg.type == kChatNoPopType ||
        msg.channel == kChatSystemChannel || msg.channel == kChatGuildNoticeChannel)
        return;
    LGM* lgm = LGM::s_instance.get();
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(kChatWaitingRoomSlot)) : nullptr;
    if (!waiting || !waiting->IsShow())
        return;
    std::string text = msg.text;
    waiting->DisplayChatPop(msg.sender, text);
}
