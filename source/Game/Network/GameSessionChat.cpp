// Chat: lobby and room lines from the platform, lines from the game server with players or
// creatures as speakers, and the configuration of the chat panel's channels.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/ui/ChatTypes.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int kChatLineSystemChannel = 8;
constexpr int kChatLineMatchChannel = 1;
constexpr int kChatLineLobbyChannel = 3;
// Object-id high words: all bits of the first mark a player, else all of the second a creature.
constexpr uint32_t kChatPlayerObjectBits = 0x480A;
constexpr uint32_t kChatCreatureObjectBits = 0x180A;

// The game modes whose rooms may use chat channel 5.
bool ChatModeAllowsChannel5(int mode)
{
    static const int kModes[] = {3,  6,  7,  10, 11, 12, 13, 14, 15, 16, 19, 20, 22,
                                 23, 25, 26, 27, 28, 29, 30, 32, 33, 39, 40, 41};
    return std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}

// The UI text that replaces a refused line's text; 0 for a line that went through.
int ChatRefusalText(int result)
{
    switch (result) {
    case 9: case 13: return 699;
    case 273: return 526;
    case 274: return 527;
    default: return 0;
    }
}

// A text field of a game packet, cut at its first zero byte.
std::string ReadChatText(INetPacket& p)
{
    std::string text;
    p >> text;
    text.resize(std::strlen(text.c_str()));
    return text;
}

// One side of a game-server chat line: a player (id and name) or a creature (its name).
struct ChatSpeaker {
    uint64_t objectId = 0;
    bool creature = false;
    _UserId id;
    std::string name;
};

ChatSpeaker ReadChatSpeaker(INetPacket& p)
{
    ChatSpeaker s;
    uint32_t low = 0, high = 0;
    p >> low >> high;
    s.objectId = (uint64_t(high) << 32) | low;
    if ((high & kChatPlayerObjectBits) == kChatPlayerObjectBits) {
        p >> s.id;
        s.name = StripMarkupBytes(ReadChatText(p));
    } else if ((high & kChatCreatureObjectBits) == kChatCreatureObjectBits) {
        uint32_t nameId = 0;
        p >> nameId;
        s.creature = true;
        CDbStringMgr<String_Creature>::GetUtf8String(int(nameId), s.name, DatabaseMgr::m_curLang.load(), false);
    }
    return s;
}

// A zone channel joined or left: the zone is looked up, nothing is shown.
void ReadLocalChannel(INetPacket& p)
{
    uint8_t skipped = 0;
    p >> skipped;
    const std::string zone = ReadChatText(p);
    const long id = std::strtol(zone.c_str(), nullptr, 10);
    Zone found;
    if (ZoneMgr* zones = ZoneMgr::s_instance.get(); zones && id > 0)
        zones->GetZoneByID(unsigned(id), found);
}

} // namespace

void CGameSession::OnChatMsg(int result, MESSAGE_TYPE type, uint32_t channel, uint32_t, const _UserId& sender,
                             const char* senderName, const _UserId& receiver, const char* receiverName,
                             const char* text)
{
    const std::string sent = text ? text : "";
    std::string shown = SanitizePlayerText(sent);
    bool failed = false;
    if (const int refusal = ChatRefusalText(result)) {
        shown = MenuText(refusal);
        channel = kChatLineSystemChannel;
        failed = true;
    }
    if (m_client.IsInBlackList(sender))
        return;
    if (!ui::Social().OverlayExists())
        return;
    MsgInfo msg;
    msg.type = type;
    msg.channel = int(channel);
    msg.sender = sender;
    msg.senderName = StripMarkupBytes(senderName ? senderName : "");
    msg.receiver = receiver;
    msg.receiverName = StripMarkupBytes(receiverName ? receiverName : "");
    msg.text = shown;
    ui::Common().ChatLine(msg);
    ui::Social().ChatLineSent(sent, failed);
}

void CGameSession::HandleChatMessage(INetPacket& p)
{
    const ChatSpeaker sender = ReadChatSpeaker(p);
    const ChatSpeaker receiver = ReadChatSpeaker(p);
    uint32_t type = 0;
    p >> type;
    const std::string text = SanitizePlayerText(ReadChatText(p));
    MsgInfo msg;
    msg.type = int(type);
    msg.channel = IsCurUserInGame() ? kChatLineMatchChannel : kChatLineLobbyChannel;
    msg.sender = sender.id;
    msg.senderName = sender.name;
    msg.receiver = receiver.id;
    msg.receiverName = receiver.name;
    msg.text = text;
    msg.objectId = sender.creature ? sender.objectId : 0;
    ui::Common().ChatLine(msg);
}

void CGameSession::ApplyChatChannelMask(uint32_t mask, int mode)
{
    ISocialScreens& screens = ui::Social();
    for (int channel = 1; channel <= 15; ++channel)
        screens.ChatChannelChanged(channel, channel < 14 && ((mask >> channel) & 1) &&
                                                (channel != 5 || ChatModeAllowsChannel5(mode)));
}

void CGameSession::HandleChatChannelConfig(INetPacket& p)
{
    uint32_t mask = 0;
    p >> mask;
    if (p.Remaining() >= 4)
        p >> s_chatChannelDefaultOpenConfig;
    Game* game = Game::getInstance();
    ApplyChatChannelMask(mask, game ? game->GetGameModeID() : 0);
    s_cur_chatChannelConfig = int(mask);
}

void CGameSession::HandleChatUIConfigUpdate_Resp(INetPacket&)
{
    std::puts("CGameSession::HandleChatUIConfigUpdate_Resp");
}

void CGameSession::HandleJoinLocalChannel(INetPacket& p)
{
    ReadLocalChannel(p);
}

void CGameSession::HandleLeaveLocalChannel(INetPacket& p)
{
    ReadLocalChannel(p);
}
