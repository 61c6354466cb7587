/*
 * Runs the chat panel: it binds the clips, opens and closes the panel, and turns taps into
 * sending, channel and filter choice, quick messages, a visit to the friend list or a horn
 * purchase. Init binds the clips the other methods use and ends by putting the panel in its closed
 * state through Show(false). Show(true) resets the state of one opening, such as the cached horn
 * count and the input-restore counter, and Update carries that state on frame by frame. Touch
 * events reach the hyperlink list and the tool bar before the panel's own buttons. Sending goes
 * through the DlgChatText bar, while the session supplies the friend and horn counts.
 */
#include "Game/menu/DlgChatControl.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/strings/StringManager.h"
#include "base/utils/Fatal.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>

bool s_getCoolLotto = false;
// Store entry that CallbackBuySpeaker points the shop at after the player agrees to buy horns.
int g_speaker_store_id = 281;

namespace {

// The input text is restored once, on the second frame after the panel shows.
int s_hasRecoveredInputText = 2;

// Newbie quest reported as complete by OnClickSend when a horn message is sent and the quest is
// still open.
constexpr unsigned kPanelHornTask = 876;
// The friend-list button follows the unlock of this function.
constexpr int kChatFriendButtonFunction = 9;

// A null parent gives null, so lookups can be chained: if a container clip is absent, the clips
// under it simply stay null.
fplayer::character* PanelFind(fplayer::character* parent, const char* path)
{
    return parent ? RoradeVO::Find(path, parent) : nullptr;
}

// Null text is written as an empty string, and a null field is skipped, so callers need not check
// optional clips.
void PanelSetText(fplayer::character* field, const char* text)
{
    if (field)
        RoradeVO::SetText(field, text ? text : "", false);
}

// Gives null when there is no CGM, when the slot is empty or when it holds a dialogue of another
// type, so callers must test the result.
template <class T>
T* PanelCgmDlg(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<T*>(cgm->GetDlg(slot)) : nullptr;
}

bool PanelDlgShown(DlgBase* dlg)
{
    return dlg && dlg->IsShow();
}

} // namespace

// The tab must be assigned before this call; without one, init stores the menu and leaves the
// other clips untouched. The tab itself serves as the button.
void DlgChatControl::_st_msg_filter::init(BaseMenu* owner)
{
    menu = owner;
    if (!tab)
        return;
    button = tab;
    label = PanelFind(tab, "bgtab.text");
    iconHorn = PanelFind(tab, "bghorn");
    iconGuild = PanelFind(tab, "bgguild");
    iconWorld = PanelFind(tab, "bgworld");
    for (fplayer::character* c : {button, iconHorn, iconGuild, iconWorld})
        SetClipFrame(c, 0);
}

DlgChatControl::DlgChatControl(BaseMenu* menu, const char* clip, DlgBase* parent)
    : DlgBase(menu, clip, parent), m_pToolBar(new LockerToolBar()), m_pHyperlink(new HyperlinkImpl(true))
{
    // Channels start out shown; Show and Update later switch on the default channel again, in case
    // it was turned off.
    for (bool& shown : m_channelShown)
        shown = true;
    // Adding 0.5 before the cast rounds to the nearest pixel: a scale of 1.33 gives 106.9 and so
    // 106, while 1.34 gives 107.7 and so 107.
    m_panelHeight = int(scaling_Y * 80 + 0.5f);
}

DlgChatControl::~DlgChatControl() = default;

// Clips are looked up inside containers bound a few lines earlier, so the order matters: moving a
// child above its parent would search a null parent and leave the child null.
void DlgChatControl::BindClips()
{
    fplayer::character* root = m_pDlgChr;
    m_pBtnClose = PanelFind(root, "btnClose");
    m_pInputList = PanelFind(root, "bginputlist");
    m_pInputText = PanelFind(m_pInputList, "input_text");
    m_pInputCallback = PanelFind(m_pInputText, "input_callback");
    m_pTxtInput = PanelFind(m_pInputList, "txtinput");
    m_pInputMask = PanelFind(m_pInputList, "mask");
    m_pPanelCh = PanelFind(root, "panelCh");
    m_pTxtChat = PanelFind(m_pPanelCh, "txtchat");
    m_pListMask = PanelFind(m_pPanelCh, "mask");
    m_pBtnScroll = PanelFind(m_pPanelCh, "btnScroll");
    m_pBackground = PanelFind(m_pPanelCh, "background");
    m_pSpeakBG = PanelFind(m_pPanelCh, "speakBG");
    m_pTxtSpeak = PanelFind(root, "txtSpeak");
    m_pBtnCloseText = PanelFind(m_pBtnClose, "textChat");
    m_pPanelExp = PanelFind(root, "panelExp");
    m_pChatAnimation = PanelFind(root, "chatAnimation");
    m_pBtnMyFriend = PanelFind(m_pInputList, "btnmyfriend");
    m_pBtnSend = PanelFind(m_pInputList, "btnSend");
    m_pBtnHorn = PanelFind(m_pInputList, "btnhorn");
    m_pTxtHornCount = PanelFind(m_pBtnHorn, "txthorn");
    m_pTextAD = PanelFind(root, "textAD");
    m_pHornGroup = PanelFind(root, "bghorn");
    m_pFriendOnline = PanelFind(root, "bgfriendol");
    m_pBtnChatTo = PanelFind(m_pInputList, "btnchatto");
    m_pTxtChatTo = PanelFind(m_pBtnChatTo, "txtchatto");
    m_pEmoticonPanel = PanelFind(root, "bg_expression");
    SetClipVisible(PanelFind(m_pBtnClose, "maskOff"), false);
    SetClipVisible(PanelFind(m_pBtnClose, "btnExtend"), false);
    PanelSetText(m_pTxtSpeak, CStringManager::GetString(37));
    PanelSetText(m_pTxtInput, "");
    PanelSetText(m_pTextAD, "");
    PanelSetText(PanelFind(PanelFind(root, "bgchat"), "txtchat01"), "");
    SetClipVisible(m_pSpeakBG, false);
    SetClipVisible(m_pBtnHorn, false);
    // Clip sizes are in twips, 20 to a pixel, so a height of 1200 is stored as 60. A missing list
    // counts as 0.
    m_inputListHeight = m_pInputList ? m_pInputList->get_height() / 20 : 0;
}

void DlgChatControl::BindFilters()
{
    // Indexed like m_filters: tab n keeps the icon at position n and hides the other two.
    static const char* const kOnlyIcon[3] = {"bgworld", "bghorn", "bgguild"};
    fplayer::character* group = PanelFind(m_pDlgChr, "bgtabgroup");
    for (int n = 0; n < 3; ++n) {
        char name[16];
        // Clip names count from 1, so n = 0 binds btntab01, which shows bgworld, and n = 2 binds
        // btntab03, which shows bgguild.
        std::snprintf(name, sizeof name, "btntab%02d", n + 1);
        // The tab has to be set before init, which returns early when it is null.
        m_filters[n].tab = PanelFind(group, name);
        m_filters[n].init(m_pMenu);
        for (const char* icon : {"bgworld", "bghorn", "bgguild"})
            SetClipVisible(PanelFind(m_filters[n].tab, icon), icon == kOnlyIcon[n]);
    }
}

bool DlgChatControl::Init()
{
    DlgBase::Init();
    fplayer::character* root = m_pDlgChr;
    m_pBgWater = PanelFind(root, "bgwater");
    m_pFlowerCallback = PanelFind(root, "displaycallback_flower");
    SetClipVisible(m_pFlowerCallback, false);
    m_pChannelClip = PanelFind(root, "channel");
    InitChatChannel();
    SetClipVisible(m_pChannelClip, false);
    m_pQuickMsgGroup = PanelFind(root, "bgquickmsggroup");
    StopClipOnFrame(m_pQuickMsgGroup, 0);
    m_pBtnFast = PanelFind(m_pQuickMsgGroup, "btnfast");
    SetClipFrame(m_pBtnFast, 0);
    InitQucikMsg();
    // Must run before the tool bar, the friend button and the closing Show(false) below, since
    // they use clips bound here.
    BindClips();
    BindFilters();
    m_pToolBar->Init(m_pPanelCh);
    m_pToolBar->SetArrow(LockerToolBar::ARROW_RIGHT);
    // Makes this panel the receiver of the bar's open and close events, handled in
    // OnOpenLockerToolBar and OnCloseLockerToolBar.
    m_pToolBar->AddListener(this);
    m_pToolBar->SetLockEnabled(true);
    m_pToolBar->AdjustMoveDist();
    SetClipVisible(m_pPanelExp, false);
    SetClipVisible(m_pEmoticonPanel, false);
    BindExpressionPanel();
    m_pHyperlink->Init(root, m_pMenu);
    m_pHyperlink->SetStaticRegionTouched(
        new CallbackFuncGlobal(&DlgChatControl::HyperlinkCallbackStaticRegionTouch));
    SetClipVisible(m_pChatAnimation, false);
    _InitChannel();
    RegisterLayout();
    ParseExpressionInfo();
    // Ties the friend button to its unlock level; m_pBtnMyFriend must already be bound.
    UnlockFunctionMgr::newInstance()->InitFunctionRelatedButton(m_pMenu, this, m_pBtnMyFriend,
                                                                function_unlock_level[kChatFriendButtonFunction], 1);
    SetClipVisible(root, false);
    // Takes the full closing path, so the hero's control and the HUD are put in their panel-closed
    // state as well. It uses m_pHyperlink, hence its place after that object's Init.
    Show(false);
    return true;
}

void DlgChatControl::Release()
{
    // Drops the expression data that Init loaded through ParseExpressionInfo, before the base
    // class releases its part.
    ClearExpressionInfo();
    DlgBase::Release();
}

// Runs on every opening, not just once, so the labels are read from the string table again each
// time the panel appears.
void DlgChatControl::_InitText()
{
    PanelSetText(m_pTxtChatTo, CStringManager::GetString(37));
    PanelSetText(m_pTxtSpeak, CStringManager::GetString(37));
    PanelSetText(m_pBtnCloseText, CStringManager::GetString(38));
    PanelSetText(PanelFind(m_pBtnMyFriend, "txtmyfriend"), CStringManager::GetString(517));
    PanelSetText(PanelFind(m_pBtnSend, "textChat"), CStringManager::GetString(496));
    // Matches the m_hornCount = 0 set in Show; UpdateHornCount writes the real number on the next
    // frame if it is not zero.
    PanelSetText(m_pTxtHornCount, "0");
    PanelSetText(PanelFind(m_pBtnFast, "text"), CStringManager::GetString(697));
    // In the order of m_filters: the first tab gets string 505, the second 497 and the third 510.
    static const int kFilterTexts[3] = {505, 497, 510};
    for (int n = 0; n < 3; ++n)
        PanelSetText(m_filters[n].label, CStringManager::GetString(kFilterTexts[n]));
}

void DlgChatControl::Show(bool show)
{
    Hero* hero = ObjectMgr::FindHero();
    if (show) {
        // The hero is not controllable while the panel is open; the closing branch gives control
        // back. There may be no hero, hence the test.
        if (hero)
            hero->SetControl(false);
        SetClipFrame(m_pBtnMyFriend, 0);
        // Resets the cached count together with the label that _InitText sets to "0". If the cache
        // kept its old value, UpdateHornCount would see no change and the label would stay at 0.
        m_hornCount = 0;
        SetQuickMsg();
        SetClipVisible(m_pChannelClip, false);
        // The target and the clip's frame are reset together, because OnClickFast ignores taps
        // while the target is non-zero or the clip is between its end frames.
        m_quickMsgAnimTarget = 0;
        StopClipOnFrame(m_pQuickMsgGroup, 0);
        SetClipVisible(m_pQuickMsgGroup, m_bInGame);
        SetClipVisible(m_pFriendOnline, false);
        _InitText();
        DecideDefaultChannel();
        // Restarts the countdown in Update that restores the unsent input text.
        s_hasRecoveredInputText = 0;
        SetChatChannel();
        SetMsgFilterChosenStatus(g_iMsgFilterType);
        RefreshGuildFilterBtnVisible();
        // The default channel may lie outside the table, so it is checked before it is used as an
        // index.
        if (m_defaultChannel >= 0 && m_defaultChannel < CHAT_CHANNEL_COUNT)
            m_channelShown[m_defaultChannel] = true;
        // A palette left open when the panel last closed does not come back with it.
        m_expressionTab = 0;
        m_bKeyboardOffered = false;
        SetExpressionIconVisible(true, false);
    } else {
        if (hero)
            hero->SetControl(true);
        // When the player came from the friend list, closing the panel brings it back. Clearing
        // the link afterwards keeps a later close from opening it again.
        if (auto* friends = PanelCgmDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST); friends && GetLastDlg() == friends) {
            friends->Show(true);
            SetLastDlg(nullptr);
        }
        auto* bar = PanelCgmDlg<DlgChatText>(CGM::DLG_CHAT_TEXT);
        if (bar && bar->IsRootShown())
            bar->HandleEditSpeakReturn();
        HidePlayerCard();
    }
    m_pHyperlink->Show(show);
    IGM* igm = IGM::s_instance.get();
    // The HUD elements are the inverse of the panel: hidden while it is open, shown again when it
    // closes. The tuition page below follows the same rule.
    if (auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr)
        hud->SetHUDElementsVisible(!show);
    if (show) {
        OnKeyboardHeightChange(0);
        RefreshNewestLine();
    }
    if (auto* tuition = PanelCgmDlg<DlgTuition>(CGM::DLG_TUITION))
        tuition->SetTuitionPageVisible(!show);
    DlgBase::Show(show);
}

void DlgChatControl::HidePlayerCard()
{
    if (auto* card = PanelCgmDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK); PanelDlgShown(card))
        card->Show(false);
}

bool DlgChatControl::BackToLastDlg()
{
    HidePlayerCard();
    return DlgBase::BackToLastDlg();
}

void DlgChatControl::UpdateFriendsOnline()
{
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session the count is 0, which hides the badge.
    const uint32_t online = session ? session->m_client.GetOnlineFriendCount() : 0;
    SetClipVisible(m_pFriendOnline, online > 0);
    if (online > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", online);
        PanelSetText(PanelFind(m_pFriendOnline, "txtnews"), text);
    }
}

void DlgChatControl::UpdateHornCount()
{
    CGameSession* session = CGameSession::s_instance.get();
    const int count = session ? session->m_hornItemCount : 0;
    // The text is formatted and written just when the number changes: going from 0 to 5 writes "5"
    // once, and the following frames return here.
    if (count == m_hornCount)
        return;
    m_hornCount = count;
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    PanelSetText(m_pTxtHornCount, text);
    // While the channel list is open on the horn channel, its row shows the count in place of a
    // name and must be kept in step with the button.
    if (m_curChannel == CHAT_CHANNEL_HORN && m_pChannelClip && m_pChannelClip->m_visible)
        if (_st_channel_info_res* row = RowShowing(CHAT_CHANNEL_HORN))
            PanelSetText(row->name, text);
}

void DlgChatControl::Update(int ms)
{
    UpdateGuildChannelValid();
    // Show sets the counter to 0, the first Update raises it to 1, and the second restores the
    // text and parks it at 2, where neither branch runs.
    if (s_hasRecoveredInputText == 1) {
        if (auto* bar = PanelCgmDlg<DlgChatText>(CGM::DLG_CHAT_TEXT))
            bar->SetLastMsg(nullptr, true);
        s_hasRecoveredInputText = 2;
    } else if (s_hasRecoveredInputText < 1) {
        ++s_hasRecoveredInputText;
    }
    UpdateFriendsOnline();
    m_pHyperlink->Update(ms);
    m_pToolBar->Update(ms);
    DlgBase::Update(ms);
    _UpdateChannel();
    _UpdateAD(ms);
    m_pHyperlink->UpdateDisplayItems();
    UpdateChatChannel(ms);
    static const int kNoQuickMsg[] = {CHAT_CHANNEL_WORLD, CHAT_CHANNEL_GUILD, CHAT_CHANNEL_HORN, CHAT_CHANNEL_WATCH,
                                      CHAT_CHANNEL_GUILD_NOTICE};
    // Quick messages are offered on channels outside the list above; a single match turns the flag
    // off.
    bool quick = true;
    for (int c : kNoQuickMsg)
        quick = quick && c != m_curChannel;
    // The group's visibility is compared with m_bInGame, so the channel setup below runs when the
    // two differ rather than on every frame.
    if (quick && m_pQuickMsgGroup && m_pQuickMsgGroup->m_visible != m_bInGame) {
        m_pQuickMsgGroup->m_visible = m_bInGame;
        SetChatChannel();
        DecideDefaultChannel();
        if (m_defaultChannel >= 0 && m_defaultChannel < CHAT_CHANNEL_COUNT)
            m_channelShown[m_defaultChannel] = true;
    }
    UpdateHornCount();
}

void DlgChatControl::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    DlgBase::RegisterDisplayCallback(callback);
    AddDisplayCallback(callback, m_pFlowerCallback, kDisplayEffects);
    // Cell ids run on without gaps, column by column, even past a cell whose clip is null.
    // displayCallback turns an id back into a table index and relies on this order.
    int id = kDisplayFirstCell;
    for (const _st_res_expressionItem& column : m_expressionColumns)
        for (const _st_res_expression& cell : column.cells)
            AddDisplayCallback(callback, cell.display, id++);
}

void DlgChatControl::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // Ids select the painter: the effects id draws the flowers, other ids below kDisplayFirstCell
    // belong to the hyperlink list, and the rest are expression cells. The effects test has to
    // come first.
    if (id == kDisplayEffects) {
        RenderSendFlowersEff();
        return;
    }
    if (id < kDisplayFirstCell) {
        m_pHyperlink->displayCallback(x, y, w, h, id, colour);
        return;
    }
    // Turns a cell on screen into an entry of the scrolled list. With the book's first column at
    // 2, the second cell's id, kDisplayFirstCell + 1, gives entry 2 * kExpressionCells + 1.
    const int index = id - kDisplayFirstCell + m_expressionBook.m_firstItemIdx * kExpressionCells;
    // The last columns can have more cells than there are entries left; those cells draw nothing.
    if (index < 0 || index >= int(m_channelExpressions.size()))
        return;
    const std::string icon = ExpressionIcon(*m_channelExpressions[size_t(index)].row);
    ShowIcon(icon.c_str(), false, "", x, y, w, h, FindChildCharacter("bg_expression.mask"), false, nullptr);
}

void DlgChatControl::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (!ch)
        return;
    const std::string name = ch->get_name().c_str();
    // Clips not named here make no sound. The comparison by name also covers the btnhorn inside
    // the horn banner, which is a different clip from m_pBtnHorn.
    if (ch == m_pBtnClose || ch == m_pBtnHorn || ch == m_pBtnSend || ch == m_pBtnMyFriend || ch == m_pBtnChatTo ||
        ch == m_pBtnFast || name == "btnhorn")
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgChatControl::onPressed(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    // Both helpers see every press and their results are ignored, so a press can start a list drag
    // and still light up a button here.
    m_pHyperlink->onPressed(path, ch, controller, cursor);
    m_pToolBar->onPressed(path, ch, controller, cursor);
    // Frame 1 is the pressed look and frame 0 the normal one. A friend button on frame 2 is left
    // alone, as changing its frame would lose that state.
    if (ch == m_pBtnClose || ch == m_pBtnSend ||
        (ch == m_pBtnMyFriend && m_pBtnMyFriend->get_current_frame() != 2)) {
        SetClipFrame(const_cast<fplayer::character*>(ch), 1);
        return true;
    }
    return IsPressQuickMsg(ch);
}

bool DlgChatControl::onReleased(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    m_pHyperlink->onReleased(path, ch, controller, cursor);
    m_pToolBar->onReleased(path, ch, controller, cursor);
    if (ch == m_pBtnClose || ch == m_pBtnSend ||
        (ch == m_pBtnMyFriend && m_pBtnMyFriend->get_current_frame() != 2)) {
        SetClipFrame(const_cast<fplayer::character*>(ch), 0);
        return true;
    }
    return IsReleaseQuickMsg(ch);
}

bool DlgChatControl::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                             const RoradeVO::Cursor& cursor)
{
    // A finger that slides off a button before lifting must still return it to frame 0 and end the
    // press in the list and the tool bar.
    return onReleased(path, ch, controller, cursor);
}

bool DlgChatControl::onDragged(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    const bool list = m_pHyperlink->onDragged(path, ch, controller, cursor);
    // The tool bar stands first in the expression so that it is called even when the list has
    // already taken the drag; the other order would skip it.
    return m_pToolBar->onDragged(path, ch, controller, cursor) || list;
}

void DlgChatControl::OnClickSend()
{
    CGameSession* session = CGameSession::s_instance.get();
    auto* bar = PanelCgmDlg<DlgChatText>(CGM::DLG_CHAT_TEXT);
    const bool horn = m_curChannel == CHAT_CHANNEL_HORN;
    // Horn messages need at least one horn item, and a missing session counts as none. Other
    // channels pass straight through.
    if (!horn || (session && session->m_hornItemCount > 0)) {
        if (bar && bar->IsRootShown()) {
            bar->SendChatMsg(false);
            if (horn && session && !IsNewComerTaskCompleted(kPanelHornTask))
                session->SendCompleteNewbieQuest(session->m_client.GetCurUser().m_userId, kPanelHornTask);
        }
        HidePlayerCard();
        return;
    }
    if (bar && bar->IsRootShown())
        bar->HandleEditSpeakReturn();
    // During a game the purchase offer is left out, because accepting it means going back to the
    // game start.
    if (session && session->IsCurUserInGame())
        return;
    if (auto* box = PanelCgmDlg<DlgMsgBox>(CGM::DLG_MSGBOX))
        box->ShowMsg(CStringManager::GetString(528),
                     new CallbackFuncMember<DlgChatControl>(&DlgChatControl::CallbackBuySpeaker, this), 30, 2, 1,
                     false, false, true, false, false, "", "", false, false);
}

void DlgChatControl::OnClickMyFriend()
{
    // Closing comes first, since Show(false) may reopen the friend list itself when the player
    // came from there. The back link and tab set below are then in place for the final Show(true).
    Show(false);
    if (auto* friends = PanelCgmDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST)) {
        friends->SetLastDlg(this);
        friends->SetTargetTabType(2);
        friends->Show(true);
    }
    HidePlayerCard();
}

void DlgChatControl::OnClickHornBanner()
{
    CGM* cgm = CGM::s_instance.get();
    // The banner reacts only once a sender is known.
    if (!cgm || m_hornSenderId.empty())
        return;
    const int l = int((m_pHornGroup ? m_pHornGroup->get_height() : 0) / 20);
    const int m = int(l / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf);
    eng::core::rect<int> rect(int(0 / scaling_X_swf - res_2_fullscreenres_offset_X_swf), m,
                              int(5 / scaling_X_swf - res_2_fullscreenres_offset_X_swf),
                              int((l + m) / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf));
    cgm->AddFriend(rect, m_hornSenderId, m_hornSenderName.c_str(), this, false, false);
}

void DlgChatControl::OnClickFast()
{
    // The keyboard is put away before the checks below, so it closes even when the tap is
    // otherwise ignored.
    ShowKeyBoard(false, false);
    OnKeyboardHeightChange(0);
    if (!m_pQuickMsgGroup || m_quickMsgAnimTarget != 0)
        return;
    const int frame = m_pQuickMsgGroup->get_current_frame();
    // Frames 1 to 7 lie inside the opening movement, so a tap there is dropped.
    if (frame > 0 && frame <= 7)
        return;
    const bool opening = frame <= 0;
    // Frame 0 is the closed group, which plays on to 8; from frame 8 or later the tap closes it by
    // playing on to 16.
    m_quickMsgAnimTarget = opening ? 8 : 16;
    m_pQuickMsgGroup->set_play_state(fplayer::character::PLAY);
    // The saved choice follows only where the device keeps one.
    char saved[8];
    if (LGM::GetLocalConfig("SHOW_QUICK_MSG", saved))
        LGM::SetLocalConfig("SHOW_QUICK_MSG", opening ? "1" : "0");
}

bool DlgChatControl::onClicked(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    // Unlike press and release, a click goes to the first taker: the list, then the tool bar, then
    // the expression panel, and only then the panel's buttons.
    if (m_pHyperlink->onClicked(path, ch, controller, cursor))
        return true;
    if (m_pToolBar->onClicked(path, ch, controller, cursor))
        return true;
    if (!ch)
        return false;
    if (OnClickExpressionPanel(ch, cursor))
        return true;
    if (ch == m_pBtnClose) {
        // Goes back first and closes afterwards, since Show(false) may clear the link to the
        // previous dialogue.
        BackToLastDlg();
        Show(false);
        return true;
    }
    // The parent is compared too, because the input list has a clip of the same name.
    if (ch->get_name() == "btnhorn" && ch->get_parent() == m_pHornGroup) {
        OnClickHornBanner();
        return true;
    }
    if (ch == m_pBtnMyFriend) {
        // A button on frame 2 does nothing, yet the click still counts as handled and goes no
        // further.
        if (m_pBtnMyFriend->get_current_frame() != 2)
            OnClickMyFriend();
        return true;
    }
    if (ch == m_pBtnSend) {
        OnClickSend();
        return true;
    }
    if (ch == m_pBtnChatTo) {
        ShowChannelType();
        return true;
    }
    if (ch == m_pBtnFast) {
        OnClickFast();
        return true;
    }
    const std::string name = ch->get_name().c_str();
    if (name == "btninput" && ch->get_parent() == m_pInputList) {
        ShowKeyBoard(true, true);
        return true;
    }
    if (name == "btnswitching" && ch->get_parent() == m_pInputList) {
        ShowKeyBoard(m_bKeyboardOffered, true);
        return true;
    }
    if (OnClickFilter(ch))
        return true;
    return IsClickChannelBtn(ch) || IsClickChannelState(ch) || IsClickQuickMsg(ch);
}

void DlgChatControl::CallbackBuySpeaker(void* result)
{
    CGameSession* session = CGameSession::s_instance.get();
    // The box passes its answer as a pointer to int, and 10 is the one that goes on to the shop.
    // The in-game test is repeated because the player may have entered a game while the box was
    // open.
    if (!result || *static_cast<int*>(result) != 10 || (session && session->IsCurUserInGame()))
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    // The return to the game start comes before the shop is looked up and told which store entry
    // to show.
    game->BackToGameStart(false);
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)))
            shop->SetTarLocateStore(g_speaker_store_id, 4);
    g_bToShopMenuDirectly = true;
}

void DlgChatControl::OnCloseLockerToolBar(const fplayer::character* bar, void*)
{
    // The expression panel and the chat panel take turns: when one bar closes, the other panel
    // becomes visible again, and OnOpenLockerToolBar hides it in the same pairing. For a bar on
    // m_pPanelCh, the panel affected is m_pPanelExp.
    SetClipVisible(bar == m_pPanelExp ? m_pPanelCh : m_pPanelExp, true);
}

void DlgChatControl::OnOpenLockerToolBar(const fplayer::character* bar, void*)
{
    SetClipVisible(bar == m_pPanelExp ? m_pPanelCh : m_pPanelExp, false);
}

void DlgChatControl::OnMaskChanged()
{
    OnLanguageFilterChanged();
}
