// The chat panel's channel list (up to six rows above the channel button, each with its mute
// switch kept per device) and its quick phrases.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <cstdlib>

// Indexed by channel number, so the order must follow the channel enum; an empty entry shows no
// icon. The bytes 0x12 and 0x13 frame an image tag, so these strings must be set with markup on. A
// hex escape runs on over hex digits, and it ends correctly here because "i" is not one.
const char* const g_channelIcon[CHAT_CHANNEL_COUNT] = {
    "\x12img src='texture/2d/symbol/whisper.png'/\x13",
    "\x12img src='texture/2d/symbol/room.png'/\x13",
    "",
    "\x12img src='texture/2d/symbol/world.png'/\x13",
    "\x12img src='texture/2d/symbol/world.png'/\x13",
    "\x12img src='texture/2d/symbol/team.png'/\x13",
    "\x12img src='texture/2d/symbol/guild.png'/\x13",
    "\x12img src='texture/2d/symbol/horn.png'/\x13",
    "",
    "",
    "",
    "\x12img src='texture/2d/symbol/watch.png'/\x13",
    "",
    "",
    "\x12img src='texture/2d/symbol/team.png'/\x13",
    "\x12img src='texture/2d/symbol/room.png'/\x13",
};

// String ids of the channel labels, indexed like g_channelIcon. The list rows and the tip shown on
// muting both read them, and several channels share a label.
const int g_channel_type_id[CHAT_CHANNEL_COUNT] = {506, 503, 506, 506, 506, 504, 501, 506,
                                                   506, 506, 506, 502, 506, 506, 504, 503};

namespace {

struct ChatQuickMsgTable {
    // Used as a snprintf format with one int, the phrase number counted from 1, so it must hold
    // exactly one integer conversion.
    const char* key;
    int count;
};

// By game mode 0 to 29; modes 30 to 41 share "UI_QM_ALL_%02d" with six phrases.
ChatQuickMsgTable ChatQuickMsgsOf(int mode)
{
    // The order of the tests matters, as each later range takes what the earlier ones left. Mode
    // 24 must be caught here or it would fall under the bomb phrases, and modes 4 and 7 must come
    // before the test for 10. That leaves 5, 6 and 8 to 10 for gold, and 19 to 23 and 25 for bomb.
    if (mode <= 3 || mode == 24)
        return {"UI_QM_FISH_%02d", 8};
    if (mode == 4)
        return {"UI_QM_GHOST_%02d", 6};
    if (mode == 7)
        return {"UI_QM_EGG_%02d", 8};
    if (mode <= 10)
        return {"UI_QM_GOLD_%02d", 8};
    if (mode <= 18 || (mode >= 26 && mode <= 29))
        return {"UI_QM_PVE_%02d", 6};
    if (mode <= 25)
        return {"UI_QM_BOMB_%02d", 6};
    return {"UI_QM_ALL_%02d", 6};
}

// Builds the name a channel's mute switch is stored under: channel 3 gives "IG_CHANNNEL_TYPE_03"
// in a match and "CHANNNEL_TYPE_03" outside, so the two settings are independent. Keep the
// spelling, since switches already saved on devices are found by it.
void ChatChannelKey(char (&key)[32], bool inGame, int channel)
{
    std::snprintf(key, sizeof key, inGame ? "IG_CHANNNEL_TYPE_%02d" : "CHANNNEL_TYPE_%02d", channel);
}

void ChannelSetText(fplayer::character* field, const char* text, bool markup = false)
{
    if (field)
        RoradeVO::SetText(field, text ? text : "", markup);
}

// Without a session the user counts as a player, so the room and team channels stay open to them
// and the watch channel does not.
bool ChatUserIsObserver()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}

} // namespace

// Finds the row's parts and blanks them. A row without a clip returns early and keeps its pointers
// as they were.
void DlgChatControl::_st_channel_info_res::init()
{
    if (!row)
        return;
    btnChat = RoradeVO::Find("btnchat", row);
    btnSwitch = RoradeVO::Find("btnshielding", row);
    name = RoradeVO::Find("txtchatto", row);
    on = RoradeVO::Find("bgon", row);
    off = RoradeVO::Find("bgoff", row);
    icon = RoradeVO::Find("txticon", row);
    SetClipVisible(on, false);
    SetClipVisible(off, false);
    ChannelSetText(name, "");
    ChannelSetText(icon, "");
    SetClipFrame(row, 0);
}

void DlgChatControl::InitChatChannel()
{
    m_channelInfos.clear();
    for (int n = 1; n <= kChannelRows; ++n) {
        _st_channel_info_res row;
        char name[16];
        std::snprintf(name, sizeof name, "bgchannel%02d", n);
        row.row = m_pChannelClip ? RoradeVO::Find(name, m_pChannelClip) : nullptr;
        row.init();
        // The row is added even when its clip was not found, so the list keeps its full length and
        // front() below has an element to return.
        m_channelInfos.push_back(row);
    }
    fplayer::character* first = m_channelInfos.front().row;
    m_channelRowHeight = first ? first->get_height() / 20 : 0;
}

// Decides whether a channel may be listed; the caller's wish is only one input. Channels 8, 10, 12
// and 13 are refused whatever is asked, the guild channel follows membership alone, watch needs an
// observer, and room and team need a non-observer.
void DlgChatControl::SetChannelValid(int channel, bool valid)
{
    bool v = valid;
    if (channel == 8 || channel == 10 || channel == 12 || channel == 13)
        v = false;
    else if (channel == CHAT_CHANNEL_GUILD)
        v = HasGuild();
    else if (channel == CHAT_CHANNEL_WATCH)
        v = valid && ChatUserIsObserver();
    else if (channel == CHAT_CHANNEL_ROOM || channel == CHAT_CHANNEL_TEAM)
        v = valid && !ChatUserIsObserver();
    if (channel >= 0 && channel < CHAT_CHANNEL_COUNT)
        m_channelValid[channel] = v;
    // These pair rules run after each call, whichever channel was set. TEAM2 pushes out TEAM,
    // whereas ROOM pushes out ROOM2. The loser is really cleared, so dropping the winner later
    // does not bring it back; it has to be set again.
    if (m_channelValid[CHAT_CHANNEL_TEAM2])
        m_channelValid[CHAT_CHANNEL_TEAM] = false;
    if (m_channelValid[CHAT_CHANNEL_ROOM2] && m_channelValid[CHAT_CHANNEL_ROOM])
        m_channelValid[CHAT_CHANNEL_ROOM2] = false;
}

// Loads the mute switches of the lobby or the match and resets the chosen channel.
// IsClickChannelState later saves under the same set of keys, because m_bInGame is remembered
// here.
void DlgChatControl::SetChannelState(bool inGame)
{
    m_chosenChannel = 0;
    m_bInGame = inGame;
    for (int i = 0; i < CHAT_CHANNEL_COUNT; ++i) {
        m_channelShown[i] = true;
        char key[32];
        ChatChannelKey(key, inGame, i);
        char value[16] = {};
        // A stored "1" shows the channel and other non-empty text hides it; a stored but empty
        // value leaves it shown. With nothing stored, the channel's bit in the default mask
        // decides: channel 3 is shown when the mask has the bit worth 8.
        if (LGM::GetLocalConfig(key, value)) {
            if (value[0])
                m_channelShown[i] = std::atoi(value) == 1;
        } else {
            m_channelShown[i] = ((unsigned)s_chatChannelDefaultOpenConfig >> i) & 1u;
        }
    }
}

DlgChatControl::_st_channel_info_res* DlgChatControl::RowShowing(int channel)
{
    // Searches just the rows filled by the last SetChatChannel. Rows past that count are hidden
    // but still carry the channel number of an earlier fill.
    for (int r = 0; r < m_channelRowCount && r < (int)m_channelInfos.size(); ++r)
        if (m_channelInfos[(size_t)r].channel == channel)
            return &m_channelInfos[(size_t)r];
    return nullptr;
}

// Refills the rows from the top with the valid channels in number order, stopping when the rows
// run out. Rows are reused, so a row's channel can change with each call.
void DlgChatControl::SetChatChannel()
{
    for (_st_channel_info_res& row : m_channelInfos)
        SetClipVisible(row.row, false);
    int r = 0;
    // In ordinary input the chosen channel is left out of the list, as it is already in use. While
    // the input is on whisper or horn it is listed too, so the user can go back to it.
    const bool anyInput = m_curChannel == CHAT_CHANNEL_WHISPER || m_curChannel == CHAT_CHANNEL_HORN;
    for (int ch = 0; ch < CHAT_CHANNEL_COUNT && r < kChannelRows && r < (int)m_channelInfos.size(); ++ch) {
        if (!m_channelValid[ch] || (!anyInput && ch == m_chosenChannel))
            continue;
        _st_channel_info_res& row = m_channelInfos[(size_t)r];
        row.channel = ch;
        row.bOn = m_channelShown[ch];
        char count[16];
        std::snprintf(count, sizeof count, "%d", m_hornCount);
        ChannelSetText(row.name, ch == CHAT_CHANNEL_HORN ? count : CStringManager::GetString(g_channel_type_id[ch]));
        // The icon is an image tag.
        ChannelSetText(row.icon, g_channelIcon[ch], true);
        SetClipVisible(row.row, true);
        SetClipVisible(row.btnSwitch, true);
        SetClipVisible(row.on, row.bOn);
        SetClipVisible(row.off, !row.bOn);
        // Must come before the frame is picked below: a default channel that was stored as muted
        // is switched on here and so gets frame 0 instead of the muted frame 2. The change stays
        // in memory and is not saved.
        if (ch == m_defaultChannel || ch == CHAT_CHANNEL_HORN) {
            // The default channel and the horn can never be muted.
            row.bOn = m_channelShown[ch] = true;
            SetClipVisible(row.on, false);
            SetClipVisible(row.off, false);
            SetClipVisible(row.btnSwitch, false);
        }
        SetClipFrame(row.row, ch == m_chosenChannel ? 1 : row.bOn ? 0 : 2);
        ++r;
    }
    m_channelRowCount = r;
    // The list grows upwards from a fixed bottom edge: three rows of height 30 put its top 90
    // units above the input list. With no rows the position is left alone.
    if (r >= 1 && m_pChannelClip)
        SetClipMember(m_pChannelClip, "_y",
                      ScnYToSwfY(m_channelListBottomY) - m_inputListHeight - r * m_channelRowHeight);
}

void DlgChatControl::ShowChannelType()
{
    // The rows are refilled before the toggle, since the row count decides whether the list may
    // open. With no rows, and the input on neither whisper nor horn, the list is closed instead of
    // toggled.
    SetChatChannel();
    if (!m_pChannelClip)
        return;
    const bool anyInput = m_curChannel == CHAT_CHANNEL_WHISPER || m_curChannel == CHAT_CHANNEL_HORN;
    m_pChannelClip->m_visible = (m_channelRowCount >= 1 || anyInput) ? !m_pChannelClip->m_visible : false;
}

// Handles a click on a row's channel button and returns true when the click was used up. A muted
// row is passed over, so its channel can't be chosen until it is switched on again.
bool DlgChatControl::IsClickChannelBtn(const fplayer::character* ch)
{
    if (!ch)
        return false;
    for (_st_channel_info_res& row : m_channelInfos) {
        if (row.btnChat != ch || !row.bOn)
            continue;
        if (row.channel < 0)
            return false;
        CGameSession* session = CGameSession::s_instance.get();
        // The horn needs an item to speak with, and a missing session counts as having none. In
        // that case the chosen channel stays as it was; outside a match the user gets a box whose
        // answer goes to CallbackBuySpeaker, while in a match the click is simply swallowed.
        if (row.channel == CHAT_CHANNEL_HORN && (!session || session->m_hornItemCount == 0)) {
            CGM* cgm = CGM::s_instance.get();
            auto* bar = cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr;
            if (bar && bar->IsRootShown())
                bar->HandleEditSpeakReturn();
            if (session && session->IsCurUserInGame())
                return true;
            if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
                box->ShowMsg(CStringManager::GetString(528),
                             new CallbackFuncMember<DlgChatControl>(&DlgChatControl::CallbackBuySpeaker, this), 30, 2,
                             1, false, false, true, false, false, "", "", false, false);
            return true;
        }
        // The old row must be reset before m_chosenChannel changes, because it is looked up by
        // that value. Often there is no such row, as ordinary input leaves the chosen channel out
        // of the list.
        if (_st_channel_info_res* current = RowShowing(m_chosenChannel))
            SetClipFrame(current->row, 0);
        m_chosenChannel = row.channel;
        SetClipFrame(row.row, 1);
        DecideDefaultChannel();
        SetClipVisible(m_pChannelClip, false);
        return true;
    }
    return false;
}

// Flips a channel's mute switch, saves it at once and updates the row in place without refilling
// the list. The tip naming the channel appears only when muting.
bool DlgChatControl::IsClickChannelState(const fplayer::character* ch)
{
    if (!ch)
        return false;
    for (_st_channel_info_res& row : m_channelInfos) {
        if (row.btnSwitch != ch || row.channel < 0 || row.channel >= CHAT_CHANNEL_COUNT)
            continue;
        const int c = row.channel;
        char key[32];
        ChatChannelKey(key, m_bInGame, c);
        const bool was = m_channelShown[c];
        row.bOn = !was;
        SetClipVisible(row.on, row.bOn);
        SetClipVisible(row.off, !row.bOn);
        // Written as "1" or "0" because SetChannelState shows a channel only when the stored
        // number is 1.
        LGM::SetLocalConfig(key, row.bOn ? "1" : "0");
        LGM::_SaveLocalConfig();
        m_channelShown[c] = !was;
        SetClipFrame(row.row, row.bOn ? 0 : 2);
        if (was) {
            CGM* cgm = CGM::s_instance.get();
            if (auto* tip = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr) {
                const std::string text =
                    FillText(CStringManager::GetString(700), {CStringManager::GetString(g_channel_type_id[c])}, 256);
                tip->SetTopTipMsg(text.c_str(), 1);
            }
            // Muting the channel in use moves the input to the default channel, which has no
            // visible switch and so can't be muted in the same way.
            if (c == m_chosenChannel) {
                m_chosenChannel = m_defaultChannel;
                if (_st_channel_info_res* current = RowShowing(m_chosenChannel))
                    SetClipFrame(current->row, 1);
                DecideDefaultChannel();
            }
        }
        return true;
    }
    return false;
}

// A channel number out of range counts as not ignored.
bool DlgChatControl::IsChannelIgnored(int channel) const
{
    return channel >= 0 && channel < CHAT_CHANNEL_COUNT && !m_channelShown[channel];
}

void DlgChatControl::UpdateChatChannel(int)
{
    fplayer::character* button = m_pBtnChatTo;
    const bool listShown = m_pChannelClip && m_pChannelClip->m_visible;
    if (button) {
        // At most one arrow shows: the first while the list is closed, the second while it is
        // open, and neither when there are no rows to open.
        SetClipVisible(RoradeVO::Find("bgarrow", button), m_channelRowCount >= 1 && !listShown);
        SetClipVisible(RoradeVO::Find("bgarrow01", button), m_channelRowCount >= 1 && listShown);
    }
    if (!m_pQuickMsgGroup)
        return;
    const int frame = m_pQuickMsgGroup->get_current_frame();
    // Ends the phrase panel's running animation. Target 8 stops at whatever frame has been
    // reached, since a slow update may step past 8; target 16 plays on to the last frame and then
    // rewinds to 0. Clearing the target keeps the stop from repeating on each update.
    if (m_quickMsgAnimTarget == 8 && frame >= 8) {
        StopClipOnFrame(m_pQuickMsgGroup, frame);
        m_quickMsgAnimTarget = 0;
    } else if (m_quickMsgAnimTarget == 16 && frame >= m_pQuickMsgGroup->get_frame_count() - 1) {
        StopClipOnFrame(m_pQuickMsgGroup, 0);
        m_quickMsgAnimTarget = 0;
    }
}

void DlgChatControl::InitQucikMsg()
{
    m_quickMsgs.clear();
    for (int n = 1; n <= kQuickMsgSlots; ++n) {
        _st_chat_quick_msg slot;
        char name[16];
        std::snprintf(name, sizeof name, "bgfast%02d", n);
        slot.slot = m_pQuickMsgGroup ? RoradeVO::Find(name, m_pQuickMsgGroup) : nullptr;
        if (slot.slot) {
            SetClipFrame(slot.slot, 0);
            slot.button = RoradeVO::Find("btn", slot.slot);
            slot.text = RoradeVO::Find("text", slot.slot);
            ChannelSetText(slot.text, "");
        }
        // A slot without a clip is stored as well, so a slot's position in the list still matches
        // its phrase number.
        m_quickMsgs.push_back(slot);
    }
    SetQuickMsg();
}

void DlgChatControl::SetQuickMsg()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    const int mode = game->GetGameModeID();
    // A mode outside 0 to 41 keeps the phrases already shown, and an unchanged mode skips the
    // string look-ups.
    if (mode < 0 || mode > 41 || mode == m_quickMsgMode)
        return;
    m_quickMsgMode = mode;
    const ChatQuickMsgTable table = ChatQuickMsgsOf(mode);
    for (size_t i = 0; i < m_quickMsgs.size(); ++i) {
        _st_chat_quick_msg& slot = m_quickMsgs[i];
        // Slots past the table's count are hidden: with six phrases, index 5 is the last one used.
        // In mode 4 that slot reads "UI_QM_GHOST_06", as the keys count from 1.
        const bool used = (int)i < table.count;
        SetClipVisible(slot.slot, used);
        if (!used || !slot.text)
            continue;
        char key[64];
        std::snprintf(key, sizeof key, table.key, (int)i + 1);
        const char* phrase = CStringManager::GetString(key);
        slot.phrase = phrase ? phrase : "";
        ChannelSetText(slot.text, slot.phrase.c_str());
    }
}

// Sends the phrase kept in the slot, not the text read back from the clip. The click counts as
// handled even when the chat bar isn't there to send it.
bool DlgChatControl::IsClickQuickMsg(const fplayer::character* ch)
{
    for (_st_chat_quick_msg& slot : m_quickMsgs) {
        if (!ch || slot.button != ch)
            continue;
        CGM* cgm = CGM::s_instance.get();
        if (auto* bar = cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr)
            bar->SendChatMsgToServer(slot.phrase.c_str());
        return true;
    }
    return false;
}

// Only changes the button's look, to frame 1, until IsReleaseQuickMsg puts frame 0 back; the
// sending is left to IsClickQuickMsg.
bool DlgChatControl::IsPressQuickMsg(const fplayer::character* ch)
{
    for (_st_chat_quick_msg& slot : m_quickMsgs)
        if (ch && slot.button == ch) {
            SetClipFrame(slot.slot, 1);
            return true;
        }
    return false;
}

bool DlgChatControl::IsReleaseQuickMsg(const fplayer::character* ch)
{
    // The test of ch matters because slots without a clip hold a null button, which a null
    // argument would otherwise match.
    for (_st_chat_quick_msg& slot : m_quickMsgs)
        if (ch && slot.button == ch) {
            SetClipFrame(slot.slot, 0);
            return true;
        }
    return false;
}
