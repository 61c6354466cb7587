// The chat panel's channel decisions: the default channel, starting input on a channel, the
// input line's label, the three message filters, the guild channel's recheck and the channel
// tool bar.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>

namespace {

// The modes whose players form teams.
const int kChatTeamModes[] = {3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 19, 20, 22, 23, 25, 26, 27, 28, 29, 30, 32, 33,
                          39, 40, 41};

// Tool bar item colours: world, room, team.
const eng::video::SColor kChatToolBarColours[3] = {{0x29, 0xD4, 0xED, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF},
                                               {0xFF, 0x00, 0x00, 0xFF}};

// The label of each channel's input line: 0 means 512 with the target's name.
const int kChatLabelText[CHAT_CHANNEL_COUNT] = {0, 503, 506, 506, 506, 504, 501, 524, 506, 506, 506, 502, 506, 506, 504, 503};

// Tells whether a channel's own text is inserted into text 512 or shown as it stands. Channels 14
// and 15 are tested by number because they share texts 504 and 503 with channels 5 and 1, which do
// use the format. The index is not checked here; _UpdateChannelName rejects channels outside the
// table first.
bool ChatLabelWantsFormat(int channel)
{
    return kChatLabelText[channel] != 501 && kChatLabelText[channel] != 524 && kChatLabelText[channel] != 502 && channel != 14 &&
           channel != 15;
}

// A missing menu or dialog counts as not shown, so DecideDefaultChannel then keeps its world
// default.
bool ChatWaitingRoomShown()
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* waiting = lgm ? lgm->GetDlg(LGM::DLG_WAITING) : nullptr;
    return waiting && waiting->IsShow();
}

DlgChatText* FilterChatBar()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr;
}

} // namespace

bool DlgChatControl::IsTeamModeId(int mode) const
{
    return std::find(std::begin(kChatTeamModes), std::end(kChatTeamModes), mode) != std::end(kChatTeamModes);
}

// A guild id of 0 means no guild, and so does having no session.
bool DlgChatControl::HasGuild() const
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().GetGuildId() != 0;
}

// With a null panel the dialog is looked up through the menu. A non-null pointer must have been
// made from a DlgChatControl*, because the static_cast from void* cannot check it.
void DlgChatControl::HyperlinkCallbackStaticRegionTouch(void* panel)
{
    CGM* cgm = CGM::s_instance.get();
    auto* self = panel ? static_cast<DlgChatControl*>(panel)
                       : (cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr);
    if (self)
        self->DecideDefaultChannel();
}

// Recomputes m_bTeamMode from the game mode, picks a default by where the player is, then opens
// input on the chosen channel. In a team match with channel 5 invalid and channel 14 valid, for
// example, the default becomes 14; with 5, 14 and 1 all invalid it falls to 3.
void DlgChatControl::DecideDefaultChannel()
{
    Game* game = Game::getInstance();
    CGameSession* session = CGameSession::s_instance.get();
    m_bTeamMode = game && IsTeamModeId(game->GetGameModeID());
    const bool* valid = m_channelValid;
    int channel = CHAT_CHANNEL_WORLD;
    // Being in a match wins over the waiting room. A player in neither keeps the world channel set
    // above.
    if (session && session->IsCurUserInGame()) {
        if (session->m_client.GetCurUser().IsObserver())
            channel = CHAT_CHANNEL_WATCH;
        else if (m_bTeamMode)
            channel = valid[5] ? 5 : valid[14] ? 14 : valid[1] ? 1 : 3;
        else
            channel = valid[1] ? 1 : 3;
    } else if (ChatWaitingRoomShown()) {
        if (game && game->IsForMatching())
            channel = valid[15] ? 15 : valid[14] ? 14 : 3;
        else
            channel = (m_bTeamMode && valid[5]) ? 5 : valid[1] ? 1 : 3;
    }
    m_defaultChannel = channel;
    // Only a choice of 0 is replaced by the default. A nonzero choice stays, which lets
    // RefreshChatChannelSuitedWithFilter set one and then call this method to apply it.
    if (m_chosenChannel == 0)
        m_chosenChannel = channel;
    // The channel number travels inside the item pointer and OnClickLockerToolBar casts it back.
    // m_bTeamMode has to be current by now, since StartInputOn refuses the team channel without
    // it.
    OnClickLockerToolBar(m_pPanelCh, reinterpret_cast<void*>((intptr_t)m_chosenChannel), nullptr);
}

void DlgChatControl::StartInputOn(int channel)
{
    if (!m_pMenu)
        return;
    // After this reset, _UpdateChannelName sees any nonzero channel as a change and rebuilds the
    // palette, even when it is the channel used before.
    m_curChannel = 0;
    if (channel == CHAT_CHANNEL_TEAM && !m_bTeamMode)
        return;
    // The empty user id and name mean that input starts without a target.
    if (DlgChatText* bar = FilterChatBar())
        bar->BeginInput(0, _UserId(), "", channel);
}

void DlgChatControl::OnClickLockerToolBar(const fplayer::character*, void* item, fplayer::character*)
{
    StartInputOn((int)reinterpret_cast<intptr_t>(item));
}

// Brings the palette, the quick message group and the two label fields in line with a channel. The
// name matters only for the channel whose label text is 0; a null name is shown as empty.
void DlgChatControl::_UpdateChannelName(int channel, const char* name)
{
    if (channel < 0 || channel >= CHAT_CHANNEL_COUNT)
        return;
    if (channel != m_curChannel) {
        // The palette lists what the new channel allows (the whisper effects on the private one).
        m_curChannel = channel;
        RefreshExpressionTabs();
        GetChannelExpression(channel);
    }
    if (m_bInGame) {
        static const int kQuick[] = {0, 1, 2, 4, 5, 8, 9, 10, 13, 14, 15};
        const bool quick = std::find(std::begin(kQuick), std::end(kQuick), channel) != std::end(kQuick);
        // The group is rewound to frame 0 only when its visibility changes, so a repeated call for
        // a similar channel does not disturb its state.
        if (m_pQuickMsgGroup && m_pQuickMsgGroup->m_visible != quick) {
            m_pQuickMsgGroup->m_visible = quick;
            StopClipOnFrame(m_pQuickMsgGroup, 0);
            m_quickMsgAnimTarget = 0;
        }
    }
    // Channel 5 puts text 504 into text 512, channel 14 shows text 504 alone, and channel 0 puts
    // the target's name into text 512. The colon follows in all three cases.
    std::string label;
    const int text = kChatLabelText[channel];
    if (text == 0)
        label = FillText(CStringManager::GetString(512), {name ? name : ""});
    else if (ChatLabelWantsFormat(channel))
        label = FillText(CStringManager::GetString(512), {CStringManager::GetString(text)});
    else
        label = CStringManager::GetString(text);
    label += CStringManager::m_nLanguage == 1 ? " :" : ":";
    for (fplayer::character* field : {m_pTxtSpeak, m_pTxtChatTo})
        if (field)
            RoradeVO::SetText(field, label.c_str(), false);
}

// Sets clip frames only; the callers store g_iMsgFilterType themselves. Button frame 0 is
// unselected, 1 is chosen and 2 is disabled. Without a guild the third button gets frame 2 even if
// it is the filter asked for.
void DlgChatControl::SetMsgFilterChosenStatus(int filter)
{
    const bool guild = HasGuild();
    for (int k = 0; k < 3; ++k) {
        fplayer::character* icon = k == 0 ? m_filters[k].iconWorld : k == 1 ? m_filters[k].iconHorn : m_filters[k].iconGuild;
        if (k == 2 && !guild) {
            SetClipFrame(m_filters[k].button, 2);
            SetClipFrame(icon, 0);
            continue;
        }
        SetClipFrame(m_filters[k].button, k == filter ? 1 : 0);
        SetClipFrame(icon, k == filter ? 1 : 0);
    }
}

// Switches the filter: the number and buttons first, then the message list, then the input channel
// and the newest line. m_pHyperlink must already exist, as it is used without a check.
void DlgChatControl::SetMsgFilter(int filter)
{
    g_iMsgFilterType = filter;
    SetMsgFilterChosenStatus(filter);
    m_pHyperlink->ClearInfo();
    m_pHyperlink->Show(true);
    m_pHyperlink->UpdateUI(false);
    RefreshChatChannelSuitedWithFilter(filter);
    RefreshNewestLine();
}

// Moves the input to a channel that fits the filter. Filter 2 does so only while the guild channel
// is shown, and filter 1 starts a whisper to the first private user link if there is one;
// otherwise the input stays where it was.
void DlgChatControl::RefreshChatChannelSuitedWithFilter(int filter)
{
    if (filter == 2) {
        if (m_channelShown[CHAT_CHANNEL_GUILD]) {
            m_chosenChannel = CHAT_CHANNEL_GUILD;
            DecideDefaultChannel();
        }
        return;
    }
    if (filter == 1) {
        HyperlinkImpl::tag_LinkItem* link = m_pHyperlink->GetFirstPrivateUserLink();
        if (link && CGM::s_instance)
            CGM::s_instance->SendWhisper(link->userId, link->userName.c_str());
        return;
    }
    m_chosenChannel = CHAT_CHANNEL_WORLD;
    DecideDefaultChannel();
}

// Does nothing for a player who has a guild. Without one, the guild button is disabled and an
// active guild filter drops back to filter 0.
void DlgChatControl::RefreshGuildFilterBtnVisible()
{
    if (HasGuild())
        return;
    SetClipFrame(m_filters[2].button, 2);
    if (g_iMsgFilterType == 2) {
        g_iMsgFilterType = 0;
        SetMsgFilterChosenStatus(0);
    }
}

// Returns true when the click hit a filter button, even if the filter stays the same, so the
// caller can tell that the click was used.
bool DlgChatControl::OnClickFilter(const fplayer::character* ch)
{
    for (int k = 0; k < 3; ++k) {
        fplayer::character* tab = m_filters[k].button;
        if (!tab || ch != tab)
            continue;
        // The last frame is the disabled look: with three frames that is frame 2, the one
        // SetMsgFilterChosenStatus sets when there is no guild.
        const bool disabled = tab->get_frame_count() > 0 && tab->get_current_frame() == tab->get_frame_count() - 1;
        if (disabled || (k == 2 && !HasGuild()) || k == g_iMsgFilterType)
            return true;
        SetMsgFilter(k);
        return true;
    }
    return false;
}

void DlgChatControl::UpdateGuildChannelValid()
{
    if (!m_bRecheckGuildChannel)
        return;
    // Cleared before the work, so each request is handled once and a new one raised by the calls
    // below would be kept for the next pass.
    m_bRecheckGuildChannel = false;
    SetChannelValid(CHAT_CHANNEL_GUILD, false);
    SetChatChannel();
    RefreshGuildFilterBtnVisible();
}

// A pending horn text takes precedence over the newest message. With no message the bar gets an
// empty string instead of a null pointer.
void DlgChatControl::RefreshNewestLine()
{
    DlgChatText* bar = FilterChatBar();
    if (!bar)
        return;
    if (!m_hornText.empty()) {
        bar->ShowHornTxt(m_hornText, m_hornSenderId, m_hornSenderName);
        return;
    }
    const char* newest = m_pHyperlink->GetNewestHtmlText();
    bar->SetNewMsgText(newest ? newest : "");
}

void DlgChatControl::_InitChannel()
{
    static const int kItems[3][2] = {{506, CHAT_CHANNEL_WORLD}, {503, CHAT_CHANNEL_ROOM}, {504, CHAT_CHANNEL_TEAM}};
    for (int i = 0; i < 3; ++i) {
        LockerToolBar::tag_ButtonData item;
        item.label = CStringManager::GetString(kItems[i][0]);
        item.color = kChatToolBarColours[i];
        // The id is the channel number, which is also the key _UpdateChannel uses to enable an
        // item.
        item.id = kItems[i][1];
        m_pToolBar->AddItem(item);
    }
    m_pToolBar->UpdateItem();
}

void DlgChatControl::_UpdateChannel()
{
    CGameSession* session = CGameSession::s_instance.get();
    const bool inMatch = session && session->IsCurUserInGame();
    const bool team = inMatch && PlayGround::IsTeamMode();
    // The flag is only ever raised here; DecideDefaultChannel recomputes it and can lower it
    // again.
    if (team)
        m_bTeamMode = true;
    m_pToolBar->SetItemEnable(CHAT_CHANNEL_ROOM, inMatch);
    m_pToolBar->SetItemEnable(CHAT_CHANNEL_TEAM, team);
}
