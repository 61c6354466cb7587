// The composition of one chat line into an item of the panel's list: prefix and colour by
// channel and type, the name links (only from the line's own ids and names, never from markup
// in a name), invitation and request answers, the parsed text with its own links, the pop over
// the speaker's seat, the bubble over the speaking fish and the horn banner.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/ChatRichText.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/TextParserImpl.h"
#include "Game/menu/TextSegment.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <ctime>

// Turns one incoming message into a list item: a display string with link placeholders, and the
// links that fill them. OnMessageHandler drops unwanted messages, strips the names, and passes a
// ChatComposition through the steps that choose the other party, the prefix and the colour. Links
// are then added in a fixed order: sender, flowers, other party, links from the text, answers. The
// display string is built in that same order, so a change to one needs the same change to the
// other. Horn messages also update the panel's banner fields.
const eng::video::SColor g_msgColor[8] = {
    {0x73, 0xFF, 0x44, 0xFF}, {0xD8, 0xAF, 0xFE, 0xFF}, {0xFF, 0xF7, 0x28, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFC, 0x00, 0xFF}, {0xB3, 0xF8, 0xFF, 0xFF}, {0x82, 0xD3, 0xFF, 0xFF}, {0x00, 0xFF, 0xDE, 0xFF},
};

namespace {

// The bytes 0x12 and 0x13 stand where a tag would have its angle brackets. The placeholder carries
// no index, so only its position in the text tells which link it belongs to.
const char kChatPlaceholder[] = "\x12link\x13";
constexpr int kChatSystemFlag = 0x4000;
constexpr int kChatGuildNoticeFlag = 0x8000;
// The link kinds from here on must keep the same numbers as ChatLinkKind in ChatLinkActions.cpp,
// which acts on them.
constexpr int kChatLinkName = 0;
constexpr int kChatLinkRoomAccept = 9;
constexpr int kChatLinkRoomRefuse = 10;
constexpr int kChatLinkSender = 11;
constexpr int kChatLinkGuildAccept = 12;
constexpr int kChatLinkGuildRefuse = 13;
constexpr int kChatLinkFlowers = 15;
constexpr int kChatLinkRequestAccept = 16;
constexpr int kChatLinkRequestRefuse = 17;
constexpr int kChatLinkWatch = 18;
constexpr int kChatDefaultGuildIcon = 5;

struct ChatComposition {
    explicit ChatComposition(const MsgInfo& m) : info(m) {}
    // A reference and not a copy, so the message has to outlive the composition.
    const MsgInfo& info;
    bool iAmSender = false;
    bool iAmReceiver = false;
    bool counterpartIsReceiver = false;
    _UserId counterpartId;
    std::string counterpartName;
    bool linked = false;
    // The other party as it stands in the display string: the placeholder when linked, otherwise
    // the plain name.
    std::string n;
    std::string prefix;
    std::string text;
    eng::video::SColor colour = g_msgColor[3];
    bool wantCounterpartLink = false;
    bool openInvite = false;
    bool answers = false;
};

CGameSession* ComposeSession()
{
    return CGameSession::s_instance.get();
}

// Gives a name only for someone in the current game room; without a session, an id or a room entry
// the result is empty.
std::string ChatRoomName(const _UserId& id)
{
    CGameSession* session = ComposeSession();
    if (!session || id.empty() || !session->m_gameRoom.GetGameRoomUser(id))
        return "";
    const char* name = session->GetUserNameByUid(id);
    return name ? name : "";
}

bool ChatIsFriend(const _UserId& id)
{
    CGameSession* session = ComposeSession();
    return session && !id.empty() && session->m_client.GetFriend(id);
}

std::string ChatNameSeparator()
{
    return CStringManager::m_nLanguage == 1 ? " : " : ": ";
}

// Replaces the first "%s" of the text by the name; false when there is none.
bool ChatFillName(std::string& text, const std::string& name)
{
    const size_t at = text.find("%s");
    if (at == std::string::npos)
        return false;
    // Only the first "%s" is replaced, and the name is not searched again, so a "%s" inside a name
    // stays as it is.
    text.replace(at, 2, name);
    return true;
}

std::string ChatImageTag(const std::string& file)
{
    // A tag name that begins with a digit or a letter from a to f could not follow \x12 directly,
    // because the compiler would read it as part of the hex escape.
    return "\x12img src='" + file + "'/\x13";
}

std::string ChatGuildLabel()
{
    CGameSession* session = ComposeSession();
    if (!session)
        return "";
    const vkrn::User& me = session->m_client.GetCurUser();
    const char* logo = me.GetGuildlogoFileName();
    // A missing or empty logo name falls back to the general guild picture, so the label always
    // starts with an image.
    std::string label = ChatImageTag(logo && *logo ? logo : "ui/icons/portrait/guild.png");
    int index = -1;
    const std::string trophy = GuildTrophyIconOf(me.GetGuildId(), index);
    // The trophy picture is left out for index 5 and for a negative index.
    if (!trophy.empty() && index >= 0 && index != kChatDefaultGuildIcon)
        label += ChatImageTag(trophy);
    const char* guild = me.GetGuildName();
    return label + (guild ? guild : "");
}

// The parameter named second ends up in userName, which the answer and flower actions pass on as
// the name.
HyperlinkImpl::tag_LinkItem ChatMakeLink(const std::string& text, int kind, const _UserId& user, const std::string& second,
                                     const eng::video::SColor& colour)
{
    HyperlinkImpl::tag_LinkItem link;
    link.text = text;
    link.type = kind;
    link.userId = user;
    link.userName = second;
    link.color = colour;
    return link;
}

std::string ChatTimeText()
{
    // This is the time at which the line is composed. The two-digit fields give text such as
    // "09:05:03", which fits the buffer with room to spare.
    const std::time_t now = static_cast<std::time_t>(System::GetStampTime());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void ChatChooseCounterpart(ChatComposition& c)
{
    const MsgInfo& m = c.info;
    const int t = m.type;
    c.counterpartIsReceiver =
        (m.channel == CHAT_CHANNEL_WHISPER && t == CHAT_TYPE_CHAT && c.iAmSender) ||
        (m.channel == CHAT_CHANNEL_SYSTEM && t != CHAT_TYPE_INVITE && t != CHAT_TYPE_PRIZE &&
         t != CHAT_TYPE_SYSTEM_SENDER && t != CHAT_TYPE_REQUEST && t != CHAT_TYPE_HIGHLIGHT) ||
        (t == CHAT_TYPE_INVITE && c.iAmSender && m.inviteType != 2 && m.inviteType != 3) ||
        (t == CHAT_TYPE_REQUEST && c.iAmSender);
    c.counterpartId = c.counterpartIsReceiver ? m.receiver : m.sender;
    c.counterpartName = c.counterpartIsReceiver ? m.receiverName : m.senderName;
    // A message without a name falls back to the name known in the game room, stripped of markup
    // bytes like the others.
    if (c.counterpartName.empty())
        c.counterpartName = StripMarkupBytes(ChatRoomName(c.counterpartId));
    c.linked = !c.counterpartName.empty() && !c.counterpartId.empty();
    // These lines count as linked even without a name or id, so that they still get the sender
    // label, time and icon from ChatAddSenderLinks.
    if (!c.linked && (m.channel == CHAT_CHANNEL_SYSTEM || t == CHAT_TYPE_NO_POP))
        c.linked = true;
    c.n = c.linked ? kChatPlaceholder : c.counterpartName;
}

// A notice whose text holds "%s": the text with the name becomes the prefix.
void ChatNoticeWithName(ChatComposition& c)
{
    // "%s has joined" becomes the placeholder followed by " has joined". It moves into the prefix
    // because only the text goes through the parser, which leaves the placeholder in the prefix
    // untouched.
    std::string filled = c.text;
    if (!ChatFillName(filled, c.n))
        return;
    c.prefix = filled;
    c.text.clear();
    c.wantCounterpartLink = c.linked;
}

void ChatPrefixAndColour(ChatComposition& c, DlgChatControl& panel)
{
    const MsgInfo& m = c.info;
    const int t = m.type;
    // An invitation whose sender is also its receiver is not open, unless its type is 2 or 3.
    c.openInvite = t == CHAT_TYPE_INVITE && (m.inviteType == 2 || m.inviteType == 3 || m.sender != m.receiver);
    if (m.channel == CHAT_CHANNEL_SYSTEM) {
        c.colour = g_msgColor[2];
        if (t == CHAT_TYPE_HIGHLIGHT || t == CHAT_TYPE_PRIZE) {
            c.colour = g_msgColor[4];
            c.prefix = c.n;
            c.wantCounterpartLink = c.linked;
            if (t == CHAT_TYPE_PRIZE && c.iAmSender)
                s_getCoolLotto = true;
        } else if (t == CHAT_TYPE_NOTICE) {
            ChatNoticeWithName(c);
        } else if ((t == CHAT_TYPE_INVITE || t == CHAT_TYPE_REQUEST) && c.openInvite) {
            c.wantCounterpartLink = c.linked;
            if (!c.iAmSender || m.inviteType == 2 || m.inviteType == 3) {
                c.prefix = c.n;
            } else {
                std::string filled = c.text;
                if (ChatFillName(filled, c.n))
                    c.prefix = filled;
                c.text.clear();
            }
        }
        return;
    }
    if (t != CHAT_TYPE_CHAT) {
        c.wantCounterpartLink = c.linked;
        return;
    }
    switch (m.channel) {
    case CHAT_CHANNEL_WHISPER:
        c.colour = g_msgColor[1];
        if (c.iAmSender) {
            c.prefix = CStringManager::GetString(525);
            // Language 0 needs a space between the leading word and the name that follows it.
            if (CStringManager::m_nLanguage == 0)
                c.prefix += " ";
            c.prefix += c.n;
            c.wantCounterpartLink = c.linked;
        } else {
            // A received whisper needs no name in its prefix, as the sender label in front of the
            // line already shows it.
            c.prefix = CStringManager::GetString(516);
        }
        c.prefix += ChatNameSeparator();
        break;
    case CHAT_CHANNEL_GUILD:
        c.colour = g_msgColor[7];
        break;
    case CHAT_CHANNEL_HORN:
        c.colour = g_msgColor[3];
        // Takes the plain name and not c.n, which may be the placeholder; the banner shows this
        // string without any links.
        panel.m_hornSenderName = c.counterpartName + ChatNameSeparator();
        break;
    case CHAT_CHANNEL_GUILD_NOTICE:
        c.colour = g_msgColor[2];
        ChatNoticeWithName(c);
        break;
    default:
        break;
    }
}

std::string ChatSenderLabel(const MsgInfo& m)
{
    if (m.channel == CHAT_CHANNEL_SYSTEM)
        return CStringManager::GetString(m.type == CHAT_TYPE_LABEL_511 ? 511 : 508);
    if (m.channel == CHAT_CHANNEL_GUILD_NOTICE)
        return ChatGuildLabel();
    // The name is returned as it comes, so the caller has to pass a message whose names are
    // already stripped.
    return m.senderName.empty() ? StripMarkupBytes(ChatRoomName(m.sender)) : m.senderName;
}

// The sender's links (the name and the flowers), and the item's fields a linked line gets.
void ChatAddSenderLinks(ChatComposition& c, HyperlinkImpl::tag_TextItem& item, bool& flowers)
{
    const MsgInfo& m = c.info;
    const std::string label = ChatSenderLabel(m);
    eng::video::SColor colour = g_msgColor[6];
    if (m.channel == CHAT_CHANNEL_GUILD_NOTICE)
        colour = g_msgColor[7];
    else if (m.channel != CHAT_CHANNEL_SYSTEM && ChatIsFriend(m.sender) && !c.iAmSender)
        colour = g_msgColor[0];
    HyperlinkImpl::tag_LinkItem link = ChatMakeLink(label, kChatLinkSender, m.sender, label, colour);
    item.timeText = ChatTimeText();
    // The index is within range because OnMessageHandler has already turned away channels outside
    // it.
    item.portraitName = g_channelIcon[m.channel];
    item.subKind = m.type;
    if ((m.channel == CHAT_CHANNEL_SYSTEM && m.type != CHAT_TYPE_SYSTEM_SENDER) ||
        m.channel == CHAT_CHANNEL_GUILD_NOTICE) {
        item.flags |= m.channel == CHAT_CHANNEL_SYSTEM ? kChatSystemFlag : kChatGuildNoticeFlag;
        // The label of such a line is no player: without an id a touch opens no card, and no
        // flowers link is added below.
        link.userId = _UserId();
    }
    item.links.push_back(link);
    flowers = !link.userId.empty();
    if (flowers) {
        // The second link is a copy that differs only in its type. The flag tells the caller to
        // put a second placeholder at the start of the line.
        link.type = kChatLinkFlowers;
        item.links.push_back(link);
    }
}

// The count in appended must equal the number of links added here, because the caller writes that
// many placeholders at the end of the line.
void ChatAddAnswers(ChatComposition& c, HyperlinkImpl::tag_TextItem& item, int& appended)
{
    const MsgInfo& m = c.info;
    const eng::video::SColor& green = g_msgColor[0];
    if (m.type == CHAT_TYPE_INVITE && c.openInvite && (c.iAmReceiver || m.inviteType == 2 || m.inviteType == 3)) {
        if (m.inviteType == 2 || m.inviteType == 3) {
            item.links.push_back(ChatMakeLink(CStringManager::GetString(818), kChatLinkWatch, m.sender, m.senderName, green));
            item.links.back().roomId = m.roomId;
            appended = 1;
            return;
        }
        // A guild id other than 0 makes it a guild invitation. With type 1 such a line gets the
        // kinds 12 and 13 and appended becomes 2; a room invitation gets 9 and 10.
        const bool guild = m.guildId != 0;
        item.links.push_back(ChatMakeLink(CStringManager::GetString(514), guild ? kChatLinkGuildAccept : kChatLinkRoomAccept,
                                      m.sender, m.senderName, green));
        item.links.back().guildId = m.guildId;
        item.links.back().inviteValue = m.gameModeId;
        appended = 1;
        // Only type 1 offers a refusal; the remaining types have just the accept link.
        if (m.inviteType == 1) {
            item.links.push_back(ChatMakeLink(CStringManager::GetString(515), guild ? kChatLinkGuildRefuse : kChatLinkRoomRefuse,
                                          m.sender, m.senderName, green));
            item.links.back().guildId = m.guildId;
            item.links.back().inviteValue = m.gameModeId;
            appended = 2;
        }
        return;
    }
    if (m.type == CHAT_TYPE_REQUEST) {
        item.links.push_back(ChatMakeLink(CStringManager::GetString(514), kChatLinkRequestAccept, m.sender, m.senderName, green));
        item.links.push_back(ChatMakeLink(CStringManager::GetString(515), kChatLinkRequestRefuse, m.sender, m.senderName, green));
        appended = 2;
    }
}

void ChatAddParsedLinks(const TextParserImpl::SegmentList& segments, HyperlinkImpl::tag_TextItem& item)
{
    for (const CSegment* segment : segments) {
        // A link has a start and an end segment; taking the end as well would add the same link
        // twice and shift the ones after it.
        if (segment->m_type != CSegment::SEGMENT_LINK || segment->m_isEnd)
            continue;
        const auto* link = static_cast<const CSegmentLink*>(segment);
        // The link's value goes into userId whatever its kind, so for a leaderboard link it is a
        // number and not a player.
        HyperlinkImpl::tag_LinkItem out = ChatMakeLink(link->m_text.c_str(), link->m_linkType,
                                                   _UserId(link->m_value.c_str()), "", g_msgColor[3]);
        out.extra = link->m_prefix;
        out.extraList = link->m_scripts;
        item.links.push_back(out);
    }
}

void ChatPopAndBubble(const MsgInfo& m, uint64_t unitId, const std::string& parsed)
{
    LGM* lgm = LGM::s_instance.get();
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)) : nullptr;
    const bool notice = m.channel == CHAT_CHANNEL_SYSTEM || m.channel == CHAT_CHANNEL_GUILD_NOTICE;
    // The pop belongs to the waiting room, so it needs that dialog on screen; notices and
    // invitations do not show one.
    const bool pop = m.type != CHAT_TYPE_INVITE && m.type != CHAT_TYPE_NO_POP && !notice && waiting && waiting->IsShow();
    auto* unit = unitId ? dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(unitId)) : nullptr;
    // The bubble needs a unit in the scene. CHAT_TYPE_NO_POP suppresses the pop but still allows
    // the bubble.
    const bool bubble = unit && !notice && (m.type == CHAT_TYPE_CHAT || m.type == CHAT_TYPE_NO_POP);
    if (parsed.empty() || !(pop || bubble || m.channel == CHAT_CHANNEL_HORN))
        return;
    if (pop) {
        // The pop gets its own copy, so the bubble below still shows the text unchanged.
        std::string text = parsed;
        waiting->DisplayChatPop(m.sender, text);
    }
    if (bubble)
        unit->SetChatBubbleText(parsed.c_str());
}

} // namespace

// Builds and adds the line for one message. Rejected messages return before any field of the panel
// is touched, so the banner and the list stay as they were.
void DlgChatControl::OnMessageHandler(MsgInfo& info)
{
    CGameSession* session = ComposeSession();
    // Has to come first, since the channel later serves as an index into the icon table.
    if (info.channel < 0 || info.channel >= CHAT_CHANNEL_COUNT)
        return;
    if (m_pToolBar->IsItemMaskOff(info.channel) || (session && session->m_client.IsInBlackList(info.sender)))
        return;
    // Without an object id in the message, the speaker's unit is looked up through the game room;
    // 0 means that there is no bubble.
    uint64_t unitId = info.objectId;
    if (!unitId && session && !info.sender.empty())
        if (GameRoomUser* user = session->m_gameRoom.GetGameRoomUser(info.sender))
            unitId = user->m_guid;

    // Names never bring markup of their own: only the line's link items do.
    MsgInfo clean = info;
    clean.senderName = StripMarkupBytes(info.senderName);
    clean.receiverName = StripMarkupBytes(info.receiverName);
    ChatComposition c(clean);
    const _UserId me = session ? session->m_client.GetCurUser().m_userId : _UserId();
    // The check for an empty id keeps a message without a sender from counting as mine when there
    // is no session.
    c.iAmSender = !me.empty() && info.sender == me;
    c.iAmReceiver = !me.empty() && info.receiver == me;
    c.text = clean.text;
    ChatChooseCounterpart(c);
    ChatPrefixAndColour(c, *this);

    HyperlinkImpl::tag_TextItem item;
    item.kind = info.channel;
    item.color = c.colour;
    bool flowers = false;
    if (c.linked)
        ChatAddSenderLinks(c, item, flowers);
    if (c.wantCounterpartLink && c.linked)
        item.links.push_back(ChatMakeLink(c.counterpartName, kChatLinkName, c.counterpartId, c.counterpartName,
                                      ChatIsFriend(c.counterpartId) ? g_msgColor[0] : g_msgColor[6]));
    TextParserImpl::SegmentList segments;
    // Only the message text is parsed; the prefix is joined on afterwards with its placeholder
    // intact.
    const std::string parsed = ChatParseText(c.text, segments);
    ChatAddParsedLinks(segments, item);
    // The segments are released only after their links have been copied into the item.
    TextParserImpl::ClearSegments(segments);
    int appended = 0;
    ChatAddAnswers(c, item, appended);
    if (info.channel == CHAT_CHANNEL_HORN)
        m_hornText = parsed;
    std::string display = c.prefix + parsed;
    // A linked chat line from a player starts with two placeholders, for name and flowers; a
    // system notice without an id starts with one.
    if (c.linked)
        display = std::string(kChatPlaceholder) + (flowers ? kChatPlaceholder : "") + display;
    for (int i = 0; i < appended; ++i)
        display += kChatPlaceholder;
    item.rawText = display;

    ChatPopAndBubble(info, unitId, parsed);

    if (info.channel == CHAT_CHANNEL_HORN) {
        m_hornSenderId = info.sender;
        if (m_pTextAD) {
            // An empty horn message clears the sender too, so the redraw below blanks the whole
            // banner.
            if (m_hornText.empty()) {
                m_hornSenderId = _UserId();
                m_hornSenderName.clear();
            }
            RedrawHornBanner(c.colour);
        }
        RefreshNewestLine();
        // An empty horn message only clears the banner and adds no line to the list.
        if (m_hornText.empty())
            return;
    }
    // Set after the last link has been added, so that links from the text and the answers get the
    // handler too. It captures nothing and works on the link passed to it, not on this local item.
    for (HyperlinkImpl::tag_LinkItem& link : item.links)
        link.handler = [](HyperlinkImpl::tag_LinkItem& touched, HyperlinkImpl* list) {
            DlgChatControl::HyperlinkCallback(&touched, list);
        };
    m_pHyperlink->AddItem(item);
    m_pHyperlink->UpdateUI(false);
    RefreshNewestLine();
}
